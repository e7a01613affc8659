/*
 * Manages the layout tabs of one panel side: saves, restores, adds, imports, exports and deletes
 * them separately for each mode. Each mode and side has a folder with one .lyt file per tab and an
 * index.ini listing the tab ids in order. loadSettings() rebuilds the tabs from that folder, so
 * adding, importing and deleting write the files first and then call it. The lists presets and
 * presetActions and the tab bar share one index and must change together. Choosing a tab triggers
 * its action, which leads to onPresetSelected() and lets the tracker load the layout into the
 * panels.
 */
#include "ui/grading/panel/SettingsPanelPresetWidget.h"

#include "core/AtomicSaveFile.h"
#include "core/Logger.h"
#include "core/MediaHelpers.h"
#include "core/SettingsFile.h"
#include "core/ZarnApplication.h"
#include "core/ZarnUuid.h"
#include "ui/widgets/FoldingPanelState.h"
#include "ui/widgets/PanelStateTracker.h"
#include "ui/widgets/TovaInputDialog.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QTimer>

#include <algorithm>

// Resource initialisers must be called outside any namespace.
static void initPanelLayoutResources()
{
    Q_INIT_RESOURCE(panel_layouts);
}

namespace {

// Keys of index.ini. The groups list holds the ids in tab order, the factory list holds those that
// came from the built-in resources, and the version decides whether loadSettings() has to seed
// again.
QString const GroupsKey = QStringLiteral("groups");
QString const FactoryPresetsKey = QStringLiteral("factory_presets");
QString const FactoryVersionKey = QStringLiteral("factory_presets_version");
QString const CheckedIdKey = QStringLiteral("checked_id");
QString const LayoutFilter = QStringLiteral("Tab Layout Files (*.lyt)");
// Searched for in the raw bytes of a layout file, so it is spelled as QSettings writes a nested
// key in INI format, with a backslash in place of the slash.
QByteArray const FileBrowserSizeKey = QByteArrayLiteral("filebrowser\\size=");

// The id acts as a group in the index, so remove(id) drops the name along with it.
QString nameKey(QString const& id)
{
    return id + QStringLiteral("/name");
}

// A list as QSettings stores it; an empty list written earlier reads back without empty entries.
QStringList readList(QSettings const& settings, QString const& key)
{
    QStringList list = settings.value(key).toStringList();
    // A null QString compares equal to an empty one, so this removes both.
    list.removeAll(QString());
    return list;
}

// For the printf-style log calls. The returned array lives until the end of the full expression,
// so constData() stays valid while the call runs.
QByteArray local(QString const& text)
{
    return text.toLocal8Bit();
}

} // namespace

// The side name becomes part of the folder name: "Left" gives "PanelLayoutLeft", and in motion
// mode the folder is "MotionPanelLayoutLeft". A different side name therefore leads to a different
// set of stored tabs.
SettingsPanelPresetWidget::SettingsPanelPresetWidget(PanelStateTracker* tracker, QString const& sideName,
                                                     AccordionSidePanel::PanelSide side, QWidget* parent)
    : QWidget(parent), tracker(tracker), tabMenu(TovaWidgetFactory::newMenu(this)), tabBar(new QTabBar(this)),
      layoutName(QStringLiteral("PanelLayout") + sideName), panelSide(side)
{
    // A static local runs its initialiser once, however many side panels are created. It must come
    // before loadSettings(), which may read the default layouts from these resources.
    static bool const initialised = [] {
        initPanelLayoutResources();
        return true;
    }();
    (void)initialised;
    // Walks the modes by number, so they must stay consecutive with ModeMotion first and
    // ModeTranscode last; a mode outside that span would be missed here and in
    // resetPanelsAllModes().
    for (int mode = ModeMotion; mode <= ModeTranscode; ++mode) {
        tabIndexByMode.insert(ModeSettings(mode), 0);
    }
    connect(tabMenu, &QMenu::aboutToShow, this, &SettingsPanelPresetWidget::onAboutToShowMenu);

    tabBar->setElideMode(Qt::ElideRight);
    tabBar->setMovable(true);
    tabBar->setUsesScrollButtons(true);
    tabBar->setDrawBase(false);
    // Right clicks on the bar reach eventFilter(), which opens the tab menu for them.
    tabBar->installEventFilter(this);
    connect(tabBar, &QTabBar::currentChanged, this, &SettingsPanelPresetWidget::onTabChanged);
    connect(tabBar, &QTabBar::tabMoved, this, &SettingsPanelPresetWidget::onTabMoved);

    QWidget* button = TovaWidgetFactory::newContextMenuButton(tabMenu, nullptr);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 5, 5);
    layout->setSpacing(0);
    layout->addWidget(tabBar);
    layout->addStretch(1);
    layout->addWidget(button);

    // Last, because it fills the tab bar and applies a layout through the tracker.
    loadSettings();
}

// These strings are part of the folder names on disk and in the resources, so changing one would
// cut a mode off from its stored tabs and its defaults. A value outside the enum gives an empty
// string.
QString SettingsPanelPresetWidget::getPresetName(ModeSettings const& mode)
{
    switch (mode) {
    case ModeMotion:
        return QStringLiteral("Motion");
    case ModeMotionExport:
        return QStringLiteral("MotionExport");
    case ModeStillsImport:
        return QStringLiteral("StillsImport");
    case ModeStillsColor:
        return QStringLiteral("StillsColor");
    case ModeStillsExport:
        return QStringLiteral("StillsExport");
    case ModeTranscode:
        return QStringLiteral("Transcode");
    }
    return QString();
}

// For motion mode and the left side this ends in
// /Presets/PanelLayoutPresets/MotionPanelLayoutLeft. preloadDefaults() builds the matching
// resource folder from the same two parts.
QString SettingsPanelPresetWidget::getBaseLayoutPath(ModeSettings const& mode) const
{
    return ZarnApplication::appSettingsPath() + QStringLiteral("/Presets/PanelLayoutPresets/") +
           getPresetName(mode) + layoutName;
}

QString SettingsPanelPresetWidget::getLayoutIniPath(ModeSettings const& mode) const
{
    return getBaseLayoutPath(mode) + QStringLiteral("/index.ini");
}

QString SettingsPanelPresetWidget::getLayoutFilename(ModeSettings const& mode, QString const& id) const
{
    return getBaseLayoutPath(mode) + QLatin1Char('/') + id + QStringLiteral(".lyt");
}

// Remembers the tab of the mode being left, then rebuilds the bar for the new one. The index must
// be stored before modeSettings changes, or it would be filed under the wrong mode. A remembered
// index beyond the new mode's tabs is ignored by the tab bar, which leaves the tab chosen by
// loadSettings().
void SettingsPanelPresetWidget::setModeSetting(ModeSettings const& mode)
{
    tabIndexByMode[modeSettings] = tabBar->currentIndex();
    modeSettings = mode;
    loadSettings();
    tabBar->setCurrentIndex(tabIndexByMode.value(mode, 0));
}

// Rebuilds tabs, actions and presets from disk, seeding the defaults first if the stored version
// is too low. It tries to stay on the same tab position and ends by applying that tab's layout.
void SettingsPanelPresetWidget::loadSettings()
{
    int const previous = tabBar->currentIndex();
    setUpdatesEnabled(false);
    presets.clear();
    // Deletion is deferred, since this can run inside a slot started by one of these actions.
    // Clearing the list now also makes onTabChanged() ignore the index changes that the bar emits
    // while it is emptied and refilled.
    for (QAction* action : std::as_const(presetActions)) {
        action->deleteLater();
    }
    presetActions.clear();

    bool seed = false;
    {
        // Scoped so that this index object is gone before preloadDefaults() writes the same file
        // through its own. A missing version reads as 0 and so leads to seeding.
        SettingsFile index(getLayoutIniPath());
        seed = index.value(FactoryVersionKey, 0).toInt() < FactoryPresetsVersion;
    }
    if (seed) {
        preloadDefaults(modeSettings);
    }
    {
        SettingsFile index(getLayoutIniPath());
        for (QString const& id : readList(index, GroupsKey)) {
            // An id without its layout file gets no tab but stays in the stored list; onTabMoved()
            // allows for such gaps.
            if (QFileInfo::exists(getLayoutFilename(id))) {
                presets.append({id, index.value(nameKey(id)).toString()});
            }
        }
    }

    while (tabBar->count() > 0) {
        tabBar->removeTab(0);
    }
    for (Preset const& preset : std::as_const(presets)) {
        tabBar->addTab(preset.name);
    }

    if (actionGroup) {
        // Detached and deleted later for the same reason as the actions.
        actionGroup->setParent(nullptr);
        actionGroup->deleteLater();
    }
    actionGroup = new QActionGroup(this);
    actionGroup->setExclusive(true);
    for (Preset const& preset : std::as_const(presets)) {
        auto* action = new QAction(preset.name, this);
        action->setCheckable(true);
        action->setData(preset.id);
        presetActions.append(action);
        actionGroup->addAction(action);
        connect(action, &QAction::toggled, this, &SettingsPanelPresetWidget::onActionToggled);
    }
    connect(actionGroup, &QActionGroup::triggered, this, &SettingsPanelPresetWidget::onPresetSelected);

    // Clamps the old position to the new tabs. With previous 3 and two tabs left the result is
    // min(3, 1) = 1; with previous -1 it is 0; with no tabs it is -1, and nothing is triggered
    // below.
    int const selected = std::min(std::max(previous, 0), tabBar->count() - 1);
    tabBar->setCurrentIndex(selected);
    if (selected >= 0 && selected < presetActions.size()) {
        // Needed for the first tab: the bar already stands on it after filling, so
        // setCurrentIndex(0) emits nothing and the layout would not be applied.
        presetActions[selected]->activate(QAction::Trigger);
    }
    setUpdatesEnabled(true);
}

// Brings a mode's folder up to the built-in defaults and leaves the user's own tabs alone once a
// factory list is stored. With factory ids a and b, a user tab u and new defaults b and c, the
// list a, b, u becomes b, u, c: a is deleted, b is rewritten in place and c is appended.
void SettingsPanelPresetWidget::preloadDefaults(ModeSettings const& mode)
{
    QString const folder = getBaseLayoutPath(mode);
    // Must be asked before mkpath(), because the first-start sizing below depends on whether the
    // folder was there.
    bool const createdNow = !QDir(folder).exists();
    if (createdNow) {
        QDir().mkpath(folder);
    }
    QString const resourceFolder =
        QStringLiteral(":/presets/PanelLayoutPresets/") + getPresetName(mode) + layoutName;
    SettingsFile const resourceIndex(resourceFolder + QStringLiteral("/index"));
    QStringList const factoryIds = readList(resourceIndex, GroupsKey);

    SettingsFile index(getLayoutIniPath(mode));
    int const version = index.value(FactoryVersionKey, 0).toInt();
    QStringList groups = readList(index, GroupsKey);
    // At version 0 there is no factory list to consult, so each listed id counts as a factory one.
    QStringList const oldFactory = version == 0 ? groups : readList(index, FactoryPresetsKey);

    for (QString const& id : oldFactory) {
        if (!factoryIds.contains(id)) {
            index.remove(id);
            QFile::remove(getLayoutFilename(mode, id));
            groups.removeAll(id);
        }
    }

    QStringList written;
    for (QString const& id : factoryIds) {
        QString const resourcePath = resourceFolder + QLatin1Char('/') + id;
        QFile resource(resourcePath);
        if (!resource.open(QIODevice::ReadOnly)) {
            Logger::Instance().log(1, "Unable to open default tab layout file %s: %s",
                                   local(resourcePath).constData(),
                                   local(resource.errorString()).constData());
            continue;
        }
        QByteArray data = resource.readAll();
        if (createdNow && getPresetName(mode) + layoutName == QStringLiteral("MotionPanelLayoutLeft")) {
            // The file browser gets about half the screen's height on a first start.
            QScreen const* screen = QGuiApplication::primaryScreen();
            if (screen) {
                // A screen 1080 high gives min(540, 1139) - 140 = 400. On a very tall screen the
                // cap gives 999, the largest number that fits the three characters replaced below.
                int const height = std::min(screen->geometry().height() / 2, 1139) - 140;
                int const at = data.indexOf(FileBrowserSizeKey);
                if (at > 0) {
                    data.replace(at + FileBrowserSizeKey.size(), 3, QByteArray::number(height));
                }
            }
        }
        QString const target = getLayoutFilename(mode, id);
        QString error;
        // Replaces an existing layout with the same id, so panel states saved into a factory tab
        // return to the defaults when seeding runs. If writing fails, the id is not recorded as
        // written and, if new, gets no tab.
        if (!AtomicSaveFile::save(target, data, &error)) {
            Logger::Instance().log(1, "Unable to open file %s for writing: %s", local(target).constData(),
                                   local(error).constData());
            continue;
        }
        index.setValue(nameKey(id), resourceIndex.value(nameKey(id)));
        written.append(id);
        if (!groups.contains(id)) {
            groups.append(id);
        }
    }
    index.setValue(GroupsKey, groups);
    index.setValue(FactoryPresetsKey, written);
    index.setValue(FactoryVersionKey, FactoryPresetsVersion);
}

// Taken from the checked action and not from the tab bar, so the id names the layout that was last
// triggered. It is empty while no tab is checked, and the load and save methods then do nothing.
QString SettingsPanelPresetWidget::currentTabId() const
{
    QAction const* checked = actionGroup ? actionGroup->checkedAction() : nullptr;
    return checked ? checked->data().toString() : QString();
}

// Goes through the action so that a click on a tab and a choice from the menu share one path. The
// work is done synchronously, so the layout is applied before tabChanged is emitted. An index
// outside the actions, as during a rebuild, is ignored.
void SettingsPanelPresetWidget::onTabChanged(int index)
{
    if (index < 0 || index >= presetActions.size()) {
        return;
    }
    presetActions[index]->activate(QAction::Trigger);
    emit tabChanged();
}

// The other half of that path: an action chosen in the menu moves the bar to its tab. If the bar
// is there already it emits nothing, which ends the loop between tab and action.
void SettingsPanelPresetWidget::onActionToggled(bool active)
{
    auto const* action = qobject_cast<QAction const*>(sender());
    if (!active || !action) {
        return;
    }
    QString const id = action->data().toString();
    for (int i = 0; i < presets.size(); ++i) {
        if (presets[i].id == id) {
            tabBar->setCurrentIndex(i);
            return;
        }
    }
}

// Loads a layout in two steps: first which panels are visible, then, after panelSettingsLoaded has
// been emitted and the id stored, their collapsed state and sizes.
void SettingsPanelPresetWidget::onPresetSelected(QAction* action)
{
    if (!action) {
        return;
    }
    QString const id = action->data().toString();
    applyPreset(id);
    {
        SettingsFile index(getLayoutIniPath());
        index.setValue(CheckedIdKey, id);
    }
    loadNonTabRelatedSettings();
}

void SettingsPanelPresetWidget::applyPreset(QString const& id)
{
    SettingsFile layout(getLayoutFilename(id));
    tracker->loadPanelSettings(layout, panelSide, FoldingPanelState::Visible);
    emit panelSettingsLoaded();
}

void SettingsPanelPresetWidget::loadNonTabRelatedSettings()
{
    QString const id = currentTabId();
    if (id.isEmpty()) {
        return;
    }
    SettingsFile layout(getLayoutFilename(id));
    tracker->loadPanelSettings(layout, panelSide, FoldingPanelState::Collapsed | FoldingPanelState::Size);
}

// Shared by the three save methods, which differ only in the flags, so each writes one kind of
// panel state into the checked tab's file.
void SettingsPanelPresetWidget::saveIntoCheckedTab(int flags)
{
    QString const id = currentTabId();
    if (id.isEmpty()) {
        return;
    }
    SettingsFile layout(getLayoutFilename(id));
    tracker->savePanelSettings(layout, flags);
}

void SettingsPanelPresetWidget::saveCurrentTabSettings()
{
    saveIntoCheckedTab(FoldingPanelState::Visible);
}

void SettingsPanelPresetWidget::saveTabPanelSizes()
{
    saveIntoCheckedTab(FoldingPanelState::Size);
}

void SettingsPanelPresetWidget::doSaveNonTabRelatedSettings()
{
    saveIntoCheckedTab(FoldingPanelState::Collapsed);
}

// Gathers a burst of calls into one write. The timer is created on first use.
void SettingsPanelPresetWidget::saveNonTabRelatedSettings()
{
    if (!saveTimer) {
        saveTimer = new QTimer(this);
        saveTimer->setSingleShot(true);
        saveTimer->setInterval(50);
        connect(saveTimer, &QTimer::timeout, this, &SettingsPanelPresetWidget::doSaveNonTabRelatedSettings);
    }
    // A running timer is not restarted, so the write comes 50 ms after the first call of a burst,
    // however many follow; calls at 0, 20 and 40 ms give one write at 50 ms.
    if (!saveTimer->isActive()) {
        saveTimer->start();
    }
}

// Rebuilt on each opening, so it follows the present tabs. clear() deletes only actions that the
// menu owns; the preset actions belong to this widget and survive.
void SettingsPanelPresetWidget::onAboutToShowMenu()
{
    tabMenu->clear();
    for (QAction* action : std::as_const(presetActions)) {
        tabMenu->addAction(action);
    }
    tabMenu->addSeparator();
    tabMenu->addAction(QStringLiteral("Add Tab..."), this, &SettingsPanelPresetWidget::promptAndAddPreset);
    tabMenu->addAction(QStringLiteral("Delete Tab..."), this,
                       &SettingsPanelPresetWidget::promptAndDeleteCurrentTab);
    tabMenu->addAction(QStringLiteral("Rename Tab..."), this,
                       &SettingsPanelPresetWidget::promptAndRenameCurrentTab);
    tabMenu->addSeparator();
}

bool SettingsPanelPresetWidget::eventFilter(QObject* object, QEvent* event)
{
    if (object == tabBar && event->type() == QEvent::ContextMenu) {
        onContextMenuEvent(static_cast<QContextMenuEvent*>(event));
        // Returning false lets the tab bar handle the event as well.
        return false;
    }
    return QWidget::eventFilter(object, event);
}

void SettingsPanelPresetWidget::onContextMenuEvent(QContextMenuEvent* event)
{
    // tabAt() gives -1 beside the tabs. The value travels in the action's data, and the rename and
    // delete methods return at once for it.
    int const index = tabBar->tabAt(event->pos());
    TovaMenu* menu = TovaWidgetFactory::newMenu(this);
    QAction* rename = menu->addAction(QStringLiteral("Rename..."));
    rename->setData(index);
    connect(rename, &QAction::triggered, this, QOverload<>::of(&SettingsPanelPresetWidget::promptAndRename));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Add..."), this, &SettingsPanelPresetWidget::promptAndAddPreset);
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Delete..."));
    remove->setData(index);
    connect(remove, &QAction::triggered, this, QOverload<>::of(&SettingsPanelPresetWidget::promptAndDelete));
    menu->exec(event->globalPos());
    // exec() returns only after the menu has closed and the chosen action's slot has run, so the
    // actions are no longer needed here.
    delete menu;
}

void SettingsPanelPresetWidget::promptAndAddPreset()
{
    bool ok = false;
    QString const name = TovaInputDialog::getText(nullptr, QStringLiteral("Add Tab"), QStringLiteral("Name"),
                                                  QLineEdit::Normal, QStringLiteral("New Tab"), &ok);
    if (!ok || name.isEmpty()) {
        return;
    }
    addPreset(name);
    loadSettings();
    // addPreset() appends the new id, so the new tab is the last one.
    tabBar->setCurrentIndex(tabBar->count() - 1);
}

void SettingsPanelPresetWidget::addPreset(QString const& name)
{
    QDir().mkpath(getBaseLayoutPath());
    QString const id = ZarnUuid::generateUuid();
    {
        // Writing a single value is enough to create the file once this object is destroyed.
        // Without the file, loadSettings() would give the new id no tab.
        SettingsFile layout(getLayoutFilename(id));
        layout.setValue(QStringLiteral("version"), FactoryPresetsVersion);
    }
    SettingsFile index(getLayoutIniPath());
    index.setValue(nameKey(id), name);
    index.setValue(GroupsKey, readList(index, GroupsKey) << id);
}

// Reads the tab index from the context menu action that called the slot; anything else gives -1,
// which the callers' range check rejects.
int SettingsPanelPresetWidget::senderIndex(QObject* sender)
{
    auto const* action = qobject_cast<QAction const*>(sender);
    return action ? action->data().toInt() : -1;
}

void SettingsPanelPresetWidget::promptAndRename()
{
    promptAndRename(senderIndex(sender()));
}

void SettingsPanelPresetWidget::promptAndRenameCurrentTab()
{
    promptAndRename(tabBar->currentIndex());
}

void SettingsPanelPresetWidget::promptAndRename(int index)
{
    if (index < 0 || index >= presetActions.size() || index >= presets.size()) {
        return;
    }
    bool ok = false;
    QString const name =
        TovaInputDialog::getText(nullptr, QStringLiteral("Rename Tab"), QStringLiteral("Name"),
                                 QLineEdit::Normal, presets[index].name, &ok);
    // The dialog ran an event loop: the tabs may have been rebuilt meanwhile.
    if (!ok || name.isEmpty() || index >= presets.size() || index >= presetActions.size()) {
        return;
    }
    // Renaming changes the list, the action, the tab and the index in place, without
    // loadSettings(), so the layout is not applied again.
    presets[index].name = name;
    presetActions[index]->setText(name);
    if (index < tabBar->count()) {
        tabBar->setTabText(index, name);
    }
    SettingsFile settings(getLayoutIniPath());
    settings.setValue(nameKey(presets[index].id), name);
}

void SettingsPanelPresetWidget::promptAndDelete()
{
    promptAndDelete(senderIndex(sender()));
}

void SettingsPanelPresetWidget::promptAndDeleteCurrentTab()
{
    promptAndDelete(tabBar->currentIndex());
}

void SettingsPanelPresetWidget::promptAndDelete(int index)
{
    if (index < 0 || index >= presetActions.size() || index >= presets.size()) {
        return;
    }
    // Keeps the id and not the index, because the index may point at another tab once the message
    // box has closed.
    QString const id = presets[index].id;
    TovaYesNoMessageBox box(
        QStringLiteral("Are you sure you want to delete the tab %1?").arg(presets[index].name),
        QStringLiteral("Delete Tab"));
    if (box.exec() != 1) {
        return;
    }
    // Deletes the tab that was asked about, wherever it stands now.
    for (int i = 0; i < presets.size(); ++i) {
        if (presets[i].id == id) {
            deleteTab(i);
            return;
        }
    }
}

// Takes the tab out of the index and deletes its file, then rebuilds. The stored factory version
// stays, so a deleted default tab does not return until seeding runs again.
void SettingsPanelPresetWidget::deleteTab(int index)
{
    if (index < 0 || index >= presets.size()) {
        return;
    }
    QString const id = presets[index].id;
    {
        // The scope closes the index before loadSettings() opens it again.
        SettingsFile settings(getLayoutIniPath());
        settings.remove(id);
        QFile::remove(getLayoutFilename(id));
        QStringList groups = readList(settings, GroupsKey);
        groups.removeAll(id);
        settings.setValue(GroupsKey, groups);
    }
    loadSettings();
    if (presets.isEmpty()) {
        emit noPanelsExist();
    }
}

// Moves the entries to match the bar, since a tab's index is used directly to look up its preset
// and action.
void SettingsPanelPresetWidget::onTabMoved(int from, int to)
{
    if (from < 0 || to < 0 || from >= presetActions.size() || presetActions.size() != presets.size()) {
        return;
    }
    int const target = std::min(to, int(presets.size()) - 1);
    presetActions.move(from, target);
    presets.move(from, target);

    // Ids without a layout file stay in the list without a tab, so the moved id goes before the id of the
    // tab that now follows it rather than to the same list position.
    QString const id = presets[target].id;
    SettingsFile settings(getLayoutIniPath());
    QStringList groups = readList(settings, GroupsKey);
    if (!groups.contains(id)) {
        return;
    }
    groups.removeOne(id);
    // With stored ids a, x, b, c, where x has no file, moving a from 0 to 1 gives the tabs b, a,
    // c. After a is taken out the list is x, b, c; the tab after a is now c at 2, so a goes in
    // there and the result is x, b, a, c. A tab moved to the end has no follower and is appended.
    int const next = target + 1 < presets.size() ? groups.indexOf(presets[target + 1].id) : -1;
    if (next >= 0) {
        groups.insert(next, id);
    } else {
        groups.append(id);
    }
    settings.setValue(GroupsKey, groups);
}

// Copies the chosen file under a fresh id, so importing the same file twice gives two independent
// tabs.
void SettingsPanelPresetWidget::importTab()
{
    QString const path =
        TovaWidgetFactory::getOpenFileName(QStringLiteral("Load Tab Layout"), lastLayoutFolder, LayoutFilter);
    if (path.isEmpty()) {
        return;
    }
    QDir().mkpath(getBaseLayoutPath());
    QString const id = ZarnUuid::generateUuid();
    QString error;
    // Copied before the index is touched, so a failed copy leaves no entry behind.
    if (!MediaHelpers::copyFile(path, getLayoutFilename(id), error)) {
        TovaWidgetFactory::showMessageBox(QStringLiteral("Could not import tab layout: %1").arg(error),
                                          QStringLiteral("Error Importing Tab Layout"));
        return;
    }
    QFileInfo const chosen(path);
    {
        SettingsFile settings(getLayoutIniPath());
        // The tab is named after the file without its last suffix: Grade.v2.lyt becomes Grade.v2.
        settings.setValue(nameKey(id), chosen.completeBaseName());
        settings.setValue(GroupsKey, readList(settings, GroupsKey) << id);
    }
    lastLayoutFolder = chosen.absolutePath();
    loadSettings();
}

void SettingsPanelPresetWidget::exportTab()
{
    int const index = tabBar->currentIndex();
    if (index < 0 || index >= presets.size()) {
        return;
    }
    QString const suggested = QDir(lastLayoutFolder).absoluteFilePath(tabBar->tabText(index));
    QString const path =
        TovaWidgetFactory::getSaveFileName(QStringLiteral("Save Tab Layout"), suggested, LayoutFilter);
    // The index is checked again because the tabs can change while the dialog is open.
    if (path.isEmpty() || index >= presets.size()) {
        return;
    }
    QString error;
    if (!MediaHelpers::copyFile(getLayoutFilename(presets[index].id), path, error)) {
        TovaWidgetFactory::showMessageBox(QStringLiteral("Could not save tab layout: %1").arg(error),
                                          QStringLiteral("Error Saving Tab Layout"));
        return;
    }
    lastLayoutFolder = QFileInfo(path).absolutePath();
    loadSettings();
}

void SettingsPanelPresetWidget::resetPanelsCurrentMode()
{
    // Bounded by the tabs there were, so a tab whose removal cannot be stored does not loop for ever.
    for (int remaining = presets.size(); remaining > 0 && !presets.isEmpty(); --remaining) {
        deleteTab(0);
    }
    // Called directly, because the stored version is already current after the deletions and
    // loadSettings() alone would not seed.
    preloadDefaults(modeSettings);
    loadSettings();
}

// Removes each mode's whole folder, the user's own tabs included, and writes the defaults anew.
// The other modes need only their files, which setModeSetting() reads when they are next shown.
void SettingsPanelPresetWidget::resetPanelsAllModes()
{
    for (int mode = ModeMotion; mode <= ModeTranscode; ++mode) {
        QDir(getBaseLayoutPath(ModeSettings(mode))).removeRecursively();
        preloadDefaults(ModeSettings(mode));
    }
    // The shown mode still has its old tabs in this widget, so it goes through the full reset,
    // which rebuilds them.
    resetPanelsCurrentMode();
}
