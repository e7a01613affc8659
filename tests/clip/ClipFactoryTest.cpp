/*
 * Opens clips through ClipFactory and checks which kind each path gives, what loads and which
 * signals fire. The fixture subscribes to the factory's static signals and records them as strings
 * such as "loaded:2", the number being the clip type, so tests can compare both kind and order.
 * Raw clips, sound and stills are written to a temporary folder, while kinds that are chosen by
 * suffix alone use paths that need no file. The SDK must be initialised before the tests run,
 * which the fixture asserts for each one.
 */
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipFactory.h"
#include "clip/ClipPath.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/AudioClip.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/StillClip.h"
#include "decode/sdk/Sdk.h"

#include <Magick++.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>

using ClipPtr = boost::shared_ptr<TOVA::Clip>;

namespace {

bool sdkReady()
{
    // The static local runs the initialisation once per process and keeps its result, so later
    // tests reuse the code instead of initialising again.
    static int const code = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    return code == 0;
}

// A PCM WAV file of `samples` silent 16-bit mono samples at 48 kHz.
void writeWav(QString const& path, quint32 samples)
{
    QByteArray data;
    // Header numbers are stored low byte first whatever the host, as RIFF requires.
    auto u32 = [&data](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        data.append(reinterpret_cast<char const*>(&le), 4);
    };
    auto u16 = [&data](quint16 v) {
        const quint16 le = qToLittleEndian(v);
        data.append(reinterpret_cast<char const*>(&le), 2);
    };
    data.append("RIFF");
    // The RIFF size leaves out its own eight-byte chunk head: 36 header bytes plus the samples.
    // For 4800 samples that is 9636, with 9600 in the data chunk.
    u32(36 + samples * 2);
    data.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(48000);
    // Bytes per second: 48000 samples of 2 bytes each. It must agree with the rate before it and
    // the block size of 2 after it.
    u32(96000);
    u16(2);
    u16(16);
    data.append("data");
    u32(samples * 2);
    data.append(QByteArray(int(samples * 2), '\0'));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

void writeStill(QString const& path)
{
    static std::once_flag once;
    // Magick++ needs initialising before its first use, and once per process is enough.
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
    Magick::Image image(Magick::Geometry(8, 4), Magick::Color("red"));
    // The file name's extension selects the format, so the same helper writes both TIFF and DPX.
    image.write(path.toStdString());
}

class ClipFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sdkReady());
        // The handler runs inside the factory call, so registeredAtLoad holds the registration
        // state at the moment of the signal, not after the factory returns.
        m_connections.push_back(ClipFactory::clipLoaded.connect([this](ClipPtr const& clip) {
            events << "loaded:" + QString::number(clip->getClipType());
            registeredAtLoad << (AutoSaveVmkManager::Instance()->isRegistered(clip));
        }));
        m_connections.push_back(ClipFactory::vmkLoaded.connect(
            [this](ClipPtr const& clip) { events << "vmk:" + QString::number(clip->getClipType()); }));
    }
    void TearDown() override
    {
        // The signals are static and outlive the fixture, and a boost connection does not
        // disconnect when destroyed. Without this, the next test would call lambdas holding a
        // dangling this.
        for (auto& c : m_connections)
            c.disconnect();
    }

    static void SetUpTestSuite() { AutoSaveVmkManager::Init(); }

    QString folder() const { return QString::fromStdString(m_dir.path()); }
    // Writes a three-frame clip into the test's folder. Tests that need a second clip beside the
    // first give its spec another reel.
    QString rawClip(k7q::ClipSpec spec = pellix::test::tinySpec())
    {
        return QString::fromStdString(pellix::test::makeK7QClip(m_dir.path(), spec, 3));
    }

    pellix::test::TempDir m_dir;
    QStringList events;
    QList<bool> registeredAtLoad;
    std::vector<boost::signals2::connection> m_connections;
};

} // namespace

TEST_F(ClipFactoryTest, RawClipsOpenAsRawOrStillByRecordMode)
{
    const QString motion = rawClip();
    ClipPtr clip = ClipFactory::clip(motion, 2);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->getClipType(), 2);
    EXPECT_TRUE(clip->is_loaded());
    EXPECT_EQ(clip->frame_count(), 3);
    EXPECT_EQ(clip->source_size(), QSize(64, 32));
    // A sixteenth of 64 x 32 is 4 x 2, while source_size() stays at the full size.
    EXPECT_EQ(clip->frame_size(), QSize(4, 2)); // raw clips open at sixteenth resolution
    EXPECT_TRUE(clip->isAutoSaveEnabled());
    // The clip announces itself before its sidecar step. The single false below shows that it was
    // not yet registered for autosave when clipLoaded fired.
    EXPECT_EQ(events, QStringList({"loaded:2", "vmk:2"}));
    EXPECT_EQ(registeredAtLoad, QList<bool>({false}));

    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.reel = 2;
    // This metadata item alone turns the same kind of file into a still clip, type 13 instead of
    // 2.
    ASSERT_TRUE(spec.setItem("record_mode", "1"));
    ClipPtr still = ClipFactory::clipWithoutVmk(rawClip(spec), 2);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->getClipType(), 13);
    auto stillClip = boost::dynamic_pointer_cast<TOVA::StillClip>(still);
    ASSERT_TRUE(stillClip);
    EXPECT_EQ(stillClip->getStillId(), "0");
    EXPECT_EQ(stillClip->getIn(), 0);
    // The out point is inclusive: three frames run from 0 to 2.
    EXPECT_EQ(stillClip->getOut(), 2);
    EXPECT_TRUE(stillClip->is_loaded());
    EXPECT_TRUE(still->isAutoSaveEnabled());
    // The still wraps a raw clip, and only the wrapper has autosave on.
    EXPECT_FALSE(stillClip->getClip()->isAutoSaveEnabled());
}

TEST_F(ClipFactoryTest, StillPseudoPaths)
{
    const QString raw = rawClip();
    // The path built here ends in "|4|0000001|0000002|.still", and the factory reads id, in and
    // out back from those fields.
    ClipPtr still = ClipFactory::clip(TOVA::ClipPath::makeStillPath(raw, "4", "1", "2"), 0);
    auto stillClip = boost::dynamic_pointer_cast<TOVA::StillClip>(still);
    ASSERT_TRUE(stillClip);
    EXPECT_EQ(stillClip->getStillId(), "4");
    EXPECT_EQ(stillClip->getIn(), 1);
    EXPECT_EQ(stillClip->getOut(), 2);
    EXPECT_TRUE(stillClip->getClip()->is_loaded());
    EXPECT_EQ(TOVA::ClipPath::getStillPathK7qPath(still->path()), raw);

    // Too few fields: empty raw path, frames 0.
    auto broken = boost::dynamic_pointer_cast<TOVA::StillClip>(ClipFactory::clipWithoutVmk("x|3|.still", 0));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->getClip()->path(), "");
    EXPECT_EQ(broken->getIn(), 0);
    EXPECT_EQ(broken->getOut(), 0);

    // The dispatch compares the suffix with case: a capital suffix is a raw clip that does not load.
    ClipPtr capital = ClipFactory::clipWithoutVmk(raw + "||0000001|0000001|.STILL", 0);
    EXPECT_EQ(capital->getClipType(), 2);
    EXPECT_FALSE(capital->is_loaded());
    // The suffix check ignores case, unlike the dispatch, so an accepted suffix does not promise a
    // clip that loads.
    EXPECT_TRUE(ClipFactory::validSuffix(raw + "||0000001|0000001|.STILL"));
}

TEST_F(ClipFactoryTest, ThreeDPairs)
{
    const QString left = rawClip();
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.reel = 3;
    const QString right = rawClip(spec);

    ClipPtr pair = ClipFactory::clipWithoutVmk(TOVA::ClipPath::make3dPath(left, right, -2), 0);
    auto clip3d = boost::dynamic_pointer_cast<TOVA::Clip3d>(pair);
    ASSERT_TRUE(clip3d);
    EXPECT_EQ(clip3d->getOffsetBetweenEyes(), -2);
    EXPECT_EQ(clip3d->getLeftClip()->path(), left);
    // Switching the pair's autosave on switches its eyes' on too.
    EXPECT_TRUE(clip3d->getLeftClip()->isAutoSaveEnabled());
    EXPECT_TRUE(pair->isAutoSaveEnabled());
    // Both eyes are opened before the pair is announced, and no "vmk" entry appears because the
    // sidecar is skipped.
    EXPECT_EQ(events, QStringList({"loaded:2", "loaded:2", "loaded:3"}));

    events.clear();
    // The offset and the separator before the suffix are missing. The path is refused before
    // either eye is opened, which the empty event list confirms.
    EXPECT_FALSE(ClipFactory::clipWithoutVmk(left + "|" + right + ".clip3d", 0));
    EXPECT_TRUE(events.isEmpty());
    // The right eye is itself a malformed pair path, so there is no second eye and no pair.
    EXPECT_FALSE(ClipFactory::clipWithoutVmk(left + "|/x/bad.clip3d|0|.clip3d", 0));
    EXPECT_FALSE(ClipFactory::clip3d(ClipPtr(), ClipFactory::clipWithoutVmk(right, 0), 0, 0));
}

TEST_F(ClipFactoryTest, AudioStillSequencesAndPseudoKinds)
{
    const QString wav = folder() + "/take.WAV";
    writeWav(wav, 4800);
    ClipPtr audio = ClipFactory::clip(wav, 0);
    EXPECT_EQ(audio->getClipType(), 4);
    EXPECT_TRUE(audio->is_loaded());
    // A sound file has no frame rate of its own, so the clip gets 24000/1001, about 23.976.
    EXPECT_DOUBLE_EQ(audio->frame_rate().fps, 24000.0 / 1001.0);
    EXPECT_EQ(audio->getVmkPath(QString()), folder() + "/take.VMK");
    // This call makes an audio clip whatever the suffix; only the general entry point chooses by
    // suffix.
    EXPECT_EQ(ClipFactory::audioclipWithoutVmk(folder() + "/notes.txt", 25, 1)->getClipType(), 4);

    const QString tiff = folder() + "/shot.0001.tif";
    writeStill(tiff);
    ClipPtr sequence = ClipFactory::clip(tiff, 0);
    EXPECT_EQ(sequence->getClipType(), 10);
    EXPECT_TRUE(sequence->is_loaded());
    // The frame number and the dot before it become "#", so every frame of the sequence shares one
    // sidecar. The image suffix stays, unlike the sound file's, which is replaced.
    EXPECT_EQ(sequence->getVmkPath(QString()), folder() + "/shot#.tif.VMK");
    const QString dpx = folder() + "/plate_0100.DPX";
    writeStill(dpx);
    EXPECT_EQ(ClipFactory::clip(dpx, 0)->getClipType(), 10);

    // The last suffix decides, without regard to case for the entries in mixed case:
    // "notes.txt.file" is type 14, "cut.EDL" is 12. The raw path keeps type 2 although it cannot
    // be loaded.
    const struct
    {
        char const* path;
        int type;
    } kinds[] = {{"/x/Bin 1.binclip", 5}, {"/x/Cards.folder", 7}, {"/x/notes.txt.file", 14},
                 {"/x/Edit.sequence", 8}, {"/x/show.plx", 11},    {"/x/cut.EDL", 12},
                 {"/x/cut.fcpxml", 12},   {"/x/song.Mp3", 4},     {"/x/missing.K7Q", 2}};
    for (auto const& k : kinds)
        EXPECT_EQ(ClipFactory::clipWithoutVmk(k.path, 0)->getClipType(), k.type) << k.path;
    EXPECT_EQ(ClipFactory::clipWithoutVmk("/x/Bin 1.binclip", 0)->name(), "/x/Bin 1");
    EXPECT_FALSE(ClipFactory::clipWithoutVmk("/x/missing.K7Q", 0)->is_loaded());
}

TEST_F(ClipFactoryTest, ValidSuffixes)
{
    for (char const* path : {"/a/A.k7q", "/a/b.clip3d", "/a/b.BINCLIP", "/a/s.sequence", "/a/s.still",
                             "/a/t.Wav", "/a/s.mp3", "/a/f.0001.tiff", "/a/f.dpx"})
        EXPECT_TRUE(ClipFactory::validSuffix(path)) << path;
    // The factory does open the first four of these kinds, as the table in the previous test
    // shows, but validSuffix() turns them down. The two lists must not be assumed equal.
    for (char const* path : {"/a/c.folder", "/a/n.file", "/a/p.plx", "/a/e.edl", "/a/x.txt"})
        EXPECT_FALSE(ClipFactory::validSuffix(path)) << path;
}

// This program names no sequence clip class: the factory and the lazy node reach sequences only through
// the maker the timeline registers.
TEST_F(ClipFactoryTest, SequencesComeFromTheTimelinesMakerAndLazyNodesSeeThem)
{
    ClipPtr const made = ClipFactory::clipWithoutVmk("/x/Assembly.sequence", 0);
    // An empty pointer here means that the timeline's maker was not registered in this program,
    // and the checks below would have nothing to work on.
    ASSERT_TRUE(made) << "no sequence maker registered";
    EXPECT_EQ(made->getClipType(), 8);
    EXPECT_EQ(made->name(), "/x/Assembly");
    EXPECT_TRUE(ClipFactory::asSequenceClip(made));
    // A null timeline is allowed and still gives a sequence clip.
    ClipPtr const overNoTimeline = ClipFactory::sequenceClip(nullptr);
    ASSERT_TRUE(overNoTimeline);
    EXPECT_TRUE(ClipFactory::asSequenceClip(overNoTimeline));
    // The cast answers with an empty pointer for another kind and for a null clip, so callers can
    // test the result directly.
    EXPECT_FALSE(ClipFactory::asSequenceClip(ClipFactory::binClip("Bin")));
    EXPECT_FALSE(ClipFactory::asSequenceClip(ClipPtr()));

    TOVA::LazyClip sequence(QStringLiteral("Assembly.sequence"), 0);
    ASSERT_TRUE(sequence.toSequenceClip());
    EXPECT_EQ(sequence.getName(), "Assembly");
    // The id of a sequence node is its timeline's, not the node's own.
    sequence.setId(QStringLiteral("seq-7"));
    EXPECT_EQ(sequence.getClip()->getId(), "seq-7");
    EXPECT_EQ(sequence.getId(), "seq-7");
    // internalGetId() reads the node's own id, which setId() leaves alone on a sequence node. On
    // the bin node below the same call does change it.
    EXPECT_NE(sequence.internalGetId(), "seq-7");

    TOVA::LazyClip bin(QStringLiteral("/x/Bin 1.binclip"), 0);
    EXPECT_FALSE(bin.toSequenceClip());
    bin.setId(QStringLiteral("bin-1"));
    EXPECT_EQ(bin.internalGetId(), "bin-1");
}

TEST_F(ClipFactoryTest, RightEyeFromSidecarNeedsItsFile)
{
    // Without a sidecar reader the recorded right eye is absent: both answers are empty.
    const QString left = rawClip();
    EXPECT_FALSE(ClipFactory::clipCheckFor3d(left));
    EXPECT_EQ(ClipFactory::clip3dRightEyeBasename(left), "");
}
