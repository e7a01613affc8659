// The main window's six modes: the defaults a fresh store gets, the switch, the two resets.
#include "MainWindowFixture.h"

#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace mainwindowtest;

namespace {

// The defaults column of each mode, by key; the sidebar width is written in modes 2 and 3 only.
struct DefaultsColumn
{
    // The settings group that holds the mode's layout; it also labels each failed check in
    // expectDefaults.
    char const* group;
    // The rows of Columns fill these by position, so the order here matters: false, true, true,
    // false for "stills_color_workspace" means no right corner, left and top collapsed, bottom
    // open.
    bool bottomRightAsCorner, leftCollapsed, topCollapsed, bottomCollapsed;
    int tabState;
    // When false, the sidebar key must be absent from the group, not merely zero.
    bool sidebar;
};

// The row's index is the mode's number, and the tests rely on it: Columns[3] is checked for mode 3
// and Columns[5] for mode 5. Keep the order when editing.
DefaultsColumn const Columns[] = {
    {"motion_workspace", false, false, false, true, 2, false},
    {"motion_export_workspace", false, false, false, false, 2, false},
    {"stills_import_workspace", false, false, true, false, 1, true},
    {"stills_color_workspace", false, true, true, false, 2, true},
    {"stills_export_workspace", false, false, false, false, 2, false},
    {"transcode_workspace", true, false, false, false, 2, false},
};

// Fails unless the group holds exactly the mode's defaults and nothing else.
void expectDefaults(QSettings& store, DefaultsColumn const& column, int sidebarWidth)
{
    // Callers pass one store for several columns in a row, so the group must be closed again at
    // the end, or the next one would nest inside it. The checks between are EXPECTs, which do not
    // return early.
    store.beginGroup(column.group);
    QStringList expectedKeys{"bottom_left_as_corner", "bottom_right_as_corner", "left_collapsed",
                             "right_collapsed",       "top_collapsed",          "bottom_collapsed",
                             "left_panel_expanded",   "left_panel_tab_state"};
    if (column.sidebar)
        expectedKeys << "left_panel_sidebar_width";
    QStringList keys = store.childKeys();
    // Both lists are sorted because the comparison is of ordered lists, while the order of the
    // stored keys does not matter here.
    keys.sort();
    expectedKeys.sort();
    EXPECT_EQ(keys, expectedKeys) << column.group;
    // A missing key also reads as false or 0, so these value checks mean something only together
    // with the key list compared above.
    EXPECT_FALSE(store.value("bottom_left_as_corner").toBool()) << column.group;
    EXPECT_EQ(store.value("bottom_right_as_corner").toBool(), column.bottomRightAsCorner) << column.group;
    EXPECT_EQ(store.value("left_collapsed").toBool(), column.leftCollapsed) << column.group;
    EXPECT_FALSE(store.value("right_collapsed").toBool()) << column.group;
    EXPECT_EQ(store.value("top_collapsed").toBool(), column.topCollapsed) << column.group;
    EXPECT_EQ(store.value("bottom_collapsed").toBool(), column.bottomCollapsed) << column.group;
    EXPECT_FALSE(store.value("left_panel_expanded").toBool()) << column.group;
    EXPECT_EQ(store.value("left_panel_tab_state").toInt(), column.tabState) << column.group;
    if (column.sidebar) {
        EXPECT_EQ(store.value("left_panel_sidebar_width").toInt(), sidebarWidth) << column.group;
    }
    store.endGroup();
}

class MainWindowWorkspacesTest : public MainWindowTest
{
};

TEST_F(MainWindowWorkspacesTest, AFreshStoreGetsEveryModesDefaultsWithTheRootSidebarWidth)
{
    {
        // The block ends the seeding store before the window is constructed, so the constructor
        // finds the width already there.
        TovaSettings seed;
        seed.setValue("left_panel_sidebar_width", 240);
    }
    TovaMainWindow window;
    TovaSettings store;
    // Constructing the window is enough to write the six groups; nothing has been started or
    // shown. The 240 from the root key is expected in modes 2 and 3.
    for (DefaultsColumn const& column : Columns)
        expectDefaults(store, column, 240);
    for (int mode = 0; mode < 6; ++mode)
        EXPECT_TRUE(Access::defaultsPending(window)[mode]) << mode;
}

TEST_F(MainWindowWorkspacesTest, AStoredGroupKeepsItsLayoutAndOnlyItsExactNameCounts)
{
    {
        TovaSettings seed;
        // A single key, and not even one of the defaults, is enough for the group to count as
        // stored.
        seed.setValue("motion_workspace/center_splitter", QByteArray("kept"));
        // Differs from mode 3's group in letter case alone. Its false must not be taken over: mode
        // 3 still gets left_collapsed as true.
        seed.setValue("Stills_Color_Workspace/left_collapsed", false);
    }
    TovaMainWindow window;
    EXPECT_FALSE(Access::defaultsPending(window)[0]);
    for (int mode = 1; mode < 6; ++mode)
        EXPECT_TRUE(Access::defaultsPending(window)[mode]) << mode;

    TovaSettings store;
    store.beginGroup("motion_workspace");
    // No default was added beside the seeded key.
    EXPECT_EQ(store.childKeys(), QStringList{"center_splitter"});
    store.endGroup();
    // No root sidebar width was seeded this time, so the stored one is 0.
    expectDefaults(store, Columns[3], 0);
}

TEST_F(MainWindowWorkspacesTest, ASwitchSetsTheDocksOfItsModeAndAnnouncesItOnce)
{
    WiredWindow w;
    std::vector<int> modes;
    QObject::connect(w.window.get(), &TovaMainWindow::setWorkingModeSig,
                     [&](ModeSettings const& mode) { modes.push_back(mode); });
    QSplashScreen* const screenshot = Access::transitionScreenshot(*w.window);

    w.start();
    // The first switch after the start has nothing on the screen to cover.
    EXPECT_FALSE(screenshot->isVisible());
    EXPECT_TRUE(w->topDock()->isVisibleTo(w.window.get()));
    EXPECT_TRUE(w->leftDock()->isVisibleTo(w.window.get()));
    EXPECT_TRUE(w->bottomDock()->isCollapsed());

    struct Step
    {
        int mode;
        bool top, left;
    };
    for (Step const step :
         {Step{3, false, false}, Step{1, false, true}, Step{5, false, true}, Step{0, true, true}}) {
        // Emptied for each step, so that the comparison below sees the signals of this switch
        // alone.
        modes.clear();
        w->doModeTabChange(step.mode);
        // Checked before the event loop runs again, since the screenshot closes a while after the
        // switch returns.
        EXPECT_TRUE(screenshot->isVisible()) << step.mode;
        EXPECT_EQ(w->getModeSettings(), step.mode);
        EXPECT_EQ(w->modeTabBar()->currentIndex(), step.mode);
        EXPECT_EQ(w->topDock()->isVisibleTo(w.window.get()), step.top) << step.mode;
        EXPECT_EQ(w->leftDock()->isVisibleTo(w.window.get()), step.left) << step.mode;
        // Moving the tab bar to the new mode is no second switch.
        EXPECT_EQ(modes, std::vector<int>{step.mode});
        // Waiting for the close here lets the next step's visibility check speak for its own
        // switch.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screenshot->isVisible(); }, 60000)) << step.mode;
    }
    // Mode 3's first showing took its defaults: its left and top docks collapsed.
    w->doModeTabChange(3);
    EXPECT_TRUE(w->leftDock()->isCollapsed());
    EXPECT_TRUE(w->topDock()->isCollapsed());
}

// A switch that runs long (its mode's handlers take 400 ms here) keeps its screenshot to its end: the close
// the switch before it set up is no longer due in the middle of it.
TEST_F(MainWindowWorkspacesTest, ASlowSwitchRightAfterAnotherKeepsItsScreenshotToItsEnd)
{
    WiredWindow w;
    w.start();
    QSplashScreen* const screenshot = Access::transitionScreenshot(*w.window);
    bool slow = false;
    QObject::connect(w.window.get(), &TovaMainWindow::setWorkingModeSig, [&](ModeSettings const&) {
        // qWait runs the event loop inside the switch, so a close still due from the previous
        // switch would get its chance to fire here.
        if (slow)
            QTest::qWait(400);
    });
    // Left fast, and not waited for, so that its close is still due when the slow switch begins.
    w->doModeTabChange(3);
    EXPECT_TRUE(screenshot->isVisible());
    slow = true;
    w->doModeTabChange(0);
    EXPECT_TRUE(screenshot->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screenshot->isVisible(); }, 60000));
}

// Counts the times a widget is shown.
class ShowCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a show event and 0 for another; returning false lets the event
        // go on to the widget.
        shows += event->type() == QEvent::Show;
        return false;
    }
    int shows = 0;
};

TEST_F(MainWindowWorkspacesTest, AClickOnEachDocksBarIsCoveredByTheScreenshot)
{
    WiredWindow w;
    w.start();
    QSplashScreen* const screenshot = Access::transitionScreenshot(*w.window);
    // A screenshot left from the start must be gone before the counting begins.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screenshot->isVisible(); }, 60000));
    ShowCounter counter;
    screenshot->installEventFilter(&counter);
    for (ZarnWorkspace::DockPanel* dock : {w->topDock(), w->bottomDock(), w->rightDock(), w->leftDock()}) {
        // The docks may start folded or open, so the test compares with the state before the
        // click.
        bool const collapsed = dock->isCollapsed();
        QWidget* const bar = dock->collapseBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->rect().center());
        EXPECT_NE(dock->isCollapsed(), collapsed);
        // The screenshot has come and gone by the time the click returns, which is why its showing
        // is counted by the filter instead.
        EXPECT_FALSE(screenshot->isVisible());
    }
    EXPECT_EQ(counter.shows, 4);
}

TEST_F(MainWindowWorkspacesTest, TheModeSlotsChooseTheirWorkspaceAndTab)
{
    WiredWindow w;
    w.start();
    // Starts from the motion workspace, so that the stills action being checked afterwards is the
    // slot's doing.
    w->motionWorkspaceAction()->setChecked(true);

    w->setModeStillsExport();
    EXPECT_TRUE(w->stillsWorkspaceAction()->isChecked());
    EXPECT_EQ(w->getModeSettings(), ModeStillsExport);
    EXPECT_TRUE(w->modeTabBar()->isTabEnabled(4));
    EXPECT_FALSE(w->modeTabBar()->isTabEnabled(0));

    w->setModeMotionExport();
    EXPECT_TRUE(w->motionWorkspaceAction()->isChecked());
    EXPECT_EQ(w->getModeSettings(), ModeMotionExport);

    w->setModeMotionEdit();
    EXPECT_EQ(w->getModeSettings(), ModeMotion);

    // A click on a tab switches.
    w->modeTabBar()->setCurrentIndex(1);
    EXPECT_EQ(w->getModeSettings(), ModeMotionExport);
}

TEST_F(MainWindowWorkspacesTest, ResettingTheCurrentModeStoresItsDefaultsNotTheScreensLayout)
{
    WiredWindow w;
    w.start();
    w->doModeTabChange(5);
    // Mode 5's defaults are an open bottom dock and a right corner; both are turned round, so a
    // reset that stored the screen's layout would be caught.
    w->bottomDock()->setCollapsed(true);
    w->setBottomRightAsCorner(false);
    w->saveSettings();
    {
        TovaSettings store;
        // Makes sure the changed layout really reached the store before the reset.
        ASSERT_TRUE(store.value("transcode_workspace/bottom_collapsed").toBool());
    }

    w->resetLayoutCurrentMode();
    {
        TovaSettings store;
        expectDefaults(store, Columns[5], 0);
    }
    // The reset also reaches the live window, not just the store.
    EXPECT_TRUE(w->bottomRightAsCorner());
    EXPECT_FALSE(w->bottomDock()->isCollapsed());
    EXPECT_EQ(w->getModeSettings(), ModeTranscode);
    EXPECT_FALSE(Access::defaultsPending(*w.window)[5]);
}

TEST_F(MainWindowWorkspacesTest, ResettingAllModesRewritesEveryGroupAndLeavesTheOthersPending)
{
    WiredWindow w;
    w.start();
    // Mode 2 comes last and is therefore the current one at the reset; 1 and 3 have been shown
    // before it.
    for (int mode : {1, 3, 2})
        w->doModeTabChange(mode);
    {
        TovaSettings store;
        // Stray keys show whether the reset clears a group or just overwrites it: expectDefaults
        // fails on a key too many.
        store.setValue("motion_workspace/stray", 1);
        store.setValue("transcode_workspace/stray", 1);
    }
    w->resetLayoutAllModes();
    TovaSettings store;
    for (DefaultsColumn const& column : Columns)
        expectDefaults(store, column, 0);
    QMap<int, bool> const pending = Access::defaultsPending(*w.window);
    // The current mode took its defaults at once; the others, even those already shown, wait for
    // their next showing.
    for (int mode = 0; mode < 6; ++mode)
        EXPECT_EQ(pending[mode], mode != 2) << mode;
    // Mode 2's default for the top dock, applied on the screen.
    EXPECT_TRUE(w->topDock()->isCollapsed());
}

} // namespace
