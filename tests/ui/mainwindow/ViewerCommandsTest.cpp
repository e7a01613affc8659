// The viewer's in, out, slate and eye requests become undo steps on the active stack, its keys are served
// whatever has the focus, and the action table reaches it by name: a real viewer panel over generated clips.
#include "MainWindowStandIn.h"
#include "ui/app/PlxTestApplication.h"
#include "support/ConnectWarningGuard.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "timeline/SharedTimelineContext.h"

#include "clip/kinds/K7QClip.h"
#include "core/TovaSettings.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "prefs/TimelineGuiSettings.h"
#include "ui/grading/hotkeys/HKeyWindow.h"
#include "ui/grading/hotkeys/HKeyWindowLauncher.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/mainwindow/VideoWindowCommandHandler.h"
#include "ui/mainwindow/VideoWindowKeyboardEventFilter.h"
#include "ui/timeline/timeline_win.h"
#include "ui/tools/markers/MarkerWidget.h"
#include "ui/widgets/model/InOutPointCommands.h"
#include "ui/widgets/model/ZarnTovaApplicationActions.h"
#include "viewer/render/SceneMetalWidget.h"
#include "ui/viewer/VideoWindow.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>
#include <QWindow>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

// Registered while the program's static objects are built, before any test runs, and owned by
// googletest from then on, so nothing here deletes it. Its TearDown runs after the last test
// suite, which lets the shared timeline context outlive every fixture that uses it.
class SharedContextShutdown : public ::testing::Environment
{
public:
    void TearDown() override { TimelineContext::shared()->shutdown(); }
};

::testing::Environment* const shutdown = ::testing::AddGlobalTestEnvironment(new SharedContextShutdown);

// Gives each test its own temporary folder and an undo stack that is the active one of the
// application's undo group. The tests read that stack to see what a viewer request turned into, so
// it has to be active before the first request is made.
class ViewerCommandsTest : public ::testing::Test
{
protected:
    // Runs once per suite, and the fixtures built on this one inherit it, so both calls are
    // repeated within one program run. The application comes first because widgets and the undo
    // group need it.
    static void SetUpTestSuite()
    {
        plxApplication();
        pellix::test::startSharedTimelineContext();
    }

    void SetUp() override
    {
        // Set before any viewer is made, so preferences go to a file in this test's own folder.
        // The path is static and stays behind after the test; the next SetUp replaces it.
        TovaSettings::App_Preferences_Path = QString::fromStdString(dir.file("prefs.ini"));
        // A QUndoStack whose parent is a QUndoGroup joins that group by itself, but it becomes the
        // active stack only through the call below.
        stack = new QUndoStack(plxApplication()->getUndoGroup());
        plxApplication()->getUndoGroup()->setActiveStack(stack);
    }
    // Deleting the stack also takes it out of the group and deletes its commands. This happens
    // while the temporary folder still exists, as members are destroyed after TearDown.
    void TearDown() override { delete stack; }

    // Writes a small clip of the given number of frames into a folder named after it, so a test
    // that makes two clips needs two names. The load check is an EXPECT because an ASSERT can't be
    // used in a function that returns a value.
    boost::shared_ptr<TOVA::K7QClip> makeClip(std::string const& name, uint64_t frames)
    {
        std::string const folder = dir.path() + "/" + name;
        QDir().mkpath(QString::fromStdString(folder));
        auto clip = boost::make_shared<TOVA::K7QClip>(
            QString::fromStdString(pellix::test::makeK7QClip(folder, pellix::test::tinySpec(), frames)));
        EXPECT_TRUE(clip->is_loaded());
        return clip;
    }

    // The clip on a timeline of its own: its slug is what carries a set point to the clip.
    boost::shared_ptr<TIMELINE::TimeLine_Core> onTimeline(boost::shared_ptr<TOVA::Clip> const& clip)
    {
        QList<boost::shared_ptr<TOVA::Clip>> clips{clip};
        return boost::make_shared<TIMELINE::TimeLine_Core>(clips, true);
    }

    // The caller owns the viewer. A handler or filter built on it has to go first, which the tests
    // get by declaring it after the viewer and KeyFilterTest by resetting it first.
    std::unique_ptr<VideoWindow> makeViewer()
    {
        return std::make_unique<VideoWindow>(nullptr, nullptr, nullptr, nullptr, QMap<ModeSettings, AppWorkspaces>(),
                                             nullptr, PlayerTypeMain, false);
    }

    pellix::test::TempDir dir;
    QUndoStack* stack = nullptr;
};

// Walks one stack through three pushes and back: in goes 0, 4, 6, then out goes to 15. Undoing
// restores out, then in to 4, then to 0, and one redo brings 4 back.
TEST_F(ViewerCommandsTest, SetPointsMoveTheClipThroughItsSlugsAndUndoPutsThemBack)
{
    auto const clip = makeClip("points", 20);
    auto const timeline = onTimeline(clip);
    ASSERT_EQ(clip->getIn(), 0);
    // The out point is read from the clip, so the undo is compared with whatever the fresh clip
    // had and not with a fixed frame.
    long const out = clip->getOut();

    // Text and id are read before the push, because the stack owns the command afterwards. An id
    // of -1 tells Qt not to try merging, which is why the pushes of 4 and 6 stay two steps. The
    // clip moves on the push, since QUndoStack::push() calls redo().
    auto* in = InOutPointCommands::makeSetInPointCommand(clip, 4, false, false, nullptr);
    EXPECT_EQ(in->text(), QStringLiteral("Set In Point"));
    EXPECT_EQ(in->id(), -1);
    stack->push(in);
    EXPECT_EQ(clip->getIn(), 4);
    stack->push(InOutPointCommands::makeSetInPointCommand(clip, 6, false, false, nullptr));
    EXPECT_EQ(clip->getIn(), 6);
    // However close in time, two steps.
    EXPECT_EQ(stack->count(), 2);
    stack->push(InOutPointCommands::makeSetOutPointCommand(clip, 15, false, nullptr));
    EXPECT_EQ(clip->getOut(), 15);

    stack->undo();
    EXPECT_EQ(clip->getOut(), out);
    stack->undo();
    EXPECT_EQ(clip->getIn(), 4);
    stack->undo();
    EXPECT_EQ(clip->getIn(), 0);
    stack->redo();
    EXPECT_EQ(clip->getIn(), 4);
}

// Listeners get the two maps as shared pointers, so comparing raw addresses shows whether undo and
// redo hand out the very records of the first run or freshly built ones.
TEST_F(ViewerCommandsTest, EveryStepOfACommandHandsTheListenersTheSameRecords)
{
    auto const clip = makeClip("records", 12);
    std::vector<std::pair<void const*, void const*>> seen;
    auto const connection = clip->setInGroupAbsAndShift.connect(
        [&](bool, bool, bool, long, TOVA::Clip::ClipShiftMap clips, TOVA::Clip::SlugShiftMap slugs) {
            seen.emplace_back(clips.get(), slugs.get());
        });
    stack->push(InOutPointCommands::makeSetInPointCommand(clip, 3, true, false, nullptr));
    stack->undo();
    stack->redo();
    // The lambda refers to the local vector, while the command left on the stack may keep the clip
    // alive past the end of the test, so the connection ends here.
    connection.disconnect();
    // One call each for the push, the undo and the redo. It is an ASSERT because the lines below
    // index into the vector.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].first && seen[0].second);
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], seen[0]);
}

// With no clip the old in and out points fall back to 0, and push, undo and the step count work as
// usual, so a caller need not check for a clip before pushing.
TEST_F(ViewerCommandsTest, CommandsWithoutAClipAndClearsThatChangeNothingStillTakeAStep)
{
    auto* in = InOutPointCommands::makeSetInPointCommand({}, 5, false, false, nullptr);
    auto* out = InOutPointCommands::makeSetOutPointCommand({}, 5, false, nullptr);
    EXPECT_EQ(in->oldIn(), 0);
    EXPECT_EQ(out->oldOut(), 0);
    stack->push(in);
    stack->push(out);
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->undoText(), QStringLiteral("Set Out Point"));
    stack->undo();
    stack->undo();

    auto const clip = makeClip("clear", 10);
    long const first = clip->getFirstFrame();
    long const last = clip->getLastFrame();
    // Both earlier commands are undone by now, so this push drops them and the count is 1, not 3.
    // A fresh clip already has its points on its first and last frame, so the clear moves nothing,
    // yet it is kept as a step.
    stack->push(InOutPointCommands::makeClearInOutPointsCommand(clip, nullptr));
    EXPECT_EQ(stack->count(), 1);
    stack->undo();
    EXPECT_EQ(clip->getIn(), first);
    EXPECT_EQ(clip->getOut(), last);
}

// Covers both ways in: signals raised on the viewer, which the handler turns into commands, and
// the handler called directly. Either way the command lands on the group's active stack.
TEST_F(ViewerCommandsTest, ViewerRequestsBecomeOneUndoStepEach)
{
    auto const viewer = makeViewer();
    // Nothing else joins the viewer to the undo stack here; building the handler on the viewer is
    // enough for the viewer's signals to be answered.
    VideoWindowCommandHandler handler(viewer.get());
    auto const clip = makeClip("viewer", 20);
    auto const timeline = onTimeline(clip);

    viewer->sigSetInPoint(clip, 7, false, false);
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->undoText(), QStringLiteral("Set In Point"));
    EXPECT_EQ(clip->getIn(), 7);
    stack->undo();
    EXPECT_EQ(clip->getIn(), 0);

    // The frame reaches the command whole, also past 2^31, and its undo goes back exactly.
    for (long const frame : {(1l << 31) + 3, (1l << 32) + 5}) {
        // Cut to 32 bits, 2^31 + 3 would turn negative and 2^32 + 5 would become 5. The second
        // could pass for a real frame, so the command's own value is checked and not just the
        // clip's.
        handler.setInPoint(clip, frame, false, false);
        // index() is the position after the last command run, so index() - 1 is the one just
        // pushed. The earlier steps are undone at this point, so each round pushes at 0 and reads
        // command 0.
        auto const* whole =
            static_cast<InOutPointCommands::SetInPointCommand const*>(stack->command(stack->index() - 1));
        EXPECT_EQ(whole->newIn(), frame);
        EXPECT_EQ(whole->oldIn(), 0);
        stack->undo();
        EXPECT_EQ(clip->getIn(), 0);
    }

    viewer->sigSetVideoSlatePoint(clip, 3);
    EXPECT_EQ(stack->undoText(), QStringLiteral("Set Video Slate Position"));
    // A request for an eye of a clip that is no stereo clip still goes through the command, which has no clip.
    int const before = stack->count();
    // The slate step above is still done, so this push adds to the stack and doesn't replace an
    // undone step; that is what makes before + 1 the right count.
    viewer->sigSetLeftEyeActive(clip, true);
    EXPECT_EQ(stack->count(), before + 1);
}

// Puts the key filter over a real viewer with three actions, one of them without a shortcut. The
// two hold actions carry the texts by which the filter picks them out of the list, so a changed
// text here would leave their keys unserved.
class KeyFilterTest : public ViewerCommandsTest
{
protected:
    void SetUp() override
    {
        ViewerCommandsTest::SetUp();
        viewer = makeViewer();
        metadata = new QAction(QStringLiteral("Clip Look Metadata (Hold Key)"), viewer.get());
        metadata->setShortcut(QKeySequence(Qt::Key_Semicolon));
        defaultLook = new QAction(QStringLiteral("Clip Look Default (Hold Key)"), viewer.get());
        defaultLook->setShortcut(QKeySequence(Qt::Key_Apostrophe));
        actions = {new QAction(QStringLiteral("Play"), viewer.get()), metadata, defaultLook};
        filter = std::make_unique<VideoWindowKeyboardEventFilter>(viewer.get());
        // The filter is given the address of the list, not a list of its own, so the list is a
        // member of the fixture and is filled first.
        filter->setActions(&actions);
    }
    void TearDown() override
    {
        // The filter goes before the viewer it was built on, and the viewer takes the actions with
        // it as their parent. The base class deletes the undo stack last.
        filter.reset();
        viewer.reset();
        ViewerCommandsTest::TearDown();
    }

    // Calls the filter directly, without a window or focus. True means the filter swallowed the
    // event, false that Qt would pass it on to its receiver. The repeat flag marks the event as
    // auto-repeat.
    bool send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
    {
        QKeyEvent event(type, key, modifiers, QString(), repeat);
        return filter->eventFilter(&target, &event);
    }
    // Looked up by object name, so the result is null if the button is renamed; the test that uses
    // it asserts this first.
    QPushButton* metaButton() { return viewer->findChild<QPushButton*>(QStringLiteral("resetToMetaButton")); }

    std::unique_ptr<VideoWindow> viewer;
    QAction* metadata = nullptr;
    QAction* defaultLook = nullptr;
    QList<QAction*> actions;
    std::unique_ptr<VideoWindowKeyboardEventFilter> filter;
    // A bare object stands for whatever widget has the focus, since what the filter does must not
    // depend on the receiver.
    QObject target;
};

TEST_F(KeyFilterTest, HoldingTheMetadataKeyComparesUntilItIsReleased)
{
    ASSERT_TRUE(metaButton());
    // The comparison starts on the override, which Qt sends ahead of the press to ask whether a
    // widget wants the key before shortcuts get it. Taking it here keeps the action's own shortcut
    // from firing.
    EXPECT_TRUE(send(QEvent::ShortcutOverride, Qt::Key_Semicolon));
    EXPECT_TRUE(viewer->inMetaReset());
    EXPECT_FALSE(metaButton()->isEnabled());
    // The press after the override and auto-repeats are swallowed and change nothing; nor does the other key.
    EXPECT_TRUE(send(QEvent::KeyPress, Qt::Key_Semicolon));
    EXPECT_TRUE(send(QEvent::ShortcutOverride, Qt::Key_Semicolon, Qt::NoModifier, true));
    // Some systems report a held key as repeated release and press pairs. If a release marked as
    // auto-repeat counted, the comparison would flicker while the key is down.
    EXPECT_TRUE(send(QEvent::KeyRelease, Qt::Key_Semicolon, Qt::NoModifier, true));
    // The second hold key is swallowed while the first comparison runs but starts none of its own,
    // so one comparison is active at a time.
    EXPECT_TRUE(send(QEvent::ShortcutOverride, Qt::Key_Apostrophe));
    EXPECT_TRUE(viewer->inMetaReset());
    EXPECT_FALSE(viewer->inDefaultReset());
    EXPECT_TRUE(send(QEvent::KeyRelease, Qt::Key_Semicolon));
    EXPECT_FALSE(viewer->inMetaReset());
    EXPECT_TRUE(metaButton()->isEnabled());
    // A release with no comparison running is only swallowed.
    EXPECT_TRUE(send(QEvent::KeyRelease, Qt::Key_Apostrophe));
    EXPECT_FALSE(viewer->inDefaultReset());
}

TEST_F(KeyFilterTest, RebindingActsAtOnceAndBindingsWithModifiersNeverHold)
{
    // The filter is not told about the new shortcut. The old key passing and the new one holding
    // shows that it asks the action at each event.
    defaultLook->setShortcut(QKeySequence(Qt::Key_G));
    EXPECT_FALSE(send(QEvent::ShortcutOverride, Qt::Key_Apostrophe));
    EXPECT_FALSE(viewer->inDefaultReset());
    EXPECT_TRUE(send(QEvent::ShortcutOverride, Qt::Key_G));
    EXPECT_TRUE(viewer->inDefaultReset());
    EXPECT_TRUE(send(QEvent::KeyRelease, Qt::Key_G));
    EXPECT_FALSE(viewer->inDefaultReset());

    // A binding with a modifier is not reduced to its bare key: neither Shift+G nor G alone starts
    // the comparison, and both events go on to their receiver.
    defaultLook->setShortcut(QKeySequence(QStringLiteral("Shift+G")));
    EXPECT_FALSE(send(QEvent::ShortcutOverride, Qt::Key_G, Qt::ShiftModifier));
    EXPECT_FALSE(send(QEvent::ShortcutOverride, Qt::Key_G));
    EXPECT_FALSE(viewer->inDefaultReset());

    // Without a shortcut an action holds nothing, not the key code 0 that some key events carry.
    defaultLook->setShortcut(QKeySequence());
    EXPECT_FALSE(send(QEvent::ShortcutOverride, 0));
    EXPECT_FALSE(viewer->inDefaultReset());

    // The filter without its viewer passes everything on.
    VideoWindowKeyboardEventFilter idle(nullptr);
    idle.setActions(&actions);
    QKeyEvent event(QEvent::ShortcutOverride, Qt::Key_Semicolon, Qt::NoModifier);
    EXPECT_FALSE(idle.eventFilter(&target, &event));
}

// Alt with a digit from 1 to 6 asks for the look at that digit less one, so Alt+3 sends 2. The
// modifier has to be exactly Alt: adding Shift or leaving Alt out lets the key through, and so
// does the digit 7.
TEST_F(KeyFilterTest, AltDigitsCopyTheLookAndEscapeEndsPickingButGoesOn)
{
    QSignalSpy copies(viewer.get(), &VideoWindow::copyLookRequested);
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool taken;
    };
    Case const cases[] = {{Qt::Key_3, Qt::AltModifier, true},
                          {Qt::Key_3, Qt::AltModifier | Qt::ShiftModifier, false},
                          {Qt::Key_3, Qt::NoModifier, false},
                          {Qt::Key_7, Qt::AltModifier, false},
                          {Qt::Key_1, Qt::AltModifier, true},
                          {Qt::Key_6, Qt::AltModifier, true}};
    for (Case const& c : cases)
        EXPECT_EQ(send(QEvent::KeyPress, c.key, c.modifiers), c.taken) << c.key;
    // Three of the six cases are taken, and those send a request in the order of the table: 3
    // gives 2, 1 gives 0 and 6 gives 5.
    ASSERT_EQ(copies.count(), 3);
    EXPECT_EQ(copies.at(0).at(0).toInt(), 2);
    EXPECT_EQ(copies.at(1).at(0).toInt(), 0);
    EXPECT_EQ(copies.at(2).at(0).toInt(), 5);

    // A keystroke as Qt delivers it, override then press, and its auto-repeats copy once. The override is
    // left for the menu's Copy Look items, so that no focused widget gets the key as a press.
    copies.clear();
    EXPECT_FALSE(send(QEvent::ShortcutOverride, Qt::Key_2, Qt::AltModifier));
    EXPECT_TRUE(send(QEvent::KeyPress, Qt::Key_2, Qt::AltModifier));
    EXPECT_FALSE(send(QEvent::ShortcutOverride, Qt::Key_2, Qt::AltModifier, true));
    EXPECT_TRUE(send(QEvent::KeyPress, Qt::Key_2, Qt::AltModifier, true));
    ASSERT_EQ(copies.count(), 1);
    EXPECT_EQ(copies.at(0).at(0).toInt(), 1);

    // Escape ends mask editing on its release, and the request is sent even though no editing was
    // started here. The event is not swallowed, so others that listen for Escape still get it.
    QSignalSpy masking(viewer->view(), &SCENE::SceneMetalWidget::turnOffPixelMaskEditing);
    EXPECT_FALSE(send(QEvent::KeyRelease, Qt::Key_Escape));
    EXPECT_EQ(masking.count(), 1);
}

// With the picture's own window focused (as a click on it leaves it), the keys typed there, as the window
// system delivers them, reach the filter above the viewer: the hold keys compare while held, and Escape ends
// white-balance picking.
TEST_F(KeyFilterTest, TheViewersKeysActWhileThePictureHasTheKeyboard)
{
    // From here the events travel through Qt and are no longer handed to the filter by the test,
    // so the viewer must be shown, exposed and active first.
    viewer->installEventFilter(filter.get());
    viewer->resize(800, 600);
    viewer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
    // The picture is a QWindow of its own, so keys typed on it don't reach the viewer's widgets by
    // the ordinary focus rules.
    QWindow* const picture = viewer->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture->isExposed(); }, 30000));
    picture->requestActivate();
    // Activation is a request that the window system answers later, so the test waits until the
    // focus has really moved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == picture; }, 30000));

    for (QAction* const hold : {metadata, defaultLook}) {
        SCOPED_TRACE(hold->text().toStdString());
        // The cast gives a plain key because both hold shortcuts are single keys without
        // modifiers.
        auto const key = Qt::Key(hold->shortcut()[0]);
        auto const comparing = [&] {
            return hold == metadata ? viewer->inMetaReset() : viewer->inDefaultReset();
        };
        // Press and release are sent apart, so the state can be checked while the key is down.
        QTest::keyPress(picture, key);
        EXPECT_TRUE(comparing());
        QTest::keyRelease(picture, key);
        EXPECT_FALSE(comparing());
    }

    viewer->startWhiteBalancePicking();
    ASSERT_TRUE(viewer->view()->isPickingWhiteBalance());
    QTest::keyClick(picture, Qt::Key_Escape);
    EXPECT_FALSE(viewer->view()->isPickingWhiteBalance());
    viewer->hide();
}

// The action table over the real viewer, marker panel and timeline window: every slot is found by name,
// the viewer's key filter finds the hold keys among the table's actions, and the quick help lists them.
using ActionTableOverRealWidgetsTest = ViewerCommandsTest;

TEST_F(ActionTableOverRealWidgetsTest, ActionsReachRealSlotsAndTheHoldKeysAreFoundByText)
{
    // Declared ahead of the widgets and of connectTo(), so the making of every connection below
    // falls within its lifetime.
    ConnectWarningGuard guard;
    MainWindowStandIn window;
    std::unique_ptr<VideoWindow> viewer = makeViewer();
    MarkerWidget markers;
    timeline_win timeline(boost::make_shared<TimelineGuiSettings>(), nullptr);
    QWidget rightPanel;
    HKeyWindowLauncher quickHelp;
    auto* bar = new PLXMenuBar(nullptr, nullptr, nullptr, &window);
    window.setMenuBar(bar);
    ZarnTovaApplicationActions actions;
    // The audio sync tool is not passed: its actions then go to no receiver and warn about nothing.
    actions.connectTo(&window, viewer.get(), &quickHelp, &timeline, &rightPanel, &markers, nullptr, bar);
    // The timeline adds its tool actions before the list goes to the quick help and the filter, so
    // both are given the complete list.
    timeline.addToolActionsToAppActions(&actions);
    quickHelp.setActions(actions.actionList());

    VideoWindowKeyboardEventFilter filter(viewer.get());
    filter.setActions(actions.actionList());
    QObject target;
    // This semicolon comes from the action table's own binding, not from one set by the test, so
    // it also shows that the table's text and key suit the filter.
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Semicolon, Qt::NoModifier);
    EXPECT_TRUE(filter.eventFilter(&target, &press));
    EXPECT_TRUE(viewer->inMetaReset());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Semicolon, Qt::NoModifier);
    EXPECT_TRUE(filter.eventFilter(&target, &release));
    EXPECT_FALSE(viewer->inMetaReset());

    HKeyWindow help(actions.actionList());
    QStringList keys;
    // Folds each row into "key=name", so one string comparison checks a shortcut together with its
    // action.
    for (int row = 0; row < help.table()->rowCount(); ++row)
        keys << help.table()->item(row, 0)->text() + QStringLiteral("=") + help.table()->item(row, 1)->text();
    EXPECT_EQ(keys.first(), QStringLiteral("Space=Play-Stop Toggle"));
    EXPECT_TRUE(keys.contains(QStringLiteral(";=Clip Look Metadata (Hold Key)")));
    EXPECT_TRUE(keys.contains(QStringLiteral("Alt+Right=Audio Sync Offset 1 Frame Right")));
    // Two names are rejected wherever they occur in a row. The last check includes the equals sign
    // and the end of the string, so it hits an action called exactly "Quick Help" and not a longer
    // name that contains it.
    for (QString const& key : keys) {
        EXPECT_FALSE(key.contains(QLatin1String("Toggle Side Panels"))) << key.toStdString();
        EXPECT_FALSE(key.contains(QLatin1String("Fit Timeline"))) << key.toStdString();
        EXPECT_FALSE(key.endsWith(QLatin1String("=Quick Help"))) << key.toStdString();
    }
}

} // namespace
