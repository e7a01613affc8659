/*
 * Pins down how a LazyClip node answers from its path alone, loads the clip behind it once on
 * demand, and lets that clip go again. Most tests build a node with lazyNode, ask it something,
 * then force the load with getClip or one of the to...Clip casts and compare node and clip. Name,
 * id, colour version, stand-alone flag and sidecar bytes are followed between the two, across a
 * load, a copy or a release. FactoryGate holds a load halfway for the threading test; tests that
 * need real raw clips get them from rawClipIn, which starts the decoder's library first.
 */
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/FolderClip.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/StillClip.h"
#include "clip/kinds/StillSequenceClip.h"
#include "clip/kinds/TranscodeBinClip.h"
#include "decode/sdk/Sdk.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using TOVA::LazyClip;
using NodePtr = boost::shared_ptr<LazyClip>;

// The 0 is the colour version asked for, which leaves a loaded clip with its own; tests that want
// another build the node themselves.
NodePtr lazyNode(QString const& path)
{
    return NodePtr(new LazyClip(path, 0));
}

// A generated raw clip in the folder, the decoder's library started for it; empty when that failed.
QString rawClipIn(pellix::test::TempDir const& dir)
{
    // A function-local static runs its initialiser once, even with several callers, so the library
    // is started by the first test that needs it. The result is kept for the process: after a
    // failed start, every later call returns an empty path as well.
    static int const sdk = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    // InitializeSdk reports success as 0; for any other value the callers see an empty string and
    // stop at their own assertion.
    if (sdk != 0)
        return QString();
    return QString::fromStdString(pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 2));
}

// Leaves an empty file, or empties an existing one, and closes it when the QFile goes out of
// scope. ASSERT_TRUE needs a function returning void, and a failure here returns from this helper
// only: the calling test is marked failed but runs on.
void touch(std::string const& path)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Every row asks one unloaded node all ten questions, so a path that wrongly matches a second kind
// fails as surely as one that misses its own.
TEST(LazyClipTest, KindTestsReadThePathEndingOnly)
{
    struct Case
    {
        // The flags stand in the order of the columns in the table below, which is filled by
        // position: a new kind needs its value at the same place in every row.
        char const* path;
        bool k7q, clip3d, bin, transcode, sequence, folder, file, still, wav, mp3;
    };
    // Only the last ending counts: the third path holds ".K7Q" twice but ends in ".CLIP3D", so it
    // is a 3D clip and no raw clip. A transcode bin is the one kind that sets two flags, being a
    // bin as well. Upper and lower case are alike for most endings, but a still is recognised by
    // ".still" in lower case alone, hence the ".STILL" and ".Still" rows without any flag.
    Case const cases[] = {
        {"/m/A001_C002_0101AB_001.K7Q", true, false, false, false, false, false, false, false, false, false},
        {"/m/a.k7q", true, false, false, false, false, false, false, false, false, false},
        {"/m/a.K7Q|/m/b.K7Q|0|.CLIP3D", false, true, false, false, false, false, false, false, false, false},
        {"Bin.BinClip", false, false, true, false, false, false, false, false, false, false},
        {"Out.transcodebinclip", false, false, true, true, false, false, false, false, false, false},
        {"Cut.Sequence", false, false, false, false, true, false, false, false, false, false},
        {"/m/Media.FOLDER", false, false, false, false, false, true, false, false, false, false},
        {"/m/notes.txt.file", false, false, false, false, false, false, true, false, false, false},
        {"/m/a.K7Q|0|0000001|0000001|.still", false, false, false, false, false, false, false, true, false,
         false},
        {"/m/a.K7Q|0|0000001|0000001|.STILL", false, false, false, false, false, false, false, false, false,
         false},
        {"/m/a.K7Q|0|0000001|0000001|.Still", false, false, false, false, false, false, false, false, false,
         false},
        {"/m/take.WAV", false, false, false, false, false, false, false, false, true, false},
        {"/m/song.Mp3", false, false, false, false, false, false, false, false, false, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        NodePtr const node = lazyNode(QString::fromLatin1(c.path));
        EXPECT_EQ(node->isK7qClip(), c.k7q);
        EXPECT_EQ(node->is3dClip(), c.clip3d);
        EXPECT_EQ(node->isBinClip(), c.bin);
        EXPECT_EQ(node->isTranscodeBinClip(), c.transcode);
        EXPECT_EQ(node->isSequenceClip(), c.sequence);
        EXPECT_EQ(node->isFolderClip(), c.folder);
        EXPECT_EQ(node->isGenericFileClip(), c.file);
        EXPECT_EQ(node->isStillClip(), c.still);
        EXPECT_EQ(node->isWavClip(), c.wav);
        EXPECT_EQ(node->isMp3Clip(), c.mp3);
        // Asked last, so it also proves that none of the ten questions above loaded the clip.
        EXPECT_FALSE(node->isClipLoaded());
    }
    // The project ending, like that of a still, is matched with its case.
    EXPECT_TRUE(lazyNode("/p/Job.plx")->isProjectClip());
    EXPECT_FALSE(lazyNode("/p/Job.PLX")->isProjectClip());
    // The field after the first bar decides the kind of still: "0" is a camera still, an empty
    // field a virtual one, and another id such as "7" one kept in the sidecar.
    EXPECT_TRUE(lazyNode("/m/a.K7Q|0|0000001|0000001|.still")->isStillClip_Camera());
    EXPECT_TRUE(lazyNode("/m/a.K7Q||0000001|0000001|.still")->isStillClip_Virtual());
    EXPECT_TRUE(lazyNode("/m/a.K7Q|7|0000001|0000001|.still")->isStillClip_Vmk());
    EXPECT_FALSE(lazyNode("/m/a.K7Q|7|0000001|0000001|.still")->isStillClip_Camera());
}

// Holds the first factory run for a path until the test lets it go, and counts the runs.
class FactoryGate
{
public:
    // The slot runs inside the emission of clipLoaded, on the thread that loads, so waiting in it
    // stops that load in the middle. Build the gate before the first getClip on its path, or the
    // run goes by unseen.
    explicit FactoryGate(QString path) : m_path(std::move(path))
    {
        m_connection = ClipFactory::clipLoaded.connect([this](ClipFactory::ClipPtr const& clip) {
            // The signal is shared by the whole process; loads of other paths must pass without
            // being counted or held.
            if (!clip || clip->path() != m_path)
                return;
            std::unique_lock<std::mutex> lock(m_mutex);
            // A second run is counted but not held, so a node that calls the factory twice shows
            // up as runs() == 2 and not as a blocked thread.
            if (++m_runs > 1)
                return;
            // Set under the mutex before the wait. The wait then gives the mutex up, which is what
            // lets waitUntilInside, open and runs go on while the loader stands still.
            m_inside = true;
            m_changed.notify_all();
            // Bounded, so a test whose GUI questions block fails instead of hanging.
            m_timedOut = !m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_open; });
        });
    }
    // Returns once the loader stands in the slot, at once if it is there already, since the flag
    // is tested before sleeping. It sets no time limit of its own.
    void waitUntilInside()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_inside; });
    }
    // The flag stays set, so a loader that reaches its wait after this call passes straight
    // through.
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int runs()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_runs;
    }
    // True when the loader gave up after its 30 seconds, that is, when open() came too late.
    // Meaningful only after the loading thread has been joined, since the flag is written at the
    // end of its wait.
    bool timedOut()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_timedOut;
    }

private:
    QString m_path;
    // Disconnects when the gate is destroyed, so loads in later tests no longer reach this object.
    boost::signals2::scoped_connection m_connection;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_runs = 0;
    bool m_inside = false;
    bool m_open = false;
    bool m_timedOut = false;
};

// One thread is stopped inside the factory, seven more ask for the same clip, and the test thread
// questions the node meanwhile. All eight must end with the same clip from a single run.
TEST(LazyClipTest, ConcurrentLoadsRunTheFactoryOnceWhileGuiQuestionsAnswerAtOnce)
{
    QString const folder = QStringLiteral("/media/Day1");
    QString const path = folder + QStringLiteral(".folder");
    NodePtr const node = lazyNode(path);
    std::atomic<int> loadedSignals{0};
    // Atomic because the signal is emitted on whichever loader thread finishes the load.
    node->loaded.connect([&loadedSignals] { ++loadedSignals; });
    FactoryGate gate(path);

    // Sized up front so that each thread writes its own element and the vector never moves; the
    // elements are read only after the joins.
    std::vector<boost::shared_ptr<TOVA::Clip>> results(8);
    std::vector<std::thread> loaders;
    loaders.emplace_back([&] { results[0] = node->getClip(); });
    // Makes sure the first loader is the one inside the factory before the others start.
    gate.waitUntilInside();
    for (std::size_t i = 1; i < results.size(); ++i)
        loaders.emplace_back([&, i] { results[i] = node->getClip(); });

    // The load holds the clip lock; none of these may wait for it.
    EXPECT_FALSE(node->isClipLoaded());
    EXPECT_EQ(node->getName(), QStringLiteral("Day1"));
    // Copying must not wait for the load either: the copy takes path and name from the node and
    // starts without a clip.
    NodePtr const copy = node->copy(false, false);
    EXPECT_FALSE(copy->isClipLoaded());
    EXPECT_EQ(copy->getPath(), path);
    EXPECT_EQ(copy->internalGetName(), QStringLiteral("Day1"));
    // Has to come before the joins: the first loader waits for it, and the others wait for the
    // first.
    gate.open();
    for (std::thread& loader : loaders)
        loader.join();

    // Had one of the questions blocked on the load, the gate would have stayed shut until its 30
    // seconds ran out. This is the check that turns such a block into a failure.
    EXPECT_FALSE(gate.timedOut());
    // Exactly one run and one loaded signal for eight calls: the late callers took the clip the
    // first one made.
    EXPECT_EQ(gate.runs(), 1);
    EXPECT_EQ(loadedSignals.load(), 1);
    ASSERT_TRUE(results[0]);
    for (auto const& result : results)
        EXPECT_EQ(result, results[0]);
    EXPECT_TRUE(node->isClipLoaded());
    // The to...Clip casts give an empty pointer for the wrong kind, so a folder node answers one
    // and not the other.
    EXPECT_TRUE(node->toFolderClip());
    EXPECT_FALSE(node->toBinClip());
}

TEST(LazyClipTest, HeldSidecarBytesReplaceTheSidecarFiles)
{
    int sidecarLoads = 0;
    // Counts how often a load goes to the sidecar files. The scoped connection is declared after
    // the counter it refers to and so is cut before the counter dies.
    boost::signals2::scoped_connection const counting =
        ClipFactory::vmkLoaded.connect([&sidecarLoads](ClipFactory::ClipPtr const&) { ++sidecarLoads; });

    NodePtr const plain = lazyNode("/media/A.folder");
    ASSERT_TRUE(plain->getClip());
    // With no bytes held the load goes to the sidecar files, which brings the count to 1.
    EXPECT_EQ(sidecarLoads, 1);

    NodePtr const held = lazyNode("/media/B.folder");
    held->setVmkFile("<vmk/>");
    ASSERT_TRUE(held->getClip());
    // Still 1: the bytes given beforehand took the place of the files, so the signal was not
    // emitted for this node.
    EXPECT_EQ(sidecarLoads, 1);
    EXPECT_EQ(held->getVmkFile(), QByteArray("<vmk/>"));
}

TEST(LazyClipTest, RelinkDropsTheClipAndKeepsTheName)
{
    NodePtr const node = lazyNode("/media/Old.folder");
    int pathChanges = 0;
    node->pathChanged.connect([&pathChanges] { ++pathChanges; });
    // Held on purpose until the end: while the old clip lives, the new one cannot get its address,
    // so the EXPECT_NE below really tells two clips apart.
    boost::shared_ptr<TOVA::Clip> const first = node->getClip();
    ASSERT_TRUE(first);
    node->relink("/media/New.folder");
    EXPECT_EQ(pathChanges, 1);
    // Relinking only drops the clip. The new path is not loaded until the next getClip.
    EXPECT_FALSE(node->isClipLoaded());
    // The name keeps what the old path gave, "Old", although the path now ends in "New.folder".
    EXPECT_EQ(node->internalGetName(), QStringLiteral("Old"));
    auto const second = boost::dynamic_pointer_cast<TOVA::FolderClip>(node->getClip());
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // The folder path is the node's path without its ".folder" ending.
    EXPECT_EQ(second->getFolderPath(), QStringLiteral("/media/New"));
}

TEST(LazyClipTest, NodeAndClipShareOneId)
{
    NodePtr const early = lazyNode("/media/A.folder");
    // The id is made on the first question and then kept, without a load; a clip loaded later
    // receives it.
    QString const id = early->getId();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(early->getId(), id);
    EXPECT_EQ(early->getClip()->getId(), id);

    // A node without an id takes the one of the clip it loads.
    NodePtr const late = lazyNode("/media/B.folder");
    auto const clip = late->getClip();
    EXPECT_EQ(late->getId(), clip->getId());
    // With the clip loaded, a new id goes to both, so the two cannot drift apart.
    late->setId("fixed");
    EXPECT_EQ(clip->getId(), QStringLiteral("fixed"));

    // Two threads asking a fresh node get one id.
    NodePtr const fresh = lazyNode("/media/C.folder");
    QString a, b;
    // Each thread writes a string of its own, and both are compared after the joins; what is
    // tested is that the two first questions agree on one id.
    std::thread t1([&] { a = fresh->getId(); });
    std::thread t2([&] { b = fresh->getId(); });
    t1.join();
    t2.join();
    EXPECT_EQ(a, b);
}

// testAndSetLoaded answers true to the first caller and false ever after. It is a request flag
// apart from the clip itself: setting it loads nothing, and releasing the clip does not clear it.
TEST(LazyClipTest, LoadRequestFlagTurnsOnce)
{
    NodePtr const node = lazyNode("/media/A.folder");
    EXPECT_TRUE(node->testAndSetLoaded());
    EXPECT_FALSE(node->testAndSetLoaded());
    node->getClip();
    node->releaseClip();
    EXPECT_FALSE(node->isClipLoaded());
    EXPECT_FALSE(node->testAndSetLoaded());
}

TEST(LazyClipTest, AncestorsFollowTheParentChain)
{
    NodePtr const root = lazyNode("Root.binclip");
    NodePtr const child = lazyNode("Child.binclip");
    NodePtr const leaf = lazyNode("/media/A.folder");
    child->setParent(root);
    leaf->setParent(child);
    // A node counts as its own ancestor, so callers that want a strict ancestor have to rule out
    // equality themselves.
    EXPECT_TRUE(leaf->isAncestorOf(leaf));
    EXPECT_TRUE(root->isAncestorOf(leaf));
    // The question reads from the object to the argument: root is above leaf, not the reverse.
    EXPECT_FALSE(leaf->isAncestorOf(root));
    EXPECT_FALSE(root->isAncestorOf(lazyNode("Other.binclip")));
    // A loop made by mistake ends the walk.
    root->setParent(leaf);
    EXPECT_FALSE(root->isAncestorOf(lazyNode("Stray.binclip")));
}

TEST(LazyClipTest, LoadedStillGivesTheNodeItsOwnNameAndPath)
{
    // The path writes frame 5 without leading zeros, whereas a still reports its frames padded to
    // seven digits. The node is therefore compared with the still's own answers and not with this
    // text.
    NodePtr const node = lazyNode("/media/A001.K7Q|0|5|5|.still");
    auto const still = node->toStillClip();
    ASSERT_TRUE(still);
    // After the load the node must show the path and name the still made for itself, and still be
    // recognised as a camera still from them.
    EXPECT_EQ(node->getPath(), still->path());
    EXPECT_EQ(node->internalGetName(), still->name());
    EXPECT_TRUE(node->isStillClip_Camera());
}

TEST(LazyClipTest, CopyOfALoadedBinParentsTheCopiedEntries)
{
    NodePtr const node = lazyNode("Dailies.binclip");
    NodePtr const parent = lazyNode("Root.binclip");
    node->setParent(parent);
    // Stored before the load, so the bin is loaded with these bytes held and the copy can be
    // checked for them.
    node->setVmkFile("bytes");
    auto const bin = node->toBinClip();
    ASSERT_TRUE(bin);
    bin->appendClip(lazyNode("/media/A.folder"));

    NodePtr const copy = node->copy(true, false);
    // The copy hangs under the same parent as the original, and takes its bytes and name along.
    EXPECT_EQ(copy->getParent(), parent);
    EXPECT_EQ(copy->getVmkFile(), QByteArray("bytes"));
    EXPECT_EQ(copy->internalGetName(), QStringLiteral("Dailies"));
    auto const copiedBin = copy->toBinClip();
    ASSERT_TRUE(copiedBin);
    // The copy owns a bin of its own, so a later change to one list leaves the other alone.
    EXPECT_NE(copiedBin, bin);
    ASSERT_EQ(copiedBin->getContentCount(), 1);
    // The entry is a new node as well, and its parent is the copied node. Left pointing at the
    // original, it would lead every walk up the parent chain into the wrong bin.
    EXPECT_NE(copiedBin->getContentAt(0), bin->getContentAt(0));
    EXPECT_EQ(copiedBin->getContentAt(0)->getParent(), copy);
}

TEST(LazyClipTest, TranscodeBinNodeCastsToBothBinKinds)
{
    NodePtr const node = lazyNode("Renders.transcodebinclip");
    // The factory makes no transcode bin from a path; the node wraps one made directly.
    NodePtr const wrapped(new LazyClip(ClipFactory::transcodeBinClip("Renders"), 0));
    EXPECT_TRUE(wrapped->isBinClip());
    EXPECT_TRUE(wrapped->toTranscodeBinClip());
    EXPECT_TRUE(wrapped->toBinClip());
    // Built from a clip and not from a path, the node takes its path from that clip: the name
    // "Renders" plus the ending.
    EXPECT_EQ(wrapped->getPath(), QStringLiteral("Renders.transcodebinclip"));
    // The node made from the path has no clip here and answers from the ending alone.
    EXPECT_TRUE(node->isTranscodeBinClip());
}

TEST(LazyClipTest, FilesOfARawClipAreItsOwnSegmentsOnly)
{
    pellix::test::TempDir dir;
    // Only the first three names belong to the clip A001_C002_0101AB. The others each come close
    // in one way: a longer clip name, an extra part before the number, a four-digit number,
    // another ending. "takeX_001" would be caught if the star in "take*" were read as a wildcard.
    for (char const* name :
         {"A001_C002_0101AB_001.K7Q", "A001_C002_0101AB_002.K7Q", "A001_C002_0101AB_003.k7q",
          "A001_C002_0101ABC_001.K7Q", "A001_C002_0101AB_X_001.K7Q", "A001_C002_0101AB_0004.K7Q",
          "A001_C002_0101AB.VMK", "take*_001.K7Q", "takeX_001.K7Q", "take*_002.K7Q", "snap.K7Q",
          "snap.K7Q.K7Q"})
        touch(dir.file(name));
    QString const folder = QString::fromStdString(dir.path());
    auto const in = [&folder](char const* name) { return folder + '/' + QString::fromLatin1(name); };

    // Segments come in the order of their numbers, and the ending matches in either case, so the
    // ".k7q" file is the third.
    EXPECT_EQ(LazyClip::getPaths(in("A001_C002_0101AB_001.K7Q")),
              (QStringList{in("A001_C002_0101AB_001.K7Q"), in("A001_C002_0101AB_002.K7Q"),
                           in("A001_C002_0101AB_003.k7q")}));
    // A wildcard character in a name is an ordinary character.
    EXPECT_EQ(LazyClip::getPaths(in("take*_001.K7Q")),
              (QStringList{in("take*_001.K7Q"), in("take*_002.K7Q")}));
    // No segment number: the file alone.
    EXPECT_EQ(LazyClip::getPaths(in("snap.K7Q")), QStringList{in("snap.K7Q")});
    // Asking from the second segment gives the whole clip, not just the segments from there on.
    EXPECT_EQ(lazyNode(in("A001_C002_0101AB_002.K7Q"))->getPaths().size(), 3);
    // A folder that cannot be listed gives the path alone.
    EXPECT_EQ(LazyClip::getPaths("/nonexistent/A_001.K7Q"), QStringList{"/nonexistent/A_001.K7Q"});
    // A path that is no raw clip or still frame comes back as its only entry.
    EXPECT_EQ(LazyClip::getPaths("/media/Day1.folder"), QStringList{"/media/Day1.folder"});
}

TEST(LazyClipTest, FilesOfAStillSequenceAreItsOwnFramesOnly)
{
    pellix::test::TempDir dir;
    for (char const* name : {"shot_0001.tif", "shot_0002.tif", "shot_0003.tif", "shot_v2_0001.tif",
                             "shot_0001.dpx", "other_0001.tif"})
        touch(dir.file(name));
    QString const folder = QString::fromStdString(dir.path());
    auto const in = [&folder](char const* name) { return folder + '/' + QString::fromLatin1(name); };
    // The file asked for comes first, then the other frames by number: 2, 1, 3. Left out are
    // "shot_v2", which has another name before the number, the ".dpx" frame and the "other"
    // sequence.
    EXPECT_EQ(LazyClip::getPaths(in("shot_0002.tif")),
              (QStringList{in("shot_0002.tif"), in("shot_0001.tif"), in("shot_0003.tif")}));
}

// Opening a large sequence while others list its files: each discovery parses on several workers that
// share the process's pool of grammars, so two at once must neither exhaust it nor wait on each other.
TEST(LazyClipTest, ListingALargeSequenceWhileItOpensAlwaysEnds)
{
    pellix::test::TempDir dir;
    int const frames = 3000;
    // Numbers start at 100000 so that all have six digits, from 100000 to 102999, and form one
    // sequence.
    for (int i = 0; i < frames; ++i)
        touch(dir.file("frame_" + std::to_string(100000 + i) + ".tif"));
    QString const opened = QString::fromStdString(dir.file("frame_100000.tif"));

    // Whether the threads collide depends on timing, so the race is run again in each round with
    // fresh threads and counters.
    for (int round = 0; round < 30; ++round) {
        std::mutex mutex;
        std::condition_variable done;
        int finished = 0;
        // One slot for each listing thread, read only after the joins, so the slots need no lock.
        std::vector<qsizetype> listed(3, 0);
        std::vector<std::thread> threads;
        auto const finish = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            ++finished;
            done.notify_all();
        };
        // The clip is only constructed: the opening itself is what competes with the three
        // listings.
        threads.emplace_back([&] {
            TOVA::StillSequenceClip clip(opened);
            finish();
        });
        for (int i = 0; i < 3; ++i)
            threads.emplace_back([&, i] {
                listed[std::size_t(i)] = LazyClip::getPaths(opened).size();
                finish();
            });
        std::unique_lock<std::mutex> lock(mutex);
        // Four threads report: one opens and three list. The predicate also covers threads that
        // finished before the wait began.
        if (!done.wait_for(lock, std::chrono::seconds(60), [&] { return finished == 4; })) {
            // The stuck threads can never be joined: report and leave.
            std::fprintf(stderr, "round %d of listing while opening never ended\n", round);
            std::fflush(stderr);
            // Leaving the scope normally would destroy threads that are still joinable, which
            // calls std::terminate, and joining them would hang. _Exit ends the process without
            // running destructors, hence the explicit flush before it.
            std::_Exit(1);
        }
        lock.unlock();
        for (std::thread& thread : threads)
            thread.join();
        for (qsizetype count : listed)
            ASSERT_EQ(count, frames) << "round " << round;
    }
}

// What the viewer asks of any clip: a raw clip answers the flag its node gave it, through the clip
// interface, whether the node learnt it before or after the clip was loaded.
TEST(LazyClipTest, ARawClipAnswersItsNodesStandAloneFlagThroughTheClipInterface)
{
    // Declared first so that it is destroyed last, after the nodes and clips that use the file in
    // it.
    pellix::test::TempDir dir;
    QString const path = rawClipIn(dir);
    ASSERT_FALSE(path.isEmpty());
    for (bool const loadedFirst : {false, true}) {
        SCOPED_TRACE(loadedFirst ? "loaded first" : "flag first");
        NodePtr const node(new LazyClip(path, 0));
        // In the first round this is skipped and the getClip below does the loading, so the flag
        // has to be handed over at load time; in the second it has to reach a clip that exists
        // already.
        if (loadedFirst) {
            ASSERT_TRUE(node->getClip());
        }
        node->setStandAloneClip(false);
        boost::shared_ptr<TOVA::Clip> const clip = node->getClip();
        ASSERT_TRUE(clip);
        EXPECT_FALSE(clip->getStandAloneClip());
        // The same clip pointer is asked again, so the change must reach the loaded clip and not
        // wait for another load.
        node->setStandAloneClip(true);
        EXPECT_TRUE(clip->getStandAloneClip());
    }
    // A raw clip opened on its own, as the file browser opens one, stands alone.
    EXPECT_TRUE(boost::shared_ptr<TOVA::Clip>(new TOVA::K7QClip(path))->getStandAloneClip());
}

TEST(LazyClipTest, StandAloneFlagAndNamesReachTheNextLoad)
{
    NodePtr const node = lazyNode("Dailies.binclip");
    // Set while no clip is loaded: the node keeps the flag itself.
    node->setStandAloneClip(false);
    EXPECT_FALSE(node->getStandAloneClip());
    int nameChanges = 0;
    node->nameChanged.connect([&nameChanges] { ++nameChanges; });
    node->setName("Day 1");
    EXPECT_EQ(nameChanges, 1);
    EXPECT_EQ(node->getName(), QStringLiteral("Day 1"));
    // This is the first load, and the clip starts with the name set on the node before it, not
    // with "Dailies" from the path.
    EXPECT_EQ(node->getClip()->name(), QStringLiteral("Day 1"));
    node->setName("Day 2");
    // Now the clip is loaded already, and setName has to pass the new name on to it.
    EXPECT_EQ(node->getClip()->name(), QStringLiteral("Day 2"));
}

TEST(LazyClipTest, ALoadGivesTheClipTheNodesColourVersion)
{
    pellix::test::TempDir dir;
    QString const path = rawClipIn(dir);
    ASSERT_FALSE(path.isEmpty()) << "the decoder's library did not start";

    // Version 3 is asked of the node; the load has to set it on the clip.
    NodePtr const asked(new LazyClip(path, 3));
    auto const raw = asked->toK7qClip();
    ASSERT_TRUE(raw);
    EXPECT_TRUE(raw->is_loaded());
    EXPECT_EQ(raw->getColorVersion(), 3);

    // Colour version 0 leaves the clip its own.
    NodePtr const own(new LazyClip(path, 0));
    auto const ownRaw = own->toK7qClip();
    ASSERT_TRUE(ownRaw);
    // Compared with the clip's original version and not with a number, because that comes from the
    // generated file.
    EXPECT_EQ(ownRaw->getColorVersion(), ownRaw->getOrigColorVersion());
    EXPECT_FALSE(own->to3dClip());
}

TEST(LazyClipTest, AClipLetGoKeepingItsStateLoadsAgainAsItWasAndAHeldOneStays)
{
    pellix::test::TempDir dir;
    QString const path = rawClipIn(dir);
    ASSERT_FALSE(path.isEmpty()) << "the decoder's library did not start";
    NodePtr const node(new LazyClip(path, 2));
    EXPECT_FALSE(node->releaseClipKeepingState()) << "nothing loaded, nothing to let go";

    // Held elsewhere (a viewer, a slug, an undo step), the clip stays: a new one would split the two.
    boost::shared_ptr<TOVA::Clip> held = node->getClip();
    ASSERT_TRUE(held);
    // An edit that exists only in the loaded clip. If the clip were dropped without keeping its
    // state, the next load would not know of it.
    held->setOut(0);
    node->setName("Take 2");
    // The test's own pointer is the other owner, so the release refuses and the node goes on
    // giving the same clip.
    EXPECT_FALSE(node->releaseClipKeepingState());
    EXPECT_EQ(node->getClip(), held);

    // Let go, its edits (unsaved, in the clip alone) are what the next load gives.
    boost::weak_ptr<TOVA::Clip> const before = held;
    // Drops the last owner outside the node; the weak pointer can then show whether the clip is
    // really destroyed.
    held.reset();
    EXPECT_TRUE(node->releaseClipKeepingState());
    EXPECT_FALSE(node->isClipLoaded());
    // The clip's state now lies in the node as sidecar bytes, and the next load reads those.
    EXPECT_FALSE(node->getVmkFile().isEmpty());
    EXPECT_TRUE(before.expired());
    boost::shared_ptr<TOVA::Clip> const again = node->getClip();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getOut(), 0);
    EXPECT_EQ(again->name(), QStringLiteral("Take 2"));
}

// Let go on another thread than the one that reads the node, as the bin lets its clips go: a reader that
// finds no clip while it goes reads the state it leaves, and a clip the caller's test keeps stays.
TEST(LazyClipTest, AReaderDuringAReleaseReadsTheStateItLeavesAndTheCallerCanKeepTheClip)
{
    pellix::test::TempDir dir;
    QString const path = rawClipIn(dir);
    ASSERT_FALSE(path.isEmpty()) << "the decoder's library did not start";
    NodePtr const node(new LazyClip(path, 2));
    // The edit that has to survive: it shows up in the bytes and, at the end, in the copy's clip.
    node->getClip()->setOut(0);

    // The caller's test is asked before anything is let go. Answering false keeps the clip loaded
    // and leaves the node without stored bytes.
    EXPECT_FALSE(node->releaseClipKeepingState([](boost::shared_ptr<TOVA::Clip> const&) { return false; }));
    EXPECT_TRUE(node->isClipLoaded());
    EXPECT_TRUE(node->getVmkFile().isEmpty());

    // The reader looks while the release runs, as a project save or a copy does.
    std::atomic<bool> looked{false};
    // Starts as true, the value the test must not end with, so a reader that never ran cannot
    // pass. Like the bytes, it needs no lock, as it is read only after the join.
    bool loadedSeen = true;
    QByteArray read;
    std::thread reader;
    // The reader is started from within the caller's test, while the release is under way. By then
    // the node already reports no clip, though the bytes are not stored yet: a reader must wait
    // for them and not take the empty ones from before.
    bool const went = node->releaseClipKeepingState([&](boost::shared_ptr<TOVA::Clip> const&) {
        reader = std::thread([&] {
            loadedSeen = node->isClipLoaded();
            looked = true;
            read = node->getVmkFile();
        });
        // Holds the release until the reader has seen the node without its clip; otherwise the
        // reader might start only after everything is over and prove nothing.
        while (!looked)
            std::this_thread::yield();
        // Time for the reader to reach the bytes before they are stored.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return true;
    });
    // Joined before the first ASSERT, since returning from the test with a joinable thread would
    // end the process.
    reader.join();
    ASSERT_TRUE(went);
    EXPECT_FALSE(loadedSeen);
    ASSERT_FALSE(read.isEmpty()) << "the reader read the bytes from before the release";
    EXPECT_EQ(read, node->getVmkFile());
    // The copy is made while the node has no clip, so it can get the edit only from the stored
    // bytes.
    NodePtr const copied = node->copy(false, false);
    ASSERT_TRUE(copied->getClip());
    EXPECT_EQ(copied->getClip()->getOut(), 0);
}

} // namespace
