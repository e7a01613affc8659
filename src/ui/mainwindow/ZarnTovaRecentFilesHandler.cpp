/*
 * Rebuilds a menu from the project manager's list at connection time and again at each change
 * signal. The full path travels in the action's data, because the visible text is only the file
 * name, and openRecentProject() reads it back from the sender.
 */
#include "ui/mainwindow/ZarnTovaRecentFilesHandler.h"

#include "ui/project/ZarnTovaProjectManager.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

ZarnTovaRecentFilesHandler::ZarnTovaRecentFilesHandler(QObject* parent) : QObject(parent)
{
}

void ZarnTovaRecentFilesHandler::connectTo(QMenu* menu, ZarnTovaProjectManager* projectManager)
{
    this->menu = menu;
    this->projectManager = projectManager;
    if (projectManager != nullptr)
        connect(projectManager, &ZarnTovaProjectManager::recentProjectsChanged, this,
                &ZarnTovaRecentFilesHandler::onRecentProjectsChanged);
    // The signal reports later changes only, so the first fill is done here.
    onRecentProjectsChanged();
}

void ZarnTovaRecentFilesHandler::onRecentProjectsChanged()
{
    if (menu.isNull())
        return;
    // QMenu deletes the actions it owns here, so pointers to old entries must not be kept.
    menu->clear();
    if (projectManager == nullptr)
        return;
    QStringList paths = projectManager->getRecentProjectFilenames();
    // The manager keeps at most this many; a longer stored list shows only its newest entries.
    paths = paths.mid(0, ZarnTovaProjectManager::MaximumRecentProjects);
    for (QString const& path : paths) {
        QAction* entry = menu->addAction(QFileInfo(path).fileName());
        entry->setData(path);
        connect(entry, &QAction::triggered, this, &ZarnTovaRecentFilesHandler::openRecentProject);
    }
}

void ZarnTovaRecentFilesHandler::openRecentProject()
{
    // Null when the slot is called directly rather than by a signal.
    auto* entry = qobject_cast<QAction*>(sender());
    if (entry == nullptr || projectManager == nullptr)
        return;
    projectManager->load(entry->data().toString());
}
