#pragma once

#include <QObject>
#include <QPointer>

class QMenu;
class ZarnTovaProjectManager;

// Fills the File menu's recent-projects submenu from the project manager's list and opens the chosen entry.
class ZarnTovaRecentFilesHandler : public QObject
{
    Q_OBJECT
public:
    explicit ZarnTovaRecentFilesHandler(QObject* parent = nullptr);

    void connectTo(QMenu* menu, ZarnTovaProjectManager* projectManager);

public slots:
    void onRecentProjectsChanged();
    void openRecentProject();

private:
    QPointer<QMenu> menu;
    ZarnTovaProjectManager* projectManager = nullptr;
};
