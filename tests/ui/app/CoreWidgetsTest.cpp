/*
 * Runs the logger's widgets and three small platform helpers against the real process-wide
 * objects, not copies. A logged line goes through Logger to the two models the fixture registers
 * as sinks, and from there to a widget that catches up only when events or a timer run. That is
 * why the tests pump the event loop between logging and checking a widget, while checks on the
 * console model follow the log call directly. State shared with other suites, such as sinks, log
 * level and model contents, has to be put back after each test.
 */
#include "core/ConsoleWindowModel.h"
#include "core/Logger.h"
#include "core/ScopedLoggerState.h"
#include "core/StatusPanelModel.h"
#include "ui/app/ConsoleWidget.h"
#include "ui/app/ConsoleWindow.h"
#include "ui/app/MacCmdHBugEventFilter.h"
#include "ui/app/PlxTestApplication.h"
#include "ui/app/StatusPanel.h"
#include "ui/app/StatusPanelToolbar.h"
#include "platform/os/GrowlNotifier.h"
#include "platform/os/RetinaObserver.h"
#include "ui/widgets/TextFitCheck.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

namespace {

// The models belong to themselves, but addSink takes a shared_ptr. With the default deleter, the
// last sink reference to go would delete a singleton that later tests still use.
struct NoDelete
{
    void operator()(void const*) const {}
};

// The process-wide console and status models are the logger's sinks for each test and are emptied after it.
class CoreWidgetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no widget is built without
        // an application object.
        ASSERT_NE(plxApplication(), nullptr);
        Logger::Instance().addSink(boost::shared_ptr<LogSink>(StatusPanelModel::instance(), NoDelete()));
        Logger::Instance().addSink(boost::shared_ptr<LogSink>(ConsoleWindowModel::instance(), NoDelete()));
    }
    void TearDown() override
    {
        // Messages still on their way to the status model land before it is emptied.
        QCoreApplication::processEvents();
        StatusPanelModel::instance()->clear();
        ConsoleWindowModel::instance()->clear();
        ConsoleWindowModel::instance()->setEnabled(m_consoleEnabled);
    }

    // Fixture members are built before SetUp and destroyed after TearDown, so this scope covers
    // the adding of the sinks as well as the emptying of the models.
    ScopedLoggerState m_restore;
    // Read while the fixture is being built, before a test can show a console window and so change
    // the flag.
    bool const m_consoleEnabled = ConsoleWindowModel::instance()->isEnabled();
};

// The console model takes lines only while a console window is shown, and keeps the newest 500 of
// them.
TEST_F(CoreWidgetsTest, ConsoleCollectsOnlyWhileShownAndScrollsToTheNewest)
{
    Logger::Instance().setLogLevel(11);
    ConsoleWindow window;
    Logger::Instance().log(8, "while hidden");
    EXPECT_EQ(ConsoleWindowModel::instance()->lineCount(), 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Logger::Instance().log(3, "first shown");
    ASSERT_EQ(ConsoleWindowModel::instance()->lineCount(), 1);
    // The stored text ends in a carriage return and line feed that the caller did not pass.
    EXPECT_EQ(ConsoleWindowModel::instance()->textAt(0), "first shown\r\n");

    ConsoleWidget* widget = window.consoleWidget();
    widget->doUpdate();
    // One line fits in the view, so there is nothing to scroll. doUpdate is called directly here
    // to avoid waiting for the timer.
    EXPECT_EQ(widget->verticalScrollBar()->maximum(), 0);
    for (int i = 0; i < 600; ++i)
        Logger::Instance().log(11, "line %d", i);
    EXPECT_EQ(ConsoleWindowModel::instance()->lineCount(), 500);
    EXPECT_EQ(ConsoleWindowModel::instance()->textAt(0), "line 100\r\n");
    // The repaint is coalesced on the timer.
    QTRY_VERIFY_WITH_TIMEOUT(widget->visibleLines() > 0 &&
                                 widget->verticalScrollBar()->maximum() == 500 - widget->visibleLines(),
                             60000);
    // The scroll bar counts whole lines: with 30 visible, the maximum would be 470. A value equal
    // to the maximum means the view has followed the newest line.
    EXPECT_EQ(widget->verticalScrollBar()->maximum(), 500 - widget->visibleLines());
    EXPECT_EQ(widget->verticalScrollBar()->value(), widget->verticalScrollBar()->maximum());
    window.hide();
    Logger::Instance().log(8, "hidden again");
    // Had the hidden window still collected, "hidden again" would now be at index 499.
    EXPECT_EQ(ConsoleWindowModel::instance()->textAt(499), "line 599\r\n");
}

// Levels 1 to 3 reach the panel, while 4 and 8 do not, even though the log level of 11 lets them
// through the logger.
TEST_F(CoreWidgetsTest, StatusPanelListsErrorsAndWarningsAndClears)
{
    StatusPanel panel;
    QList<StatusPanelModel::Type> kinds;
    QObject::connect(&panel, &StatusPanel::newStatusAdded, [&](StatusPanelModel::Type t) { kinds << t; });
    Logger::Instance().setLogLevel(11);
    Logger::Instance().log(2, "careful");
    Logger::Instance().log(3, "Error:  a");
    Logger::Instance().log(1, "severe");
    Logger::Instance().log(4, "warning level four is not listed");
    Logger::Instance().log(8, "information");
    // The panel is filled from the event loop, so its count is settled only after this call.
    QCoreApplication::processEvents();
    ASSERT_EQ(panel.count(), 3);
    EXPECT_EQ(panel.item(0)->text(), "careful");
    // The two spaces after the colon have become one in the listed text.
    EXPECT_EQ(panel.item(1)->text(), "Error: a");
    // The three lines came as one batch, whose kind is its worst line's.
    EXPECT_EQ(kinds, (QList<StatusPanelModel::Type>{StatusPanelModel::Error}));
    Logger::Instance().log(2, "careful again");
    QCoreApplication::processEvents();
    // Level 2 alone makes a batch of kind Warning. The first batch was an Error because it also
    // held levels 1 and 3.
    EXPECT_EQ(kinds.last(), StatusPanelModel::Warning);

    // A burst of lines, as a damaged project logs them, is one batch: one layout of the list, not one a line.
    kinds.clear();
    for (int i = 0; i < 3000; ++i)
        Logger::Instance().log(1, "missing entry %d", i);
    QCoreApplication::processEvents();
    // Three lines from the first batch, one from the second and 3000 from the burst make 3004, so
    // the last item has index 3003.
    ASSERT_EQ(panel.count(), 3004);
    EXPECT_EQ(panel.item(3003)->text(), "missing entry 2999");
    EXPECT_EQ(kinds.size(), 1);
    panel.clear();

    std::unique_ptr<StatusPanelToolbar> toolbar(panel.createToolbar());
    EXPECT_EQ(toolbar->clearButton()->text(), "Clear");
    // The house sizes, wider where the style's font needs room: a panel built alone has the style too.
    EXPECT_GE(toolbar->showLogFileButton()->width(), 100);
    EXPECT_GE(toolbar->clearButton()->width(), 50);
    for (QPushButton* button : {toolbar->showLogFileButton(), toolbar->clearButton()}) {
        EXPECT_EQ(button->height(), 25);
        EXPECT_TRUE(textFits(button));
    }
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    toolbar->clearButton()->click();
    EXPECT_EQ(panel.count(), 0);
    EXPECT_EQ(StatusPanelModel::instance()->lineCount(), 0);
    Logger::Instance().log(3, "again");
    Logger::Instance().log(3, "again");
    QCoreApplication::processEvents();
    // Equal lines are not merged, and the panel goes on taking lines after it was cleared.
    EXPECT_EQ(panel.count(), 2);
}

TEST_F(CoreWidgetsTest, NotificationClicksOpenOnlyWebAddresses)
{
    GrowlNotification::GrowlNotifier notifier;
    notifier.notify("Batch Finished", "done");
    auto controller = GrowlController::getInstance();
    EXPECT_EQ(controller->registrationNotifications().size(), 5);
    // Refused are an empty context, three schemes that are not web ones, and a web scheme with no
    // host after it.
    for (char const* context : {"", "file:///etc/passwd", "javascript:alert(1)", "myscheme://x", "http://"})
        EXPECT_FALSE(controller->growlNotificationWasClicked(context)) << context;
}

TEST_F(CoreWidgetsTest, RetinaObserverCallsOnlyOnAChange)
{
    int calls = 0;
    QObject view;
    QWindow windowObject;
    QWindow* window = &windowObject;
    RetinaObserver& observer = RetinaObserver::shared();
    observer.observe(window, &view, [&] { ++calls; });
    // Equal old and new ratios count as no change, so the callback stays silent. The next call
    // goes from 1.0 to 2.0 and triggers it once.
    observer.didChangeRetina(window, 1.0, 1.0);
    EXPECT_EQ(calls, 0);
    observer.didChangeRetina(window, 1.0, 2.0);
    EXPECT_EQ(calls, 1);
    // The observer is shared by the process while the window and view are locals, so the
    // registration is removed before they go out of scope.
    observer.stopObserving(window, &view);
    EXPECT_FALSE(observer.isObserving(window));
}

TEST_F(CoreWidgetsTest, ActivationReshowsOnlyTheActiveFoldingWindow)
{
    QWidget window;
    MacCmdHBugEventFilter::install(&window);
    window.show();
    int hides = 0;
    struct HideCounter : QObject
    {
        int* hides;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Hide)
                ++*hides;
            // Returning false lets the event go on to the window, so counting does not alter what
            // is being tested.
            return false;
        }
    } counter;
    counter.hides = &hides;
    window.installEventFilter(&counter);
    QEvent activate(QEvent::ApplicationActivate);
    QApplication::sendEvent(qApp, &activate);
    // Whether a freshly shown window is active depends on the platform, so the expected count
    // follows the actual state: one hide if active, none if not.
    EXPECT_EQ(hides, QApplication::activeWindow() == &window ? 1 : 0);
    QApplication::setActiveWindow(&window);
    // A platform may refuse the activation, and then this part is passed over. Where it is
    // granted, one hide with the window still visible afterwards shows that it was hidden and
    // shown again.
    if (QApplication::activeWindow() == &window) {
        hides = 0;
        QApplication::sendEvent(qApp, &activate);
        EXPECT_EQ(hides, 1);
        EXPECT_TRUE(window.isVisible());
    }
}

} // namespace
