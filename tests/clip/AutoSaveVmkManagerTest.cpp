/*
 * Drives the singleton AutoSaveVmkManager through test clips that count their saves. A change
 * signal on a registered clip queues it, and the queue is emptied either by a countdown running in
 * the Qt event loop or directly by saveClips(). Since the manager outlives each test, the fixture
 * switches autosave on before a case, then flushes the queue and switches it off afterwards. Tests
 * that wait for the countdown must spin the event loop; the others call saveClips() and need no
 * waiting.
 */
#include "ClipTestSupport.h"

#include "clip/AutoSaveVmkItem.h"
#include "clip/AutoSaveVmkManager.h"
#include "imaging/core/LogCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using pellix::test::makeTestClip;
using pellix::test::TestClip;

namespace {

class AutoSaveVmkManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps a reference to argc and the argv pointer, so all three must live
        // as long as the application object, which is never deleted here.
        static int argc = 1;
        static char name[] = "test_clip";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process, so an existing one is reused.
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        AutoSaveVmkManager::Init();
    }

    void SetUp() override
    {
        manager = AutoSaveVmkManager::Instance();
        ASSERT_TRUE(manager);
        AutoSaveVmkManager::setEnabled(true);
    }
    void TearDown() override
    {
        // Leave nothing pending for the next case.
        manager->saveClips();
        // Disabling comes after the flush, because saveClips() saves nothing while autosave is
        // off.
        AutoSaveVmkManager::setEnabled(false);
    }

    // Runs the event loop for `ms` milliseconds.
    static void spin(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            // Timers and queued calls only run while events are processed, so a plain sleep would
            // never let the countdown finish.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
    }
    // Runs the event loop until the clip was saved `count` times; false after ten seconds.
    static bool spinUntilSaved(TestClip const& clip, int count)
    {
        QElapsedTimer timer;
        timer.start();
        while (clip.saves < count && timer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return clip.saves >= count;
    }

    AutoSaveVmkManager* manager = nullptr;
};

} // namespace

// The changes come about 100 ms apart, the last at roughly 400 ms. A countdown that started at the
// first change and was not restarted would save about 600 ms after the last one and fail the 1000
// ms bound.
TEST_F(AutoSaveVmkManagerTest, ABurstOfChangesSavesOnceASecondAfterTheLast)
{
    auto clip = makeTestClip("/m/A.K7Q");
    manager->registerClip(clip);
    QElapsedTimer sinceLast;
    for (int i = 0; i < 5; ++i) {
        clip->framingChanged();
        sinceLast.start();
        spin(100);
    }
    ASSERT_TRUE(spinUntilSaved(*clip, 1));
    EXPECT_GE(sinceLast.elapsed(), 1000);
    // Spins a little longer so that a second save close behind the first would be counted.
    spin(100);
    EXPECT_EQ(clip->saves, 1);
}

TEST_F(AutoSaveVmkManagerTest, EveryFollowedSignalQueuesAndBothClipsSaveTogether)
{
    auto a = makeTestClip("/m/A.K7Q");
    auto b = makeTestClip("/m/B.K7Q");
    manager->registerClip(a);
    manager->registerClip(a); // one item all the same
    manager->registerClip(b);
    // All eleven signals fire before the one saveClips(), so the single save expected for clip a
    // also shows that queued changes of one clip are merged.
    for (TOVA::Clip::Signal* signal :
         {&a->colorCorrectionChanged, &a->effectsChanged, &a->boundsChanged, &a->externalAudioChanged,
          &a->zarnInfoChanged, &a->framingChanged, &a->currentLookChanged, &a->posterFrameChanged,
          &a->markersChanged, &a->stillsChanged, &a->pixelMaskChanged})
        (*signal)();
    b->markersChanged();
    manager->saveClips();
    EXPECT_EQ(a->saves, 1);
    EXPECT_EQ(b->saves, 1);

    // Signals the item does not follow queue nothing.
    a->vmkLoadFinished();
    a->closed();
    manager->saveClips();
    EXPECT_EQ(a->saves, 1);
}

TEST_F(AutoSaveVmkManagerTest, ChangesFromAnotherThreadAreQueued)
{
    auto clip = makeTestClip("/m/A.K7Q");
    manager->registerClip(clip);
    // The thread is joined before the wait, so the signal has been emitted in full by a thread
    // without an event loop. The save must then come from the countdown on the main thread, as
    // saveClips() is not called here.
    std::thread([&clip] { clip->effectsChanged(); }).join();
    ASSERT_TRUE(spinUntilSaved(*clip, 1));
}

TEST_F(AutoSaveVmkManagerTest, DeregisteringAndBlocking)
{
    auto clip = makeTestClip("/m/A.K7Q");
    // A clip that is not registered has nothing to block, so the result is empty.
    EXPECT_FALSE(manager->blockSavingForClip(clip));
    manager->registerClip(clip);
    EXPECT_TRUE(manager->isRegistered(clip));

    {
        // The block lasts as long as this object lives and ends at the closing brace of the scope.
        auto blocker = manager->blockSavingForClip(clip);
        ASSERT_TRUE(blocker);
        clip->framingChanged();
        manager->saveClips();
        EXPECT_EQ(clip->saves, 0);
    }
    // A fresh change is made after the block ends, so the one save expected below does not depend
    // on whether the blocked change stayed queued.
    clip->framingChanged();
    manager->deregisterClip(clip);
    EXPECT_FALSE(manager->isRegistered(clip));
    // Queued before it left: still saved.
    manager->saveClips();
    EXPECT_EQ(clip->saves, 1);
    // The clip is no longer followed, so this signal must not raise the count.
    clip->framingChanged();
    manager->saveClips();
    EXPECT_EQ(clip->saves, 1);
}

TEST_F(AutoSaveVmkManagerTest, DisabledAutosaveKeepsTheQueue)
{
    auto clip = makeTestClip("/m/A.K7Q");
    manager->registerClip(clip);
    clip->framingChanged();
    AutoSaveVmkManager::setEnabled(false);
    manager->saveClips();
    clip->framingChanged(); // not queued while disabled
    EXPECT_EQ(clip->saves, 0);
    AutoSaveVmkManager::setEnabled(true);
    // No signal is fired after autosave is back on, so this save can only come from an entry that
    // survived the disabled saveClips() call.
    manager->saveClips();
    EXPECT_EQ(clip->saves, 1);
}

TEST_F(AutoSaveVmkManagerTest, QuitSavesOnlyDuringACountdown)
{
    auto clip = makeTestClip("/m/A.K7Q");
    manager->registerClip(clip);
    // Nothing has changed yet, so no countdown runs and quitting saves nothing.
    manager->onQuit();
    EXPECT_EQ(clip->saves, 0);
    clip->framingChanged();
    // Gives the event loop one pass so that work the change posted to it is done before onQuit()
    // is called.
    QCoreApplication::processEvents();
    manager->onQuit();
    EXPECT_EQ(clip->saves, 1);
}

TEST_F(AutoSaveVmkManagerTest, FailedSavesAreLoggedAndStayPending)
{
    LogCapture log;
    auto clip = makeTestClip("/m/A.K7Q");
    clip->saveResult = false;
    manager->registerClip(clip);
    clip->framingChanged();
    manager->saveClips();
    // The counter counts attempts, so a failed save raises it too.
    EXPECT_EQ(clip->saves, 1);
    EXPECT_EQ(log.count("Automatic save of the sidecar of '/m/A.K7Q' failed: disk full"), 1);
    clip->saveResult = true;
    // No new change is signalled: the retry comes only from the entry kept after the failure. Once
    // it succeeds the entry is gone, and the third call leaves the count at 2.
    manager->saveClips();
    EXPECT_EQ(clip->saves, 2);
    manager->saveClips();
    EXPECT_EQ(clip->saves, 2);
}

TEST_F(AutoSaveVmkManagerTest, ASaveThatSignalsAChangeDoesNotDeadlock)
{
    auto clip = makeTestClip("/m/A.K7Q");
    manager->registerClip(clip);
    // The save itself announces a change, as a sidecar writer touching the clip would.
    struct Resaving : TestClip
    {
        using TestClip::TestClip;
        // The signal is raised while the manager is still inside its save call, so the manager's
        // slot runs again on the same thread. A non-recursive lock held across the save would hang
        // here.
        bool saveToVmk() override
        {
            TestClip::saveToVmk();
            markersChanged();
            return true;
        }
    };
    boost::shared_ptr<Resaving> resaving(new Resaving("/m/B.K7Q"));
    manager->registerClip(resaving);
    resaving->markersChanged();
    manager->saveClips();
    // The change raised during the save is not handled in the same pass, which would never end for
    // this clip. It waits for the next saveClips().
    EXPECT_EQ(resaving->saves, 1);
    manager->saveClips();
    EXPECT_EQ(resaving->saves, 2);
}

TEST_F(AutoSaveVmkManagerTest, GoneClipsAreSweptAndNotMistakenForNewOnes)
{
    auto gone = makeTestClip("/m/A.K7Q");
    manager->registerClip(gone);
    // Kept only for comparison and never dereferenced, since the clip is destroyed on the next
    // line.
    TOVA::Clip const* address = gone.get();
    gone.reset();
    // Whatever a later clip's address, a clip that was never registered is not registered.
    for (int i = 0; i < 64; ++i) {
        // The allocator may hand a new clip the address of the destroyed one. Repeating this makes
        // reuse likelier, and a registry that compared bare addresses would then report the new
        // clip as registered. The failure message prints whether the address was the old one.
        auto fresh = makeTestClip("/m/B.K7Q");
        EXPECT_FALSE(manager->isRegistered(fresh)) << (fresh.get() == address);
        EXPECT_FALSE(manager->blockSavingForClip(fresh));
    }
}
