// Mode switches and the window cycle of the main window.
#include "ui/mainwindow/TovaMainWindow.h"

#include "ui/widgets/DockPanel.h"

#include <QGuiApplication>
#include <QScreen>

void TovaMainWindow::doModeTabChange(int mode)
{
    if (mode < 0 || mode >= workspaceNames.size())
        return;
    // Saved under the outgoing mode's name, so this must come before modeSettings changes; the
    // other way round the old layout would overwrite the new mode's.
    saveSettings(settings, workspaceName(modeSettings));
    modeSettings = ModeSettings(mode);
    loadSettings(settings, workspaceName(mode));
    show();
    loadAfterShowSettings(settings, workspaceName(mode));

    topDock()->setVisible(mode == ModeMotion);
    leftDock()->setVisible(mode != ModeStillsColor);
    defaultsPending[mode] = false;
    firstShowPending[mode] = false;

    emit setWorkingModeSig(modeSettings);
    // Set before the tab bar moves: modeTabChanged then finds both numbers equal to the index and
    // returns instead of switching again.
    previousMode = mode;
    modeTabBar()->setCurrentIndex(mode);
}

void TovaMainWindow::modeTabChanged(int index)
{
    // The switch itself moves the tab bar to its mode: that is no second switch.
    if (index == previousMode && index == int(modeSettings))
        return;
    doModeTabChange(index);
}

void TovaMainWindow::toggleFullscreenMode()
{
    // The state advances first, so the cases name the step being entered: 0 to 1 is frameless, 1
    // to 2 full screen, and 2 wraps to 0, the default case.
    fullscreenState = (fullscreenState + 1) % 3;
    QScreen* const screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    switch (fullscreenState) {
    case 1:
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
        if (screen)
            setGeometry(screen->availableGeometry());
        show();
        break;
    case 2:
        showFullScreen();
        break;
    default:
        setWindowFlags(windowFlags() & ~Qt::FramelessWindowHint);
        showNormal();
        break;
    }
}
