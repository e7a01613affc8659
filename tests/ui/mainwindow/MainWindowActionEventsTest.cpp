// Action events posted to the main window: look memories, log messages, the surface notices, the
// hand-over to the grading model and the viewer, and the slots that forward to a panel.
#include "MainWindowFixture.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"

#include "clip/kinds/K7QClip.h"
#include "grading/ColorCorrection.h"
#include "sidecar/VmkLookPresetSidecar.h"
#include "surfaces/PLXActionEventHandler.h"
#include "ui/surfaces/UserInterfaceDeviceHandler.h"
#include "ui/tools/look/LookClipSource.h"
#include "ui/tools/look/LookMemoryBank.h"
#include "ui/widgets/ErrorLogEvent.h"
#include "ui/widgets/TovaPushButton.h"

#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <thread>

using namespace mainwindowtest;
using H = PLXActionEventHandler;

namespace {

// The shared timeline context is shut down by the environment of the viewer commands' suite.
class OneClipSource : public LookClipSource
{
public:
    // Feeds the memory bank whatever list the case put in `clips`, in place of a real focused
    // view. The list is reported as coming from the Viewer; `source` is an optional out parameter
    // and may be null.
    ClipptrList getClipsFromFocusedView(Source* source) const override
    {
        if (source)
            *source = Viewer;
        return clips;
    }
    ClipptrList clips;
};

// Wires a real grading model, a look memory bank and an error dialog into the window, then records
// what the window emits. A case can so tell what the window did with an event from whether it also
// handed it on.
class MainWindowActionEventsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Looks travel as sidecar documents.
        VmkLookPresetSidecar::install();
        // The paste cases count and undo steps on this stack, so it has to be the group's active
        // one before any event is posted.
        stack = new QUndoStack(plxApplication()->getUndoGroup());
        plxApplication()->getUndoGroup()->setActiveStack(stack);
        TovaMainWindow& window = *w.window;
        errorDialog = TovaNonModalErrorDialog::dialogFactory(&window, false);
        Access::errorDialog(window) = errorDialog;
        bank = new LookMemoryBank(&grading, &clips, &window);
        Access::lookMemoryBank(window) = bank;
        QObject::connect(&window, &TovaMainWindow::plxActionEventOccurred, &grading,
                         &ColorCorrection::plxActionEventOccurred);
        // Connected after the grading model, so that slot runs first. Only the type is kept,
        // because Qt deletes a posted event once it is delivered.
        QObject::connect(&window, &TovaMainWindow::plxActionEventOccurred,
                         [this](PLXActionEvent* event) { emitted.push_back(int(event->type())); });
    }
    void TearDown() override
    {
        // The handler is a singleton and outlives the case. Clearing its target first keeps later
        // dispatches from being posted to this window.
        PLXActionEventHandler::Instance().setActionEventTarget(nullptr);
        delete errorDialog;
        delete stack;
        MainWindowTest::TearDown();
    }

    // Each name gets its own folder, so two clips of one case do not overwrite each other. A
    // failed load is reported but does not stop the case; the clip is returned all the same.
    boost::shared_ptr<TOVA::K7QClip> makeClip(std::string const& name)
    {
        std::string const folder = dir.path() + "/" + name;
        QDir().mkpath(QString::fromStdString(folder));
        auto clip = boost::make_shared<TOVA::K7QClip>(
            QString::fromStdString(pellix::test::makeK7QClip(folder, pellix::test::tinySpec(), 3)));
        EXPECT_TRUE(clip->is_loaded());
        return clip;
    }

    // Takes a heap event, since postEvent passes ownership to Qt. Delivery happens before this
    // returns, so the caller can check results on the next line; with a modal box it returns only
    // once the box has closed.
    void post(QEvent* event)
    {
        QCoreApplication::postEvent(w.window.get(), event);
        QCoreApplication::sendPostedEvents(w.window.get());
    }
    void postAction(int id, double analog = 0.0, bool pressed = true)
    {
        post(new PLXActionEvent(id, 0, analog, pressed));
    }

    // Members are destroyed in reverse order, so the window goes before the grading model and the
    // clip source whose addresses the bank was given.
    ColorCorrection grading;
    OneClipSource clips;
    WiredWindow w;
    LookMemoryBank* bank = nullptr;
    TovaNonModalErrorDialog* errorDialog = nullptr;
    QUndoStack* stack = nullptr;
    std::vector<int> emitted;
};

TEST_F(MainWindowActionEventsTest, CopyAndPasteIdsStoreAndPasteTheirSlotAndAreStillHandedOn)
{
    auto const clip = makeClip("looks");
    clips.clips = {clip};
    grading.onClipChanged(clip);
    ASSERT_TRUE(grading.getLookSettings());
    // If the clip starts at 1.0, the copy stores 1.25, the next change brings the grade down to
    // 0.75, and the paste has to bring back 1.25.
    float const graded = grading.getLookSettings()->Saturation().get() + 0.25f;
    grading.getLookSettings()->Saturation().set(graded);

    postAction(H::PLXActionEvent_Grade2_Copy);
    ASSERT_TRUE(bank->lookAt(2));
    // The slot follows the number in the id: Grade2 fills slot 2 and leaves slot 0 empty.
    EXPECT_FALSE(bank->lookAt(0));

    grading.getLookSettings()->Saturation().set(graded - 0.5f);
    // Counted after the direct change, so the difference below comes from the paste alone.
    int const steps = stack->count();
    postAction(H::PLXActionEvent_Grade2_Paste);
    EXPECT_EQ(stack->count(), steps + 1);
    // The clip being graded takes the paste through the grading model.
    EXPECT_FLOAT_EQ(grading.getLookSettings()->Saturation().get(), graded);
    // An empty slot pastes nothing.
    postAction(H::PLXActionEvent_Grade1_Paste);
    // The empty slot adds no undo step, yet its event still appears in `emitted` below.
    EXPECT_EQ(stack->count(), steps + 1);

    EXPECT_EQ(emitted, (std::vector<int>{H::PLXActionEvent_Grade2_Copy, H::PLXActionEvent_Grade2_Paste,
                                         H::PLXActionEvent_Grade1_Paste}));

    // A key's release is the same key: one paste, one step, which one undo takes back.
    grading.getLookSettings()->Saturation().set(graded - 0.5f);
    postAction(H::PLXActionEvent_Grade2_Paste, 1.0, true);
    postAction(H::PLXActionEvent_Grade2_Paste, 0.0, false);
    // The direct change adds no step, so the count goes from steps + 1 to steps + 2 by the press
    // alone. A release that pasted too would give steps + 3, and the single undo below would not
    // get back to the lower value.
    EXPECT_EQ(stack->count(), steps + 2);
    EXPECT_FLOAT_EQ(grading.getLookSettings()->Saturation().get(), graded);
    stack->undo();
    EXPECT_FLOAT_EQ(grading.getLookSettings()->Saturation().get(), graded - 0.5f);
}

TEST_F(MainWindowActionEventsTest, LogEventsReachTheErrorDialogAndAPlainEventWithALogIdIsOnlyHandedOn)
{
    post(new ErrorLogEvent(H::PLXActionEvent_Log_Error, "The disk is full."));
    // Fatal on failure, because the queueing checked next depends on the dialog being open.
    ASSERT_TRUE(errorDialog->isVisible());
    EXPECT_TRUE(pellix::test::dialogText(errorDialog).contains("The disk is full."));
    // The dialog is open: a warning waits for it, as an error would.
    post(new ErrorLogEvent(H::PLXActionEvent_Log_Warning, "The clip is offline."));
    EXPECT_EQ(errorDialog->pendingMessages(), QStringList{"The clip is offline."});

    // No message to read from an event that is not a log event.
    postAction(H::PLXActionEvent_Log_Error);
    // The queue is unchanged although the id is that of an error: the message comes from the
    // event's class, not from its id. The event is still emitted, as the third entry below shows.
    EXPECT_EQ(errorDialog->pendingMessages(), QStringList{"The clip is offline."});
    EXPECT_EQ(emitted, (std::vector<int>{H::PLXActionEvent_Log_Error, H::PLXActionEvent_Log_Warning,
                                         H::PLXActionEvent_Log_Error}));
}

TEST_F(MainWindowActionEventsTest, OtherIdsReachTheGradingModelAndTheViewer)
{
    auto const clip = makeClip("surface");
    grading.onClipChanged(clip);
    float const before = grading.getLookSettings()->Saturation().get();
    postAction(H::PLXActionEvent_Color_Saturation, 0.1);
    // Only a change is checked, not its size, because the step made from 0.1 is up to the grading
    // model.
    EXPECT_NE(grading.getLookSettings()->Saturation().get(), before);

    QSignalSpy markers(w.viewer, &VideoWindow::addMarkerRequested);
    postAction(H::PLXActionEvent_Player_Mark);
    EXPECT_EQ(markers.count(), 1);
    EXPECT_EQ(emitted, (std::vector<int>{H::PLXActionEvent_Color_Saturation, H::PLXActionEvent_Player_Mark}));
    EXPECT_FALSE(errorDialog->isVisible());
}

TEST_F(MainWindowActionEventsTest, EventsPostedFromSeveralThreadsAreEachHandledOnce)
{
    // The construction made the window the surfaces' target.
    constexpr int Threads = 4;
    // Four threads with 50 events each make 200; a lost event gives fewer, one handled twice gives
    // more.
    constexpr int PerThread = 50;
    std::vector<std::thread> posters;
    for (int t = 0; t < Threads; ++t) {
        posters.emplace_back([] {
            for (int i = 0; i < PerThread; ++i)
                PLXActionEventHandler::Instance().dispatchButtonEvent(H::PLXActionEvent_Player_Mark, true);
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    // Created after the threads have ended and still expected to see all 200 markers: dispatching
    // only posts, and the handling runs here, on the window's thread. That is also why `emitted`
    // needs no lock.
    QSignalSpy markers(w.viewer, &VideoWindow::addMarkerRequested);
    QCoreApplication::sendPostedEvents(w.window.get());
    EXPECT_EQ(int(emitted.size()), Threads * PerThread);
    EXPECT_EQ(markers.count(), Threads * PerThread);
}

TEST_F(MainWindowTest, AClosedWindowIsNoLongerTheSurfacesTarget)
{
    // Declared outside the window's scope, because the lambda connected to the window holds a
    // reference to it.
    std::vector<int> seen;
    {
        TovaMainWindow window;
        QObject::connect(&window, &TovaMainWindow::plxActionEventOccurred,
                         [&](PLXActionEvent* event) { seen.push_back(int(event->type())); });
        PLXActionEventHandler::Instance().dispatchButtonEvent(H::PLXActionEvent_Player_Stop, true);
        QCoreApplication::sendPostedEvents(&window);
    }
    EXPECT_EQ(seen, std::vector<int>{H::PLXActionEvent_Player_Stop});
    // A surface still sending finds no window to post to.
    std::thread([] {
        // Joined before events are processed, so anything posted by mistake would be delivered
        // before the last check.
        PLXActionEventHandler::Instance().dispatchButtonEvent(H::PLXActionEvent_Player_Stop, true);
    }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(MainWindowActionEventsTest, TheSurfaceNoticesAreModalBoxesAndOrdinaryEventsPassThrough)
{
    using ZarnUiDevice::UserInterfaceDeviceHandler;
    // The ids are static and shared by the whole process, so they are registered only if nothing
    // has done so yet; zero means unset.
    if (UserInterfaceDeviceHandler::MCColorErrorQEventId == 0) {
        UserInterfaceDeviceHandler::MCColorErrorQEventId = QEvent::registerEventType();
        UserInterfaceDeviceHandler::MCColorInitErrorQEventId = QEvent::registerEventType();
    }
    {
        pellix::test::ModalScript script;
        // The answers are queued before posting, because each post blocks inside its box until the
        // script presses OK.
        script.answer("Notification", "OK").answer("Notification", "OK");
        post(new QEvent(QEvent::Type(UserInterfaceDeviceHandler::MCColorErrorQEventId)));
        post(new QEvent(QEvent::Type(UserInterfaceDeviceHandler::MCColorInitErrorQEventId)));
        ASSERT_TRUE(script.done());
        ASSERT_EQ(script.seen().size(), 2u);
        EXPECT_EQ(script.seen()[0].text,
                  "The Euphonix MC Color Panel is sending invalid values.  Please start the "
                  "Euphonix MC Color device before running PELLIX.");
        EXPECT_EQ(script.seen()[1].text,
                  "The Euphonix MC Color Panel interface software is frozen.  Please restart your machine.");
    }
    // The notices are plain events rather than action events, so the window handles them without
    // emitting anything.
    EXPECT_TRUE(emitted.empty());

    w->resize(640, 480);
    // Can live on the stack: sendEvent delivers at once and does not take ownership, unlike
    // postEvent.
    QResizeEvent resize(QSize(700, 500), QSize(640, 480));
    EXPECT_TRUE(QCoreApplication::sendEvent(w.window.get(), &resize));
    // Whatever the window does not handle gets the main window's own answer.
    QMainWindow plain;
    for (QEvent::Type type : {QEvent::None, QEvent::Type(QEvent::registerEventType()), QEvent::StatusTip}) {
        // Each window gets its own event object, so the accepted flag left by one delivery cannot
        // affect the other.
        QEvent ours(type);
        QEvent theirs(type);
        EXPECT_EQ(QCoreApplication::sendEvent(w.window.get(), &ours),
                  QCoreApplication::sendEvent(&plain, &theirs))
            << int(type);
    }
    EXPECT_TRUE(emitted.empty());
}

TEST_F(MainWindowActionEventsTest, TheForwardingSlotsActOnlyOnWhatTheyMayUse)
{
    TovaStatusButton* const status = w->statusButton();
    QString const neutral = status->styleSheet();
    w->changeStatusPanelIcon(StatusPanelModel::Warning);
    QString const yellow = status->styleSheet();
    EXPECT_TRUE(yellow.contains("yellow"));
    // A value for which the slot changes nothing: the button keeps the yellow of the warning
    // before it.
    w->changeStatusPanelIcon(StatusPanelModel::Type(2));
    EXPECT_EQ(status->styleSheet(), yellow);
    w->changeStatusPanelIcon(StatusPanelModel::Error);
    EXPECT_TRUE(status->styleSheet().contains("red"));
    EXPECT_NE(neutral, yellow);

    QAction action;
    QSignalSpy triggered(&action, &QAction::triggered);
    action.setEnabled(false);
    w->menuActionMapperInvoked(&action);
    EXPECT_EQ(triggered.count(), 0);
    action.setEnabled(true);
    w->menuActionMapperInvoked(&action);
    EXPECT_EQ(triggered.count(), 1);
    QObject notAnAction;
    w->menuActionMapperInvoked(&notAnAction);
    w->menuActionMapperInvoked(nullptr);
    // The plain object and the null pointer are both ignored, so the count stays at the one
    // trigger of the enabled action.
    EXPECT_EQ(triggered.count(), 1);
    // Without an export view the job is dropped.
    w->binExportStarted({});
}

} // namespace
