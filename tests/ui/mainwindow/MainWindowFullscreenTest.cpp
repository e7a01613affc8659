// Full-screen video, the dock toggles and the picture on a second monitor, through the menu bar's actions.
#include "MainWindowFixture.h"

#include <QFrame>
#include <QGuiApplication>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

using namespace mainwindowtest;
using ZarnWorkspace::DockPanel;

namespace {

// Adds nothing to MainWindowTest. Every case builds and starts a WiredWindow of its own, so the
// order of the cases does not matter for docks, mode or frame.
class MainWindowFullscreenTest : public MainWindowTest
{
};

// Climbs the parent chain from the widget itself, so a widget counts as inside itself, and a null
// widget or ancestor gives false. The climb does not stop at a window's edge: a frame that had the
// main window as parent would still count as inside it.
bool isInside(QWidget* widget, QWidget* ancestor)
{
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

TEST_F(MainWindowFullscreenTest, FullscreenVideoTakesTheViewerToItsFrameAndTheShortcutBringsItBack)
{
    WiredWindow w;
    w.start();
    QAction* const video = w.menu()->fullscreenVideoAction;
    QAction* const monitor = w.menu()->videoOnSecondMonitorAction;
    // The expectations on the second monitor action hold for one screen only, so on any other
    // setup the case stops here.
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    ASSERT_FALSE(monitor->isEnabled());

    video->setChecked(true);
    QFrame* const frame = Access::fullscreenVideoFrame(*w.window);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), "FullScreenVideoFrame");
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(isInside(w.viewer, frame));
    // Together with the line before, this shows that the frame is no descendant of the main
    // window.
    EXPECT_FALSE(isInside(w.viewer, w.window.get()));
    EXPECT_TRUE(Access::fullscreenShortcut(*w.window)->isEnabled());
    // The menu bar disabled the action for the switch; the done signal gave it back.
    EXPECT_TRUE(video->isEnabled());
    // With one screen there is no second monitor to offer.
    EXPECT_FALSE(monitor->isEnabled());

    // Calls the slot directly, without a key press. The action has to end unchecked too, since
    // setChecked(true) further down would otherwise change nothing and emit no signal.
    w->endFullscreenShortcut();
    EXPECT_FALSE(video->isChecked());
    EXPECT_FALSE(frame->isVisible());
    // A direct parent check, stricter than isInside: the viewer is back in the splitter itself,
    // not in some wrapper.
    EXPECT_EQ(w.viewer->parentWidget(), w.central->videoPanel());
    EXPECT_FALSE(Access::fullscreenShortcut(*w.window)->isEnabled());
    EXPECT_FALSE(monitor->isEnabled());

    // The frame is made once.
    video->setChecked(true);
    EXPECT_EQ(Access::fullscreenVideoFrame(*w.window), frame);
    video->setChecked(false);
}

TEST_F(MainWindowFullscreenTest, AWindowCycleStepEndsFullscreenVideoButNeverStartsIt)
{
    WiredWindow w;
    w.start();
    QAction* const video = w.menu()->fullscreenVideoAction;
    // One round on and off creates the frame. Without it, the first step below could pass merely
    // because there was no frame yet.
    video->setChecked(true);
    video->setChecked(false);
    ASSERT_EQ(w.viewer->parentWidget(), w.central->videoPanel());

    // The frame exists but the video is in the window: the step leaves the action alone.
    w->toggleFullscreenMode();
    EXPECT_FALSE(video->isChecked());
    EXPECT_EQ(w.viewer->parentWidget(), w.central->videoPanel());

    video->setChecked(true);
    ASSERT_TRUE(isInside(w.viewer, Access::fullscreenVideoFrame(*w.window)));
    w->toggleFullscreenMode();
    EXPECT_FALSE(video->isChecked());
    EXPECT_EQ(w.viewer->parentWidget(), w.central->videoPanel());
    w->toggleFullscreenMode();
    EXPECT_EQ(w->getFullscreenState(), 0);
}

TEST_F(MainWindowFullscreenTest, ThePanelTogglesFollowTheirModesTable)
{
    struct Case
    {
        int mode;
        bool all;
        // Collapsed before and after: top, left, right, bottom.
        std::array<bool, 4> before, after;
    };
    // The side rows in mode 0 show the rule: one side still open (left collapsed, right not)
    // closes both, and only with both collapsed do both open. The rows for all docks work alike: a
    // single open dock that counts, such as the right one in the last row, collapses all four.
    Case const cases[] = {
        // Mode 3 leaves the hidden left dock alone: with it expanded, the right one stays collapsed.
        {3, false, {false, false, true, false}, {false, false, true, false}},
        {3, false, {false, true, true, false}, {false, true, false, false}},
        {3, false, {false, true, false, false}, {false, true, true, false}},
        {0, false, {false, true, false, false}, {false, true, true, false}},
        {0, false, {false, true, true, false}, {false, false, false, false}},
        // Mode 1 ignores the top dock.
        {1, true, {false, true, true, true}, {false, false, false, false}},
        {1, true, {true, false, true, true}, {true, true, true, true}},
        {0, true, {true, true, true, true}, {false, false, false, false}},
        {0, true, {true, true, false, true}, {true, true, true, true}},
        {3, true, {false, false, true, true}, {false, false, false, false}},
        {3, true, {true, true, false, true}, {true, true, true, true}},
    };
    WiredWindow w;
    w.start();
    for (Case const& c : cases) {
        w->doModeTabChange(c.mode);
        DockPanel* const docks[] = {w->topDock(), w->leftDock(), w->rightDock(), w->bottomDock()};
        // One window serves all rows, so each dock is set afresh, and only after the mode change,
        // which may move docks itself. The order of the array must match that of before and after.
        for (int i = 0; i < 4; ++i)
            docks[i]->setCollapsed(c.before[i]);
        if (c.all)
            w->toggleAllPanels();
        else
            w->toggleSidePanels();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(docks[i]->isCollapsed(), c.after[i])
                << "mode " << c.mode << (c.all ? " all" : " side") << ", dock " << i;
    }
}

TEST_F(MainWindowFullscreenTest, TheSecondMonitorLendsTheTopTabInMode0AndAPlaceholderElsewhere)
{
    WiredWindow w;
    w.start();
    w->doModeTabChange(2);
    QWidget* const tab = w.top->getTab();
    QSplitter* const splitter = w.central->videoPanel();
    // Taken before the picture is squeezed, to compare with the height after the return.
    int const viewerHeight = w.viewer->height();
    {
        // The window's own slot is driven below; the centre panel's move of the picture stays out.
        QSignalBlocker const quiet(w.menu()->videoOnSecondMonitorAction);
        w.menu()->videoOnSecondMonitorAction->setChecked(true);
    }
    w.menu()->fullscreenVideoAction->setChecked(false);

    w->onSecondMonitorToggled(true);
    QWidget* const placeholder = Access::secondMonitorPlaceholder(*w.window);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(splitter->indexOf(tab), 0);
    EXPECT_EQ(splitter->indexOf(placeholder), 1);
    EXPECT_EQ(Access::detachedTopTab(*w.window), tab);
    // isHidden tells of the widget's own hiding, whatever the state of its parents. Both widgets
    // stay in the splitter, and the mode decides which one shows.
    EXPECT_FALSE(placeholder->isHidden());
    EXPECT_TRUE(tab->isHidden());
    EXPECT_FALSE(w.menu()->fullscreenVideoAction->isEnabled());
    EXPECT_FALSE(w->topDock()->isEnabled());
    // Capped at its smallest height, the viewer leaves the rest of the splitter to the tab or the
    // placeholder.
    EXPECT_EQ(w.viewer->maximumHeight(), w.viewer->minimumSizeHint().height());

    // The mode changes while the tab is lent, so the two widgets must swap without another toggle.
    w->doModeTabChange(0);
    EXPECT_TRUE(placeholder->isHidden());
    EXPECT_FALSE(tab->isHidden());
    EXPECT_TRUE(w->topDock()->isCollapsed());

    w->onSecondMonitorToggled(false);
    EXPECT_TRUE(isInside(tab, w.top));
    EXPECT_TRUE(placeholder->isHidden());
    EXPECT_TRUE(w->topDock()->isEnabled());
    EXPECT_FALSE(w->topDock()->isCollapsed());
    EXPECT_TRUE(w.menu()->fullscreenVideoAction->isEnabled());
    // These are Qt's defaults for no limit, so the cap is gone, and the old height must return as
    // well.
    EXPECT_EQ(w.viewer->maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_EQ(w.viewer->minimumHeight(), 0);
    EXPECT_EQ(w.viewer->height(), viewerHeight);

    // Made once, and found again at its place.
    w->onSecondMonitorToggled(true);
    EXPECT_EQ(Access::secondMonitorPlaceholder(*w.window), placeholder);
    EXPECT_EQ(splitter->indexOf(placeholder), 1);
    w->onSecondMonitorToggled(false);
}

} // namespace
