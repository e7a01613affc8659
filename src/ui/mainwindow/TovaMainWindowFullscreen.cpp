// The window's full-screen cycle, full-screen video, the dock toggles and the picture on a second monitor.
#include "ui/mainwindow/TovaMainWindow.h"

#include "ui/mainwindow/CentralPanel.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/mainwindow/TopPanel.h"
#include "ui/widgets/DockPanel.h"
#include "viewer/render/SceneMetalWidget.h"
#include "ui/viewer/VideoWindow.h"

#include <QAction>
#include <QApplication>
#include <QDesktopWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>

using ZarnWorkspace::DockPanel;

namespace {

bool allCollapsed(std::initializer_list<DockPanel*> docks)
{
    for (DockPanel* dock : docks) {
        if (!dock->isCollapsed())
            return false;
    }
    return true;
}

// Expands every dock when all are collapsed, else collapses the expanded ones, in the order given.
void toggleDocks(std::initializer_list<DockPanel*> docks)
{
    // Asked once before the loop, since the first setCollapsed would change the answer for the
    // rest. With left collapsed and right expanded, expand is false and both end collapsed; the
    // next call expands both.
    bool const expand = allCollapsed(docks);
    for (DockPanel* dock : docks)
        dock->setCollapsed(!expand);
}

} // namespace

// fullscreenState names the step the window is in: 0 normal, 1 frameless over the available area,
// 2 full screen. Each call moves one step on, so init() restores a stored step by setting the
// number before it and calling this.
void TovaMainWindow::toggleFullscreenMode()
{
    // The signal toggles the action: only a checked one may be toggled, or the cycle would turn
    // full-screen video on.
    if (fullscreenVideoFrame != nullptr && plxMenuBar != nullptr &&
        plxMenuBar->fullscreenVideoAction->isChecked())
        emit disableFullscreenVideo();

    switch (fullscreenState) {
    case 0: {
        // Taken before the move and resize below, or the way back from full screen would restore
        // the frameless area instead of the user's window.
        m_normalGeometry = saveGeometry();
        QRect const area = QApplication::desktop()->availableGeometry(this);
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        // Changing the window flags hides a visible window, so it has to be shown again.
        show();
        move(area.topLeft());
        resize(area.size());
        fullscreenState = 1;
        break;
    }
    case 1:
        setWindowFlags(Qt::Window);
        showFullScreen();
        fullscreenState = 2;
        break;
    case 2:
        // When init() brings the window up in full screen, step 0 has not run and m_normalGeometry
        // can be empty; showNormal() alone then sets the place.
        showNormal();
        // The window manager would bring back the frameless step's place, now framed and past the screen.
        if (!m_normalGeometry.isEmpty())
            restoreGeometry(m_normalGeometry);
        fullscreenState = 0;
        break;
    default:
        return;
    }
    if (videoWindow != nullptr && videoWindow->view() != nullptr)
        videoWindow->view()->enableCache();
}

// Moves the one videoWindow between the central panel's splitter and a top-level frame of its own.
// doneToggleFullscreenVideo(true) goes out on the early return too, so a listener gets its answer
// even when nothing moved.
void TovaMainWindow::toggleFullscreenVideo(bool on)
{
    if (videoWindow == nullptr || (centralPanel != nullptr && centralPanel->videoOnSecondMonitor())) {
        emit doneToggleFullscreenVideo(true);
        return;
    }
    QAction* const monitor = plxMenuBar != nullptr ? plxMenuBar->videoOnSecondMonitorAction : nullptr;
    if (monitor != nullptr) {
        if (on)
            monitor->setChecked(false);
        // The second-monitor picture also rearranges videoWindow, so its action is locked while
        // full-screen video is on. With a single screen the enabled state is left alone, so ending
        // full-screen video does not enable it there.
        if (QGuiApplication::screens().size() >= 2)
            monitor->setEnabled(!on);
    }
    videoWindow->savePlayState();

    if (on) {
        if (fullscreenVideoFrame == nullptr) {
            fullscreenVideoFrame = new QFrame(nullptr, Qt::Window | Qt::FramelessWindowHint);
            auto* layout = new QHBoxLayout(fullscreenVideoFrame);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            fullscreenVideoFrame->setWindowTitle(QStringLiteral("FullScreenVideoFrame"));
        }
        // The off branch makes the frame a child of this window; it must lose that parent to be a
        // top-level window again. addWidget then takes videoWindow out of the splitter.
        fullscreenVideoFrame->setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
        fullscreenVideoFrame->layout()->addWidget(videoWindow);
        fullscreenVideoFrame->showFullScreen();
        fullscreenShortcut->setEnabled(true);
    } else {
        if (fullscreenVideoFrame != nullptr) {
            fullscreenVideoFrame->showNormal();
            fullscreenVideoFrame->hide();
            fullscreenVideoFrame->setParent(this, fullscreenVideoFrame->windowFlags());
        }
        videoWindow->showNormal();
        // Qt::Widget clears the window flags, so that videoWindow can sit inside the splitter
        // rather than float as a window.
        videoWindow->setWindowFlags(Qt::Widget);
        if (centralPanel != nullptr)
            centralPanel->videoPanel()->addWidget(videoWindow);
        fullscreenShortcut->setEnabled(false);
    }
    videoWindow->setFullscreenMode(on);
    emit doneToggleFullscreenVideo(true);
}

void TovaMainWindow::endFullscreenShortcut()
{
    if (plxMenuBar != nullptr)
        plxMenuBar->fullscreenVideoAction->setChecked(false);
}

void TovaMainWindow::toggleSidePanels()
{
    if (modeSettings == ModeStillsColor) {
        // The left dock is hidden in this mode: only the right one counts as "expanded" here.
        if (leftDock()->isCollapsed() && rightDock()->isCollapsed())
            rightDock()->setCollapsed(false);
        else
            rightDock()->setCollapsed(true);
        return;
    }
    toggleDocks({leftDock(), rightDock()});
}

void TovaMainWindow::toggleAllPanels()
{
    // The lists match what doModeTabChange shows: the top dock only in motion mode, the left one
    // not in ModeStillsColor. A hidden dock in the list would sway allCollapsed.
    if (modeSettings == ModeMotion)
        toggleDocks({topDock(), leftDock(), rightDock(), bottomDock()});
    else if (modeSettings == ModeStillsColor)
        toggleDocks({rightDock(), bottomDock()});
    else
        toggleDocks({leftDock(), bottomDock(), rightDock()});
}

void TovaMainWindow::onSecondMonitorToggled(bool on)
{
    if (videoWindow == nullptr || centralPanel == nullptr || topPanel == nullptr)
        return;
    QAction* const fullscreenVideo = plxMenuBar != nullptr ? plxMenuBar->fullscreenVideoAction : nullptr;
    QSplitter* const splitter = centralPanel->videoPanel();
    if (on) {
        if (fullscreenVideo != nullptr) {
            fullscreenVideo->setChecked(false);
            fullscreenVideo->setEnabled(false);
        }
        if (!topDock()->isCollapsed() && modeSettings == ModeMotion)
            topDock()->toggleCollapsed();
        topDock()->setEnabled(false);
        detachedTopTab = topPanel->getTab();
        detachedTopTab->setParent(nullptr);
        // Read before the fixed height is set, or the off branch would restore the reduced height.
        savedVideoSize = videoWindow->size();
        videoWindow->setFixedHeight(videoWindow->minimumSizeHint().height());
        if (secondMonitorPlaceholder == nullptr) {
            secondMonitorPlaceholder = new QWidget;
            secondMonitorPlaceholder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            splitter->insertWidget(0, secondMonitorPlaceholder);
        }
        // Inserted at 0 after the placeholder, the tab stands in front of it. Only one of the two
        // is shown: the tab in motion mode, the placeholder in the others.
        splitter->insertWidget(0, detachedTopTab);
        if (modeSettings == ModeMotion) {
            secondMonitorPlaceholder->hide();
            detachedTopTab->show();
        } else {
            secondMonitorPlaceholder->show();
            detachedTopTab->hide();
        }
    } else {
        if (fullscreenVideo != nullptr)
            fullscreenVideo->setEnabled(true);
        // Only a turn-on makes these; an "off" without one has nothing to give back.
        if (secondMonitorPlaceholder != nullptr)
            secondMonitorPlaceholder->hide();
        if (detachedTopTab != nullptr) {
            detachedTopTab->show();
            topPanel->reparentTab();
        }
        topDock()->setEnabled(true);
        if (topDock()->isCollapsed() && modeSettings == ModeMotion)
            topDock()->toggleCollapsed();
        // The size is invalid until a first turn-on. With a saved height of 500,
        // setFixedHeight(500) resizes the video at once, size() reads the current width with that
        // height, and the limits are lifted so that the height can change again.
        if (savedVideoSize.isValid()) {
            videoWindow->setFixedHeight(savedVideoSize.height());
            savedVideoSize = videoWindow->size();
            videoWindow->setMinimumHeight(0);
            videoWindow->setMaximumHeight(QWIDGETSIZE_MAX);
            videoWindow->resize(savedVideoSize);
        }
        videoWindow->setSequenceFrameNumber(std::int64_t(videoWindow->getFrame().frame));
    }
    topPanel->setVerticalOrientation(on);
}
