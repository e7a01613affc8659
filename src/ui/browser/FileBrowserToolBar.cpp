/*
 * Builds the browser's tool bar and carries its zoom and show flags between the settings and the
 * FileBrowser. The zoom is one value for the whole program, while the flags are stored per
 * workspace, under the name m_workspaceIndex picks. Data runs both ways: loaded flags are pushed
 * into the browser, and the browser's visibility signals come back to setters that store one flag
 * and save at once. The order therefore matters: the constructor loads, pushes and only then
 * connects those signals, and a mode change saves the old workspace before it loads the new one.
 */
#include "ui/browser/FileBrowserToolBar.h"

#include "core/TovaSettings.h"
#include "ui/browser/FileBrowser.h"
#include "ui/viewer/ModeSettings.h"
#include "ui/widgets/SpinWheel.h"
#include "ui/widgets/TovaElidedLabel.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace {

// Holds no workspace name, so all workspaces share one zoom.
QString const zoomKey = QStringLiteral("filebrowser/browser_zoom");

// The trailing slash lets a flag's key be appended directly: a workspace named "Edit" keeps its
// folder flag under "Edit/visibility/filebrowser/folders".
QString filterGroup(QString const& workspace)
{
    return workspace + QStringLiteral("/visibility/filebrowser/");
}

TovaPushButton* navigationButton(QString const& name, QString const& tip, QWidget* parent)
{
    TovaPushButton* button = TovaWidgetFactory::newPushButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setFixedSize(22, 22);
    return button;
}

} // namespace

// The list of workspace names is kept as a pointer, not copied: it must outlive the tool bar, and
// changes to it are seen at the next load or save.
FileBrowserToolBar::FileBrowserToolBar(FileBrowser* browser, QObject* navigationTarget,
                                       QList<QString>* workspaceNames, QWidget* parent)
    : QWidget(parent), m_zoomSlider(TovaWidgetFactory::newShortSlider(this)),
      m_workspaceNames(workspaceNames), m_browser(browser)
{
    // Set before the stored zoom is loaded, since the slider clamps to its range: a stored 100
    // becomes 75.
    m_zoomSlider->setRange(-50, 75);
    // It shortens before the buttons beside it overlap in a narrow side (the style sheet lets it by name).
    m_zoomSlider->setObjectName(QStringLiteral("fileBrowserZoom"));
    m_zoomSlider->setMinimumWidth(40);
    m_zoomSlider->setSizePolicy(QSizePolicy::Preferred, m_zoomSlider->sizePolicy().verticalPolicy());
    m_zoomSlider->setValue(0);
    // Connected before loadSettings, so a stored zoom reaches the browser through valueChanged.
    // That signal comes only on a change, so a stored 0 sends nothing.
    connect(m_zoomSlider, &QSlider::valueChanged, browser, &FileBrowser::zoom);
    // A drag changes the value many times but writes the settings once, on release.
    connect(m_zoomSlider, &QSlider::sliderReleased, this, &FileBrowserToolBar::saveSettings);
    loadSettings();

    TovaPushButton* const iconView = TovaWidgetFactory::newIconViewToolButton();
    TovaPushButton* const listView = TovaWidgetFactory::newListViewToolButton();
    connect(iconView, &QAbstractButton::clicked, browser, &FileBrowser::switchToIconView);
    connect(listView, &QAbstractButton::clicked, browser, &FileBrowser::switchToListView);
    for (TovaPushButton* button : {iconView, listView})
        button->setCheckable(true);
    // setChecked does not emit clicked, so marking the current view here does not ask the browser
    // to switch to it.
    iconView->setChecked(browser->getCurrentViewName() == QLatin1String("icon"));
    listView->setChecked(browser->getCurrentViewName() == QLatin1String("list"));
    auto* views = new QButtonGroup(browser);
    views->setExclusive(true);
    views->addButton(iconView);
    views->addButton(listView);

    TovaPushButton* const up = navigationButton(QStringLiteral("gotoEnclosingFolderButton"),
                                                tr("Go up to the enclosing folder"), this);
    // The target is a plain QObject, so its slots are found by name at run time. Renaming
    // gotoEnclosingFolder, goBack or goForward there still compiles, but the button then does
    // nothing beyond a warning in the log.
    connect(up, SIGNAL(clicked()), navigationTarget, SLOT(gotoEnclosingFolder()));
    TovaPushButton* const back = navigationButton(QStringLiteral("goBackButton"), tr("Go back"), this);
    connect(back, SIGNAL(clicked()), navigationTarget, SLOT(goBack()));
    connect(browser, &FileBrowser::enableBackButton, back, &QWidget::setEnabled);
    TovaPushButton* const forward =
        navigationButton(QStringLiteral("goForwardButton"), tr("Go forward"), this);
    connect(forward, SIGNAL(clicked()), navigationTarget, SLOT(goForward()));
    connect(browser, &FileBrowser::enableForwardButton, forward, &QWidget::setEnabled);

    m_showButton = TovaWidgetFactory::newPushButton(tr("Show"), this);
    m_showButton->setToolTip(tr("Show/hide bin items of a specified type"));
    // A button does not take ownership of its menu; it stays the browser's.
    m_showButton->setMenu(browser->getShowMenu());
    // Wide enough for its caption and its menu's arrow, which a 60-pixel face put under the next button.
    m_showButton->ensurePolished();
    // The hint is read after polishing, so the style sheet's font and padding count in it. A hint
    // of 74 gives 74 pixels, one of 48 gives 60.
    m_showButton->setFixedSize(std::max(60, m_showButton->sizeHint().width()), 22);
    connect(browser, &FileBrowser::showFilterAppliedSig, this, &FileBrowserToolBar::showFilterApplied);

    browser->setShowFolders(m_folders);
    browser->setShow2dFiles(m_files);
    browser->setShow3dFiles(m_files3d);
    browser->setShowStillFiles(m_stillFiles);
    browser->setShowWavFiles(m_audioFiles);
    browser->setShowProjects(m_projects);
    browser->setShowImportSources(m_importSources);
    browser->setShowStillSequences(m_stillSequences);
    // Called once, after all eight flags are in place, so that the filter is worked out from the
    // complete set.
    browser->calculateFilter();

    // Only now: the flags just applied must not be saved back as changes.
    connect(browser, &FileBrowser::folderVisibilityChanged, this,
            &FileBrowserToolBar::setDefaultFoldersVisible);
    connect(browser, &FileBrowser::fileVisibilityChanged2d, this,
            &FileBrowserToolBar::setDefaultFilesVisible2d);
    connect(browser, &FileBrowser::fileVisibilityChanged3d, this,
            &FileBrowserToolBar::setDefaultFilesVisible3d);
    connect(browser, &FileBrowser::fileVisibilityChangedWav, this,
            &FileBrowserToolBar::setDefaultFilesVisibleWav);
    connect(browser, &FileBrowser::projectVisibilityChanged, this,
            &FileBrowserToolBar::setDefaultProjectsVisible);
    connect(browser, &FileBrowser::importSourceVisibilityChanged, this,
            &FileBrowserToolBar::setDefaultImportSourcesVisible);
    connect(browser, &FileBrowser::fileVisibilityChangedStillSequences, this,
            &FileBrowserToolBar::setDefaultFilesVisibleStillSequences);
    connect(browser, &FileBrowser::fileVisibilityChangedStill, this,
            &FileBrowserToolBar::setDefaultFilesVisibleStill);
    connect(browser, &FileBrowser::showAllFilesChanged, this, &FileBrowserToolBar::setDefaultAllFilesVisible);

    TovaMenu* const tasks = TovaWidgetFactory::newMenu(browser);
    // The same menu serves the browser as its context menu and the task button below, so an action
    // added to it appears in both.
    browser->setPersistentContextMenu(tasks);
    TovaPushButton* const taskButton = TovaWidgetFactory::newContextMenuButton(tasks, this);
    taskButton->setToolTip(tr("Perform tasks with the selected items"));

    // The count gives way to the buttons in a narrow panel ("1 of 2 ..." ran into the zoom slider); cut,
    // its tip shows it whole.
    m_status = new TovaElidedLabel(QString(), this);
    connect(browser, &FileBrowser::setStatusText, m_status, &TovaElidedLabel::setFullText);
    m_spinner = new SpinWheel(this);
    connect(browser, &FileBrowser::beganFolderLoading, m_spinner, &SpinWheel::startSpinning);
    connect(browser, &FileBrowser::endedFolderLoading, m_spinner, &SpinWheel::stopSpinning);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    // No general spacing: the gaps are added one by one, which lets the icon and list buttons
    // touch as a pair.
    layout->setSpacing(0);
    layout->addWidget(back);
    layout->addSpacing(2);
    layout->addWidget(forward);
    layout->addSpacing(2);
    layout->addWidget(up);
    layout->addSpacing(5);
    // The layout makes the tool bar the parent of these two buttons, which were created without
    // naming one.
    layout->addWidget(iconView);
    layout->addWidget(listView);
    layout->addSpacing(5);
    layout->addWidget(m_showButton);
    layout->addSpacing(5);
    layout->addWidget(taskButton);
    layout->addSpacing(5);
    layout->addWidget(m_zoomSlider);
    layout->addSpacing(5);
    layout->addWidget(m_status);
    // Takes up the spare width, which keeps the spinner at the right edge.
    layout->addStretch(1);
    layout->addWidget(m_spinner);
}

// True when the index can be used with at(): with six names, 0 to 5 pass, while a negative index,
// 6 or a null list fail.
bool FileBrowserToolBar::hasWorkspace() const
{
    return m_workspaceNames && m_workspaceIndex >= 0 && m_workspaceIndex < m_workspaceNames->size();
}

// Names the workspaces that keep their show flags in common: 0 with 1, 2 to 4 together, and 5
// alone. Index 3 gives the names at 2, 3 and 4, or only those at 2 and 3 if the list has four
// names. Any other index gives an empty list.
QStringList FileBrowserToolBar::sharingWorkspaces() const
{
    QList<int> indexes;
    if (m_workspaceIndex == 0 || m_workspaceIndex == 1)
        indexes = {0, 1};
    else if (m_workspaceIndex >= 2 && m_workspaceIndex <= 4)
        indexes = {2, 3, 4};
    else if (m_workspaceIndex == 5)
        indexes = {5};
    QStringList names;
    for (int index : indexes)
        if (m_workspaceNames && index < m_workspaceNames->size())
            names << m_workspaceNames->at(index);
    return names;
}

// Reads the flags of the current workspace alone, which is enough because saveSettings writes the
// same values to all that share them. Without a valid workspace only the zoom is read and the
// flags keep their values.
void FileBrowserToolBar::loadSettings()
{
    TovaSettings settings;
    m_zoomSlider->setValue(settings.value(zoomKey, 0).toInt());
    if (!hasWorkspace())
        return;
    QString const group = filterGroup(m_workspaceNames->at(m_workspaceIndex));
    // A workspace with nothing stored shows clips, 3D files, stills and audio, and hides the rest.
    m_folders = settings.value(group + "folders", false).toBool();
    m_files = settings.value(group + "files", true).toBool();
    m_files3d = settings.value(group + "3d_files", true).toBool();
    m_stillFiles = settings.value(group + "still_files", true).toBool();
    m_audioFiles = settings.value(group + "wav_files", true).toBool();
    m_projects = settings.value(group + "projects", false).toBool();
    m_importSources = settings.value(group + "import_sources", false).toBool();
    m_stillSequences = settings.value(group + "still_sequences", false).toBool();
    m_allFiles = settings.value(group + "all_files", false).toBool();
}

void FileBrowserToolBar::saveSettings()
{
    {
        // The braces end this settings object before internalSaveSettings opens its own.
        TovaSettings settings;
        settings.setValue(zoomKey, m_zoomSlider->value());
    }
    // Checks the current index itself, since sharingWorkspaces can still return names when it is
    // out of range: index 4 with four names would otherwise write to workspaces 2 and 3.
    if (!hasWorkspace())
        return;
    for (QString const& name : sharingWorkspaces())
        internalSaveSettings(name);
}

// The keys must match those in loadSettings; a new flag needs a line in both, and a default there.
void FileBrowserToolBar::internalSaveSettings(QString const& workspaceName)
{
    TovaSettings settings;
    QString const group = filterGroup(workspaceName);
    settings.setValue(group + "folders", m_folders);
    settings.setValue(group + "files", m_files);
    settings.setValue(group + "3d_files", m_files3d);
    settings.setValue(group + "still_files", m_stillFiles);
    settings.setValue(group + "wav_files", m_audioFiles);
    settings.setValue(group + "projects", m_projects);
    settings.setValue(group + "import_sources", m_importSources);
    settings.setValue(group + "still_sequences", m_stillSequences);
    settings.setValue(group + "all_files", m_allFiles);
}

void FileBrowserToolBar::setModeFileBrowserToolBar(ModeSettings const& mode)
{
    // Has to run while m_workspaceIndex still names the workspace being left, or its flags would
    // be written over those of the new one. Going from 1 to 3 saves to 0 and 1, then loads 3.
    saveSettings();
    m_workspaceIndex = mode;
    loadSettings();
    // All flags are loaded before the first is pushed. The visibility signals are connected by
    // now, so a save they set off midway writes the new workspace's values, not a mix with the old
    // ones.
    m_browser->setShowFolders(m_folders);
    m_browser->setShow2dFiles(m_files);
    m_browser->setShowStillSequences(m_stillSequences);
    m_browser->setShow3dFiles(m_files3d);
    m_browser->setShowStillFiles(m_stillFiles);
    m_browser->setShowWavFiles(m_audioFiles);
    m_browser->setShowProjects(m_projects);
    m_browser->setShowImportSources(m_importSources);
    m_browser->calculateFilter();
}

void FileBrowserToolBar::showFilterApplied(bool applied)
{
    // The star tells that a filter is in effect while the menu is closed.
    m_showButton->setText(applied ? tr("*Show") : tr("Show"));
}

// Each setter stores its one flag and then saves everything: the zoom and all nine flags, for
// every workspace that shares them. Showing folders in workspace 0 therefore shows them in
// workspace 1 too, the next time it is loaded.
#define PELLIX_TOOLBAR_SETTER(name, member)                                                                  \
    void FileBrowserToolBar::name(bool visible)                                                              \
    {                                                                                                        \
        member = visible;                                                                                    \
        saveSettings();                                                                                      \
    }
// Each line defines one slot the constructor connects to a browser signal. The pairing of name and
// member is all that decides which flag a signal changes, so a mismatch would compile and store
// the wrong one.
PELLIX_TOOLBAR_SETTER(setDefaultFoldersVisible, m_folders)
PELLIX_TOOLBAR_SETTER(setDefaultFilesVisible2d, m_files)
PELLIX_TOOLBAR_SETTER(setDefaultFilesVisible3d, m_files3d)
PELLIX_TOOLBAR_SETTER(setDefaultFilesVisibleStill, m_stillFiles)
PELLIX_TOOLBAR_SETTER(setDefaultFilesVisibleWav, m_audioFiles)
PELLIX_TOOLBAR_SETTER(setDefaultProjectsVisible, m_projects)
PELLIX_TOOLBAR_SETTER(setDefaultImportSourcesVisible, m_importSources)
PELLIX_TOOLBAR_SETTER(setDefaultFilesVisibleStillSequences, m_stillSequences)
PELLIX_TOOLBAR_SETTER(setDefaultAllFilesVisible, m_allFiles)
#undef PELLIX_TOOLBAR_SETTER
