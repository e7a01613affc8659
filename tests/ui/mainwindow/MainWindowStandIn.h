// A window with the signals and slots the menu bar and the action table reach by name, counting calls.
#pragma once

#include <QMainWindow>

class MainWindowStandIn : public QMainWindow
{
    Q_OBJECT
public:
    int closes = 0;
    int fullscreenModeToggles = 0;
    int sidePanelToggles = 0;
    int allPanelToggles = 0;
    QList<bool> fullscreenVideoRequests;

signals:
    void doneToggleFullscreenVideo(bool enabled);
    void disableFullscreenVideo();

public slots:
    bool close()
    {
        ++closes;
        return true;
    }
    void toggleFullscreenVideo(bool on) { fullscreenVideoRequests.append(on); }
    void toggleFullscreenMode() { ++fullscreenModeToggles; }
    void toggleSidePanels() { ++sidePanelToggles; }
    void toggleAllPanels() { ++allPanelToggles; }
};
