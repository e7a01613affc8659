/*
 * Checks sound clips from file to picture: their length in video frames, in and out points, time
 * codes, markers, copies, sidecar bytes, and the image shown in place of video. Most tests write a
 * small WAV file into a temporary directory and build a clip on it; those that need no samples use
 * a path that does not exist. The picture tests build a decode graph from a clip, run it, and
 * compare its cache key and pixels. They replace a display picture shared by the whole class, so a
 * guard puts the old one back.
 */
#include "SourceGraphRun.h"
#include "audio/WavFileBuilder.h"
#include "support/TempDir.h"

#include "audio/ClipBaseAudio.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipZarnInfo.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/AudioClip.h"
#include "frames/Context.h"
#include "frames/FrameContext.h"
#include "frames/FrameRequest.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/Context.h"
#include "imaging/core/PixelType.h"
#include "time/TimeCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using TOVA::AudioClip;
using ClipPtr = boost::shared_ptr<AudioClip>;

// A mono 16-bit WAV file of `samples` samples at `rate` Hz.
std::string writeWav(pellix::test::TempDir const& dir, char const* name, int samples, std::uint32_t rate)
{
    // Writing the same name again replaces the file, which the saved-range test uses to shorten a
    // clip's sound under an unchanged path.
    std::string const path = dir.file(name);
    pellix::test::WavFileBuilder()
        .fmt(1, 1, rate, 16)
        .data(pellix::test::WavFileBuilder::samples(samples, 1, 2))
        .write(path);
    return path;
}

// Passes no frame rate, so the constructor's default applies; the length test expects it to be
// 24000/1001.
ClipPtr audioClip(std::string const& path)
{
    return ClipPtr(new AudioClip(QString::fromStdString(path)));
}

// Restores the class-wide display picture a test replaced.
struct DisplayImageGuard
{
    // Must be constructed before the test calls setDisplayImage, or it would save the replacement.
    // The destructor also runs when a failed ASSERT leaves the test early.
    DisplayImageGuard() : saved(AudioClip::displayImage()) {}
    ~DisplayImageGuard() { AudioClip::setDisplayImage(saved); }
    boost::shared_ptr<TOVA::TovaZarnImage> saved;
};

// A clip of a missing file with the contexts its decode graph is built and run in.
struct GraphSetup
{
    GraphSetup()
    {
        // The context keeps a pointer to a member of this struct, so the setup has to stay in
        // place while its graphs are built and run.
        context.imageProcessingContext = &processing;
        request.pixelType = int(ZarnImageProcessing::PixelType_BGR8);
    }
    ZarnImageProcessing::Context processing{1};
    TOVA::Context context;
    ClipPtr const clip{new AudioClip("/nonexistent/take.wav")};
    TOVA::FrameContext request;
};

boost::shared_ptr<TOVA::TovaZarnImage> pictureOf(int width, int height)
{
    boost::shared_ptr<TOVA::TovaZarnImage> image(new TOVA::TovaZarnImage(width, height, ZarnImage::BGR8));
    auto* bytes = reinterpret_cast<unsigned char*>(image->getImageBuffer());
    // For the 4 by 2 picture used below, the 24 bytes run from 1 to 162, all different and none
    // zero, so neither black nor reordered pixels can pass for it.
    for (int i = 0; i < width * height * 3; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    return image;
}

TEST(AudioClipTest, AudioPathsAndTheirAudioObjects)
{
    // Letter case does not matter, and neither does the dot: "takeWAV" counts by its last letters
    // alone.
    for (char const* path : {"/m/take.WAV", "/m/song.Mp3", "/m/clip.wav", "/m/takeWAV"})
        EXPECT_TRUE(AudioClip::isAudioPath(path)) << path;
    EXPECT_FALSE(AudioClip::isAudioPath("/m/take.aiff"));
    // The path alone decides this, since neither file exists.
    EXPECT_TRUE(ClipPtr(new AudioClip("/m/missing.wav"))->isExternalAudio());
    EXPECT_FALSE(ClipPtr(new AudioClip("/m/take.aiff"))->isExternalAudio());
}

TEST(AudioClipTest, LengthInFramesFollowsTheSamplesAtTheVideoRate)
{
    pellix::test::TempDir dir;
    ClipPtr const clip = audioClip(writeWav(dir, "ten_seconds.wav", 480000, 48000));
    EXPECT_EQ(clip->getClipType(), 4);
    EXPECT_TRUE(clip->is_loaded());
    EXPECT_EQ(clip->audio_sample_rate(), 48000u);
    EXPECT_EQ(clip->audio_sample_count(), 480000u);
    EXPECT_EQ(clip->audio_sample_size(), 16u);
    // 480000 samples at 48000 Hz last 10 s, which is 239.76 frames at 24000/1001 and rounds to
    // 240. The out point is inclusive, hence 239.
    EXPECT_EQ(clip->frame_count(), 240);
    EXPECT_EQ(clip->getIn(), 0);
    EXPECT_EQ(clip->getOut(), 239);
    EXPECT_EQ(clip->name(), QStringLiteral("ten_seconds"));
    EXPECT_EQ(clip->frame_size(TOVA::Mode(1)), QSize(62, 62));

    auto const item = [&clip](ClipMetadata::Key key) { return clip->getMetadata()->getItem(key).value; };
    EXPECT_EQ(item(ClipMetadata::FramerateNumerator).toString(), QStringLiteral("24000"));
    EXPECT_EQ(item(ClipMetadata::FramerateDenominator).toString(), QStringLiteral("1001"));
    EXPECT_EQ(item(ClipMetadata::VideoFrameCount).toInt(), 240);
    EXPECT_EQ(item(ClipMetadata::AudioChannelCount).toInt(), 1);
    EXPECT_EQ(item(ClipMetadata::FilePath).toString(), QString::fromStdString(dir.file("ten_seconds.wav")));
    EXPECT_EQ(item(ClipMetadata::EdgeTimecodeStart).toString(), QStringLiteral("00:00:00:00"));
    // The end code names the last frame, 239, while the duration counts all 240; both count 24
    // frames to a second.
    EXPECT_EQ(item(ClipMetadata::EdgeTimecodeEnd).toString(), QStringLiteral("00:00:09:23"));
    EXPECT_EQ(item(ClipMetadata::DurationTimecode).toString(), QStringLiteral("00:00:10:00"));

    // Rounding to nearest, and never below one frame.
    ClipPtr const tiny = audioClip(writeWav(dir, "tiny.wav", 10, 48000));
    // Ten samples are about 0.005 of a frame, which would round to zero.
    EXPECT_EQ(tiny->frame_count(), 1);
    // 3600 samples last 0.075 s, about 1.8 frames, so cutting off the fraction would give 1
    // instead of 2.
    ClipPtr const twoFrames = audioClip(writeWav(dir, "two_frames.wav", 3600, 48000));
    EXPECT_EQ(twoFrames->frame_count(), 2);
}

TEST(AudioClipTest, AFileWithoutAudioLeavesTheClipUnloaded)
{
    ClipPtr const clip(new AudioClip("/nonexistent/take.wav"));
    EXPECT_FALSE(clip->is_loaded());
    EXPECT_FALSE(clip->error_text().isEmpty());
    // Without samples the clip still reports one frame, so its out point is 0 and not -1.
    EXPECT_EQ(clip->frame_count(), 1);
    EXPECT_EQ(clip->getOut(), 0);
    EXPECT_TRUE(clip->getMetadata()->items.isEmpty());
    // Knowing no length, it keeps the points it is given (a project's or sidecar's), as they were cut.
    clip->setInAndOut(100, 123);
    EXPECT_EQ(clip->getIn(), 100);
    EXPECT_EQ(clip->getOut(), 123);
    clip->setIn(1000);
    clip->setOut(2000);
    EXPECT_EQ(clip->getIn(), 1000);
    EXPECT_EQ(clip->getOut(), 2000);
}

// Offline sound given the start its points count from (an edit list's source label) names its frames by
// it, of either kind, and a copy keeps it; without one it counts from zero as before.
TEST(AudioClipTest, AClipWithoutItsFileCountsItsTimeCodeFromTheStartItWasGiven)
{
    ClipPtr const clip(new AudioClip("/nonexistent/B007_C013_0622ZZ", 25, 1));
    ASSERT_FALSE(clip->is_loaded());
    TimeCode code;
    // No start is set yet: frame 250 at 25 frames a second is ten seconds from zero.
    clip->getAbsoluteTimeCode(code, 250);
    EXPECT_EQ(code.toString(), "00:00:10:00");
    // The start is added to the frame's own time, so frame 250 becomes 14:22:20:00 and frame 0
    // reads as the start itself. It is set before the copy is made, which has to carry it along.
    clip->getMetadata()->items[ClipMetadata::AbsoluteTimecodeStart].value = QStringLiteral("14:22:10:00");
    for (boost::shared_ptr<TOVA::Clip> const& held :
         {boost::shared_ptr<TOVA::Clip>(clip), clip->copy(false, false)}) {
        TimeCode absolute;
        TimeCode edge;
        held->getAbsoluteTimeCode(absolute, 250);
        held->getEdgeTimeCode(edge, 0);
        EXPECT_EQ(absolute.toString(), "14:22:20:00");
        EXPECT_EQ(edge.toString(), "14:22:10:00");
    }
}

TEST(AudioClipTest, InAndOutPointsStayInsideTheClip)
{
    pellix::test::TempDir dir;
    ClipPtr const clip = audioClip(writeWav(dir, "take.wav", 480000, 48000));
    // A point past the end is pulled back to the last frame, 239.
    clip->setIn(1000);
    EXPECT_EQ(clip->getIn(), 239);
    clip->setOut(1000);
    EXPECT_EQ(clip->getOut(), 239);
    // An out point before the in point is raised to it, leaving a one-frame range at 10. Both
    // points move together, so the 239 left by the calls above does not get in the way.
    clip->setInAndOut(10, 5);
    EXPECT_EQ(clip->getIn(), 10);
    EXPECT_EQ(clip->getOut(), 10);
    clip->setInAndOut(20, 100);
    EXPECT_EQ(clip->getIn(), 20);
    EXPECT_EQ(clip->getOut(), 100);
}

// An edit saved with a ten-second file, read back with a one-second file of the same name (re-delivered,
// half copied): the points stay as saved, later edits reach as far as the saved range and no further, and a
// copy (a split, the viewer's) keeps the range. A range inside the file is read as it always was.
TEST(AudioClipTest, ARangeItsSidecarSavedIsKeptWhenTheFileIsShorterNow)
{
    pellix::test::TempDir dir;
    std::string const path = writeWav(dir, "take.wav", 480000, 48000);
    QByteArray saved;
    {
        ClipPtr const whole = audioClip(path);
        whole->setInAndOut(20, 200);
        ASSERT_TRUE(whole->saveToVmk(saved)) << whole->getVmkErrorMessage().toStdString();
    }
    // One second of sound at the same path is 23.976 frames, rounded to 24, so the saved out point
    // of 200 now lies far past the end.
    writeWav(dir, "take.wav", 48000, 48000);
    ClipPtr const shorter = audioClip(path);
    ASSERT_EQ(shorter->frame_count(), 24);
    ASSERT_TRUE(shorter->loadVmk(saved)) << shorter->getVmkErrorMessage().toStdString();
    EXPECT_EQ(shorter->getIn(), 20);
    EXPECT_EQ(shorter->getOut(), 200);
    // Saves from the shortened clip and reads back once more, so the range must survive a second
    // round trip and not just the first.
    QByteArray again;
    ASSERT_TRUE(shorter->saveToVmk(again));
    ClipPtr const reread = audioClip(path);
    ASSERT_TRUE(reread->loadVmk(again));
    EXPECT_EQ(reread->getOut(), 200);

    // The limit is now the saved out point, 200, and not the file's last frame, 23.
    shorter->setOut(230);
    EXPECT_EQ(shorter->getOut(), 200);
    // Narrowing the range does not lower that limit, as the copy shows: its out point is 150, yet
    // 199 is accepted.
    shorter->setInAndOut(5, 150);
    EXPECT_EQ(shorter->getIn(), 5);
    EXPECT_EQ(shorter->getOut(), 150);
    auto const copy = boost::dynamic_pointer_cast<AudioClip>(shorter->copy(false, false));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getOut(), 150);
    copy->setOut(199);
    EXPECT_EQ(copy->getOut(), 199);

    ClipPtr const inside = audioClip(path);
    // A saved range of 3 to 9 fits in the 24 frames, so the file's end remains the limit and 100
    // becomes 23.
    inside->setSavedInAndOut(3, 9);
    EXPECT_EQ(inside->getOut(), 9);
    inside->setOut(100);
    EXPECT_EQ(inside->getOut(), 23);
}

TEST(AudioClipTest, EdgeTimeCodesCountFromFrameZero)
{
    pellix::test::TempDir dir;
    ClipPtr const clip = audioClip(writeWav(dir, "take.wav", 480000, 48000));
    TimeCode code;
    EXPECT_TRUE(clip->getEdgeTimeCode(code, 0));
    EXPECT_EQ(code.toString(), QStringLiteral("00:00:00:00"));
    // Time codes count 24 frames to a second although the rate is 24000/1001, so frame 48 reads as
    // exactly two seconds.
    EXPECT_TRUE(clip->getPreferredTimeCode(code, 48));
    EXPECT_EQ(code.toString(), QStringLiteral("00:00:02:00"));
}

TEST(AudioClipTest, MarkersCopiesAndMetadata)
{
    pellix::test::TempDir dir;
    std::string const path = writeWav(dir, "take.wav", 480000, 48000);
    QList<boost::shared_ptr<K7QMarker>> markers{MarkerFactory::makeMarker(5, 0, "a", "", ""),
                                                MarkerFactory::makeMarker(12, 0, "b", "", "")};
    ClipPtr const clip(new AudioClip(QString::fromStdString(path), 24000, 1001, &markers));
    ASSERT_EQ(clip->getMarkers().size(), 2);
    // The clip makes its own marker objects, so it does not share the caller's.
    EXPECT_NE(clip->getMarkers().first(), markers.first());
    QString const id = clip->getId();

    // Each marker yields a clip whose in and out points are both the marked frame. These clips
    // keep the original's id, whereas copy() below gives a new one.
    QList<boost::shared_ptr<TOVA::Clip>> const marked = clip->getMarkedFramesAsClips();
    ASSERT_EQ(marked.size(), 2);
    EXPECT_EQ(marked[0]->getIn(), 5);
    EXPECT_EQ(marked[0]->getOut(), 5);
    EXPECT_EQ(marked[1]->getIn(), 12);
    EXPECT_EQ(marked[1]->getOut(), 12);
    EXPECT_EQ(marked[0]->getId(), id);
    EXPECT_NE(marked[0], clip);

    clip->setCustomSize(QSize(320, 180));
    clip->set_audio_channel_mask(1);
    auto const copy = boost::dynamic_pointer_cast<AudioClip>(clip->copy(false, false));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->frame_count(), 240);
    EXPECT_EQ(copy->source_size(), QSize(320, 180));
    EXPECT_EQ(copy->audio_channel_mask(), 1u);
    EXPECT_EQ(copy->getMarkers().size(), 2);
    // Separate audio objects mean the copy does not share the original's; the signal check at the
    // end shows that the new one is connected to the copy.
    EXPECT_NE(copy->getBaseAudio(), clip->getBaseAudio());
    EXPECT_NE(copy->getId(), id);

    ClipPtr const other(new AudioClip(QString::fromStdString(path), 30000, 1001, nullptr));
    other->addMarker(MarkerFactory::makeMarker(1, 0, "c", "", ""));
    // Markers are added to those already there, 1 + 2 = 3, while the frame rate and custom size
    // are replaced. The channel mask is not carried over, unlike in copy().
    other->copyMetadata(clip);
    EXPECT_EQ(other->getMarkers().size(), 3);
    EXPECT_EQ(other->frame_rate_ex().numerator, 24000u);
    EXPECT_EQ(other->source_size(), QSize(320, 180));
    EXPECT_NE(other->audio_channel_mask(), 1u);

    // The copy's audio object is its own and still tells the clip about changes.
    int changes = 0;
    copy->externalAudioChanged.connect([&changes] { ++changes; });
    copy->getBaseAudio()->audioChanged();
    EXPECT_EQ(changes, 1);
}

TEST(AudioClipTest, SidecarBytesCarryMarkersAndUserMetadata)
{
    pellix::test::TempDir dir;
    std::string const path = writeWav(dir, "take.wav", 480000, 48000);
    ClipPtr const clip = audioClip(path);
    clip->addMarker(MarkerFactory::makeMarker(7, 0, "slate", "", ""));
    clip->getZarnInfo()->setValue("scene", "12", "string");
    QByteArray bytes;
    ASSERT_TRUE(clip->saveToVmk(bytes)) << clip->getVmkErrorMessage().toStdString();
    EXPECT_FALSE(bytes.isEmpty());

    ClipPtr const loaded = audioClip(path);
    ASSERT_TRUE(loaded->loadVmk(bytes)) << loaded->getVmkErrorMessage().toStdString();
    ASSERT_EQ(loaded->getMarkers().size(), 1);
    EXPECT_EQ(loaded->getMarkers().first()->getFrameNumber(), 7);
    EXPECT_EQ(loaded->getZarnInfo()->getString("scene"), QStringLiteral("12"));

    // Bytes that are not a sidecar make the load return false and leave an error message.
    EXPECT_FALSE(loaded->loadVmk(QByteArray("not a sidecar")));
    EXPECT_FALSE(loaded->getVmkErrorMessage().isEmpty());
}

TEST(AudioClipTest, ViewerGetsThePictureAtItsOwnSizeAndExportsGetBlack)
{
    DisplayImageGuard guard;
    AudioClip::setDisplayImage(pictureOf(4, 2));
    GraphSetup setup;
    ClipPtr const& clip = setup.clip;
    TOVA::FrameContext& request = setup.request;
    TOVA::OutputRequest output;
    output.width = 1920;
    output.height = 1080;
    // The output size differs from the picture's, so the checks can tell which of the two a graph
    // used.
    request.outputs.push_back(output);

    std::string key;
    unsigned long width = 0, height = 0;
    // The call fills in key, width and height. The picture keeps its own 4 by 2 size, which the
    // key repeats, and is not scaled to 1920 by 1080.
    auto root = clip->createDecodeGraph(&setup.context, request, key, width, height);
    ASSERT_TRUE(root);
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(key, "SI4:2");
    auto image = pellix::test::runSourceGraph(root, &setup.processing);
    ASSERT_TRUE(image);
    auto const* picture = reinterpret_cast<unsigned char const*>(AudioClip::displayImage()->getImageBuffer());
    EXPECT_EQ(pellix::test::pixelBytes(*image), std::vector<std::uint8_t>(picture, picture + 4 * 2 * 3));

    // These two request kinds get black at the requested output size in place of the picture.
    for (int kind : {3, 4}) {
        request.requestKind = kind;
        // Emptied so that the key compared below comes from this call alone.
        key.clear();
        root = clip->createDecodeGraph(&setup.context, request, key, width, height);
        ASSERT_TRUE(root);
        EXPECT_EQ(key, "BC1920:1080");
        image = pellix::test::runSourceGraph(root, &setup.processing);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 1920u);
        auto const bytes = pellix::test::pixelBytes(*image);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
    }

    CLIP::frame_t frame(clip, 0, 0);
    frame.requestType = TOVA::RequestViewer;
    // Compares pointers: the viewer is handed the shared picture itself, not a copy.
    EXPECT_EQ(clip->getFrame(frame).image, AudioClip::displayImage());
    frame.requestType = TOVA::RequestExport;
    TOVA::Frame const black = clip->getFrame(frame, 16, 8, ZarnImage::BGR8);
    ASSERT_TRUE(black.image);
    EXPECT_EQ(black.image->getImageWidth(), 16);
    EXPECT_EQ(clip->getFrameList(frame).size(), 1);
}

TEST(AudioClipTest, WithoutAPictureTheViewerGetsBlack)
{
    DisplayImageGuard guard;
    // An image of zero size stands for having no picture.
    AudioClip::setDisplayImage(
        boost::shared_ptr<TOVA::TovaZarnImage>(new TOVA::TovaZarnImage(0, 0, ZarnImage::PixelType(0))));
    GraphSetup setup;
    ClipPtr const& clip = setup.clip;
    TOVA::FrameContext& request = setup.request;
    std::string key;
    unsigned long width = 0, height = 0;
    auto const root = clip->createDecodeGraph(&setup.context, request, key, width, height);
    ASSERT_TRUE(root);
    // The request lists no output, so black falls back to 62 by 62, the frame size the length test
    // expects.
    EXPECT_EQ(key, "BC62:62");
    auto const image = pellix::test::runSourceGraph(root, &setup.processing);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 62u);

    CLIP::frame_t frame(clip, 0, 0);
    // Asking for a frame directly, without a size, has to give the same width as the graph.
    TOVA::Frame const shown = clip->getFrame(frame);
    ASSERT_TRUE(shown.image);
    EXPECT_EQ(shown.image->getImageWidth(), 62);
}

} // namespace
