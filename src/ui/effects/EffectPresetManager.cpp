/*
 * Ties a button's popup menu to two preset stores that are created when the menu is first about to
 * show. Each showing rebuilds the menu: separators and commands first, then the rows of both
 * stores inserted in front of their separators. A chosen entry carries a store flag and a row id
 * back to onAction(), which loads the data and emits applyPresetRequested(); applying it is left
 * to the receiver. Saving and importing meet in savePreset(), which writes to the user store only.
 */
#include "ui/effects/EffectPresetManager.h"

#include "core/AtomicSaveFile.h"
#include "core/Logger.h"
#include "core/ZarnApplication.h"
#include "ui/effects/EffectPresetDb.h"
#include "ui/effects/EffectPresetManagerDialog.h"
#include "ui/widgets/PixmapCache.h"
#include "ui/widgets/TovaInputDialog.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <boost/make_shared.hpp>

namespace {

// addPreset() writes these two keys into an action's data and onAction() reads them back, so both
// sides must use the same constants.
QString const UserPresetKey = QStringLiteral("isUserPreset");
QString const RowIdKey = QStringLiteral("rowId");

} // namespace

EffectPresetManager::EffectPresetManager(QString const& classId, QObject* parent)
    : QObject(parent), m_classId(classId), m_button(TovaWidgetFactory::newPushButton())
{
    // A click on the button leaves the keyboard focus where it was.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setIcon(QIcon(PixmapCache::get(QStringLiteral(":/images/file_browser/emblem_system_trimmed"),
                                             QString())));
    // The icon table gives the button its picture by this name, the style sheet its look.
    m_button->setObjectName(QStringLiteral("GearButtonIndexWidget"));
    m_button->setToolTip(tr("Presets"));
    m_menu = TovaWidgetFactory::newMenu(m_button);
    m_button->setMenu(m_menu);
    // The menu reports its command entries through this signal too, so onAction() also runs for
    // "Save Preset..." and its neighbours.
    connect(m_menu, SIGNAL(triggered(QAction*)), this, SLOT(onAction(QAction*)));
    connect(m_menu, SIGNAL(aboutToShow()), this, SLOT(onAboutToShowMenu()));
}

EffectPresetManager::~EffectPresetManager()
{
    // The editor places the button; it goes with the manager unless a widget took it.
    if (m_button && !m_button->parent())
        delete m_button;
}

QString EffectPresetManager::builtInStorePath()
{
    return ZarnApplication::appResourcesPath() + QStringLiteral("/presets/EffectPresets.db");
}

QString EffectPresetManager::userStorePath()
{
    return ZarnApplication::appSettingsPath() + QStringLiteral("/Presets/EffectPresets.db");
}

// The stores are created once, but the entries are read again at each showing; that is how presets
// saved, renamed or deleted since the last one become visible.
void EffectPresetManager::onAboutToShowMenu()
{
    if (!m_builtInStore) {
        m_builtInStore = boost::make_shared<EffectPresetDb>();
        m_builtInStore->open(builtInStorePath());
    }
    if (!m_userStore) {
        m_userStore = boost::make_shared<EffectPresetDb>();
        // A fresh data folder has no presets folder yet, and SQLite does not make one.
        QString const path = userStorePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        m_userStore->open(path);
    }
    // Has to come before the two loaders, which insert in front of the separators made here.
    initMenu();
    loadDefaultPresets();
    loadUserPresets();
}

void EffectPresetManager::initMenu()
{
    if (!m_menu)
        return;
    // clear() deletes the actions the menu owns, the old separators among them, so both separator
    // pointers are renewed at once. The finished order is built-in presets, separator, user
    // presets, separator, commands.
    m_menu->clear();
    m_builtInSeparator = m_menu->addSeparator();
    m_userSeparator = m_menu->addSeparator();
    m_menu->addAction(tr("Save Preset..."), this, SLOT(addPreset()));
    m_menu->addSeparator();
    m_menu->addAction(tr("Import Preset..."), this, SLOT(importPreset()));
    m_menu->addAction(tr("Export Preset..."), this, SLOT(exportPreset()));
    m_menu->addSeparator();
    m_menu->addAction(tr("Manage Presets..."), this, SLOT(managePresets()));
}

void EffectPresetManager::loadDefaultPresets()
{
    // The callback runs inside iteratePresets() and is not kept, so capturing this is enough.
    if (m_builtInStore)
        m_builtInStore->iteratePresets(m_classId,
                                       [this](QString const& name, int rowId) { addDefaultPreset(name, rowId); });
}

void EffectPresetManager::loadUserPresets()
{
    if (m_userStore)
        m_userStore->iteratePresets(m_classId,
                                    [this](QString const& name, int rowId) { addUserPreset(name, rowId); });
}

void EffectPresetManager::loadSettings()
{
    if (!m_builtInStore || !m_userStore)
        return;
    loadDefaultPresets();
    loadUserPresets();
}

void EffectPresetManager::addDefaultPreset(QString const& name, int rowId)
{
    addPreset(m_builtInSeparator, name, rowId, false);
}

void EffectPresetManager::addUserPreset(QString const& name, int rowId)
{
    addPreset(m_userSeparator, name, rowId, true);
}

void EffectPresetManager::addPreset(QAction* before, QString const& name, int rowId, bool isUserPreset)
{
    if (!m_menu)
        return;
    // The menu is the parent, which lets clear() in initMenu() delete the entry at the next
    // rebuild.
    auto* action = new QAction(name, m_menu);
    QVariantMap data;
    data.insert(UserPresetKey, isUserPreset);
    data.insert(RowIdKey, rowId);
    action->setData(data);
    // Inserting in front of a fixed separator keeps the store's order: A and then B give A, B,
    // separator.
    m_menu->insertAction(before, action);
}

void EffectPresetManager::onAction(QAction* action)
{
    if (!m_effect || !action)
        return;
    // Command entries carry no data, so they arrive as rowId 0 of the built-in store. SQLite
    // numbers rows from 1 by itself, so the lookup finds nothing and no preset is applied.
    QVariantMap const data = action->data().toMap();
    bool const isUserPreset = data.value(UserPresetKey, false).toBool();
    int const rowId = data.value(RowIdKey, 0).toInt();
    // Row ids are unique only within one store: row 3 may exist in both files, and the flag tells
    // which one is meant.
    EffectPresetDb* const store = isUserPreset ? m_userStore.get() : m_builtInStore.get();
    QString name;
    QByteArray bytes;
    if (store && store->getData(rowId, name, bytes))
        emit applyPresetRequested(name, bytes);
}

void EffectPresetManager::addPreset()
{
    if (!m_effect)
        return;
    bool accepted = false;
    QString const name = TovaInputDialog::getText(m_button, tr("Save Preset"), QString(), QLineEdit::Normal,
                                                  tr("Preset"), &accepted);
    // The session data is read after the input dialog has closed, so the preset holds the settings
    // as they are at that moment. Cancelling or an empty name saves nothing.
    if (accepted && !name.isEmpty())
        savePreset(name, m_effect->getSessionData());
}

void EffectPresetManager::savePreset(QString const& name, QByteArray const& data)
{
    // A store that was never created gives -1, the same answer as a failed insert, so both end in
    // the one message below.
    int const rowId = m_userStore ? m_userStore->addPreset(m_classId, name, data) : -1;
    if (rowId < 0)
        TovaWidgetFactory::showMessageBox(tr("Error saving preset %1").arg(name), tr("Error Saving Preset"));
}

void EffectPresetManager::importPreset()
{
    QString const path = TovaWidgetFactory::getOpenFileName(tr("Import Preset"), QString(), QStringLiteral("*.xml"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Read one byte past the limit, so that a file whose size is not known in advance is caught too.
    QByteArray const data = file.size() > MaxImportBytes ? QByteArray() : file.read(MaxImportBytes + 1);
    // MaxImportBytes is 1048576 and up to 1048577 bytes are read: a file of exactly 1048576 bytes
    // passes, while one more byte makes data.size() exceed the limit.
    if (file.size() > MaxImportBytes || data.size() > MaxImportBytes) {
        TovaWidgetFactory::showMessageBox(
            tr("%1 is larger than 1 MiB and is not an effect preset; nothing was imported.")
                .arg(QFileInfo(path).fileName()),
            tr("Import Preset"));
        return;
    }
    // completeBaseName() cuts only the last suffix, so "warm.v2.xml" becomes the preset "warm.v2".
    // The content is stored unparsed under this manager's class id and is not applied to the
    // current effect.
    savePreset(QFileInfo(path).completeBaseName(), data);
}

void EffectPresetManager::exportPreset()
{
    if (!m_effect)
        return;
    QString const path = TovaWidgetFactory::getSaveFileName(tr("Export Preset"), QString(), QStringLiteral("*.xml"));
    if (path.isEmpty())
        return;
    AtomicSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Logger::Instance().log(8, "Couldn't write effect preset %s: %s", path.toUtf8().constData(),
                               file.errorString().toUtf8().constData());
        return;
    }
    QByteArray const data = m_effect->getSessionData();
    // A short or failed write ends the test before commit() is called; commit() itself must also
    // succeed for the export to count as done.
    if (file.write(data) != data.size() || !file.commit())
        Logger::Instance().log(8, "Couldn't write effect preset %s", path.toUtf8().constData());
}

void EffectPresetManager::managePresets()
{
    EffectPresetManagerDialog dialog(nullptr);
    if (m_userStore)
        dialog.exec(m_userStore, m_classId);
    // Without a store exec() is skipped and the model stays empty, so the count is 0 and the user
    // sees the same message as for a store with no presets of this class.
    if (dialog.presetCount() == 0)
        TovaWidgetFactory::showMessageBox(tr("There are no user-created presets for this effect."),
                                          tr("Manage Presets"));
}
