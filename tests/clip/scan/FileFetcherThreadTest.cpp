/*
 * Scans small trees of generated clips, stills and sidecars on a real FileFetcherThread and checks
 * what is reported, in which order and in which batches. Single scans go through scanOnce, which
 * attaches a Recorder before the fetch, waits for the worker to end and returns a copy of the
 * recorded signals as a Scan. Tests that keep one worker alive across requests read the Recorder
 * directly and must hold its lock, since the scanning thread fills it. Depth counts the scanned
 * folder itself: 1 lists its files, 2 also those of its subfolders, and 0 only its stills.
 */
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "clip/ClipPath.h"
#include "clip/scan/FileFetcher.h"
#include "clip/scan/FileFetcherThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The application object is built on first use and lives until the process ends. QCoreApplication
// keeps a reference to argc, so argc and argv are static and declared before it.
QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "test_clip_scan";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// A generated clip's first segment, copied under any name so a tree can hold many clips cheaply.
QByteArray const& clipBytes()
{
    // The generator runs once, on the first call, and the bytes are read before the temporary
    // folder goes out of scope. A file that cannot be opened gives an empty array, which SetUp
    // turns into a failure.
    static QByteArray const bytes = [] {
        pellix::test::TempDir dir;
        QFile file(
            QString::fromStdString(pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 2)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return bytes;
}

// ASSERT_TRUE needs a void function and leaves only this helper, so the calling test goes on after
// a failed open.
void write(QString const& path, QByteArray const& bytes = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

void clip(QString const& path)
{
    write(path, clipBytes());
}

// Every signal of one scan, in the order the scanning thread sent them.
struct Recorder
{
    // The connections name no receiver object, so the lambdas run in the thread that emits, and
    // access to events during a scan needs the lock. Build the Recorder before the first fetch, or
    // early signals are lost. The lambdas hold this, so it must stay where it was built.
    explicit Recorder(FileFetcherThread& thread)
    {
        auto add = [this](char kind, QStringList const& list) {
            QMutexLocker locker(&lock);
            events.emplace_back(kind, list);
        };
        QObject::connect(&thread, &FileFetcherThread::filesFetched,
                         [add](QStringList const& l) { add('f', l); });
        QObject::connect(&thread, &FileFetcherThread::foldersFetched,
                         [add](QStringList const& l) { add('d', l); });
        QObject::connect(&thread, &FileFetcherThread::otherFilesFetched,
                         [add](QStringList const& l) { add('o', l); });
        QObject::connect(&thread, &FileFetcherThread::unreadableFilesFetched,
                         [add](QStringList const& l) { add('u', l); });
        QObject::connect(&thread, &FileFetcherThread::finishedFetching, [add] { add('e', {}); });
        QObject::connect(&thread, &FileFetcherThread::scanStarted,
                         [add](int request) { add('s', {QString::number(request)}); });
    }
    // Takes no lock itself: a QMutex is not recursive by default, and the callers already hold it.
    int count(char kind) const
    {
        return int(
            std::count_if(events.begin(), events.end(), [kind](auto const& e) { return e.first == kind; }));
    }
    QMutex lock;
    // Kinds are f files, d folders, o other files, u unreadable names, e finish and s scan start,
    // whose list holds the request number as text.
    std::vector<std::pair<char, QStringList>> events;
};

// What one finished scan reported.
struct Scan
{
    std::vector<std::pair<char, QStringList>> events;
    // Joins the lists of one kind in arrival order, so the batch borders vanish; batchSizes keeps
    // them.
    QStringList all(char kind) const
    {
        QStringList out;
        for (auto const& [k, list] : events)
            if (k == kind)
                out += list;
        return out;
    }
    std::vector<int> batchSizes() const
    {
        std::vector<int> sizes;
        for (auto const& [k, list] : events)
            if (k == 'f')
                sizes.push_back(list.size());
        return sizes;
    }
    int count(char kind) const
    {
        return int(
            std::count_if(events.begin(), events.end(), [kind](auto const& e) { return e.first == kind; }));
    }
};

struct Options
{
    bool projects = false, imports = false, stills = false, others = false;
};

Scan scanOnce(QString const& path, int depth, Options o = {})
{
    FileFetcherThread thread;
    Recorder recorder(thread);
    // A run-once worker ends after its scan, so wait returns. The events are copied only after
    // that and need no lock.
    thread.setRunOnce(true);
    thread.fetch(path, depth, o.projects, o.imports, o.stills, o.others);
    thread.wait();
    return Scan{recorder.events};
}

QStringList names(QStringList const& paths)
{
    QStringList out;
    // Paths that end in .clip3d or hold a bar stay whole, since cutting at the last slash would
    // lose part of them.
    for (QString const& p : paths)
        out << (p.endsWith(".clip3d") || p.contains('|') ? p : QFileInfo(p).fileName());
    return out;
}

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A thread that QThread::wait saw finish may still be leaving the process for a moment.
bool threadsBackTo(int count)
{
    // Polls at most 6000 times with 10 ms between, which is a minute, and stops early once the
    // count is down.
    for (int i = 0; i < 6000 && threadCount() > count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return threadCount() <= count;
}

QByteArray sidecar(QByteArray const& inner)
{
    // The inner text sits in the second item, so a reader that took the first one instead of
    // looking for ZARNINFO would miss it.
    return "<sidecar><clipuserinfo><userinfolist><item name=\"OTHER\"/><item name=\"ZARNINFO\">" + inner +
           "</item></userinfolist></clipuserinfo></sidecar>";
}

class FolderScanner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app();
        // A fatal failure in SetUp keeps the test body from running, so no test works with empty
        // clips.
        ASSERT_FALSE(clipBytes().isEmpty());
        root = QString::fromStdString(dir.path()) + "/tree";
        QDir().mkpath(root);
    }
    pellix::test::TempDir dir;
    QString root;
};

TEST_F(FolderScanner, OneEntryPerClipWithoutHidingClipsOfSimilarNames)
{
    for (char const* name : {"A001_C001_001.K7Q", "A001_C001_002.K7Q", "A001_C001_003.K7Q", "shot1_001.K7Q",
                             "shot10_001.K7Q", "clip1.K7Q", "clip2.K7Q", "clip12_002.K7Q"})
        clip(root + "/" + name);
    Scan const r = scanOnce(root, 1);
    // Eight files give six entries: the three segments of A001_C001 fold into one, while shot1 and
    // shot10 stay apart. clip12_002 is listed though there is no segment 001. The order is by
    // character code: the 0 in shot10_001 sorts before the underscore in shot1_001.
    EXPECT_EQ(names(r.all('f')), QStringList({"A001_C001_001.K7Q", "clip1.K7Q", "clip12_002.K7Q", "clip2.K7Q",
                                              "shot10_001.K7Q", "shot1_001.K7Q"}));
    EXPECT_EQ(r.events.back().first, 'e');
}

TEST_F(FolderScanner, RawClipsArriveInBatchesOfSixAndSegmentsStayFoldedAcrossBatches)
{
    for (int i = 1; i <= 6; ++i)
        clip(root + QStringLiteral("/B00%1_C001_001.K7Q").arg(i));
    // Its second segment sorts right after the batch is sent; it must not become a clip of its own.
    clip(root + "/B006_C001_002.K7Q");
    clip(root + "/B007_C001_001.K7Q");
    write(root + "/take.WAV");
    Scan const r = scanOnce(root, 1);
    // Six clips fill the first batch. B006_C001_002 adds nothing, so B007 and the sound file make
    // a second batch of 2; a leaked segment would make it 3.
    EXPECT_EQ(r.batchSizes(), std::vector<int>({6, 2}));
    EXPECT_EQ(names(r.all('f')).last(), QStringLiteral("take.WAV"));
    EXPECT_FALSE(names(r.all('f')).contains("B006_C001_002.K7Q"));
}

TEST_F(FolderScanner, OptionsDecideWhichKindsAreListed)
{
    QString const seq = root + "/seq";
    for (int i = 0; i < 100; ++i)
        write(seq + QStringLiteral("/plate_%1.dpx").arg(i, 4, 10, QLatin1Char('0')));
    write(seq + "/plate_0000.tiff");
    for (char const* name : {"a.WAV", "b.wav", "c.mp3", "edit.plx", "list.ale", "notes.txt"})
        write(seq + "/" + name);

    // With stills off, the frames and the tiff appear in neither list. With stills on, the hundred
    // dpx frames give one entry and the tiff another. Project and list files go to the others when
    // their own options are off and others is on.
    struct Case
    {
        Options options;
        QStringList files;
        QStringList others;
    } const cases[] = {
        {{}, {"a.WAV", "b.wav", "c.mp3"}, {}},
        {{true, true, false, false}, {"edit.plx", "list.ale", "a.WAV", "b.wav", "c.mp3"}, {}},
        {{false, false, true, true},
         {"plate_0000.dpx", "plate_0000.tiff", "a.WAV", "b.wav", "c.mp3"},
         {"edit.plx", "list.ale", "notes.txt"}},
    };
    for (Case const& c : cases) {
        Scan const r = scanOnce(seq, 1, c.options);
        EXPECT_EQ(names(r.all('f')), c.files);
        EXPECT_EQ(names(r.all('o')), c.others);
        // A scan of depth 1 sends one folder list even when there are no subfolders.
        EXPECT_EQ(r.count('d'), 1);
    }
}

// A still without a frame number beside the numbered sequence of its name: both are listed, whether the
// folder is scanned whole or only for its sequences; a render beside a sequence under its name (shot_.00)
// and numbers of another padding are sequences of their own.
TEST_F(FolderScanner, AStillWithoutANumberDoesNotHideTheSequenceOfItsName)
{
    QString const seq = root + "/shots";
    write(seq + "/shot_.tif");
    for (int i = 1; i <= 5; ++i)
        write(seq + QStringLiteral("/shot_%1.tif").arg(i, 4, 10, QLatin1Char('0')));
    for (char const* name : {"s_001.dpx", "s_0002.dpx", "take.dpx", "shot_.00.tif"})
        write(seq + "/" + name);
    // Ten files give six entries at either depth: the five numbered shot_ frames count as one,
    // shown by the first.
    for (int depth : {1, 0}) {
        SCOPED_TRACE(depth);
        Scan const r = scanOnce(seq, depth, {false, false, true, false});
        // Numbers of two paddings are two sequences, each listed once.
        EXPECT_EQ(names(r.all('f')), QStringList({"s_0002.dpx", "s_001.dpx", "shot_.00.tif", "shot_.tif",
                                                  "shot_0001.tif", "take.dpx"}));
    }
}

TEST_F(FolderScanner, ManySubfoldersComeInBoundedBatchesInOrder)
{
    // Two full batches and five folders more force a third event. Names padded to four digits sort
    // in the order of their numbers, so the expected list needs no sorting.
    int const count = 2 * FileFetcherThread::FolderBatchSize + 5;
    QStringList expected;
    for (int i = 0; i < count; ++i) {
        QString const name = QStringLiteral("f%1").arg(i, 4, 10, QLatin1Char('0'));
        QDir().mkpath(root + "/" + name);
        expected << name;
    }
    Scan const r = scanOnce(root, 1);
    EXPECT_EQ(r.count('d'), 3);
    for (auto const& event : r.events) {
        if (event.first == 'd') {
            EXPECT_LE(event.second.size(), FileFetcherThread::FolderBatchSize);
        }
    }
    EXPECT_EQ(names(r.all('d')), expected);
}

TEST_F(FolderScanner, DepthLimitsAndCameraFoldersAndLoops)
{
    clip(root + "/top_001.K7Q");
    clip(root + "/sub/inner_001.K7Q");
    write(root + "/sub/frame_0001.dpx");
    write(root + "/sub/frame_0002.dpx");
    clip(root + "/sub/deep/far_001.K7Q");
    clip(root + "/X001.VDF/X001_C001_001.K7Q");
    clip(root + "/X001.VDF/nested/X001_C002_001.K7Q");
    clip(root + "/.hidden/secret_001.K7Q");
    clip(root + "/media.VQK/one/two/M001_001.K7Q");
    ASSERT_EQ(::symlink(root.toLocal8Bit().constData(), (root + "/sub/loop").toLocal8Bit().constData()), 0);

    Options const stills{false, false, true, false};
    {
        Scan const r = scanOnce(root, 1, stills);
        // The .VDF and .VQK folders give the clips of their nested folders even at depth 1. The
        // plain folder sub gives only its stills: inner_001 stays out, and frame_0001 stands for
        // both frames.
        EXPECT_EQ(names(r.all('f')), QStringList({"top_001.K7Q", "X001_C001_001.K7Q", "X001_C002_001.K7Q",
                                                  "M001_001.K7Q", "frame_0001.dpx"}));
        EXPECT_EQ(names(r.all('d')), QStringList({"X001.VDF", "media.VQK", "sub"}));
    }
    {
        Scan const r = scanOnce(root + "/sub", 0, stills);
        EXPECT_EQ(names(r.all('f')), QStringList({"frame_0001.dpx"}));
        EXPECT_EQ(r.count('d'), 0);
        EXPECT_EQ(r.events.back().first, 'e');
    }
    {
        // Scanned as the root, such a folder still gives its nested clip but sends no folder list.
        Scan const r = scanOnce(root + "/media.VQK", 1);
        EXPECT_EQ(names(r.all('f')), QStringList({"M001_001.K7Q"}));
        EXPECT_EQ(r.count('d'), 0);
    }
    {
        // The loop leads back to the root: it is entered once, so every clip is listed once.
        Scan const r = scanOnce(root, 10);
        QStringList const found = names(r.all('f'));
        for (QString const& name : found)
            EXPECT_EQ(found.count(name), 1) << name.toStdString();
        EXPECT_TRUE(found.contains("far_001.K7Q"));
        EXPECT_FALSE(found.contains("secret_001.K7Q"));
    }
    EXPECT_TRUE(scanOnce(root + "/.hidden", 3).all('f').isEmpty());
    // A folder that does not exist still yields one folder event and one finish.
    Scan const missing = scanOnce(root + "/missing", 1);
    EXPECT_EQ(missing.count('d'), 1);
    EXPECT_EQ(missing.count('e'), 1);
}

TEST_F(FolderScanner, SidecarGivesPairsAndStillsAndBadSidecarsGiveOnlyTheClip)
{
    clip(root + "/C001_C001_001.K7Q");
    clip(root + "/right/C001_C002_001.K7Q");
    // The sidecar has the clip's name without the segment number, and the right eye is given
    // relative to the folder. Still s1 has both in and out; the one called broken lacks its out
    // and is dropped.
    write(
        root + "/C001_C001.VMK",
        sidecar("<right_clip_path_3d value=\"right/C001_C002_001.K7Q\"/><offset3d value=\"5\"/>"
                "<stills><still id=\"s1\"><sidecar><edits><editlist><edit><in value=\"3\"/><out value=\"3\"/>"
                "</edit></editlist></edits></sidecar></still>"
                "<still id=\"broken\"><sidecar><edits><editlist><edit><in value=\"4\"/></edit></editlist>"
                "</edits></sidecar></still></stills>"));
    // A right eye that is a folder is no pair.
    clip(root + "/D001_C001_001.K7Q");
    QDir().mkpath(root + "/eye.K7Q");
    write(root + "/D001_C001.VMK", sidecar("<right_clip_path_3d value=\"eye.K7Q\"/>"));
    clip(root + "/E001_C001_001.K7Q");
    write(root + "/E001_C001.VMK", "<sidecar><clipuserinfo>");

    Scan const r = scanOnce(root, 1);
    QString const left = root + "/C001_C001_001.K7Q";
    // The pair comes right before its left clip, and the still follows after the folder's clips.
    // The right eye lies in a subfolder, out of reach at depth 1, so it is not listed alone.
    EXPECT_EQ(r.all('f'), QStringList({TOVA::ClipPath::make3dPath(left, root + "/right/C001_C002_001.K7Q", 5),
                                       left, root + "/D001_C001_001.K7Q", root + "/E001_C001_001.K7Q",
                                       TOVA::ClipPath::makeStillPath(left, "s1", "3", "3")}));
}

TEST_F(FolderScanner, PairsByNameFromTheFolderOrASiblingClipFolder)
{
    clip(root + "/A/A002_L001_0101AB_001.K7Q");
    clip(root + "/A/A002_R001_0101AB_001.K7Q");
    clip(root + "/B/B003_D001_0101AB_001.K7Q");
    clip(root + "/B003_R001_0101AB.VDF/B003_R001_0101AB_001.K7Q");
    Scan const a = scanOnce(root + "/A", 1);
    // Both eyes lie in A, so the pair comes on top of two single clips. mid keeps the two eye
    // paths and leaves the rest of the parsed list unchecked.
    ASSERT_EQ(a.all('f').size(), 3);
    EXPECT_EQ(TOVA::ClipPath::parse3dPath(a.all('f')[0]).mid(0, 2),
              QStringList({root + "/A/A002_L001_0101AB_001.K7Q", root + "/A/A002_R001_0101AB_001.K7Q"}));
    Scan const b = scanOnce(root + "/B", 1);
    // The D001 clip takes its R001 partner from the folder beside B. That partner lies outside the
    // scanned folder, so only the pair and the left clip are listed.
    ASSERT_EQ(b.all('f').size(), 2);
    EXPECT_TRUE(b.all('f')[0].endsWith(".clip3d"));
    EXPECT_TRUE(b.all('f')[0].contains("B003_R001_0101AB.VDF/B003_R001_0101AB_001.K7Q"));
}

TEST_F(FolderScanner, SynchronousFetchReturnsAllOrNothingAndLeavesNoThread)
{
    for (int i = 0; i < 20; ++i)
        clip(root + QStringLiteral("/d%1/F%1_C001_001.K7Q").arg(i, 2, 10, QLatin1Char('0')));
    int const before = threadCount();
    // A callback that returns true ends the fetch, and the result is empty rather than partial.
    EXPECT_TRUE(FileFetcher::fetch(root, 3, [] { return true; }).isEmpty());
    EXPECT_TRUE(threadsBackTo(before));
    // The clips lie one level down: depth 2 finds all 20, depth 1 none.
    EXPECT_EQ(FileFetcher::fetch(root, 2).size(), 20);
    EXPECT_EQ(FileFetcher::fetch(root, 1).size(), 0);
    EXPECT_TRUE(threadsBackTo(before));
}

TEST_F(FolderScanner, ConcurrentCallersAndAFolderChangingWhileScanned)
{
    for (int i = 0; i < 30; ++i)
        clip(root + QStringLiteral("/d%1/G%1_C001_001.K7Q").arg(i, 2, 10, QLatin1Char('0')));
    std::vector<std::thread> callers;
    std::atomic<int> right{0};
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            if (FileFetcher::fetch(root, 2).size() == 30)
                ++right;
        });
    for (auto& c : callers)
        c.join();
    EXPECT_EQ(right.load(), 4);

    // One worker re-requested while another thread adds and removes files under it.
    FileFetcherThread thread;
    Recorder recorder(thread);
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        for (int i = 0; !stop; ++i) {
            // The files go only into the 30 existing folders and each is removed at once, so after
            // the join the tree holds just its 30 clips again.
            QString const path =
                root + QStringLiteral("/d%1/churn_%2.K7Q").arg(i % 30, 2, 10, QLatin1Char('0')).arg(i);
            write(path);
            QFile::remove(path);
        }
    });
    for (int i = 0; i < 20; ++i) {
        thread.fetch(root, 2, false, false, false, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    churn.join();
    {
        // Clearing drops what the scans during the churn reported, though the last of them may
        // still add events afterwards.
        QMutexLocker locker(&recorder.lock);
        recorder.events.clear();
    }
    thread.fetch(root, 2, false, false, false, false);
    // Wait for the worker to go quiet: the superseded scan's finish and then the last one's.
    size_t seen = 0;
    // Quiet means that a finish is recorded and the event count did not change over one 100 ms
    // pause; the loop gives up after about 10 seconds. It sleeps without the lock, so the worker
    // can go on recording.
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QMutexLocker locker(&recorder.lock);
        if (recorder.count('e') > 0 && recorder.events.size() == seen)
            break;
        seen = recorder.events.size();
    }
    QMutexLocker locker(&recorder.lock);
    // The last finish belongs to the last request, which saw the settled tree.
    ASSERT_GE(recorder.count('e'), 1);
    QStringList files;
    bool sawEnd = false;
    // Walks back from the newest event and collects the files between the last finish and the one
    // before it. From f e s d f f e only the two later f events count.
    for (auto it = recorder.events.rbegin(); it != recorder.events.rend(); ++it) {
        if (it->first == 'e') {
            if (sawEnd)
                break;
            sawEnd = true;
        } else if (it->first == 'f' && sawEnd) {
            files += it->second;
        }
    }
    EXPECT_EQ(files.size(), 30);
}

} // namespace

// Request numbers start at 1 and grow with each fetch: one call first, then 40 from the threads as
// 2 to 41, then 42.
TEST_F(FolderScanner, EachScanAnnouncesTheRequestItServesBeforeItsResults)
{
    for (int i = 0; i < 12; ++i)
        clip(root + QStringLiteral("/H%1_C001_001.K7Q").arg(i, 2, 10, QLatin1Char('0')));
    FileFetcherThread thread;
    Recorder recorder(thread);
    EXPECT_EQ(thread.fetch(root, 1, false, false, false, false), 1);
    std::vector<std::thread> callers;
    std::mutex numbersLock;
    std::set<int> numbers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                // The fetch stays outside the guard so that the calls can overlap; the lock covers
                // only the set.
                int const request = thread.fetch(root, 1, false, false, false, false);
                std::lock_guard<std::mutex> guard(numbersLock);
                numbers.insert(request);
            }
        });
    for (auto& c : callers)
        c.join();
    EXPECT_EQ(numbers.size(), 40u) << "every request has a number of its own";
    EXPECT_EQ(*numbers.begin(), 2);
    int const last = thread.fetch(root, 1, false, false, false, false);
    EXPECT_EQ(last, 42);

    // Wait for the scan of the last request to finish.
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        QMutexLocker locker(&recorder.lock);
        // Waiting ends when the newest scan start carries the last number and a finish is the
        // newest event. The search runs from the back because earlier scans have starts of their
        // own. The limit is 200 times 25 ms, or 5 seconds.
        auto const start = std::find_if(recorder.events.rbegin(), recorder.events.rend(),
                                        [](auto const& e) { return e.first == 's'; });
        if (start != recorder.events.rend() && start->second.first().toInt() == last &&
            recorder.events.back().first == 'e')
            break;
    }
    QMutexLocker locker(&recorder.lock);
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.front().first, 's');
    int previous = 0;
    QStringList lastScanFiles;
    for (auto const& [kind, list] : recorder.events) {
        if (kind == 's') {
            // Numbers only have to rise, not follow one another, so a request replaced before its
            // scan began may be missing.
            EXPECT_GT(list.first().toInt(), previous) << "requests are served in order";
            previous = list.first().toInt();
            // Each start empties the list, so at the end it holds the files of the last scan
            // alone.
            lastScanFiles.clear();
        } else if (kind == 'f') {
            lastScanFiles += list;
        }
    }
    EXPECT_EQ(previous, last);
    EXPECT_EQ(lastScanFiles.size(), 12);
    EXPECT_EQ(recorder.events.back().first, 'e');
}

namespace {

TEST_F(FolderScanner, NamesThatAreNotValidUtf8AreListedAsUnreadable)
{
    // Written by bytes, as a Latin-1 system or a camera card leaves them.
    QByteArray const folder = QFile::encodeName(root);
    // The byte F6 alone is not valid UTF-8 and a QString path could not carry it to the disk, so
    // mkdir and fopen get raw bytes.
    ASSERT_EQ(::mkdir((folder + "/r\xf6hren").constData(), 0755), 0);
    write(root + "/r\xc3\xb6hren_ok.txt");
    FILE* const file = std::fopen((folder + "/caf\xe9.txt").constData(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    Scan const r = scanOnce(root, 1, {false, false, false, true});
    QStringList const others = names(r.all('o'));
    QStringList const unreadable = names(r.all('u'));
    EXPECT_EQ(others, QStringList{QString::fromUtf8("r\xc3\xb6hren_ok.txt")});
    // The bad byte is shown as text: the single byte E9 becomes the four characters backslash, x,
    // e and 9. The folder is in this list too, not among the folders.
    EXPECT_EQ(unreadable, (QStringList{"caf\\xe9.txt", "r\\xf6hren"}));
    EXPECT_FALSE(names(r.all('d')).contains("r\\xf6hren"));

    // They are listed when other files are not, for a clip's name can be one of them.
    EXPECT_EQ(names(scanOnce(root, 1, {false, false, false, false}).all('u')), unreadable);
}

} // namespace
