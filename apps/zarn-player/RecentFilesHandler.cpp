/*
 * Keeps a list of clip paths in step with a menu and the settings store. The constructor reads the
 * stored list; each later change goes through buildMenu, which refills the menu and writes the
 * list back. A chosen entry is moved to the front and then passed to the window by method name.
 */
#include "apps/zarn-player/RecentFilesHandler.h"

#include "core/TovaSettings.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

RecentFilesHandler::RecentFilesHandler(QMenu* menu, QObject* window)
    : QObject(window), m_menu(menu), m_window(window)
{
    TovaSettings settings;
    settings.beginGroup(QStringLiteral("recent_files"));
    // A missing array has size 0 and leaves the list empty. A longer one than kMaxEntries is read
    // whole and trimmed by the next fileOpened.
    int const size = settings.beginReadArray(QStringLiteral("files"));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        m_paths.push_back(settings.value(QStringLiteral("path")).toString());
    }
    settings.endArray();
    settings.endGroup();
    buildMenu();
}

RecentFilesHandler::~RecentFilesHandler()
{
    writeList();
}

void RecentFilesHandler::fileOpened(QString const& path)
{
    if (path.isEmpty())
        return;
    // Opening C with the list A, B, C gives C, A, B. The break is needed because erase invalidates
    // the iterator.
    for (auto it = m_paths.begin(); it != m_paths.end(); ++it) {
        if (*it == path) {
            m_paths.erase(it);
            break;
        }
    }
    m_paths.push_front(path);
    while (m_paths.size() > kMaxEntries)
        m_paths.pop_back();
    buildMenu();
}

void RecentFilesHandler::buildMenu()
{
    // Without a menu the list is still kept and written.
    if (m_menu) {
        // The entry being triggered may be among these: it goes once its signal has returned.
        for (QAction* const action : m_menu->actions()) {
            m_menu->removeAction(action);
            if (action->parent() == m_menu)
                action->deleteLater();
        }
        if (m_paths.empty()) {
            m_menu->addAction(tr("No Recent Clips"))->setEnabled(false);
        } else {
            for (QString const& path : m_paths) {
                // The entry shows the bare file name; the full path travels in its data, where
                // onFileEntryClicked reads it.
                QAction* const entry = m_menu->addAction(QFileInfo(path).fileName());
                entry->setData(path);
                entry->setToolTip(path);
                connect(entry, &QAction::triggered, this, &RecentFilesHandler::onFileEntryClicked);
            }
            m_menu->addSeparator();
            connect(m_menu->addAction(tr("Clear List")), &QAction::triggered, this,
                    &RecentFilesHandler::onClearMenuClicked);
        }
    }
    writeList();
}

void RecentFilesHandler::writeList() const
{
    TovaSettings settings;
    settings.beginGroup(QStringLiteral("recent_files"));
    // A shorter list would leave the entries past its end in the file, a cleared one all of them.
    settings.remove(QStringLiteral("files"));
    settings.beginWriteArray(QStringLiteral("files"), int(m_paths.size()));
    int index = 0;
    for (QString const& path : m_paths) {
        settings.setArrayIndex(index++);
        settings.setValue(QStringLiteral("path"), path);
    }
    settings.endArray();
    settings.endGroup();
    settings.sync();
}

void RecentFilesHandler::onFileEntryClicked()
{
    auto* const entry = qobject_cast<QAction*>(sender());
    if (!entry)
        return;
    // Copied out first, because fileOpened rebuilds the menu and detaches this entry.
    QString const path = entry->data().toString();
    fileOpened(path);
    if (m_window)
        QMetaObject::invokeMethod(m_window, "loadFile", Q_ARG(QString, path));
}

void RecentFilesHandler::onClearMenuClicked()
{
    m_paths.clear();
    buildMenu();
}
