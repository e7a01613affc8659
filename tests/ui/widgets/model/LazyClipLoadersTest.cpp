/*
 * Exercises the two ways of loading lazy clips: a GUI loader that takes a list and can show a
 * cancellable progress dialog, and a background loader run as a pool task. Timing is controlled
 * with doors that hold a worker thread at a known point, so the tests can act while a load is in
 * progress or prove that no pool task was needed. The global thread pool is shared state here, so
 * tests that occupy it wait for it to finish before they leave.
 */
#include "ModelWidgetsTestSupport.h"
#include "support/TempDir.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "ui/widgets/model/LazyClipBackgroundLoader.h"
#include "ui/widgets/model/LazyClipGuiLoader.h"

#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using TOVA::LazyClip;
typedef boost::shared_ptr<LazyClip> LazyPtr;
typedef boost::shared_ptr<TOVA::Clip> ClipPtr;

// A door a worker thread waits at until the test opens it; the wait is bounded, so a fault fails the test
// instead of hanging it.
class Door
{
public:
    // Announces its arrival under the lock before sleeping, so reached() turns true only once a
    // worker is here. The door stays open after open(), so a later wait() returns at once. The
    // predicate form of wait_for returns the final value of m_open, which makes m_timedOut true
    // just when 20 seconds pass with the door still shut.
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_reached = true;
        m_changed.notify_all();
        m_timedOut = !m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool reached()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reached;
    }
    bool timedOut()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_timedOut;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_open = false;
    bool m_timedOut = false;
};

// Holds the factory's load of one path at a door.
class HeldLoad
{
public:
    explicit HeldLoad(QString path) : m_path(std::move(path))
    {
        // The slot runs in the thread that emits the signal, so waiting in it keeps that load from
        // finishing. Loads of other paths pass straight through.
        m_connection = ClipFactory::clipLoaded.connect([this](ClipFactory::ClipPtr const& clip) {
            if (clip && clip->path() == m_path)
                door.wait();
        });
    }
    Door door;

private:
    QString m_path;
    // Declared last so that it disconnects first, before the path and door that the slot uses are
    // destroyed.
    boost::signals2::scoped_connection m_connection;
};

// Counts the progress dialogs shown while it lives.
class ShownDialogs : public QObject
{
public:
    // A filter on the application object sees events for the objects of the main thread, so
    // dialogs created inside a loader are counted without access to them. Returning false from the
    // filter lets the events continue.
    ShownDialogs() { qApp->installEventFilter(this); }
    ~ShownDialogs() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched))
            ++count;
        return false;
    }
};

QProgressDialog* visibleProgressDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

class LazyClipLoadersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(modelWidgetsApp(), nullptr);
        ASSERT_TRUE(k7qSdkReady());
    }

    // Five nodes over fresh clips; the third one's file is no clip when `brokenThird` is set.
    QList<LazyPtr> fiveNodes(bool brokenThird)
    {
        QList<LazyPtr> nodes;
        for (unsigned n = 1; n <= 5; ++n) {
            QString path = makeNumberedClip(m_dir.path(), n);
            // The clip is generated first and then overwritten, so the third node still has an
            // existing path and only its content is unreadable.
            if (brokenThird && n == 3) {
                QFile file(path);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write("not a clip at all");
            }
            nodes << lazyClip(path);
        }
        return nodes;
    }

    static QStringList pathsOf(QList<ClipPtr> const& clips)
    {
        QStringList paths;
        for (ClipPtr const& clip : clips)
            paths << (clip ? clip->path() : QStringLiteral("<none>"));
        return paths;
    }

    pellix::test::TempDir m_dir;
};

TEST_F(LazyClipLoadersTest, UnopenableThirdOfFiveIsLeftOutAndTheOthersKeepTheirOrder)
{
    QList<LazyPtr> const nodes = fiveNodes(true);
    QList<ClipPtr> const clips = LazyClipGuiLoader::loadClips(nodes);
    ASSERT_EQ(clips.size(), 4);
    QStringList expected;
    for (int i : {0, 1, 3, 4})
        expected << nodes[i]->getPath();
    EXPECT_EQ(pathsOf(clips), expected);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(clips[i]->is_loaded());
        // Skipping node 2 shifts the later results by one: clips 0 and 1 match nodes 0 and 1,
        // while clips 2 and 3 match nodes 3 and 4. Comparing shared pointers also shows that the
        // loader hands out the node's own clip object.
        EXPECT_EQ(clips[i], nodes[i < 2 ? i : i + 1]->getClip());
    }
    EXPECT_TRUE(LazyClipGuiLoader::loadClips({}).isEmpty());
}

TEST_F(LazyClipLoadersTest, CancelWhileTheThirdLoadsGivesNothing)
{
    QList<LazyPtr> const nodes = fiveNodes(false);
    HeldLoad held(nodes[2]->getPath());
    bool clicked = false;
    // Runs in the loader's own wait: once the third load is held and the dialog shows, Cancel is clicked.
    QTimer clicker;
    // Polls because two things must both have happened, in either order: the worker has reached
    // the door and the dialog is visible.
    clicker.setInterval(5);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        QProgressDialog* dialog = visibleProgressDialog();
        if (!held.door.reached() || !dialog)
            return;
        EXPECT_EQ(dialog->windowTitle(), "Loading Clips");
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        // With the third of five clips held, the value is its zero-based index 2, and the maximum
        // is the last index, 4.
        EXPECT_EQ(dialog->value(), 2);
        EXPECT_EQ(dialog->maximum(), 4);
        auto* cancel = dialog->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        clicked = true;
        clicker.stop();
    });
    clicker.start();
    // This must return while the door is still shut, since the door opens only afterwards. Had the
    // loader waited for the held load after Cancel, the door would have timed out and the check
    // below would fail.
    QList<ClipPtr> const clips = LazyClipGuiLoader::loadClips(nodes);
    clicker.stop();
    held.door.open();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(clips.isEmpty());
    EXPECT_FALSE(held.door.timedOut());
    // The load it left behind runs to its end and stays in its node; the clips after it were never asked.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(nodes[0]->isClipLoaded());
    EXPECT_TRUE(nodes[2]->isClipLoaded());
    EXPECT_FALSE(nodes[3]->isClipLoaded());
    EXPECT_FALSE(nodes[4]->isClipLoaded());
}

// A blocker holds the global pool's only thread: a loader that started a task would wait for it.
class BlockedGlobalPool
{
public:
    BlockedGlobalPool() : m_saved(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] { door.wait(); });
        // Spins until the blocker is running, so the single thread is certainly taken before the
        // test calls the loader.
        while (!door.reached())
            std::this_thread::yield();
    }
    ~BlockedGlobalPool()
    {
        // The order matters: the blocker uses this object's door, so it must be released and
        // finished before the object dies, and only then is the saved thread count restored.
        door.open();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_saved);
    }
    Door door;

private:
    int m_saved;
};

TEST_F(LazyClipLoadersTest, LoadedClipsComeBackInOrderWithoutAPoolTaskOrADialog)
{
    QList<LazyPtr> const nodes = fiveNodes(false);
    QList<ClipPtr> before;
    // Loads each clip up front, so the loader has nothing left to load.
    for (LazyPtr const& node : nodes)
        before << node->getClip();
    ShownDialogs shown;
    QList<ClipPtr> clips;
    {
        // The inner scope gives the pool back before the results are compared. A loader that
        // queued a task and waited would be stuck until the door's 20-second limit, and timedOut()
        // would report it.
        BlockedGlobalPool blocked;
        clips = LazyClipGuiLoader::loadClips(nodes);
        EXPECT_FALSE(blocked.door.timedOut());
    }
    EXPECT_EQ(clips, before);
    EXPECT_EQ(shown.count, 0);
}

TEST_F(LazyClipLoadersTest, BackgroundLoaderSignalsOnceWithItsTagAfterItsOwnLoad)
{
    LazyPtr const node = lazyClip(makeNumberedClip(m_dir.path(), 7));
    // Lives in the test's thread and serves as the connection's context. A signal emitted from a
    // pool thread is therefore queued, and the lambda that appends to tags runs in the test's
    // thread without a lock.
    QObject receiver;
    QList<QVariant> tags;
    QThreadPool pool;
    auto const startLoader = [&](LazyPtr const& clip, QVariant const& tag) {
        auto* loader = new LazyClipBackgroundLoader(clip, tag);
        EXPECT_TRUE(loader->autoDelete());
        QObject::connect(loader, &LazyClipBackgroundLoader::clipLoaded, &receiver,
                         [&tags](QVariant const& context) { tags << context; });
        // The pool deletes the loader after its run, so it must not be touched from here on.
        // Waiting first and then processing events delivers a queued signal before the function
        // returns.
        pool.start(loader);
        pool.waitForDone();
        QCoreApplication::processEvents();
    };

    startLoader(node, QVariant(QStringLiteral("row 7")));
    EXPECT_TRUE(node->isClipLoaded());
    EXPECT_EQ(tags, QList<QVariant>{QVariant(QStringLiteral("row 7"))});

    // Already loaded, or no clip at all: nothing to report.
    startLoader(node, QVariant(8));
    startLoader(LazyPtr(), QVariant(9));
    EXPECT_EQ(tags.size(), 1);
}

} // namespace
