#include "ui/app/PlxApplication.h"
#include "core/Logger.h"
#include "core/ScopedLoggerState.h"
#include "ui/app/PlxTestApplication.h"

#include <QFileOpenEvent>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoGroup>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <mutex>

namespace {

class CaptureSink : public LogSink
{
public:
    void log(int level, char const* line, char const*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(std::to_string(level) + ":" + std::string(line));
    }
    void flush() override {}
    bool has(std::string const& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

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
    app->executeCommand(new Counting(redone, destroyed));
    EXPECT_EQ(redone, 0);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(sink->has("4:No active undo stack, ignoring command 'Lift'\r\n"));
    app->executeCommand(nullptr);
    EXPECT_TRUE(sink->has("4:No active undo stack, ignoring command 'null'\r\n"));

    QUndoStack stack;
    app->getUndoGroup()->addStack(&stack);
    app->getUndoGroup()->setActiveStack(&stack);
    destroyed = false;
    app->executeCommand(new Counting(redone, destroyed));
    EXPECT_EQ(redone, 1);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(stack.count(), 1);
    app->getUndoGroup()->removeStack(&stack);
}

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
    QObject::disconnect(connection);
}

TEST_F(PlxApplicationTest, ThrowingSlotIsLoggedAndTheLoopGoesOn)
{
    QObject target;
    QTimer::singleShot(0, &target, [] { throw std::runtime_error("slot failed"); });
    QTimer::singleShot(0, &target, [] { throw 42; });
    bool later = false;
    QTimer::singleShot(10, &target, [&] {
        later = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    EXPECT_TRUE(later);
    EXPECT_TRUE(sink->has("3:Fatal std::exception from Slot caught by notify. slot failed\r\n"));
    EXPECT_TRUE(sink->has("3:Fatal exception from Slot caught by notify\r\n"));
}

} // namespace
