/*
 * Runs TOVA::K7QClip against small clip files generated on the spot and checks what a caller can
 * observe: frame counts, error and warning texts, metadata, looks, framing, audio and time codes.
 * Most tests follow one path: a spec is adjusted, a clip is written into the test's own temporary
 * folder, it is opened through the fixture, and its getters are compared with numbers derived from
 * the spec. State shared between clip objects is central here, because objects of one path use one
 * library handle held in a registry, and registeredUseCount() shows how many of them hold it.
 * Several tests therefore depend on the order in which clip objects are opened, ejected and reset.
 * Damage is produced by patching bytes, deleting a segment or swapping a file for a pipe before or
 * after the clip is opened, depending on which stage is being tested.
 */
#include "support/K7QFixture.h"
#include "support/PipeOpenWait.h"
#include "support/TempDir.h"

#include "audio/ClipExternalAudio.h"
#include "clip/ClipLabel.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipStillStore.h"
#include "clip/ClipZarnInfo.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/K7QClipMetadata.h"
#include "decode/ClipFramingSettings.h"
#include "decode/Context.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/LutFunctions.h"
#include "decode/sdk/Sdk.h"
#include "effects/HdrBlendSettings.h"
#include "effects/ZarnImageEffectStack.h"
#include "imaging/core/LogCapture.h"
#include "k7q/schema.h"
#include "look/K7QClipLookSettings.h"
#include "support/RawSdk.h"
#include "time/TimeCode.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using RawClip = boost::shared_ptr<TOVA::K7QClip>;

using pellix::test::rawSdkReady;

// googletest builds a new fixture object for each test, so each test starts with its own folder.
// Clip objects are locals of the test bodies, so they are gone before the folder member is
// destroyed.
class K7QClipTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so a raw SDK that is not ready
    // gives one clear failure per test rather than a string of misleading ones.
    void SetUp() override { ASSERT_TRUE(rawSdkReady()); }

    // A generated clip of `frames` frames in its own sub-folder of the test's folder.
    QString makeClip(std::string const& folder, std::uint64_t frames = 8)
    {
        const std::string where = m_dir.file(folder);
        // mkpath also succeeds when the folder is already there, so a test may ask for the same
        // folder twice. The resulting path depends on the folder and the spec and not on the frame
        // count, which the replaced-file test relies on.
        QDir().mkpath(QString::fromStdString(where));
        return QString::fromStdString(pellix::test::makeK7QClip(where, pellix::test::tinySpec(), frames));
    }
    // Opens with the settings most tests want: true asks for the camera's still markers to be
    // added, and 0 asks for no particular colour version, so the file's own is kept. Loading
    // failures do not throw; the caller must check is_loaded().
    static RawClip open(QString const& path)
    {
        return RawClip(new TOVA::K7QClip(path, true, 0, __FILE__, __LINE__));
    }

    pellix::test::TempDir m_dir;
};

// Follows one record through its whole life: created by the first object, joined by a second
// object and by a copy, and dropped when the last holder goes.
TEST_F(K7QClipTest, ClipObjectsOfOnePathShareOneHandle)
{
    const QString path = makeClip("CARD");
    RawClip first = open(path);
    ASSERT_TRUE(first->is_loaded()) << first->error_text().toStdString();
    EXPECT_EQ(first->getClipType(), 2);
    EXPECT_EQ(first->error_text(), QString("No error"));
    EXPECT_EQ(first->source_size(), QSize(64, 32));
    EXPECT_EQ(first->frame_count(), 8);
    // The out point is inclusive: 8 frames are numbered 0 to 7.
    EXPECT_EQ(first->getOut(), 7);
    EXPECT_NEAR(first->frame_rate_ex().fps, 24.0, 1e-9);

    RawClip second = open(path);
    boost::shared_ptr<TOVA::Clip> copy = first->copy(false, false);
    // Equal pointers prove the sharing. The transient ids below must still differ, since they tell
    // the clip objects apart and not the files.
    EXPECT_EQ(second->getClip(), first->getClip());
    EXPECT_EQ(boost::static_pointer_cast<TOVA::K7QClip>(copy)->getClip(), first->getClip());
    EXPECT_NE(second->getTransientId(), first->getTransientId());
    // Three holders: first, second and the copy. Copying a clip counts as another use of the
    // handle.
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(path), 3);

    // The object that opened the file goes first on purpose. The handle must outlive its creator
    // while second still uses it, so the count falls from 3 to 1 and the status stays 0.
    first.reset();
    copy.reset();
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(path), 1);
    EXPECT_EQ(second->getClip()->Status(), 0);
    second.reset();
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(path), 0);

    // A path spelled differently is another key, so another record.
    const QString spelled = QFileInfo(path).absolutePath() + "/./" + QFileInfo(path).fileName();
    RawClip a = open(path);
    RawClip b = open(spelled);
    // Both spellings lead to the same file on disk, but the registry compares the path text, so
    // each spelling gets its own handle and a count of 1.
    EXPECT_NE(a->getClip(), b->getClip());
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(path), 1);
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(spelled), 1);
}

// A failed load must leave a usable object behind, with a status, a readable reason and working
// edit points, and no trace in the registry.
TEST_F(K7QClipTest, AMissingFileGivesAClipThatIsNotLoaded)
{
    const QString path = QString::fromStdString(m_dir.file("gone/A001_C001_001.K7Q"));
    // The second round shows that the first failure left nothing behind that would change the
    // outcome of opening the same path again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        RawClip clip = open(path);
        EXPECT_FALSE(clip->is_loaded());
        EXPECT_NE(clip->loadStatus(), 0);
        EXPECT_FALSE(clip->error_text().isEmpty());
        EXPECT_NE(clip->error_text(), QString("No error"));
        // With no frames the out point is 0, not -1.
        EXPECT_EQ(clip->getOut(), 0);
        // Edit points from a project survive while the media is missing.
        clip->setInAndOut(10, 50);
        // Without a loaded clip there is no frame count to clamp against, so 10 and 50 are kept as
        // given. On a loaded clip the same call limits both points to the last frame.
        EXPECT_EQ(clip->getIn(), 10);
        EXPECT_EQ(clip->getOut(), 50);
        // Checked while the clip object is still alive: a failed open is not counted even by the
        // object that tried it.
        EXPECT_EQ(TOVA::K7QClip::registeredUseCount(path), 0);
    }
}

// A FIFO or a link to a device given as a clip is refused without being opened (a FIFO would block) and
// says it is not a regular file; a folder still says it is one.
TEST_F(K7QClipTest, AClipThatIsNotARegularFileSaysSo)
{
    const QString fifo = QString::fromStdString(m_dir.file("A001_C001_0101AB_001.K7Q"));
    // Opening a FIFO for reading waits until a writer appears. No writer exists in this test, so a
    // loader that opened before checking the file type would hang here instead of failing.
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    const QString device = QString::fromStdString(m_dir.file("A001_C002_0101AB_001.K7Q"));
    // QFile::link makes a symbolic link, so the name looks like a clip while its target is a
    // device that delivers zeros without end.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    const QString folder = QString::fromStdString(m_dir.file("A001_C003_0101AB_001.K7Q"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case
    {
        QString path;
        QString said;
    };
    for (const Case& c : {Case{fifo, "Failed to open file (Not a regular file)"},
                          Case{device, "Failed to open file (Not a regular file)"},
                          Case{folder, "Failed to open file (Is a directory)"}}) {
        // Adds the path to the failure messages of this round, since the three cases run through
        // the same expectations.
        SCOPED_TRACE(c.path.toStdString());
        RawClip clip = open(c.path);
        EXPECT_FALSE(clip->is_loaded());
        EXPECT_EQ(clip->error_text(), c.said);
    }
}

// The damaged-clip warning says what the library found: a missing middle segment is named with the frames
// the segments after it hold. A clip whose footer alone is damaged loses no frame and warns of nothing; one
// whose header's items do not read whole says its metadata is damaged.
TEST_F(K7QClipTest, TheDamagedClipWarningSaysWhatIsLost)
{
    // The sizes are chosen so that the recording splits predictably. A frame is 512 x 256 pixels
    // in 256 KiB, so 1 MiB holds four frames, and 14 frames fall into segments of 4, 4, 4 and 2.
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.width = 512;
    spec.height = 256;
    spec.codec = k7q::Codec::Plain; // 256 KiB a frame: four frames a segment
    spec.rotationSize = 1024 * 1024;
    pellix::test::K7QFixtureOptions options;
    options.frames = 14;
    const std::string where = m_dir.file("segments");
    QDir().mkpath(QString::fromStdString(where));
    const QString first = QString::fromStdString(pellix::test::makeK7QClip(where, spec, options));
    const QString folder = QFileInfo(first).absolutePath();
    // Without segment 002 the clip ends after the 4 frames of 001. Segments 003 and 004 are still
    // on disk with 4 + 2 = 6 frames, which is the number the warning must give.
    ASSERT_TRUE(QFile::remove(folder + "/" + QString::fromStdString(spec.segmentName(2))));
    RawClip clip = open(folder + "/" + QString::fromStdString(spec.segmentName(1)));
    ASSERT_TRUE(clip->is_loaded()) << clip->error_text().toStdString();
    EXPECT_EQ(
        clip->getWarningText(),
        QStringLiteral("Damaged clip: frames of the recording are lost, its files hold 4 frames (segment 002 "
                       "missing: the clip ends with 001, without segments 003 to 004, which hold 6 frames)"));

    const QString whole = makeClip("footer", 4);
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The last occurrence is taken because the same three letters may also turn up earlier in the
    // image data.
    const int footer = bytes.lastIndexOf("ZRO");
    // Guards the patch below: the mark has to lie in the last 4096 bytes. For a file of at least
    // that size a search without a result, which gives -1, fails here too, so the test cannot
    // alter some other byte unnoticed.
    ASSERT_GE(footer, bytes.size() - 4096);
    // Flipping all eight bits guarantees that the byte changes, whatever it held before.
    bytes[footer + 1] = char(bytes[footer + 1] ^ 0xff);
    // readAll() left the position at the end of the file. Without going back to 0 the write would
    // append a second copy instead of replacing the contents.
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    // Closing flushes the patched bytes to disk before the library reads the file.
    file.close();
    RawClip salvaged = open(whole);
    ASSERT_TRUE(salvaged->is_loaded());
    EXPECT_EQ(salvaged->raw_frame_count(), 4);
    EXPECT_TRUE(salvaged->getWarningText().isEmpty()) << salvaged->getWarningText().toStdString();

    // Its header's items cut short by one flipped bit: every frame is there, not all of its metadata.
    pellix::test::K7QFixtureOptions header;
    header.flippedItemLengths = {{std::nullopt, k7q::tag::Iso, 2}};
    const std::string shot = m_dir.file("header");
    QDir().mkpath(QString::fromStdString(shot));
    RawClip partial =
        open(QString::fromStdString(pellix::test::makeK7QClip(shot, pellix::test::tinySpec(), header)));
    ASSERT_TRUE(partial->is_loaded());
    EXPECT_TRUE(partial->isMetadataDamaged());
    // Compared as a prefix because the text goes on with a byte position that depends on how the
    // fixture lays out the header.
    EXPECT_TRUE(partial->getWarningText().startsWith(QStringLiteral(
        "Damaged clip: its metadata cannot be read whole (segment A001_C001_0101AB_001.K7Q: its "
        "header's metadata items are damaged at byte ")))
        << partial->getWarningText().toStdString();
    // The counterpart: a broken footer costs neither frames nor metadata, so the two kinds of
    // damage must not be reported as one.
    EXPECT_FALSE(salvaged->isMetadataDamaged());
}

// A header whose sound channel count its blocks do not hold (a flipped byte of a stereo clip): every frame
// opens, the sound is left out, and the warning every view shows says why; the log says it once.
TEST_F(K7QClipTest, ASoundTrackItsBlocksDoNotHoldIsLeftOutWithAWarning)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.audio = true;
    const std::string where = m_dir.file("sound");
    QDir().mkpath(QString::fromStdString(where));
    const std::string path = pellix::test::makeK7QClip(where, spec, 4);
    // 258 is 0x0102, the stereo count 0x0002 with one bit changed in its upper byte. A sound block
    // has 16128 bytes, which is not a multiple of 43, while 258 is 6 x 43; so no whole number of
    // 258-channel frames fits, whatever the sample size.
    pellix::test::setHeaderSoundChannels(path, 258);
    // Must exist before the clip is opened, because the message counted at the end is logged while
    // loading.
    LogCapture log;
    RawClip clip = open(QString::fromStdString(path));
    ASSERT_TRUE(clip->is_loaded()) << clip->error_text().toStdString();
    EXPECT_EQ(clip->raw_frame_count(), 4);
    EXPECT_EQ(clip->audio_channel_count(), 0u);
    // Sound that is left out is a damage of its own kind and must not set the metadata flag,
    // although both appear in the same warning text.
    EXPECT_FALSE(clip->isMetadataDamaged());
    EXPECT_EQ(clip->getWarningText(),
              QStringLiteral("Damaged clip: its sound cannot be read and is left out (segment "
                             "A001_C001_0101AB_001.K7Q: its header says 258 sound channels at 48000 Hz, but a "
                             "sound block of 16128 bytes at byte 12288 holds no whole number of such frames; the "
                             "clip opens without its sound)"));
    EXPECT_EQ(log.count("is damaged: its sound cannot be read and is left out"), 1);
}

// The reason a user reads for a file that is no clip: "a K7Q".
TEST_F(K7QClipTest, AFileThatIsNoClipSaysSoInPlainWords)
{
    const QString path = QString::fromStdString(m_dir.file("A001_C009_001.K7Q"));
    {
        // The inner block closes the file before the clip is opened, so the bytes have reached the
        // disk. The file is regular and not empty, which takes the loader past the file type check
        // and on to the header.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    RawClip clip = open(path);
    EXPECT_FALSE(clip->is_loaded());
    // The message begins with the full path as it was passed in, so the test builds it from the
    // same string.
    EXPECT_EQ(clip->error_text(), path + " is not a K7Q clip: it has no valid K7Q file header.");
}

// A clip whose header claims a picture no camera records is refused with the reader's own reason.
TEST_F(K7QClipTest, AnImpossibleHeaderSaysWhatTheReaderFound)
{
    const QString path = makeClip("HUGE", 2);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Width and height of the first image track, big-endian.
        for (int at : {68, 72}) {
            // The four bytes 00 01 86 a0 are 1 x 65536 + 134 x 256 + 160 = 100000, written once
            // for the width and once for the height. That is the 100000x100000 the error text must
            // quote.
            bytes[at] = 0;
            bytes[at + 1] = char(0x01);
            bytes[at + 2] = char(0x86);
            bytes[at + 3] = char(0xa0);
        }
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    RawClip clip = open(path);
    EXPECT_FALSE(clip->is_loaded());
    // Only the middle of the message is compared, so the wording around it may change without
    // breaking the test.
    EXPECT_TRUE(clip->error_text().contains("image track 1 has an impossible geometry (100000x100000"))
        << clip->error_text().toStdString();
}

// Eight threads race to open one path. Whichever gets there first, the result must be one shared
// handle with eight users, not several handles or a lost count.
TEST_F(K7QClipTest, ConcurrentLoadersOfOnePathEndWithOneRecord)
{
    const QString path = makeClip("CARD");
    // Sized before the threads start, so the vector does not reallocate while they run and each
    // thread writes to an element of its own.
    std::vector<RawClip> clips(8);
    std::vector<std::thread> loaders;
    for (std::size_t i = 0; i < clips.size(); ++i)
        loaders.emplace_back([&clips, i, &path] { clips[i] = open(path); });
    // Joining also makes the threads' writes visible here. The clips may not be read before this
    // loop has ended.
    for (auto& loader : loaders)
        loader.join();
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(path), 8);
    for (auto const& clip : clips) {
        EXPECT_TRUE(clip->is_loaded());
        EXPECT_EQ(clip->getClip(), clips.front()->getClip());
    }
}

// Ejecting has two stages: the clips under the folder are asked first, and they are closed only if
// none refuses. The test checks the refusal, the successful close, and what happens to old objects
// once the card is opened again.
TEST_F(K7QClipTest, EjectAsksEveryClipBeforeClosingAny)
{
    const QString card = makeClip("CARD");
    // CARD2 starts with the same letters as CARD. A plain text prefix comparison would take it for
    // part of the volume, so it must survive the eject of CARD.
    const QString sibling = makeClip("CARD2");
    const QString volume = QString::fromStdString(m_dir.file("CARD"));
    RawClip first = open(card);
    RawClip second = open(card);
    RawClip other = open(sibling);

    // A folder that holds no open clip has nothing to refuse, so the eject succeeds and leaves the
    // other clips alone.
    EXPECT_TRUE(TOVA::K7QClip::eject(QString::fromStdString(m_dir.file("nowhere"))));
    EXPECT_TRUE(first->is_loaded());

    // The refusal hangs on the second object while the first would agree. If clips were closed as
    // soon as they agreed, first could already be gone when second says no; the next lines show
    // that both stay open and the count stays 2.
    boost::signals2::connection refusal = second->aboutToClose.connect(TOVA::DenyClipClose("export"));
    EXPECT_FALSE(TOVA::K7QClip::eject(volume));
    EXPECT_TRUE(first->is_loaded());
    EXPECT_TRUE(second->is_loaded());
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(card), 2);
    // Without this the next eject would be refused as well.
    refusal.disconnect();

    int closedSignals = 0;
    first->closed.connect([&closedSignals] { ++closedSignals; });
    // The trailing slash is deliberate: both spellings of the folder must name the same volume.
    EXPECT_TRUE(TOVA::K7QClip::eject(volume + "/"));
    EXPECT_EQ(closedSignals, 1);
    for (RawClip const& clip : {first, second}) {
        EXPECT_FALSE(clip->is_loaded());
        // The file is still on disk, yet an ejected clip reports the state of a path that is gone,
        // with the matching text.
        EXPECT_EQ(clip->loadStatus(), 1);
        EXPECT_EQ(clip->error_text(), QString("Clip path not found"));
    }
    // The objects first and second still exist here. The eject itself ends their use of the
    // record, not their destruction.
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(card), 0);
    // The sibling folder sharing the volume's first letters stays open.
    EXPECT_TRUE(other->is_loaded());
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(sibling), 1);

    // The volume came back: a new clip object opens afresh, and the closed ones release only their own
    // record, however often the path is ejected.
    RawClip reopened = open(card);
    ASSERT_TRUE(reopened->is_loaded());
    // Ejects the record that reopened had just made, so first, second and reopened now all hold
    // closed clips of this path, while again below gets a fresh record.
    EXPECT_TRUE(TOVA::K7QClip::eject(volume));
    RawClip again = open(card);
    // These three resets must not lower the count of the record that belongs to again. If release
    // went by path alone, the count would drop below 1 and the handle in use would be closed.
    first.reset();
    second.reset();
    reopened.reset();
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(card), 1);
    EXPECT_EQ(again->getClip()->Status(), 0);
    EXPECT_EQ(again->getClip()->VideoFrameCount(), 8u);
}

// A clip copied over by a longer one under its name and modification time, while an object of the old one
// is still open (a thumbnail job, a viewer): a new object reads the new file, the old one keeps reading its
// own, and an eject of the volume closes both.
TEST_F(K7QClipTest, AClipReplacedOnDiskUnderItsNameIsOpenedAnew)
{
    const QString path = makeClip("CARD", 12);
    RawClip old = open(path);
    ASSERT_TRUE(old->is_loaded());
    // The old modification time is put back on the new file later on, so neither the name nor the
    // time can tell the two files apart.
    QDateTime const written = QFileInfo(path).lastModified();
    // On POSIX systems a deleted file stays readable through descriptors that are already open,
    // which is what lets the old clip go on with its own data.
    ASSERT_TRUE(QDir(QString::fromStdString(m_dir.file("CARD"))).removeRecursively());
    ASSERT_EQ(makeClip("CARD", 240), path);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // setFileTime needs an open file. It comes after the 240 frames were written, since
        // writing would set a new time again.
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    }

    RawClip replaced = open(path);
    ASSERT_TRUE(replaced->is_loaded());
    EXPECT_EQ(replaced->frame_count(), 240);
    EXPECT_NE(replaced->getClip(), old->getClip());
    EXPECT_EQ(old->frame_count(), 12);
    // Later objects share the new file's handle.
    RawClip again = open(path);
    EXPECT_EQ(again->getClip(), replaced->getClip());
    // Counts replaced and again. The old clip is still open, but its record no longer stands under
    // this path.
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(path), 2);

    // The old clip must be found as well, even though the path now leads to a newer record;
    // otherwise the volume would still have an open file on it.
    EXPECT_TRUE(TOVA::K7QClip::eject(QString::fromStdString(m_dir.file("CARD"))));
    for (RawClip const& clip : {old, replaced, again})
        EXPECT_FALSE(clip->is_loaded());
    old.reset();
    replaced.reset();
    again.reset();
    RawClip reopened = open(path);
    EXPECT_EQ(reopened->frame_count(), 240);
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(path), 1);
}

// On a dead volume every clip may have a read stuck in its files: the clips close side by side, so the
// eject waits for the library's limit once, not once per clip, and other clips open and go meanwhile.
TEST_F(K7QClipTest, EjectWaitsOnceForTheStuckReadsOfAllTheVolumesClips)
{
    const QString volume = QString::fromStdString(m_dir.file("DEAD"));
    std::vector<RawClip> clips;
    std::vector<std::string> files;
    // Five clips in separate folders below DEAD, so one eject covers them and waiting for them one
    // after another would be clearly measurable.
    for (char const* name : {"DEAD/a", "DEAD/b", "DEAD/c", "DEAD/f", "DEAD/g"}) {
        clips.push_back(open(makeClip(name)));
        ASSERT_TRUE(clips.back()->is_loaded());
        files.push_back(clips.back()->path().toStdString());
    }
    // Sized up front because the reader threads keep references to the inner vectors. Growing the
    // outer vector later would leave those references dangling.
    std::vector<std::vector<uint16_t>> pixels(clips.size());
    std::vector<std::thread> readers;
    for (size_t i = 0; i < clips.size(); ++i) {
        // The file turns into a pipe: the next read's open waits for a writer.
        K7QSDK::Clip* const sdk = clips[i]->getClip();
        // Drops the descriptors from loading, so that the decode has to open the path again and
        // meets the pipe instead of the real file.
        sdk->CloseFileHandles();
        ASSERT_EQ(::rename(files[i].c_str(), (files[i] + ".kept").c_str()), 0);
        ASSERT_EQ(::mkfifo(files[i].c_str(), 0600), 0);
        // Three 16-bit samples per pixel: 64 x 32 x 3 = 6144 samples, or 12288 bytes, with 64 x 3
        // x 2 = 384 bytes to a row.
        pixels[i].resize(size_t(sdk->Width()) * sdk->Height() * 3);
        // The thread works on the raw library pointer and on a buffer owned by the test body, so
        // both must stay valid until the join at the end.
        readers.emplace_back([sdk, &buffer = pixels[i]] {
            K7QSDK::ImageProcessingSettings settings;
            sdk->GetDefaultImageProcessingSettings(settings);
            K7QSDK::VideoDecodeJob job;
            job.imageProcessingSettings = &settings;
            job.mode = K7QSDK::ModeDFRP;
            job.pixelType = K7QSDK::PixelRB6I;
            job.outputBuffer = buffer.data();
            job.bytesPerRow = sdk->Width() * 3 * sizeof(uint16_t);
            job.outputBufferSize = buffer.size() * sizeof(uint16_t);
            // The result is not looked at; the call is there to get stuck in its open.
            sdk->DecodeVideoFrame(0, job);
        });
    }
    QElapsedTimer stuck;
    stuck.start();
    // Starting a thread does not mean it has reached its open, so the test polls until all five
    // wait there. After 60 seconds it gives up, and the check that follows reports it.
    while (pellix::test::threadsWaitingToOpenAPipe() < int(clips.size()) && stuck.elapsed() < 60000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(pellix::test::threadsWaitingToOpenAPipe(), int(clips.size()))
        << "the reads did not reach their opens";
    // Beside them, a clip without a read and a second object of a stuck one, both let go during the wait.
    RawClip calm = open(makeClip("DEAD/d"));
    RawClip sharing = open(clips.front()->path());
    // Written outside DEAD and before the eject begins, so the helper thread only has to open it
    // and the eject does not concern it.
    QString const elsewhere = makeClip("ELSEWHERE");
    // Atomic because the main thread sets it while the helper reads it. The plain bool below is
    // read by the main thread only after the join, so it needs no such protection.
    std::atomic<bool> ejected{false};
    bool othersDuringTheEject = false;
    std::thread others([&] {
        // The pause gives the eject time to get into its wait, so that the opening and releasing
        // below happen in the middle of it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        RawClip other = open(elsewhere);
        EXPECT_TRUE(other->is_loaded());
        other.reset();
        calm.reset();
        sharing.reset();
        // Read last, after the open and the three resets. If one of them had to wait for the eject
        // to finish, the flag would already be set and this would come out false.
        othersDuringTheEject = !ejected;
    });

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(TOVA::K7QClip::eject(volume));
    qint64 const took = clock.elapsed();
    // Set directly after the eject returns and before the join, so the helper sees the true order
    // of events.
    ejected = true;
    others.join();
    // The lower bound, a little under the two-second limit, proves that the eject really waited.
    // Without it the test would also pass if no read had been stuck.
    EXPECT_GE(took, 1900) << "the reads were not stuck";
    // The library's limit is two seconds: one clip after another would wait five times that.
    EXPECT_LT(took, qint64(2000 * (clips.size() - 1))) << "each clip waited for its own reads in turn";
    EXPECT_TRUE(othersDuringTheEject) << "the registry stayed locked while the files closed";
    for (RawClip const& clip : clips)
        EXPECT_FALSE(clip->is_loaded());
    EXPECT_EQ(TOVA::K7QClip::registeredUseCount(clips.front()->path()), 0);

    for (std::string const& file : files) {
        // Opening a pipe for writing releases the reader waiting in its open. With O_NONBLOCK the
        // call fails at once if nobody is reading, so a valid descriptor also confirms that the
        // read was still hanging.
        int const writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
        EXPECT_GE(writer, 0);
        if (writer >= 0)
            ::close(writer);
    }
    // Must come after the pipes were opened, or the join would wait forever. It must also come
    // before the pixel buffers go out of scope.
    for (std::thread& reader : readers)
        reader.join();
}

// Edit points are clamped to the frames the clip has, and the number of sub-clip tracks changes
// how many that is.
TEST_F(K7QClipTest, InOutPointsAndSubClipTracksStayInBounds)
{
    RawClip clip = open(makeClip("CARD", 10));
    ASSERT_TRUE(clip->is_loaded());
    clip->setIn(500);
    EXPECT_EQ(clip->getIn(), 9);
    // An out point before the in point is raised to it, so the range holds at least one frame.
    clip->setInAndOut(6, 3);
    EXPECT_EQ(clip->getIn(), 6);
    EXPECT_EQ(clip->getOut(), 6);
    // Both points lie past the end, so both land on frame 9, the last of ten.
    clip->setInAndOut(15, 20);
    EXPECT_EQ(clip->getIn(), 9);
    EXPECT_EQ(clip->getOut(), 9);

    clip->setInAndOut(8, 9);
    // Two tracks share the ten recorded frames, which leaves 5 per track while the raw count stays
    // 10. The points 8 and 9 lie outside the new range, and the clip ends up with the full range 0
    // to 4.
    clip->setNumSubClipTracks(2);
    EXPECT_EQ(clip->frame_count(), 5);
    EXPECT_EQ(clip->raw_frame_count(), 10);
    EXPECT_EQ(clip->getIn(), 0);
    EXPECT_EQ(clip->getOut(), 4);
    // Zero tracks would leave nothing to divide the frames by, so the request is ignored and the
    // clip keeps two.
    clip->setNumSubClipTracks(0);
    EXPECT_EQ(clip->getNumSubClipTracks(), 2u);
    EXPECT_EQ(clip->frame_count(), 5);

    // Frames of the tracks alternate in the file: frame 10 of track 1 is 10 x 2 + 1 = 21. The
    // result is not limited to the clip's own frames. Track 2 does not exist among tracks 0 and 1
    // and gives 0.
    EXPECT_EQ(clip->convertFrameNumber(1, 10), 21);
    EXPECT_EQ(clip->convertFrameNumber(2, 10), 0);
    clip->setSubClipTracksReversed(true);
    // Reversing swaps the tracks, so track 1 takes the place of track 0: 10 x 2 + 0 = 20.
    EXPECT_EQ(clip->convertFrameNumber(1, 10), 20);
}

TEST_F(K7QClipTest, FrameSizesFollowTheDecodeMode)
{
    RawClip clip = open(makeClip("CARD"));
    ASSERT_TRUE(clip->is_loaded());
    EXPECT_EQ(clip->frame_size(), QSize(4, 2)); // opened at sixteenth resolution
    EXPECT_EQ(clip->decodeMode(), K7QSDK::ModeDSRG);
    // Pairs each mode with the size it gives for a 64 x 32 picture and the library mode it maps
    // to. ModeHalf and ModeHalfAlt have the same size but different decodes, and ModeOptimal
    // equals the sixteenth here.
    const struct
    {
        TOVA::Mode mode;
        QSize size;
        K7QSDK::VideoDecodeMode decode;
    } cases[] = {
        {TOVA::ModeFull, {64, 32}, K7QSDK::ModeDFRP},    {TOVA::ModeHalf, {32, 16}, K7QSDK::ModeDHRP},
        {TOVA::ModeHalfAlt, {32, 16}, K7QSDK::ModeDHRG}, {TOVA::ModeQuarter, {16, 8}, K7QSDK::ModeDQRG},
        {TOVA::ModeEighth, {8, 4}, K7QSDK::ModeDERG},    {TOVA::ModeSixteenth, {4, 2}, K7QSDK::ModeDSRG},
        {TOVA::ModeOptimal, {4, 2}, K7QSDK::ModeDSRG},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(clip->frame_size(c.mode), c.size) << c.mode;
        EXPECT_EQ(TOVA::K7QClip::toVideoDecodeMode(c.mode), c.decode) << c.mode;
    }
    clip->setCustomSize(QSize(20, 10));
    EXPECT_EQ(clip->frame_size(TOVA::ModeCustom), QSize(20, 10));
    // A negative side makes the custom size invalid, and the full 64 x 32 is used instead of the
    // earlier 20 x 10.
    clip->setCustomSize(QSize(-1, 10));
    EXPECT_EQ(clip->frame_size(TOVA::ModeCustom), QSize(64, 32));
    clip->setDefaultFrameMode(TOVA::ModeHalf);
    EXPECT_EQ(clip->getDefaultFrameMode(), TOVA::ModeHalf);
    // Asking for the size without a mode uses the default mode, so this changes from the 4 x 2 the
    // clip was opened with.
    EXPECT_EQ(clip->frame_size(), QSize(32, 16));
}

TEST_F(K7QClipTest, AnOverriddenFrameRateSilencesTheAudioProperties)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.audio = true;
    const std::string where = m_dir.file("SOUND");
    QDir().mkpath(QString::fromStdString(where));
    RawClip clip = open(QString::fromStdString(pellix::test::makeK7QClip(where, spec, 8)));
    ASSERT_TRUE(clip->is_loaded());
    // Makes sure there is sound to silence, otherwise the zero counts further down would prove
    // nothing.
    ASSERT_GT(clip->audio_channel_count(), 0u);
    // The clip's own rate written as a list writes it (24000/1000 for 24/1) overrides nothing.
    const TOVA::framerate_t written{clip->frame_rate_ex().numerator * 1000,
                                    clip->frame_rate_ex().denominator * 1000, 24.0};
    // 24000/1000 and 24/1 are the same rate in different terms. Comparing numerator and
    // denominator one by one would take this for an override and silence the sound.
    clip->set_frame_rate(written);
    EXPECT_GT(clip->audio_channel_count(), 0u);
    EXPECT_GT(clip->audio_sample_count(), 0u);
    EXPECT_NEAR(clip->frame_rate().fps, 24.0, 1e-4);
    const TOVA::framerate_t own = clip->frame_rate_ex();
    // The fps member is left out on purpose: the clip must work from the fraction, 24000 / 1001,
    // or about 23.976.
    TOVA::framerate_t ntsc;
    ntsc.numerator = 24000;
    ntsc.denominator = 1001;
    clip->set_frame_rate(ntsc);
    EXPECT_EQ(clip->frame_rate_ex().numerator, 24000u);
    EXPECT_NEAR(clip->frame_rate().fps, 24000.0 / 1001.0, 1e-9);
    EXPECT_EQ(clip->audio_sample_count(), 0u);
    // The override is not permanent. Setting the clip's own rate again brings the sound properties
    // back.
    clip->set_frame_rate(own);
    EXPECT_NEAR(clip->frame_rate().fps, 24.0, 1e-4);
    EXPECT_GT(clip->audio_sample_count(), 0u);
}

} // namespace

namespace {

// These are free functions that turn numbers into text, so the test uses plain TEST and needs
// neither the SDK nor a clip.
TEST(K7QClipMetadataTest, LensTexts)
{
    // Apertures are stored in tenths: 28 is F2.8, and whole stops drop the decimal, so 40 is F4.
    // Zero means no value and gives an empty text, while 65535 and anything tried above it reads
    // as closed.
    const std::pair<int, const char*> apertures[] = {{0, ""},
                                                     {28, "F2.8"},
                                                     {40, "F4"},
                                                     {56, "F5.6"},
                                                     {220, "F22"},
                                                     {65535, "Fully Closed"},
                                                     {70000, "Fully Closed"}};
    for (auto const& a : apertures)
        EXPECT_EQ(TOVA::k7qLensApertureText(a.first), QString(a.second)) << a.first;
    EXPECT_EQ(TOVA::k7qLensFocalLengthText(0), QString());
    EXPECT_EQ(TOVA::k7qLensFocalLengthText(35), QString("35mm"));
    // The distance has two special values: -1 is infinity and 0 is unknown, which gives an empty
    // text.
    EXPECT_EQ(TOVA::k7qLensFocusDistanceText(-1), QString("infinite"));
    EXPECT_EQ(TOVA::k7qLensFocusDistanceText(0), QString());
    EXPECT_EQ(TOVA::k7qLensFocusDistanceText(2500), QString("2500mm"));
}

TEST_F(K7QClipTest, MetadataComesFromTheFileItems)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    // setItem is asserted so that a mistyped item name fails here and not later as a puzzling
    // metadata mismatch.
    ASSERT_TRUE(spec.setItem("lens_aperture", "56"));
    ASSERT_TRUE(spec.setItem("exposure_time", "20833"));
    ASSERT_TRUE(spec.setItem("user_scene", "12A"));
    const std::string where = m_dir.file("META");
    QDir().mkpath(QString::fromStdString(where));
    const QString path = QString::fromStdString(pellix::test::makeK7QClip(where, spec, 4));
    RawClip clip = open(path);
    ASSERT_TRUE(clip->is_loaded());
    ClipMetadataStore const& store = *clip->getMetadata();
    auto value = [&store](ClipMetadata::Key key) { return store.getItem(key).value; };
    EXPECT_EQ(value(ClipMetadata::LensAperture).toString(), QString("F5.6"));
    // The item holds microseconds: 20833 is 20.833 ms, rounded to 21. As a fraction of a second it
    // is 1000000 / 20833, which rounds to 48.
    EXPECT_EQ(value(ClipMetadata::ShutterMs).toFloat(), 21.0f);
    EXPECT_EQ(value(ClipMetadata::ShutterOneOverSeconds).toFloat(), 48.0f);
    EXPECT_EQ(value(ClipMetadata::UserScene).toString(), QString("12A"));
    EXPECT_EQ(value(ClipMetadata::VideoFrameCount).toULongLong(), 4u);
    EXPECT_EQ(value(ClipMetadata::FilePath).toString(), path);
    EXPECT_EQ(value(ClipMetadata::ImageWidth).toInt(), 64);
    EXPECT_EQ(value(ClipMetadata::ReelIdFull).toString(), QString::fromStdString(spec.baseName()));
    // The short id joins camera, reel, the letter C and the clip id, in the manner of A001C001,
    // which has eight characters. It is compared with its parts so the test does not depend on the
    // generator's numbering.
    EXPECT_EQ(value(ClipMetadata::ReelId8Character).toString(),
              value(ClipMetadata::CameraId).toString() + value(ClipMetadata::ReelId).toString() + "C" +
                  value(ClipMetadata::ClipId).toString());
    EXPECT_FALSE(value(ClipMetadata::AbsoluteTimecodeStart).toString().isEmpty());
    // The Zarn info is filled from the same file items, with the same formatted aperture text as
    // the metadata store.
    EXPECT_EQ(clip->getZarnInfo()->getString("scene"), QString("12A"));
    EXPECT_EQ(clip->getZarnInfo()->getString("aperture"), QString("F5.6"));
    // False although open() asked for markers; this clip was generated without any.
    EXPECT_FALSE(clip->getAddK7qMarkers());
}

TEST_F(K7QClipTest, DurationTimeCodeCountsTheFramesAtTheClipRate)
{
    struct Case
    {
        std::uint32_t numerator, denominator;
        std::uint64_t frames;
        char const* duration;
    };
    // 1800 frames at 29.97 are one minute of 30-frame seconds: no frames are dropped from the count.
    Case const cases[] = {
        {24, 1, 50, "00:00:02:02"},
        {25, 1, 60, "00:00:02:10"},
        {30000, 1001, 1800, "00:01:00:00"},
    };
    for (Case const& c : cases) {
        k7q::ClipSpec written = pellix::test::tinySpec();
        written.fpsNumerator = c.numerator;
        written.fpsDenominator = c.denominator;
        // The numerator differs in each case, so each one gets its own folder and the clips do not
        // overwrite each other.
        const std::string where = m_dir.file("RATE" + std::to_string(c.numerator));
        QDir().mkpath(QString::fromStdString(where));
        RawClip clip = open(QString::fromStdString(pellix::test::makeK7QClip(where, written, c.frames)));
        ASSERT_TRUE(clip->is_loaded());
        EXPECT_EQ(clip->getMetadata()->getItem(ClipMetadata::DurationTimecode).value.toString(),
                  QString::fromLatin1(c.duration))
            << c.numerator << "/" << c.denominator;
    }
}

} // namespace

namespace {

TEST_F(K7QClipTest, CameraMarkersBecomeStillFrameMarkers)
{
    const std::string where = m_dir.file("MARK");
    QDir().mkpath(QString::fromStdString(where));
    pellix::test::K7QFixtureOptions options;
    options.frames = 8;
    // Frame numbers, counted from 0. The names of the markers made from them count from 01 in the
    // same order.
    options.markers = {2, 6};
    const QString path =
        QString::fromStdString(pellix::test::makeK7QClip(where, pellix::test::tinySpec(), options));
    RawClip clip = open(path);
    ASSERT_TRUE(clip->is_loaded());
    EXPECT_EQ(clip->getK7qStillMarkerCount(), 2u);
    QList<boost::shared_ptr<K7QMarker>> markers = clip->getMarkers();
    ASSERT_EQ(markers.size(), 2);
    EXPECT_EQ(markers[0]->getName(), QString("Still Frame 01"));
    EXPECT_EQ(markers[0]->getFrameNumber(), 2);
    EXPECT_EQ(markers[1]->getName(), QString("Still Frame 02"));
    EXPECT_EQ(markers[1]->getFrameNumber(), 6);
    EXPECT_TRUE(markers[1]->containsType(MarkerK7qStill));

    // Each marked frame becomes a clip of exactly one frame, with in and out on the marker. It
    // still carries both markers, but as objects of its own, so editing them does not reach the
    // original clip.
    QList<boost::shared_ptr<TOVA::Clip>> frames = clip->getMarkedFramesAsClips();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[1]->getIn(), 6);
    EXPECT_EQ(frames[1]->getOut(), 6);
    EXPECT_EQ(frames[1]->getMarkers().size(), 2);
    EXPECT_NE(frames[1]->getMarkers()[0], markers[0]);

    // With false as second argument the same file gives no markers, though it contains two.
    RawClip without(new TOVA::K7QClip(path, false));
    EXPECT_TRUE(without->getMarkers().isEmpty());
    EXPECT_FALSE(without->getAddK7qMarkers());
}

TEST_F(K7QClipTest, PixelMasksAndWhiteBalanceGoThroughTheLibrary)
{
    RawClip clip = open(makeClip("CARD"));
    ASSERT_TRUE(clip->is_loaded());
    // first and twin describe the same pixel but are separate objects. They show that equal masks
    // are not merged and that an update changes just one of them.
    auto first = K7Q::PixelMaskFactory::createPixelMask(true, 1, 3, 4);
    auto twin = K7Q::PixelMaskFactory::createPixelMask(true, 1, 3, 4);
    auto other = K7Q::PixelMaskFactory::createPixelMask(true, 1, 10, 11);
    clip->addPixelMask(first);
    clip->addPixelMask(twin);
    clip->addPixelMask(other);

    // Reads back what the library holds. The count goes in as the capacity of the array, 8, and
    // comes out as the number of masks. A disabled list is returned as empty, so the checks can
    // compare sizes alone.
    auto stored = [&clip] {
        bool enabled = false;
        int count = 8;
        std::vector<K7QSDK::PixelLocation> locations(8);
        EXPECT_EQ(clip->getClip()->QCPM2(enabled, count, locations.data()), 0);
        locations.resize(std::size_t(enabled ? count : 0));
        return locations;
    };
    ASSERT_EQ(stored().size(), 3u);
    // The masks reach the library in the order they were added, so the third is the one at 10, 11.
    EXPECT_EQ(stored()[2].x, 10);
    const std::string key = clip->pixelMaskKey();
    EXPECT_FALSE(key.empty());

    auto off = K7Q::PixelMaskFactory::createPixelMask(false, 1, 3, 4);
    // The mask to change is found by its position, and the first match takes the new state. Since
    // first itself turns disabled, the clip holds on to the caller's object and not to a copy. The
    // library then gets two locations instead of three.
    clip->updatePixelMask(off);
    EXPECT_FALSE(first->enabled);
    EXPECT_TRUE(twin->enabled);
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_NE(clip->pixelMaskKey(), key);
    // The key is the raw MD5 digest of the two packed locations the library got.
    const std::vector<K7QSDK::PixelLocation> two = stored();
    // Each packed location takes 8 bytes, so two give the 16 bytes hashed here. The digest is kept
    // as 16 raw bytes and not as hex text.
    const std::string expected =
        QCryptographicHash::hash(QByteArray(reinterpret_cast<char const*>(two.data()), 16),
                                 QCryptographicHash::Md5)
            .toStdString();
    EXPECT_EQ(clip->pixelMaskKey(), expected);
    EXPECT_EQ(clip->pixelMaskKey().size(), 16u);
    clip->removeAllPixelMasks();
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(QByteArray::fromStdString(clip->pixelMaskKey()).toHex(),
              QByteArray("d41d8cd98f00b204e9800998ecf8427e"))
        << "the digest of no bytes";

    TOVA::Clip::WhiteBalance balance;
    EXPECT_TRUE(clip->getWhiteBalance(balance, 0, 0.5f, 0.5f));
    EXPECT_GT(balance.temperature, 1000.0f);
    EXPECT_TRUE(std::isfinite(balance.tint));
    // A clip that failed to load returns false and also resets the temperature, which still held
    // the value above 1000 from the successful call.
    EXPECT_FALSE(
        open(QString::fromStdString(m_dir.file("none.K7Q")))->getWhiteBalance(balance, 0, 0.5f, 0.5f));
    EXPECT_EQ(balance.temperature, 0.0f);
}

} // namespace

namespace {

TEST_F(K7QClipTest, LooksAndColourVersionOfANewClip)
{
    const QString path = makeClip("LOOKS");
    RawClip own = open(path);
    ASSERT_TRUE(own->is_loaded());
    // Read from the library instead of being written down, so the test holds whichever version the
    // file declares.
    const int fileVersion = own->getClip()->DefaultColorVersion();
    EXPECT_EQ(own->getColorVersion(), fileVersion) << "0 keeps the file's own";
    EXPECT_EQ(own->getOrigColorVersion(), fileVersion);
    ASSERT_EQ(own->getLooks().size(), 1);
    // A new clip has a single look, which is also the active one. The as-shot look is a separate
    // object outside that list.
    EXPECT_EQ(own->getLooks().front(), own->getLookSettings());
    EXPECT_NE(own->getMetaLookSettings(), own->getLookSettings());
    EXPECT_TRUE(own->getLookSettings()->getBuiltInEffectStack()->getEffectWithClassId("com.zarn.hdr"))
        << "every look of the raw clip carries the HDR effect";
    EXPECT_EQ(own->frame_size(), QSize(64 / 16, 32 / 16));

    // Picks whichever of 2 and 3 the file does not use, so the request is sure to differ from the
    // file's own version.
    const int other = fileVersion == 2 ? 3 : 2;
    RawClip asked(new TOVA::K7QClip(path, true, other));
    // The requested version becomes the current one, while the original one still tells what the
    // file says.
    EXPECT_EQ(asked->getColorVersion(), other);
    EXPECT_EQ(asked->getOrigColorVersion(), fileVersion);
    EXPECT_EQ(asked->getK7QLookSettings()->getColorVersion(), other);
    auto meta = boost::dynamic_pointer_cast<K7QClipLookSettings>(asked->getMetaLookSettings());
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->getColorVersion(), other) << "the as-shot look takes the requested version";

    // Out of range asks for nothing.
    RawClip odd(new TOVA::K7QClip(path, true, 7));
    EXPECT_EQ(odd->getColorVersion(), fileVersion);
}

// The as-shot look only describes the file: the clip objects of one open file share it, one per colour
// version asked for, while each keeps its own active look; a file opened again after an eject gets its own.
TEST_F(K7QClipTest, ClipObjectsOfOneFileShareTheAsShotLookOfTheirColourVersion)
{
    const QString path = makeClip("CARD");
    RawClip first = open(path);
    RawClip second = open(path);
    ASSERT_TRUE(first->is_loaded());
    boost::shared_ptr<TOVA::Clip> const copy = first->copy(false, false);
    ASSERT_TRUE(first->getMetaLookSettings());
    // Three clip objects, one as-shot look: the copy shares it just as the second object of the
    // path does.
    EXPECT_EQ(second->getMetaLookSettings(), first->getMetaLookSettings());
    EXPECT_EQ(copy->getMetaLookSettings(), first->getMetaLookSettings());
    EXPECT_NE(second->getLookSettings(), first->getLookSettings());

    const float asShot = first->getMetaLookSettings()->Saturation().get();
    // Changes the active look of first. Neither the active look of second nor the shared as-shot
    // look may follow, which would happen if the active look were not a copy of its own.
    first->getLookSettings()->Saturation().set(asShot + 0.5f);
    EXPECT_EQ(second->getLookSettings()->Saturation().get(), asShot);
    EXPECT_EQ(second->getMetaLookSettings()->Saturation().get(), asShot);

    // Asking for the file's own version is asking for none.
    const int fileVersion = first->getClip()->DefaultColorVersion();
    const int other = fileVersion == 2 ? 3 : 2;
    RawClip asked(new TOVA::K7QClip(path, true, other));
    RawClip askedToo(new TOVA::K7QClip(path, true, other));
    // Requesting the file's own version must end at the same shared look as requesting none, and
    // not at a second entry with equal contents.
    RawClip own(new TOVA::K7QClip(path, true, fileVersion));
    EXPECT_EQ(own->getMetaLookSettings(), first->getMetaLookSettings());
    EXPECT_NE(asked->getMetaLookSettings(), first->getMetaLookSettings());
    EXPECT_EQ(askedToo->getMetaLookSettings(), asked->getMetaLookSettings());
    auto const meta = boost::dynamic_pointer_cast<K7QClipLookSettings>(asked->getMetaLookSettings());
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->getColorVersion(), other);
    EXPECT_EQ(
        boost::dynamic_pointer_cast<K7QClipLookSettings>(first->getMetaLookSettings())->getColorVersion(),
        fileVersion);

    // Keeping this pointer holds the old look in memory, so the look made after the eject cannot
    // get the same address. That makes the comparison for inequality reliable.
    boost::shared_ptr<ClipLookSettings> const ejected = first->getMetaLookSettings();
    EXPECT_TRUE(TOVA::K7QClip::eject(QString::fromStdString(m_dir.file("CARD"))));
    RawClip reopened = open(path);
    ASSERT_TRUE(reopened->is_loaded());
    EXPECT_NE(reopened->getMetaLookSettings(), ejected);
    EXPECT_EQ(reopened->getMetaLookSettings()->Saturation().get(), asShot);
}

} // namespace

namespace {

// A later clip object of a file puts its look off until it is asked for; one whose volume is ejected first
// still gets the file's look as shot, not the library's defaults.
TEST_F(K7QClipTest, ALookPutOffUntilAnEjectIsTheFilesAsShot)
{
    const std::string where = m_dir.file("WARM");
    QDir().mkpath(QString::fromStdString(where));
    k7q::ClipSpec format = pellix::test::tinySpec();
    // A white balance written into the file on purpose, so that a look filled from the library's
    // defaults could be told apart from the look as shot.
    format.items.setFloat(k7q::tag::WhiteBalanceKelvin, 3200.0f);
    const QString path = QString::fromStdString(pellix::test::makeK7QClip(where, format, 4));
    RawClip first = open(path);
    ASSERT_TRUE(first->is_loaded());
    // Asking first for its look here is fine, as it is the first object of the file. The looks of
    // later and asked must stay untouched until after the eject, or nothing would be put off any
    // more.
    ASSERT_EQ(first->getLookSettings()->Kelvin().get(), 3200.0f) << "the fixture's white balance";
    RawClip later = open(path);
    // Also covers a clip that asks for a colour version other than the file's, whose look must
    // arrive with that version and the file's white balance.
    RawClip asked(new TOVA::K7QClip(path, true, first->getOrigColorVersion() == 2 ? 3 : 2));
    EXPECT_TRUE(TOVA::K7QClip::eject(QString::fromStdString(where)));
    // These are the first requests for the looks, made when the file is already closed. The list
    // must hold the same object that the getter returns.
    for (RawClip const& clip : {later, asked}) {
        ASSERT_TRUE(clip->getLookSettings());
        EXPECT_EQ(clip->getLookSettings()->Kelvin().get(), 3200.0f);
        EXPECT_EQ(clip->getK7QLookSettings()->getColorVersion(), clip->getColorVersion());
        EXPECT_EQ(clip->getLooks(), QList<boost::shared_ptr<ClipLookSettings>>{clip->getLookSettings()});
    }
}

TEST_F(K7QClipTest, FramingRelayAndMatchData)
{
    RawClip clip = open(makeClip("RELAY"));
    ASSERT_TRUE(clip->is_loaded());
    EXPECT_EQ(clip->getFramingSettings()->getCropSetting(), ClipFramingSettings::NoCrop);
    int relayed = 0;
    clip->framingChanged.connect([&] { ++relayed; });
    // The change is made on the settings object, not on the clip. The clip passes it on as its own
    // signal, exactly once.
    clip->getFramingSettings()->setRotation(90.0f);
    EXPECT_EQ(relayed, 1);

    EXPECT_FALSE(clip->getClipMatchData());
    auto data = boost::make_shared<K7QSDK::ClipMatchData>();
    // The clip keeps the pointer it is given. Handing the data to the library is a separate step,
    // so the library's answer stays false after storing and after clearing.
    clip->setClipMatchData(data);
    EXPECT_EQ(clip->getClipMatchData(), data);
    EXPECT_FALSE(clip->getClip()->QCMC2()) << "storing does not reach the library";
    clip->clearClipMatchData();
    EXPECT_FALSE(clip->getClipMatchData());
    EXPECT_FALSE(clip->getClip()->QCMC2());
}

} // namespace

namespace {

TEST_F(K7QClipTest, LookListAndActiveLook)
{
    RawClip clip = open(makeClip("LOOKLIST"));
    ASSERT_TRUE(clip->is_loaded());
    auto const first = clip->getLookSettings();
    // The new look joins the list behind the first. The active look stays what it was until
    // setActiveLook() is called.
    auto const second = clip->addNewLook(false);
    ASSERT_EQ(clip->getLooks().size(), 2);
    EXPECT_EQ(clip->getLookSettings(), first) << "a new look does not become active";

    int changes = 0;
    clip->currentLookChanged.connect([&] { ++changes; });
    auto cv2 = boost::dynamic_pointer_cast<K7QClipLookSettings>(second);
    ASSERT_TRUE(cv2);
    const int other = clip->getColorVersion() == 2 ? 3 : 2;
    // Changed while the look is not active. The clip's colour version must follow once the look is
    // activated, because the clip reports the version of its active look.
    cv2->setColorVersion(other);
    clip->setActiveLook(second);
    EXPECT_EQ(clip->getLookSettings(), second);
    EXPECT_EQ(clip->getColorVersion(), other);
    // One switch of the active look gives one signal.
    EXPECT_EQ(changes, 1);

    // In place: the list keeps its order.
    auto const replacement = clip->createLook(false);
    // createLook() only makes the look; this call puts it in the active look's place. It therefore
    // appears at index 1, and the list still has two entries.
    clip->setLookSettings(replacement);
    EXPECT_EQ(clip->getLooks().at(1), replacement);
    EXPECT_EQ(clip->getLookSettings(), replacement);

    // Looks of other clip kinds are refused.
    clip->setLookSettings({});
    clip->addLook({});
    EXPECT_EQ(clip->getLooks().size(), 2);
    // Removes the look that is not active, so the active one remains as the only entry.
    clip->removeLook(first);
    EXPECT_EQ(clip->getLooks().size(), 1);
}

} // namespace

namespace {

// Adds a way to open a clip from a changed spec, for tests that put their own items into the file
// header. The tests otherwise use the base fixture as it is.
class K7QClipEditTest : public K7QClipTest
{
protected:
    // A generated clip of `spec` in its own sub-folder.
    RawClip openSpec(std::string const& folder, k7q::ClipSpec const& spec, std::uint64_t frames = 4)
    {
        const std::string where = m_dir.file(folder);
        QDir().mkpath(QString::fromStdString(where));
        return open(QString::fromStdString(pellix::test::makeK7QClip(where, spec, frames)));
    }
};

// The expected framing of one guide in pixels, with the rectangle as origin and size and the fit
// type the settings must report.
struct Crop
{
    ClipFramingSettings::CropSetting setting;
    bool enabled;
    int x, y, w, h;
    std::int32_t fit;
};

void expectCrop(boost::shared_ptr<ClipFramingSettings> const& framing, Crop const& crop, char const* what)
{
    // A fatal assertion leaves only this helper, not the test that called it. That avoids using a
    // null pointer below, and the caller goes on to its next check.
    ASSERT_TRUE(framing) << what;
    EXPECT_EQ(framing->getCropSetting(), crop.setting) << what;
    EXPECT_EQ(framing->isCropEnabled(), crop.enabled) << what;
    // Comparing whole rectangles puts all four numbers into a single failure message.
    EXPECT_EQ(QRect(framing->getCropOriginX(), framing->getCropOriginY(), framing->getCropWidth(),
                    framing->getCropHeight()),
              QRect(crop.x, crop.y, crop.w, crop.h))
        << what;
    EXPECT_EQ(framing->getFitType(), crop.fit) << what;
    // The source size is fixed to the 64 x 32 of the small spec, so the helper fits only clips
    // generated at that size.
    EXPECT_EQ(framing->getCropSourceWidth(), 64) << what;
    EXPECT_EQ(framing->getCropSourceHeight(), 32) << what;
}

TEST_F(K7QClipEditTest, GuideFramingsComeFromTheFileAndTheClipFramingIsItsOwn)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    // Guide positions and sizes are fractions of the picture. Some are left out to test the
    // defaults, and the title guide gets a position although it is disabled.
    for (auto const& [item, value] :
         std::vector<std::pair<char const*, char const*>>{{"frame_guide_enabled", "1"},
                                                          {"frame_guide_topleft_x", "0.1"},
                                                          {"frame_guide_width", "0.8"},
                                                          {"anamorphic_mode", "2"},
                                                          {"user_action_guide_enabled", "1"},
                                                          {"user_action_guide_topleft_y", "0.25"},
                                                          {"user_action_guide_height", "0.5"},
                                                          {"user_title_guide_enabled", "0"},
                                                          {"user_title_guide_topleft_x", "0.5"},
                                                          {"flip_horizontal", "1"}})
        ASSERT_TRUE(spec.setItem(item, value)) << item;
    RawClip clip = openSpec("GUIDES", spec);
    ASSERT_TRUE(clip->is_loaded());

    // 0.1 x 64 = 6.4 and 0.8 x 64 = 51.2 truncate; missing y and height take 0 and 1.
    expectCrop(clip->getMetaFramingSettings(), {ClipFramingSettings::FrameGuide, true, 6, 0, 51, 32, 10},
               "frame guide with the anamorphic fit");
    expectCrop(clip->getMetaFrameGuideFramingSettings(),
               {ClipFramingSettings::FrameGuide, true, 6, 0, 51, 32, 0}, "frame guide without a fit");
    // 0.25 x 32 = 8 is the top and 0.5 x 32 = 16 the height. The missing x and width become 0 and
    // the full 64.
    expectCrop(clip->getMetaUserActionFramingSettings(),
               {ClipFramingSettings::UserAction, true, 0, 8, 64, 16, 0}, "user action");
    // The stored left edge would be 0.5 x 64 = 32, but since the guide is switched off the framing
    // covers the whole picture from 0.
    expectCrop(clip->getMetaUserTitleFramingSettings(),
               {ClipFramingSettings::UserTitle, false, 0, 0, 64, 32, 0},
               "a disabled guide ignores its rectangle");
    // The flip is an item of the clip and not of one guide, yet the guide's framing carries it.
    EXPECT_TRUE(clip->getMetaUserActionFramingSettings()->getFlipHorizontally());
    EXPECT_FALSE(clip->getMetaUserActionFramingSettings()->getFlipVertically());
    EXPECT_TRUE(clip->getMetaFramingSettingsEnabled());
    EXPECT_TRUE(clip->getMetaUserActionFramingSettingsEnabled());
    EXPECT_FALSE(clip->getMetaUserTitleFramingSettingsEnabled());
    EXPECT_EQ(clip->getMetaFramingSettings(), clip->getMetaFramingSettings()) << "made once and kept";

    // The clip's own framing starts as a copy of the guide without a crop and stays apart from it.
    auto const own = clip->getFramingSettings();
    ASSERT_NE(own, clip->getMetaFramingSettings());
    EXPECT_EQ(own->getCropSetting(), ClipFramingSettings::NoCrop);
    // The width of the guide, 51, is carried over even though no crop is selected, which shows
    // where the values came from.
    EXPECT_EQ(own->getCropWidth(), 51);
    int relayed = 0;
    clip->framingChanged.connect([&] { ++relayed; });
    auto preset = boost::make_shared<ClipFramingSettings>();
    preset->setRotation(180.0f);
    preset->setFlipVertically(true);
    // Values are copied into the existing object so that the relay, and anyone else holding that
    // object, keeps working after a preset is applied.
    clip->setFramingSettings(preset);
    EXPECT_EQ(clip->getFramingSettings(), own) << "the values are copied, the object stays";
    EXPECT_EQ(own->getRotation(), 180.0f);
    EXPECT_TRUE(own->getFlipVertically());
    EXPECT_GT(relayed, 0) << "the relay reports the copy";
    EXPECT_EQ(clip->getMetaFramingSettings()->getRotation(), 0.0f);
    // An empty pointer changes nothing, so the rotation of 180 stays.
    clip->setFramingSettings({});
    EXPECT_EQ(own->getRotation(), 180.0f);

    // A file without guides: everything disabled, the whole frame.
    RawClip plain = open(makeClip("NOGUIDE"));
    expectCrop(plain->getMetaFramingSettings(), {ClipFramingSettings::FrameGuide, false, 0, 0, 64, 32, 0},
               "no guide items");
    EXPECT_FALSE(plain->getMetaFramingSettingsEnabled());
}

TEST_F(K7QClipEditTest, NewLookNamesAndLooksById)
{
    RawClip clip = open(makeClip("NAMES"));
    ASSERT_TRUE(clip->is_loaded());
    struct Case
    {
        std::vector<QString> names;
        QString expected;
    };
    // The name takes the lowest free number, and a number at the end of a name counts whatever
    // stands before it: Day 2 and Night 4 occupy 2 and 4, so the long list uses up 1 to 9 and
    // gives 10. Padding does not matter either. Names without a number occupy none, Look 100
    // leaves 1 free, and a single empty name leads to Look 02.
    const std::vector<Case> cases = {
        {{"Look 01", "Look 03"}, "Look 02"},
        {{"Look 01", "Look 02"}, "Look 03"},
        {{""}, "Look 02"},
        {{"Grade", "Night"}, "Look 01"},
        {{"Look 100"}, "Look 01"},
        {{"Look 09", "Look 01", "Day 2", "Look 03", "Night 4", "Look 05", "Look 6", "Look 7", "Look 8"},
         "Look 10"},
    };
    for (Case const& c : cases) {
        QList<boost::shared_ptr<ClipLookSettings>> looks;
        for (QString const& name : c.names) {
            auto look = clip->createLook(false);
            look->Name().set(name);
            looks << look;
        }
        // Replaces the whole list, so the looks of one round do not affect the next.
        clip->setLooks(looks);
        EXPECT_EQ(clip->constructNewLookName(), c.expected) << c.names.front().toStdString();
    }

    auto const a = clip->createLook(false);
    auto const b = clip->createLook(false);
    a->Id().set("A-ID");
    b->Id().set("B-ID");
    clip->setLooks({a, b});
    EXPECT_EQ(clip->getLookById("B-ID"), b);
    EXPECT_EQ(clip->getLookById("A-ID"), a);
    EXPECT_FALSE(clip->getLookById("C-ID"));
    // An empty id finds nothing and must not match a look by accident.
    EXPECT_FALSE(clip->getLookById(""));
}

TEST_F(K7QClipEditTest, CreativeLutAndColourVersionOfTheActiveBlock)
{
    RawClip clip = open(makeClip("LUTS"));
    ASSERT_TRUE(clip->is_loaded());
    EXPECT_EQ(clip->getCreativeLut(), std::string());
    EXPECT_EQ(clip->getIpsColorVersion(), int(clip->getK7QLookSettings()->getIps()->ColorVersion));
    // Writes into the settings block directly, past the look and the clip. The getter must return
    // this value, which shows that it keeps no copy of its own.
    clip->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(1);
    EXPECT_EQ(clip->getIpsColorVersion(), 1) << "read from the block, not the clip";

    // The library writes the output transform's LUT; the clip loads it back by path.
    const QString written = QString::fromStdString(m_dir.file("LUTS/out.cube"));
    // The folder exists already because the clip was generated there. The result 0 means success,
    // and 17 is the edge length that must reappear in the file as LUT_3D_SIZE 17.
    EXPECT_EQ(TOVA::K7QClip::saveCreativeLut(ClipLookTypes::ColorSpaceRec709, ClipLookTypes::GammaRec709,
                                             ClipLookTypes::ToneMapType(1), ClipLookTypes::RollOffType(2),
                                             100, 17, written),
              0);
    // The output transform's ACES AP0 has no look value; it reaches the library as its own space.
    const QString ap0 = QString::fromStdString(m_dir.file("LUTS/ap0.cube"));
    ASSERT_EQ(TOVA::K7QClip::saveCreativeLut(ClipLookTypes::ColorSpaceType(-15), ClipLookTypes::GammaLinear,
                                             ClipLookTypes::ToneMapType(3), ClipLookTypes::RollOffType(0),
                                             100, 9, ap0),
              0);
    const std::string direct = m_dir.file("LUTS/direct.cube");
    // Writes the same transform straight through the library with the library's own numbers. If
    // both files have the same bytes, the translation of the look values into library values is
    // right.
    ASSERT_EQ(K7QSDK::SaveZWGLogM4PToOutputTransform3DLut(direct.c_str(), 9, K7QSDK::ImageColorSpace(10),
                                                          K7QSDK::ImageGammaCurve(0), K7QSDK::ToneMap(3),
                                                          K7QSDK::RollOff(0), 100),
              0);
    auto const bytes = [](QString const& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Needed because the helper returns an empty array when a file cannot be opened: two missing
    // files would compare equal.
    EXPECT_FALSE(bytes(ap0).isEmpty());
    EXPECT_EQ(bytes(ap0), bytes(QString::fromStdString(direct)));
    QFile cube(written);
    ASSERT_TRUE(cube.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cube.readAll().contains("LUT_3D_SIZE 17"));
    // The folder no/such does not exist, so the library cannot write there, and its failure must
    // come back as a nonzero result.
    EXPECT_NE(TOVA::K7QClip::saveCreativeLut(ClipLookTypes::ColorSpaceRec709, ClipLookTypes::GammaRec709,
                                             ClipLookTypes::ToneMapType(1), ClipLookTypes::RollOffType(2),
                                             100, 17,
                                             QString::fromStdString(m_dir.file("LUTS/no/such/out.cube"))),
              0)
        << "a failed write is reported";

    EXPECT_TRUE(clip->loadCreativeLut(written.toStdString()));
    EXPECT_EQ(clip->getCreativeLut(), written.toStdString());
    void* const handle = clip->getK7QLookSettings()->getIps()->Creative3DLut;
    ASSERT_TRUE(handle);
    // Loading the same path again succeeds but must keep the handle, or the block would point to a
    // new LUT each time.
    EXPECT_TRUE(clip->loadCreativeLut(written.toStdString()));
    EXPECT_EQ(clip->getK7QLookSettings()->getIps()->Creative3DLut, handle)
        << "the same file is not loaded again";

    // A failed load does not keep the previous LUT: both the handle and the remembered path are
    // cleared, so the two agree.
    EXPECT_FALSE(clip->loadCreativeLut(m_dir.file("LUTS/missing.cube")));
    EXPECT_EQ(clip->getK7QLookSettings()->getIps()->Creative3DLut, nullptr);
    EXPECT_EQ(clip->getCreativeLut(), std::string());

    // Without a settings block nothing is loaded.
    RawClip failed = open(QString::fromStdString(m_dir.file("gone/A001_C001_001.K7Q")));
    EXPECT_FALSE(failed->loadCreativeLut(written.toStdString()));
    EXPECT_EQ(failed->getCreativeLut(), std::string());
}

TEST_F(K7QClipEditTest, RelaysExternalAudioAndHdrBlend)
{
    RawClip clip = open(makeClip("RELAYS", 8));
    ASSERT_TRUE(clip->is_loaded());
    auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio());
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->getTotalFrameCount(), 8);
    EXPECT_NEAR(audio->getFrameRate().fps, 24.0, 1e-9);
    // The external audio starts at the time code of the clip's frame 0, so sound and picture line
    // up without further settings.
    TimeCode start;
    ASSERT_TRUE(clip->getAbsoluteTimeCode(start, 0));
    EXPECT_EQ(audio->getStartAbsTimeCode().toString(), start.toString());

    int info = 0;
    int external = 0;
    clip->zarnInfoChanged.connect([&] { ++info; });
    clip->externalAudioChanged.connect([&] { ++external; });
    // Both changes are made on the parts and not on the clip; the clip must send a signal of its
    // own once for each.
    clip->getZarnInfo()->setValue("scene", "7", "string");
    audio->audioChanged();
    EXPECT_EQ(info, 1);
    EXPECT_EQ(external, 1);

    // Without HDR there are no blend settings to take values.
    EXPECT_FALSE(clip->getHdrBlendSettings());
    auto values = boost::make_shared<HdrBlendSettings>();
    values->setHdrSetting(HdrBlendSettings::HdrSetting(1));
    values->setBias(0.25f);
    // The clip has no blend settings of its own yet, so the values have nowhere to go and are
    // dropped without an error.
    clip->setHdrBlendSettings(values);
    EXPECT_FALSE(clip->getHdrBlendSettings());

    // Two tracks turn the clip into an HDR one. The 8 frames become 4, the external audio follows,
    // and the look now has blend settings that can take values.
    clip->setNumSubClipTracks(2);
    EXPECT_EQ(audio->getTotalFrameCount(), 4) << "the external audio follows the frame count";
    auto const own = clip->getHdrBlendSettings();
    ASSERT_TRUE(own);
    // The same call as before now has an effect. The object stays the same and takes over the
    // values, and the clip's mode follows the HDR setting of 1.
    clip->setHdrBlendSettings(values);
    EXPECT_EQ(clip->getHdrBlendSettings(), own) << "copied into the look's own settings";
    EXPECT_EQ(int(own->getHdrSetting()), 1);
    // An exact comparison works because 0.25 has an exact binary representation.
    EXPECT_EQ(own->getBias(), 0.25f);
    EXPECT_EQ(clip->getClipsDuospanMode(), 1);
}

TEST_F(K7QClipEditTest, TimeCodesCountOnFromTheFirstFrame)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    // Written before the spec is changed below, so this file has neither a time code preference
    // nor a channel mask. Moving the line down would take away the difference between the two
    // clips.
    RawClip edge = openSpec("TCEDGE", spec, 30);
    ASSERT_TRUE(spec.setItem("user_timecode_preference", "1"));
    ASSERT_TRUE(spec.setItem("channel_mask", "5"));
    RawClip absolute = openSpec("TCABS", spec, 30);
    ASSERT_TRUE(edge->is_loaded() && absolute->is_loaded());

    struct Case
    {
        long frame;
        char const* absolute;
        char const* edge;
    };
    // At 24 frames a second, frame 25 is one second and one frame after the start. The absolute
    // and the edge time code start at different hours, so a mix-up would show at once.
    for (Case const& c : {Case{0, "10:00:00:00", "01:00:00:00"}, Case{25, "10:00:01:01", "01:00:01:01"}}) {
        TimeCode code;
        ASSERT_TRUE(edge->getAbsoluteTimeCode(code, c.frame));
        EXPECT_EQ(code.toString(), QString(c.absolute));
        ASSERT_TRUE(edge->getEdgeTimeCode(code, c.frame));
        EXPECT_EQ(code.toString(), QString(c.edge));
        ASSERT_TRUE(edge->getPreferredTimeCode(code, c.frame));
        EXPECT_EQ(code.toString(), QString(c.edge)) << "no preference gives the edge time code";
        ASSERT_TRUE(absolute->getPreferredTimeCode(code, c.frame));
        EXPECT_EQ(code.toString(), QString(c.absolute));
    }
    EXPECT_EQ(edge->audio_channel_mask(), 0u) << "no channel mask item";
    EXPECT_EQ(absolute->audio_channel_mask(), 5u);
    // The fps value is 0 and only the fraction 24000/1001 tells the rate, which is enough to count
    // as an override.
    absolute->set_frame_rate(TOVA::framerate_t{24000, 1001, 0.0});
    EXPECT_EQ(absolute->audio_channel_mask(), 0u) << "an overridden rate silences the audio";
    // Counted on past the file's own frames.
    TimeCode late;
    // The file holds 30 frames, but frame 48 still gets a time code, 48 / 24 = 2 seconds after the
    // start.
    ASSERT_TRUE(edge->getAbsoluteTimeCode(late, 48));
    EXPECT_EQ(late.toString(), QString("10:00:02:00"));
}

TEST_F(K7QClipEditTest, CopiesCarryTheClipsStateAndSidecarPathsFollowTheLibrary)
{
    RawClip clip = open(makeClip("COPIES", 8));
    ASSERT_TRUE(clip->is_loaded());
    // Gives nearly each kind of state a value that differs from what a fresh clip has, so a part
    // the copy forgets shows up below.
    clip->getK7QLookSettings()->Saturation().set(1.5f);
    clip->getFramingSettings()->setRotation(90.0f);
    clip->getZarnInfo()->setValue("scene", "42", "string");
    clip->setName("Hero");
    clip->setLut("/luts/show.cube", 33);
    clip->setInAndOut(2, 5);
    clip->getLabel()->setType(ClipLabel::LabelType(2));

    auto const copy = boost::dynamic_pointer_cast<TOVA::K7QClip>(clip->copy(false, false));
    ASSERT_TRUE(copy);
    // For each part two things are checked: the copy has an object of its own, and that object
    // holds the original's values. Sharing an object would pass the second check but let edits
    // leak between the clips.
    EXPECT_NE(copy->getLookSettings(), clip->getLookSettings());
    EXPECT_EQ(copy->getLookSettings()->Saturation().get(), 1.5f);
    EXPECT_EQ(copy->getLooks(), QList<boost::shared_ptr<ClipLookSettings>>{copy->getLookSettings()});
    EXPECT_NE(copy->getFramingSettings(), clip->getFramingSettings());
    EXPECT_EQ(copy->getFramingSettings()->getRotation(), 90.0f);
    EXPECT_EQ(copy->getZarnInfo()->getString("scene"), QString("42"));
    EXPECT_EQ(copy->name(), QString("Hero"));
    EXPECT_EQ(copy->getIn(), 2);
    EXPECT_EQ(copy->getOut(), 5);
    EXPECT_NE(copy->getLabel(), clip->getLabel());
    EXPECT_EQ(int(copy->getLabel()->getType()), 2);
    EXPECT_NE(copy->getStillStore(), clip->getStillStore());
    // Editing the copy leaves the original alone.
    copy->getLookSettings()->Saturation().set(0.5f);
    EXPECT_EQ(clip->getLookSettings()->Saturation().get(), 1.5f);

    RawClip target = open(makeClip("COPIES", 8));
    // Unlike copy(), this carries the look, framing, info and edit points into a clip that already
    // exists.
    target->copyMetadata(clip);
    EXPECT_EQ(target->getLookSettings()->Saturation().get(), 1.5f);
    EXPECT_EQ(target->getFramingSettings()->getRotation(), 90.0f);
    EXPECT_EQ(target->getZarnInfo()->getString("scene"), QString("42"));
    EXPECT_EQ(target->getOut(), 5);
    // An empty source is ignored, and the values taken over before stay.
    target->copyMetadata(boost::shared_ptr<TOVA::Clip>());
    EXPECT_EQ(target->getOut(), 5) << "nothing to take from";

    // The library names the sidecar beside the clip; a folder takes its file name.
    char const* library = clip->getClip()->GetVmkPath();
    ASSERT_TRUE(library);
    // The expected names are built from the library's own answer, so the test does not assume how
    // a sidecar is called.
    const QString sdkPath = QString::fromUtf8(library);
    const QString fileName = QFileInfo(sdkPath).fileName();
    // An empty folder means beside the clip, which is the library's path unchanged.
    EXPECT_EQ(clip->getVmkPath(QString()), sdkPath);
    EXPECT_EQ(clip->getVmkPath("/sidecars"), "/sidecars/" + fileName);
    const QString master = QString::fromStdString(m_dir.file("MASTER"));
    // The master folder is a static setting that applies to all clips in the process, not to this
    // object.
    TOVA::Clip::SetMasterVMKPath(master);
    const QStringList paths = clip->getVmkPaths();
    // Put back before the first assertion that could end the test early, so the setting does not
    // reach other tests.
    TOVA::Clip::SetMasterVMKPath(QString());
    ASSERT_EQ(paths.size(), 3);
    // The master folder comes first, then the place beside the clip. Of the third path just the
    // file name is checked.
    EXPECT_EQ(paths.at(0), master + "/" + fileName);
    EXPECT_EQ(paths.at(1), sdkPath);
    EXPECT_EQ(QFileInfo(paths.at(2)).fileName(), fileName);
}

} // namespace
