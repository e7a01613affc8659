// The named keyboard actions over stand-in receivers, the recent-projects menu over the real project manager,
// and the right panel in the real workspace window.
#include "support/ConnectWarningGuard.h"
#include "MainWindowStandIn.h"
#include "ui/app/PlxTestApplication.h"
#include "support/TempDir.h"

#include "prefs/KeyboardShortcutSettings.h"
#include "ui/prefs/ZarnTovaPreferencesDialogLauncher.h"
#include "project/ZarnTovaProjectSettings.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/project/ZarnTovaProjectProvider.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/mainwindow/RightPanel.h"
#include "ui/mainwindow/ZarnTovaRecentFilesHandler.h"
#include "ui/widgets/DockPanel.h"
#include "ui/widgets/ZarnWorkspaceMainWindow.h"
#include "ui/widgets/model/ZarnTovaApplicationActions.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the calls of every slot the actions reach by name.
class Receiver : public QWidget
{
    Q_OBJECT
public:
    // Slot names in the order they were called, so a comparison catches a missing, doubled or
    // misplaced call as well as a wrong one. Slots invoked by name must keep their exact spelling.
    QStringList calls;
public slots:
    void togglePlay() { calls << "togglePlay"; }
    void stop() { calls << "stop"; }
    void playBackwardIncremental() { calls << "playBackwardIncremental"; }
    void playForwardIncremental() { calls << "playForwardIncremental"; }
    void onClipInClicked() { calls << "onClipInClicked"; }
    void onClipOutClicked() { calls << "onClipOutClicked"; }
    void onClipInAltClicked() { calls << "onClipInAltClicked"; }
    void onClipOutAltClicked() { calls << "onClipOutAltClicked"; }
    void frameBackward() { calls << "frameBackward"; }
    void frameForward() { calls << "frameForward"; }
    void goto_prev_clip() { calls << "goto_prev_clip"; }
    void goto_next_clip() { calls << "goto_next_clip"; }
    void onVideoOutShortcutKey() { calls << "onVideoOutShortcutKey"; }
    void toggleActiveEyes() { calls << "toggleActiveEyes"; }
    void startWhiteBalancePicking() { calls << "startWhiteBalancePicking"; }
    void addMarkerRequestedSlot() { calls << "addMarkerRequestedSlot"; }
    void onStillSnapshotClicked() { calls << "onStillSnapshotClicked"; }
    void _on_k7q_snapshot_clicked() { calls << "_on_k7q_snapshot_clicked"; }
    void _on_camera_clicked() { calls << "_on_camera_clicked"; }
    void nextMarker() { calls << "nextMarker"; }
    void previousMarker() { calls << "previousMarker"; }
    void audioSyncOffsetFrameRight() { calls << "audioSyncOffsetFrameRight"; }
    void audioSyncOffsetFrameLeft() { calls << "audioSyncOffsetFrameLeft"; }
    void launch() { calls << "launch"; }
    void fitTimelineInWindow() { calls << "fitTimelineInWindow"; }
};

// One expected action. The first test compares every field of a row with the action at the same
// index.
struct Row
{
    char const* name;
    char const* text;
    char const* shortcut;
    bool repeat;
    // Which widgets carry the action: 'V' the viewer and then the right panel, 'M' the window, 'T'
    // the timeline, 0 none. Membership of the View menu is checked apart from this.
    char widgets;
    char const* slot;
};

// The order is part of the expectation: row i is compared with actions().at(i), and the tests also
// use fixed positions. Rows 26, 27 and 28 are the two panel toggles and the timeline fit, and the
// 29 rows set where later registrations begin. Adding or moving a row means changing those numbers
// too.
Row const Table[] = {
    {"player.play", "Play-Stop Toggle", "Space", false, 'V', "togglePlay"},
    {"player.stop", "Shuttle Stop", "K", false, 'V', "stop"},
    {"player.play_backward_incremental", "Shuttle Left", "J", false, 'V', "playBackwardIncremental"},
    {"player.play_forward_incremental", "Shuttle Right", "L", false, 'V', "playForwardIncremental"},
    {"player.set_in_point", "Set In Point", "I", false, 'V', "onClipInClicked"},
    {"player.set_out_point", "Set Out Point", "O", false, 'V', "onClipOutClicked"},
    {"player.reset_in_point", "Reset In Point", "Alt+I", false, 'V', "onClipInAltClicked"},
    {"player.reset_out_point", "Reset Out Point", "Alt+O", false, 'V', "onClipOutAltClicked"},
    {"player.frame_backward", "Back One Frame", "Left", true, 'V', "frameBackward"},
    {"player.frame_forward", "Forward One Frame", "Right", true, 'V', "frameForward"},
    {"player.prev_clip", "Previous Clip", "Up", true, 'V', "goto_prev_clip"},
    {"player.next_clip", "Next Clip", "Down", true, 'V', "goto_next_clip"},
    {"player.video_out_toggle", "Toggle Video Out", "V", false, 'V', "onVideoOutShortcutKey"},
    {"player.active_eye_toggle", "Toggle L/R", "T", false, 'V', "toggleActiveEyes"},
    {"player.pick_white_balance", "Pick White Balance", "B", false, 'V', "startWhiteBalancePicking"},
    {"player.set_marker", "Add Marker", "M", false, 'V', "addMarkerRequestedSlot"},
    {"player.still_snapshot", "Still Snapshot", "E", false, 'V', "onStillSnapshotClicked"},
    {"player.k7q_snapshot", "K7Q Snapshot", "D", false, 'V', "_on_k7q_snapshot_clicked"},
    {"player.snapshot", "Snapshot", "C", false, 'V', "_on_camera_clicked"},
    {"player.nextMarker", "Next Marker", "]", true, 'M', "nextMarker"},
    {"player.previousMarker", "Previous Marker", "[", true, 'M', "previousMarker"},
    {"audio.syncOffsetFrameRight", "Audio Sync Offset 1 Frame Right", "Alt+Right", true, 'M',
     "audioSyncOffsetFrameRight"},
    {"audio.syncOffsetFrameLeft", "Audio Sync Offset 1 Frame Left", "Alt+Left", true, 'M', "audioSyncOffsetFrameLeft"},
    {"player.clipLookMetadata", "Clip Look Metadata (Hold Key)", ";", false, 0, ""},
    {"player.clipLookDefault", "Clip Look Default (Hold Key)", "'", false, 0, ""},
    {"app.show_quick_help", "Quick Help", "H", false, 'M', "launch"},
    {"window.toggle_side_panels", "Toggle Side Panels", "Tab", false, 'M', ""},
    {"window.toggle_all_panels", "Toggle All Panels", "Shift+Tab", false, 'M', ""},
    {"timeline.fit_timeline_to_window", "Fit Timeline to Window", "Shift+Z", false, 'T', "fitTimelineInWindow"},
};

class ApplicationActionsTest : public ::testing::Test
{
protected:
    // The fixture holds widgets as members, and these are built before SetUp() runs, so the
    // application has to exist by the time the suite starts.
    static void SetUpTestSuite() { plxApplication(); }

    // Builds a window with the viewer and right panel side by side, then wires the actions. The
    // viewer, the right panel and the bar end up owned by the window through Qt parenting, so the
    // fixture's raw pointers to them are never deleted here.
    void SetUp() override
    {
        window.resize(900, 600);
        viewer = new Receiver;
        rightPanel = new QWidget;
        auto* central = new QWidget;
        auto* layout = new QHBoxLayout(central);
        layout->addWidget(viewer);
        layout->addWidget(rightPanel);
        window.setCentralWidget(central);
        viewer->setFocusPolicy(Qt::StrongFocus);
        bar = new PLXMenuBar(nullptr, nullptr, nullptr, &window);
        window.setMenuBar(bar);
        // The bar is an argument, so it has to be made first. The same receiver fills three of the
        // roles, so a name in others.calls does not say through which of the three it came.
        actions.connectTo(&window, viewer, &others, &timeline, rightPanel, &others, &others, bar);
    }

    // Sends a key press to the widget that has the focus, so the window must be active and a
    // widget focused before the call. No release is sent: a call with autoRepeat false followed by
    // calls with true looks like one key held down.
    void pressInWindow(int key, bool autoRepeat, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // As the window system delivers it, auto-repeat flag included.
        QTest::simulateEvent(QApplication::focusWidget(), true, key, modifiers, QString(), autoRepeat);
        QCoreApplication::processEvents();
    }

    // Declared first, so it is alive before the other members are built and until they are all
    // gone.
    ConnectWarningGuard guard;
    MainWindowStandIn window;
    Receiver* viewer = nullptr;
    QWidget* rightPanel = nullptr;
    Receiver others;
    Receiver timeline;
    PLXMenuBar* bar = nullptr;
    // Declared last, so it is destroyed before the window and the receivers it was connected to.
    ZarnTovaApplicationActions actions;
};

TEST_F(ApplicationActionsTest, ActionsFollowTheTableAndReachTheirReceivers)
{
    QList<QAction*> const made = actions.actions();
    // An assertion rather than an expectation, because the loop below indexes Table with the same
    // counter.
    ASSERT_EQ(made.size(), int(std::size(Table)));
    for (int i = 0; i < made.size(); ++i) {
        Row const& row = Table[i];
        QAction* action = made.at(i);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(action->objectName(), QLatin1String(row.name));
        EXPECT_EQ(action->text(), QLatin1String(row.text));
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), QLatin1String(row.shortcut));
        EXPECT_EQ(action->autoRepeat(), row.repeat);
        EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
        EXPECT_EQ(action->parent(), &actions);
        QList<QWidget*> expectedWidgets;
        if (row.widgets == 'V')
            expectedWidgets = {viewer, rightPanel};
        else if (row.widgets == 'M')
            expectedWidgets = {&window};
        else if (row.widgets == 'T')
            expectedWidgets = {&timeline};
        QList<QWidget*> widgets = action->associatedWidgets();
        // The last three actions are in the View menu too, and Qt counts a menu as an associated
        // widget. It is taken out here so that the comparison covers only the widgets of the row;
        // the menu's content is checked at the end. The comparison depends on order, so the viewer
        // has to come before the right panel.
        widgets.removeAll(bar->viewMenu);
        EXPECT_EQ(widgets, expectedWidgets);

        // Every record is emptied before each trigger, so what is read afterwards comes from this
        // row alone.
        viewer->calls.clear();
        others.calls.clear();
        timeline.calls.clear();
        window.sidePanelToggles = window.allPanelToggles = 0;
        action->trigger();
        // Joining the three lists shows that exactly one slot ran in total: a second call on
        // another receiver would make the list longer than the single expected name.
        QStringList const reached = viewer->calls + others.calls + timeline.calls;
        if (*row.slot != 0)
            EXPECT_EQ(reached, QStringList{QLatin1String(row.slot)});
        else
            EXPECT_TRUE(reached.isEmpty());
    }
    // The pass for row 28 zeroed both counters at its start, so nothing from rows 26 and 27 is
    // left and the two triggers below count from zero.
    EXPECT_EQ(window.sidePanelToggles, 0);
    made.at(26)->trigger();
    made.at(27)->trigger();
    EXPECT_EQ(window.sidePanelToggles, 1);
    EXPECT_EQ(window.allPanelToggles, 1);

    // The last three also sit at the end of the View menu.
    QList<QAction*> const view = bar->viewMenu->actions();
    // The checks reach back four places from the end: side panels, all panels, a separator, then
    // the timeline fit.
    ASSERT_GE(view.size(), 4);
    EXPECT_EQ(view.at(view.size() - 4), made.at(26));
    EXPECT_EQ(view.at(view.size() - 3), made.at(27));
    EXPECT_TRUE(view.at(view.size() - 2)->isSeparator());
    EXPECT_EQ(view.last(), made.at(28));
    EXPECT_EQ(bar->fitTimelineAction, made.at(28));
}

// Registers four more actions, then checks the group made from the whole set: its order first,
// then how stored keys replace, clear or leave the built-in ones.
TEST_F(ApplicationActionsTest, ShortcutGroupHoldsLaterRegistrationsAndReadsStoredKeys)
{
    for (auto const& [name, action] : {std::pair{"file.close_project", bar->closeProjectAction},
                                       std::pair{"file.open_clip", bar->openClipAction},
                                       std::pair{"edit.undo", bar->undoAction}})
        actions.addAction(QLatin1String(name), action, false);
    // Has no object name of its own; the name looked for in the tail further down is the one given
    // to addAction(). It is declared ahead of the group, so it outlives the group that lists it.
    QAction timelineTool(QStringLiteral("Blade"));
    actions.addAction(QStringLiteral("timeline.Blade"), &timelineTool, false);
    // The menu item has its own key after being registered; the stored Ctrl+W replaces it further
    // down.
    EXPECT_EQ(bar->closeProjectAction->shortcut().toString(QKeySequence::PortableText),
              QStringLiteral("Ctrl+Shift+C"));

    // The group comes back without a parent, so the caller owns it and the unique_ptr deletes it.
    std::unique_ptr<KeyboardShortcutGroup> group(actions.createApplicationShortcutGroup());
    EXPECT_EQ(group->name(), QStringLiteral("application"));
    EXPECT_EQ(group->parent(), nullptr);
    QList<QAction*> const held = group->getActions();
    // The 29 actions of the table plus the 4 registered above.
    ASSERT_EQ(held.size(), 33);
    EXPECT_EQ(held.first()->objectName(), QStringLiteral("player.play"));
    QStringList tail;
    // Indexes 29 to 32 follow the table's rows 0 to 28, so later registrations keep their order
    // behind the built-in actions.
    for (int i = 29; i < 33; ++i)
        tail << held.at(i)->objectName();
    EXPECT_EQ(tail, (QStringList{"file.close_project", "file.open_clip", "edit.undo", "timeline.Blade"}));

    // A preferences file as the program stores it.
    pellix::test::TempDir dir;
    QString const path = QString::fromStdString(dir.file("Preferences.ini"));
    {
        // The file closes at the end of this block, which flushes the text before QSettings opens
        // the same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // In an INI file QSettings writes the slashes of a key as backslashes, so the first line
        // is keyboard/shortcuts/application/player.play/shortcuts. An unquoted comma makes the
        // value a string list, here two keys for one action, and @Invalid() is how an invalid
        // QVariant is written.
        file.write("[keyboard]\n"
                   "shortcuts\\application\\player.play\\shortcuts=P\n"
                   "shortcuts\\application\\player.stop\\shortcuts=Ctrl+K, Shift+K\n"
                   "shortcuts\\application\\player.snapshot\\shortcuts=@Invalid()\n"
                   "shortcuts\\application\\file.close_project\\shortcuts=Ctrl+W\n");
    }
    QSettings settings(path, QSettings::IniFormat);
    group->loadSettings(settings);
    // Returns the keys of the named action joined by a comma and a space. An action without keys
    // gives an empty text and an unknown name gives "missing", so a cleared shortcut cannot be
    // confused with a misspelt name.
    auto keys = [&](char const* name) {
        for (QAction* action : held)
            if (action->objectName() == QLatin1String(name)) {
                QStringList texts;
                for (QKeySequence const& sequence : action->shortcuts())
                    texts << sequence.toString(QKeySequence::PortableText);
                return texts.join(QStringLiteral(", "));
            }
        return QStringLiteral("missing");
    };
    EXPECT_EQ(keys("player.play"), QStringLiteral("P"));
    EXPECT_EQ(keys("player.stop"), QStringLiteral("Ctrl+K, Shift+K"));
    // The invalid value clears the built-in C, leaving the action with no key at all.
    EXPECT_EQ(keys("player.snapshot"), QString());
    EXPECT_EQ(keys("file.close_project"), QStringLiteral("Ctrl+W"));
    // The file has no entry for this action, so its built-in key stays.
    EXPECT_EQ(keys("player.k7q_snapshot"), QStringLiteral("D"));
}

// Holds keys down in the viewer and reads the calls back in one list, so both the number of
// repeats and the order count.
TEST_F(ApplicationActionsTest, ViewerKeysRepeatOnlyWhereTheTableSays)
{
    window.show();
    window.activateWindow();
    // The actions use window shortcuts, which fire only while their window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    viewer->setFocus();
    // One press and two repeats on an action that repeats give three frameBackward calls.
    for (bool repeat : {false, true, true})
        pressInWindow(Qt::Key_Left, repeat);
    // The repeat is dropped because this action has auto-repeat off, so the two events give one
    // togglePlay.
    for (bool repeat : {false, true})
        pressInWindow(Qt::Key_Space, repeat);
    // This action is on no widget and has no slot, so the press must add nothing to the list.
    pressInWindow(Qt::Key_Semicolon, false);
    EXPECT_EQ(viewer->calls, (QStringList{"frameBackward", "frameBackward", "frameBackward", "togglePlay"}));
    EXPECT_TRUE(others.calls.isEmpty());
}

// Never has an active project and refuses to close, so choosing a recent project shows up as a
// count and goes no further.
class StandInProvider : public ZarnTovaProjectProvider
{
public:
    int closeRequests = 0;
    boost::shared_ptr<ZarnTovaProject> getActiveProject() const override { return {}; }
    void openProject(boost::shared_ptr<ZarnTovaProject> const&) override {}
    // Refusing stops the load before any file is read.
    bool closeActiveProject() override
    {
        ++closeRequests;
        return false;
    }
    boost::shared_ptr<ZarnTovaProject> closeActiveProjectAndKeepOneOpen() override { return {}; }
    boost::shared_ptr<ZarnTovaProject> closeProjectAndKeepOneOpen(boost::shared_ptr<ZarnTovaProject> const&) override
    {
        return {};
    }
};

// Feeds lists through the settings and the manager's signal, and checks the entries the handler
// makes of them, what choosing one does and how many are shown.
TEST(RecentProjectsTest, SubmenuFollowsTheManagersList)
{
    plxApplication();
    ConnectWarningGuard guard;
    auto settings = boost::make_shared<ZarnTovaProjectSettings>();
    StandInProvider provider;
    // Holds a pointer to the provider, which is declared before it and so outlives it.
    ZarnTovaProjectManager manager(settings, &provider, nullptr);
    QMenu menu;
    ZarnTovaRecentFilesHandler handler;
    handler.connectTo(&menu, &manager);
    EXPECT_TRUE(menu.actions().isEmpty());

    // The list is put straight into the settings, so the test emits the signal itself to have the
    // menu rebuilt.
    settings->recentProjects = QStringList{"/work/a/Day 1.plx", "/work/b/Day 1.plx", "/tmp/c.plx"};
    emit manager.recentProjectsChanged();
    QList<QAction*> entries = menu.actions();
    ASSERT_EQ(entries.size(), 3);
    // The text is only the file name, so two projects in different folders read the same. The full
    // path in the action's data tells them apart.
    EXPECT_EQ(entries.at(0)->text(), QStringLiteral("Day 1.plx"));
    EXPECT_EQ(entries.at(1)->text(), QStringLiteral("Day 1.plx"));
    EXPECT_EQ(entries.at(0)->data().toString(), QStringLiteral("/work/a/Day 1.plx"));
    EXPECT_EQ(entries.at(1)->data().toString(), QStringLiteral("/work/b/Day 1.plx"));

    // Opening a project first asks the provider to close the active one, so the count shows that
    // the entry reached the manager.
    entries.at(1)->trigger();
    EXPECT_EQ(provider.closeRequests, 1);
    // Called directly instead of through a menu entry, there is no chosen project, so the count
    // must stay at 1.
    handler.openRecentProject();
    EXPECT_EQ(provider.closeRequests, 1);

    // A longer stored list shows its newest ten.
    QStringList many;
    // Fourteen paths, /p/0.plx to /p/13.plx, with the newest first; the menu keeps the first ten,
    // so 0.plx to 9.plx remain.
    for (int i = 0; i < 14; ++i)
        many << QStringLiteral("/p/%1.plx").arg(i);
    settings->recentProjects = many;
    emit manager.recentProjectsChanged();
    // actions() returns a copy of the list, so it has to be read again after the menu is rebuilt.
    entries = menu.actions();
    ASSERT_EQ(entries.size(), 10);
    EXPECT_EQ(entries.first()->text(), QStringLiteral("0.plx"));
    EXPECT_EQ(entries.last()->text(), QStringLiteral("9.plx"));
}

TEST(RightPanelTest, BarMovesTheDockIntoTheCornerAndFollowsLoadedLayouts)
{
    plxApplication();
    ConnectWarningGuard guard;
    // The clip settings panel is left out: the bar and the dock are what this panel adds.
    ZarnWorkspace::MainWindow window;
    // Made without a parent; adding it to the stack hands it over to the window.
    auto* right = new RightPanel(nullptr, window.rightDock(), nullptr);
    window.rightStack()->addWidget(right);
    // The two connections close a loop: a click on the bar makes the panel send a request, the
    // window changes its corner and announces it, and the panel updates the bar from that
    // announcement. Without the second one the bar would not follow the window.
    QObject::connect(right, &RightPanel::setBottomRightAsCornerRequested, &window,
                     &ZarnWorkspace::MainWindow::setBottomRightAsCorner);
    QObject::connect(&window, &ZarnWorkspace::MainWindow::bottomRightAsCornerUpdated, right,
                     &RightPanel::onBottomRightAsCornerUpdated);
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // 390 where the screen has room for it; the offscreen screen is narrower and the dock gives way.
    EXPECT_EQ(window.rightDock()->minimumWidth(), ZarnWorkspace::MainWindow::sideWidth(390));
    EXPECT_EQ(right->getCollapseBar()->height(), 16);

    // The dock starts outside the corner; the first click moves it in and the second moves it
    // back, and window and bar must agree after each.
    EXPECT_FALSE(window.bottomRightAsCorner());
    right->getCollapseBar()->click();
    EXPECT_TRUE(window.bottomRightAsCorner());
    EXPECT_TRUE(right->getCollapseBar()->isCollapsed());
    right->getCollapseBar()->click();
    EXPECT_FALSE(window.bottomRightAsCorner());
    EXPECT_FALSE(right->getCollapseBar()->isCollapsed());

    pellix::test::TempDir dir;
    QSettings settings(QString::fromStdString(dir.file("layout.ini")), QSettings::IniFormat);
    // The key begins with the same group name that is passed to loadSettings(). The second click
    // left the corner off, so loading true is a real change.
    settings.setValue(QStringLiteral("motion_workspace/bottom_right_as_corner"), true);
    int requests = 0;
    // Connected after the clicks, so it counts only requests made while the layout loads.
    QObject::connect(right, &RightPanel::setBottomRightAsCornerRequested, [&] { ++requests; });
    window.loadSettings(settings, QStringLiteral("motion_workspace"));
    EXPECT_TRUE(right->getCollapseBar()->isCollapsed());
    // A loaded state must reach the bar without the panel asking for it again; only a user's click
    // makes a request.
    EXPECT_EQ(requests, 0);
}

} // namespace

#include "ApplicationActionsTest.moc"
