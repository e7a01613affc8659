/*
 * Checks the application object itself: how it runs undo commands, takes requests to open files,
 * and survives exceptions thrown from slots. Each test acts on the one shared application and then
 * looks for the exact line it logged, through a capturing sink added in SetUp. Because the
 * application outlives the tests, undo stacks and signal connections made on it are taken off
 * again.
 */
#include "ui/app/PlxApplication.h"
#include "core/Logger.h"
#include "core/ScopedLoggerState.h"
#include "support/ModalScript.h"
#include "ui/app/PlxTestApplication.h"

#include <QFileOpenEvent>
#include <QTest>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoGroup>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>

namespace {

// Keeps each line as its level, a colon and the text, so a level 4 line reads "4:..." and one
// comparison checks both. The mutex lets lines be logged from one thread while another searches.
class CaptureSink : public LogSink
{
public:
    void log(int level, char const* line, char const*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(std::to_string(level) + ":" + std::string(line));
    }
    void flush() override {}
    // Matches a whole stored line, so the text sought must include the level prefix and the
    // closing "\r\n".
    bool has(std::string const& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

// Reports through references to the test's own variables, which can still be read after the
// command has been deleted.
struct Counting : QUndoCommand
{
    Counting(int& redone, bool& destroyed) : m_redone(redone), m_destroyed(destroyed) { setText("Lift"); }
    ~Counting() override { m_destroyed = true; }
    void redo() override { ++m_redone; }
    int& m_redone;
    bool& m_destroyed;
};

class PlxApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = plxApplication();
        ASSERT_NE(app, nullptr);
        sink = boost::make_shared<CaptureSink>();
        Logger::Instance().addSink(sink);
        Logger::Instance().setLogLevel(11);
    }

    ScopedLoggerState restore;
    PlxApplication* app = nullptr;
    boost::shared_ptr<CaptureSink> sink;
};

TEST_F(PlxApplicationTest, IsTheApplicationAndCollapsesByDefault)
{
    EXPECT_EQ(Application::get(), static_cast<Application*>(app));
    EXPECT_TRUE(app->collapseRepeatedMessages);
}

TEST_F(PlxApplicationTest, CommandWithoutActiveStackIsDroppedAndDeleted)
{
    int redone = 0;
    bool destroyed = false;
    // The application takes ownership: with no active stack it deletes the command without ever
    // calling redo. A null command is accepted too and logged under the name 'null'.
    app->executeCommand(new Counting(redone, destroyed));
    EXPECT_EQ(redone, 0);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(sink->has("4:No active undo stack, ignoring command 'Lift'\r\n"));
    app->executeCommand(nullptr);
    EXPECT_TRUE(sink->has("4:No active undo stack, ignoring command 'null'\r\n"));

    // Declared after the counters so that it is destroyed before them: deleting the stack deletes
    // its command, whose destructor still writes to destroyed.
    QUndoStack stack;
    app->getUndoGroup()->addStack(&stack);
    // Adding a stack to a group does not make it the active one, so this call is needed as well.
    app->getUndoGroup()->setActiveStack(&stack);
    destroyed = false;
    app->executeCommand(new Counting(redone, destroyed));
    // Pushing a command onto a QUndoStack calls its redo once, and the stack then owns it.
    EXPECT_EQ(redone, 1);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(stack.count(), 1);
    app->getUndoGroup()->removeStack(&stack);
}

// Both ways of opening emit openFileRequested, but only the system's file open event changes
// lastFileOpened.
TEST_F(PlxApplicationTest, FileOpenEventsAreRememberedAndOpenFileIsNot)
{
    QStringList requested;
    auto connection = QObject::connect(app, &PlxApplication::openFileRequested,
                                       [&](QString const& path) { requested << path; });
    QFileOpenEvent event(QString("/media/A001.k7q"));
    EXPECT_TRUE(app->event(&event));
    EXPECT_EQ(app->lastFileOpened(), "/media/A001.k7q");
    app->openFile("/media/B002.k7q");
    EXPECT_EQ(app->lastFileOpened(), "/media/A001.k7q");
    EXPECT_EQ(requested, (QStringList{"/media/A001.k7q", "/media/B002.k7q"}));
    EXPECT_TRUE(sink->has("8:Application::openFile(/media/B002.k7q)\r\n"));
    // The lambda refers to a local list, and the application would go on calling it after the test
    // has returned.
    QObject::disconnect(connection);
}

// A fault no handler caught is the last word on the action it broke: logged, and told in one box that
// the action may be left part done, whatever was thrown; the loop goes on meanwhile.
TEST_F(PlxApplicationTest, AThrowingSlotIsLoggedAndToldAndTheLoopGoesOn)
{
    // One kind of thrown value, with the line it must log and the words the user must see. The two
    // can differ: bad_alloc is logged by its what() text but told as a lack of memory.
    struct Road
    {
        char const* what;
        std::function<void()> fault;
        std::string logged;
        QString told;
    };
    Road const roads[] = {
        {"a failure", [] { throw std::runtime_error("slot failed"); },
         "3:Fatal std::exception from Slot caught by notify. slot failed\r\n", QStringLiteral("slot failed")},
        {"no memory", [] { throw std::bad_alloc(); },
         "3:Fatal std::exception from Slot caught by notify. std::bad_alloc\r\n",
         QStringLiteral("there was not enough memory")},
        {"anything else", [] { throw 42; }, "3:Fatal exception from Slot caught by notify\r\n",
         QStringLiteral("an unknown error")},
    };
    for (Road const& road : roads) {
        SCOPED_TRACE(road.what);
        pellix::test::ModalScript script;
        // The answer is set up before the fault is raised, so it is ready when the box appears.
        script.answer(QStringLiteral("Error"), QStringLiteral("OK"));
        QObject target;
        // The timer makes the event loop call the fault, so the exception surfaces in the
        // application's notify and not in the test body.
        QTimer::singleShot(0, &target, road.fault);
        // A second fault while the box stands is logged, not told again.
        QTimer::singleShot(0, &target, road.fault);
        bool later = false;
        QTimer::singleShot(10, &target, [&] { later = true; });
        // Waits for both: the later timer shows that the loop still delivers events, and the
        // script shows that the box was answered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return later && script.done(); }, 30000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(sink->has(road.logged));
        // Two faults were raised, yet only one box was seen.
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen().front().text,
                  QStringLiteral("The last action stopped before it was finished: %1.\nIt may be left part "
                                 "done; save the project under another name and check it.")
                      .arg(road.told));
    }
}

} // namespace
