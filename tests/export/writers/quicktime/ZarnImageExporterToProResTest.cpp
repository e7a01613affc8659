// The ProRes movie exporter over a generated raw clip with two audio tracks: frames the encoder node made
// go through the image output into each frame's image and on into one movie, which ffprobe and ffmpeg read
// back; the exporter data, the time code, the sound's sample counts and the runs that must leave no movie.
#include "export/writers/quicktime/ZarnImageExporterToProRes.h"

#include "core/WidgetApplication.h"
#include "export/writers/GeneratedSoundClip.h"
#include "export/writers/encode/ProResEncoderComponent.h"
#include "imaging/core/Context.h"
#include "platform/k7qsdk/writer/Synth.h"
#include "support/FailingDisk.h"
#include "time/FrameSampleRule.h"
#include "timeline/ImageOutput_ZarnImage_Component.h"
#include "timeline/TimeLine_Core.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

using namespace ZarnImageProcessing;
using writertest::runTool;

namespace {

// Packs a four-letter code with its first letter in the top byte, so "apch" gives 0x61706368,
// which is the 1634755432 found in the exporter data below. The array length of 5, four letters
// and the closing zero, keeps literals of another length from compiling.
constexpr std::uint32_t code(char const (&c)[5])
{
    return std::uint32_t(std::uint8_t(c[0])) << 24 | std::uint32_t(std::uint8_t(c[1])) << 16 |
           std::uint32_t(std::uint8_t(c[2])) << 8 | std::uint32_t(std::uint8_t(c[3]));
}

// The i-th big-endian 32-bit value of decoded sound.
std::int32_t bigEndian32(QByteArray const& bytes, std::size_t i)
{
    // Value i starts at byte 4 * i. The bytes are read as unsigned, or a high one would spread its
    // sign over the others when they are joined.
    auto const* b = reinterpret_cast<std::uint8_t const*>(bytes.constData()) + i * 4;
    return std::int32_t(std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 |
                        b[3]);
}

// 10-bit R, G, B of pixel (x, y) of frame f: smooth ramps that move with the frame.
int component(int x, int y, int f, int c)
{
    // The largest value these tests reach is at x 63, y 31, frame 19 and blue: 64 + 252 + 93 + 95
    // + 300 = 804. That is below 1024, so the parts can be packed into 10 bits each without a
    // mask. A larger picture or a longer run has to keep to this limit.
    return 64 + x * 4 + y * 3 + f * 5 + c * 150;
}

// Gives each test its own temporary folder, log sink and processing context. A test makes a clip
// and a timeline, sets up an exporter and then calls exportMovie, or calls preProcessing, process
// and postProcessing itself where it has to stop or look in between.
class ZarnImageExporterToProResTest : public ::testing::Test
{
protected:
    ZarnImageExporterToProResTest() : lines(boost::make_shared<pellix::test::CapturingSink>())
    {
        // Qt allows one application object at a time in a process, so the tests share it.
        testapplication::shared<QApplication>("test_export_writers");
        Logger::Instance().setLogLevel(11);
        Logger::Instance().addSink(lines);
    }
    // The logger is one object for the whole process. Without this step the sink of a finished
    // test would still receive the lines of the next one.
    ~ZarnImageExporterToProResTest() override { Logger::Instance().removeAllSinks(); }

    static constexpr int kWidth = 64;
    static constexpr int kHeight = 32;

    boost::shared_ptr<TOVA::K7QClip> clip(std::uint32_t num, std::uint32_t den, std::uint64_t frames)
    {
        // The count goes up with each call, so clips in the same folder get different numbers.
        // spec is handed over by address and later describes the tone that the movie's sound is
        // compared with, so a test has to compare before it makes its next clip.
        return writertest::generatedSoundClip(dir.path(), unsigned(++clips), num, den, frames, 48000, &spec);
    }

    // Frame f as the graph's ProRes node and image output hand it to the exporter.
    boost::shared_ptr<TOVA::TovaZarnImage> encodedFrame(boost::shared_ptr<ExportContext> const& context, int f)
    {
        // The encoder's input is built by hand as r210, one 32-bit big-endian word for each pixel:
        // 64 * 4 = 256 bytes a row and 8192 for the picture.
        auto input = boost::make_shared<HostImageParameter>();
        input->width = kWidth;
        input->height = kHeight;
        input->pixelType = PixelType_r210;
        input->stride = kWidth * 4;
        input->bufferSize = input->stride * kHeight;
        auto* data = new std::uint8_t[input->bufferSize];
        // The buffer is held as a void pointer, and delete[] needs the real element type, so the
        // deleter casts back first.
        input->buffer = boost::shared_ptr<void>(data, [](void* p) { delete[] static_cast<std::uint8_t*>(p); });
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Red takes bits 20 to 29, green 10 to 19 and blue 0 to 9. The first pixel of
                // frame 0 is 64, 214, 364, which packs to 0x0403596C and is stored as the bytes 04
                // 03 59 6C.
                std::uint32_t const px = std::uint32_t(component(x, y, f, 0)) << 20 |
                                         std::uint32_t(component(x, y, f, 1)) << 10 |
                                         std::uint32_t(component(x, y, f, 2));
                std::uint8_t* p = data + (y * kWidth + x) * 4;
                p[0] = std::uint8_t(px >> 24), p[1] = std::uint8_t(px >> 16), p[2] = std::uint8_t(px >> 8),
                p[3] = std::uint8_t(px);
            }
        // The results of the encoder become the parameters of the output component, which passes
        // them on into the image named in setup. EXPECT is used because ASSERT cannot leave a
        // function that returns a value.
        ProResEncoderComponent encoder(&processing, context);
        encoder.addParameters({input});
        EXPECT_TRUE(encoder.process());
        auto image = boost::make_shared<TOVA::TovaZarnImage>(std::uint64_t(kWidth), std::uint64_t(kHeight),
                                                             ZarnImage::RGB16I);
        ImageOutput_ZarnImage_Component output(&processing);
        output.setup(image);
        output.addParameters(encoder.results);
        EXPECT_TRUE(output.process());
        return image;
    }

    SettingsGroup group(QString const& name, int clipIn = 0, int useEdgeCode = 0)
    {
        // The folder and name have to agree with moviePath, which builds the same path again to
        // find the finished movie.
        SettingsGroup g = writertest::groupFor(QString::fromStdString(dir.path()) + "/out", name);
        g.outputOptions->width = kWidth;
        g.outputOptions->height = kHeight;
        g.outputOptions->clipIn = clipIn;
        g.outputOptions->useEdgeCode = useEdgeCode;
        return g;
    }

    // Runs a whole export of `frames` frames; the exporter's post-processing result.
    bool exportMovie(ZarnImageExporterToProRes& exporter, SettingsGroup& g,
                     boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline, int frames,
                     std::uint32_t codec = code("apch"), int firstSourceFrame = 0)
    {
        // The codec has to be the one given to setExporterData: the exporter names its own codec
        // in the movie, while this context decides how the frames are really encoded. One context
        // serves the whole run.
        std::uint32_t pixelType = 0;
        auto const context = ProResEncoderComponent::createContext(codec, pixelType, 1, 1005);
        if (!exporter.preProcessing(g))
            return false;
        OutputTransformSettings::OutputTransformSettings_t ots;
        for (int f = 0; f < frames; ++f) {
            // f counts the movie's frames from 0, while firstSourceFrame + f is the place in the
            // source. An export from source frame 30 passes 0 with 30, then 1 with 31.
            MediaFrame const frame = make_mediaframe(timeline->getFirstClip(), g, encodedFrame(context, f), f,
                                                     firstSourceFrame + f, ots);
            if (!exporter.process(frame))
                return false;
        }
        return exporter.postProcessing(g);
    }

    static QJsonObject probe(QString const& path) { return writertest::probeJson(path); }

    // Takes the first stream of the type. Without one it returns an empty object, which the time
    // code test uses to show that there is no sound track.
    static QJsonObject streamOf(QJsonObject const& info, QString const& type)
    {
        for (auto const& s : info["streams"].toArray())
            if (s.toObject()["codec_type"].toString() == type)
                return s.toObject();
        return {};
    }

    QString moviePath(QString const& name) const
    {
        return QString::fromStdString(dir.path()) + "/out/" + name + ".mov";
    }

    // Every file below the output folder, so a run that must leave nothing is seen to.
    QStringList outputFiles() const
    {
        QStringList found;
        QDirIterator it(QString::fromStdString(dir.path()) + "/out", QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the context
    // and this test's hold on the sink.
    pellix::test::TempDir dir;
    boost::shared_ptr<pellix::test::CapturingSink> lines;
    Context processing{2};
    k7q::ClipSpec spec;
    int clips = 0;
};

} // namespace

TEST(ZarnImageExporterToProResSettings, ExporterDataChoosesCodecAndChannelLayout)
{
    struct Case
    {
        char const* data;
        std::uint32_t codec;
        bool forceMono;
        bool frameRateFlag;
    };
    // The codec is always the format's, which the encoder writes the frames with.
    for (Case const& c : {
             Case{"<QuickTime/>", code("ap4x"), true, false},
             Case{"<QuickTime><ProResCodecType value=\"1634755432\"/><ForceMonoAudioChannels value=\"0\"/>"
                  "<FrameRate value=\"2\"/></QuickTime>",
                  code("ap4x"), false, true},
             Case{"<QuickTime><ProResCodecType value=\"hq\"/><ForceMonoAudioChannels "
                  "value=\"x\"/></QuickTime>",
                  code("ap4x"), true, false},
             Case{"<QuickTime><unclosed>", code("ap4x"), false, false},
         }) {
        // A new exporter for each case keeps one case's settings out of the next. The second case
        // names apch in its data and still gets ap4x. Data that parses but has no usable mono
        // value gives forced mono, whereas data that does not parse gives none.
        ZarnImageExporterToProRes exporter;
        exporter.setExporterData(QString::fromLatin1(c.data), code("ap4x"));
        EXPECT_EQ(exporter.codec(), c.codec) << c.data;
        EXPECT_EQ(exporter.forceMono(), c.forceMono) << c.data;
        EXPECT_EQ(exporter.frameRateFlag(), c.frameRateFlag) << c.data;
    }
    // The kind is a small number for a known ProRes code and -1 for any code that is not one, such
    // as avc1.
    EXPECT_EQ(ZarnImageExporterToProRes::codecKind(code("apcn")), 5);
    EXPECT_EQ(ZarnImageExporterToProRes::codecKind(code("ap4h")), 2);
    EXPECT_EQ(ZarnImageExporterToProRes::codecKind(code("avc1")), -1);

    // The semicolon before the frames is accepted like a colon, and the four parts are taken as
    // written.
    timecode_t tc;
    TimeCodeToFrame(QStringLiteral("01:02:03;24"), tc);
    EXPECT_EQ((std::vector<int>{tc.hours, tc.minutes, tc.seconds, tc.frames}), (std::vector<int>{1, 2, 3, 24}));
}

// What ffprobe and ffmpeg make of a HQ export at the two rates whose sound does not divide evenly.
TEST_F(ZarnImageExporterToProResTest, HqExportOfARawClipReadsBackFrameForFrameWithItsSound)
{
    struct Case
    {
        std::uint32_t num;
        std::uint32_t den;
        int chunk;
        char const* timecode;
    };
    int const frames = 20;
    // A frame lasts 1601.6 or 800.8 samples at 48000, and both chunk lengths come to a whole
    // 24024: 15 * 1601.6 and 30 * 800.8. With 20 frames the first rate has one full chunk and a
    // tail of 5 frames. The second never fills its chunk of 30, so its whole sound is a tail.
    for (Case const& c : {Case{30000, 1001, 15, "01:00:00;00"}, Case{60000, 1001, 30, "01:00:00;00"}}) {
        SCOPED_TRACE(c.num);
        auto const raw = clip(c.num, c.den, frames);
        auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(raw, false);
        ZarnImageExporterToProRes exporter;
        exporter.setTimeLine(timeline);
        exporter.setExporterData("<QuickTime><ProResCodecType value=\"1634755432\"/>"
                                 "<ForceMonoAudioChannels value=\"0\"/></QuickTime>",
                                 code("apch"));
        // Each bit set in the mask selects one sound channel: 0x3 gives two here, 0x1 gives one in
        // the chunk test, and 0 gives a movie without sound.
        exporter.setAudioChannelMask(0x3);
        ASSERT_EQ(exporter.channelCount(), 2);
        // Both rates write to the same folder, so the rate goes into the name.
        QString const name = QStringLiteral("hq%1").arg(c.num);
        SettingsGroup g = group(name);
        ASSERT_TRUE(exportMovie(exporter, g, timeline, frames)) << exporter.getLastError();
        EXPECT_EQ(exporter.audioChunk(), c.chunk);
        QString const path = moviePath(name);
        EXPECT_EQ(exporter.getArbitraryFilename(), path);

        QJsonObject const info = probe(path);
        QJsonObject const video = streamOf(info, "video");
        EXPECT_EQ(video["codec_name"].toString(), "prores");
        EXPECT_EQ(video["profile"].toString(), "HQ");
        EXPECT_EQ(video["codec_tag_string"].toString(), "apch");
        EXPECT_EQ(video["color_primaries"].toString(), "bt709");
        EXPECT_EQ(video["color_transfer"].toString(), "bt709");
        EXPECT_EQ(video["color_space"].toString(), "bt709");
        EXPECT_EQ(video["nb_frames"].toString(), QString::number(frames));
        EXPECT_EQ(video["r_frame_rate"].toString(), QStringLiteral("%1/%2").arg(c.num).arg(c.den));
        QJsonObject const audio = streamOf(info, "audio");
        EXPECT_EQ(audio["codec_name"].toString(), "pcm_s32be");
        EXPECT_EQ(audio["sample_rate"].toString(), "48000");
        EXPECT_EQ(audio["channels"].toInt(), 2);
        EXPECT_EQ(audio["channel_layout"].toString(), "stereo");
        QJsonObject const data = streamOf(info, "data");
        EXPECT_EQ(data["codec_tag_string"].toString(), "tmcd");
        // Semicolons are turned into colons on both sides, so the digits are compared and the
        // separator is left open.
        EXPECT_EQ(data["tags"].toObject()["timecode"].toString().replace(';', ':'),
                  QString::fromLatin1(c.timecode).replace(';', ':'));
        // At the first rate the picture lasts 20 * 1001 / 30000 = 0.6673 seconds, and 32032
        // samples at 48000 last the same. The margin of a millisecond is 48 samples, far below the
        // 800 or more of a frame, so one lost frame of sound would show.
        EXPECT_NEAR(audio["duration"].toString().toDouble(), video["duration"].toString().toDouble(), 1e-3);
        // The time code track's one sample spans the movie.
        EXPECT_NEAR(data["duration"].toString().toDouble(), video["duration"].toString().toDouble(), 1e-3);

        // Decoding gives no message; every frame holds the pixels that went in.
        int status = -1;
        QByteArray const pixels = runTool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:v", "-f", "rawvideo",
                                                     "-pix_fmt", "rgb48le", "-"}, &status);
        EXPECT_EQ(status, 0);
        // Three 16-bit values for each pixel make 20 * 64 * 32 * 6 = 245760 bytes. A shorter
        // result has to stop the test here, as the loops below would read past its end.
        ASSERT_EQ(pixels.size(), frames * kWidth * kHeight * 6);
        auto const* rgb = reinterpret_cast<std::uint16_t const*>(pixels.constData());
        int worst = 0;
        for (int f = 0; f < frames; ++f)
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    for (int k = 0; k < 3; ++k) {
                        // The decoded values have 16 bits, and the shift by 6 brings them back to
                        // the 10 bits that went in: 804 * 64 = 51456 becomes 804 again.
                        int const got = rgb[((f * kHeight + y) * kWidth + x) * 3 + k] >> 6;
                        worst = std::max(worst, std::abs(got - component(x, y, f, k)));
                    }
        EXPECT_LE(worst, 8) << "HQ keeps the ramps within a few code values";
        EXPECT_TRUE(runTool("ffmpeg", {"-v", "error", "-i", path, "-f", "null", "-"}).isEmpty());

        // The sound holds the frame rule's samples, the clip's own tone at 24 bits.
        QByteArray const sound =
            runTool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-f", "s32be", "-"});
        TIMELINE::FrameRate const rate{c.num, c.den};
        std::int64_t const samples = TIMELINE::sampleOfFrame(frames, 48000, rate);
        // Two channels of 4 bytes each: 20 frames at the first rate are 32032 samples and so
        // 256256 bytes. The size is checked before the loop because bigEndian32 does not check its
        // index.
        ASSERT_EQ(sound.size(), samples * 2 * 4);
        std::vector<std::int32_t> tone(std::size_t(samples) * 2);
        k7q::synth::audioTone(tone.data(), 0, std::uint32_t(samples), spec);
        std::size_t mismatches = 0;
        // The tone is in 24-bit values, which the movie carries in the upper three bytes of each
        // 32-bit value. Shifting the signed value right by 8 drops the lowest byte and keeps the
        // sign.
        for (std::size_t i = 0; i < tone.size(); ++i)
            if (bigEndian32(sound, i) >> 8 != tone[i])
                ++mismatches;
        EXPECT_EQ(mismatches, 0u);
    }
}

// A clip's two sound channels on A1 and A2, A2 hidden with its eye: the movie's second channel is silent,
// as the viewer's player plays the timeline, and the first keeps the clip's tone.
TEST_F(ZarnImageExporterToProResTest, AHiddenSoundTrackIsSilentInTheMovie)
{
    int const frames = 12;
    auto const raw = clip(24, 1, frames);
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(raw, false);
    int const audio = timeline->audioTrackIdx();
    ASSERT_GE(audio, 1);
    // The second sound track is reached by index on the next line, so the test stops here if the
    // clip did not bring two.
    ASSERT_GE(timeline->getTracks().size(), audio + 2);
    timeline->getTracks().at(audio + 1)->setVisible(false);
    ZarnImageExporterToProRes exporter;
    exporter.setTimeLine(timeline);
    exporter.setExporterData("<QuickTime><ForceMonoAudioChannels value=\"0\"/></QuickTime>", code("apcn"));
    exporter.setAudioChannelMask(0x3);
    SettingsGroup g = group("hidden");
    ASSERT_TRUE(exportMovie(exporter, g, timeline, frames, code("apcn"))) << exporter.getLastError();
    QByteArray const sound =
        runTool("ffmpeg", {"-v", "error", "-i", moviePath("hidden"), "-map", "0:a", "-f", "s32be", "-"});
    // 12 frames at 24 a second are half a second, or 24000 samples in each channel.
    std::int64_t const samples = TIMELINE::sampleOfFrame(frames, 48000, TIMELINE::FrameRate{24, 1});
    ASSERT_EQ(sound.size(), samples * 2 * 4);
    std::vector<std::int32_t> tone(std::size_t(samples) * 2);
    k7q::synth::audioTone(tone.data(), 0, std::uint32_t(samples), spec);
    std::size_t shown = 0, hidden = 0;
    // The channels alternate, the first at 2 * i and the second at 2 * i + 1. The first is
    // compared at 24 bits, but the hidden one must be zero in all 32. Each comparison adds 0 or 1,
    // so the sums count the wrong samples.
    for (std::size_t i = 0; i < std::size_t(samples); ++i) {
        shown += bigEndian32(sound, 2 * i) >> 8 != tone[2 * i];
        hidden += bigEndian32(sound, 2 * i + 1) != 0;
    }
    EXPECT_EQ(shown, 0u) << "the shown track lost its sound";
    EXPECT_EQ(hidden, 0u) << "the hidden track sounds in the movie";
}

TEST_F(ZarnImageExporterToProResTest, SoundChunksFollowTheFrameRuleFrameByFrame)
{
    // At 29.97 frames 0 to 4 hold 1601, 1602, 1601, 1602, 1602 samples; a rounded count gives 1602 each.
    TIMELINE::FrameRate const ntsc{30000, 1001}, double_ntsc{60000, 1001};
    // A frame's count is the difference of two positions rounded down. 1601.6, 3203.2 and 4804.8
    // become 1601, 3203 and 4804, so the first three frames hold 1601, 1602 and 1601. After five
    // frames the position is whole again, 8008 or 4004 at the double rate, so the rounding does
    // not add up over a long movie.
    std::vector<std::int64_t> perFrame, perFrame59;
    for (int f = 0; f < 5; ++f) {
        perFrame.push_back(TIMELINE::samplesInFrame(f, 48000, ntsc));
        perFrame59.push_back(TIMELINE::samplesInFrame(f, 48000, double_ntsc));
    }
    EXPECT_EQ(perFrame, (std::vector<std::int64_t>{1601, 1602, 1601, 1602, 1602}));
    EXPECT_EQ(perFrame59, (std::vector<std::int64_t>{800, 801, 801, 801, 801}));

    // A timeline of 16 frames at 29.97 with chunk 15: the chunks cover frames 0-14 and frame 15 and hold
    // exactly the samples of those frames, so a one-frame tail keeps its sound.
    auto const raw = clip(30000, 1001, 16);
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(raw, false);
    ZarnImageExporterToProRes exporter;
    exporter.setTimeLine(timeline);
    exporter.setExporterData("<QuickTime/>", code("apcn"));
    exporter.setAudioChannelMask(0x1);
    SettingsGroup g = group("chunks");
    ASSERT_TRUE(exportMovie(exporter, g, timeline, 16, code("apcn")));
    EXPECT_TRUE(lines->contains("Adding audio samples at frame 0"));
    EXPECT_TRUE(lines->contains("Adding audio samples at frame 15"));
    // Frame 15 begins a new round of five frames and so holds 1601 samples, as frame 0 does. It is
    // the one frame left after the first chunk.
    EXPECT_TRUE(lines->contains("Samples per Frame: 1601, Frames to encode: 1, frames available: 1"));
    EXPECT_TRUE(lines->contains("Total samples for this chunk: 24024"));
    QJsonObject const audio = streamOf(probe(moviePath("chunks")), "audio");
    EXPECT_EQ(audio["channels"].toInt(), 1);
    // The two chunks together hold 24024 + 1601 = 25625 samples, which is 16 * 1601.6 = 25625.6
    // rounded down.
    EXPECT_EQ(audio["duration_ts"].toInt(), TIMELINE::sampleOfFrame(16, 48000, ntsc));
}

TEST_F(ZarnImageExporterToProResTest, TimecodeStartsAtTheFirstFramesSourceTimecode)
{
    // Edge code 02:00:00:00 plus source frame 30 at 24 fps.
    auto const raw = clip(24, 1, 40);
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(raw, false);
    // 30 frames at 24 a second are 1 second and 6 frames. They are added to 01:00:00:00 without
    // the edge code and to 02:00:00:00 with it.
    for (int edge : {0, 1}) {
        ZarnImageExporterToProRes exporter;
        exporter.setTimeLine(timeline);
        exporter.setExporterData("<QuickTime/>", code("apcn"));
        exporter.setAudioChannelMask(0);
        QString const name = QStringLiteral("tc%1").arg(edge);
        SettingsGroup g = group(name, 30, edge);
        // The 30 is given twice, as the clip-in of the settings above and as the source position
        // of the first frame here. The clip's 40 frames cover the two that are exported, 30 and
        // 31.
        ASSERT_TRUE(exportMovie(exporter, g, timeline, 2, code("apcn"), 30));
        QJsonObject const info = probe(moviePath(name));
        EXPECT_TRUE(streamOf(info, "audio").isEmpty()) << "no tracks selected, no sound track";
        EXPECT_EQ(streamOf(info, "data")["tags"].toObject()["timecode"].toString(),
                  edge ? "02:00:01:06" : "01:00:01:06");
        // The sink belongs to the test and not to the round, so this looks at the lines of both
        // rounds.
        EXPECT_FALSE(lines->contains("Adding audio samples"));
    }
}

TEST_F(ZarnImageExporterToProResTest, FailedRunsLeaveNoMovie)
{
    auto const raw = clip(25, 1, 8);
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(raw, false);
    std::uint32_t pixelType = 0;
    // Frames in the blocks below are encoded as apcn whatever codec the exporter was given, so a
    // failure comes from the exporter and not from the encoder.
    auto const context = ProResEncoderComponent::createContext(code("apcn"), pixelType, 1, 1005);
    OutputTransformSettings::OutputTransformSettings_t const ots;

    {
        // An unknown codec fails the first frame; later frames find no writer.
        ZarnImageExporterToProRes exporter;
        exporter.setTimeLine(timeline);
        exporter.setExporterData("<QuickTime/>", code("apcn"));
        // The later call counts: even with data that does not parse, the codec passed beside it is
        // taken over. preProcessing still succeeds, as the codec is first looked up when the first
        // frame comes.
        exporter.setExporterData("<bad", code("avc1"));
        SettingsGroup g = group("unknown");
        ASSERT_TRUE(exporter.preProcessing(g));
        EXPECT_FALSE(exporter.process(make_mediaframe(raw, g, encodedFrame(context, 0), 0, 0, ots)));
        EXPECT_EQ(exporter.getLastError(), ZarnImageProcessor::CodecNotFound);
        EXPECT_FALSE(exporter.process(make_mediaframe(raw, g, encodedFrame(context, 1), 1, 1, ots)));
        EXPECT_TRUE(lines->contains("QuickTimeWriter is null."));
        // No writer was ever set up, so there is no movie to finish and the last step fails too.
        EXPECT_FALSE(exporter.postProcessing(g));
    }
    {
        // A frame without an encoded picture fails its process.
        ZarnImageExporterToProRes exporter;
        exporter.setTimeLine(timeline);
        exporter.setExporterData("<QuickTime/>", code("apcn"));
        SettingsGroup g = group("raw");
        ASSERT_TRUE(exporter.preProcessing(g));
        // This image did not go through encodedFrame, so it has pixels but carries no encoded
        // frame that could go into the movie.
        auto const plain = writertest::rgb16Image(kWidth, kHeight, [](int, int, int) { return std::uint16_t(0); });
        EXPECT_FALSE(exporter.process(make_mediaframe(raw, g, plain, 0, 0, ots)));
        EXPECT_EQ(exporter.getLastError(), ZarnImageProcessor::InternalError);
        exporter.cancel();
        EXPECT_FALSE(exporter.postProcessing(g));
    }
    {
        // A cancelled run drops its movie.
        ZarnImageExporterToProRes exporter;
        exporter.setTimeLine(timeline);
        exporter.setExporterData("<QuickTime/>", code("apcn"));
        exporter.setAudioChannelMask(1);
        SettingsGroup g = group("cancelled");
        ASSERT_TRUE(exporter.preProcessing(g));
        // Three accepted frames mean that a movie is already under way when cancel comes, so
        // postProcessing has to drop it rather than finish it.
        for (int f = 0; f < 3; ++f)
            ASSERT_TRUE(exporter.process(make_mediaframe(raw, g, encodedFrame(context, f), f, f, ots)));
        exporter.cancel();
        EXPECT_FALSE(exporter.postProcessing(g));
    }
    {
        // A name that climbs out of the folder gives no path.
        ZarnImageExporterToProRes exporter;
        exporter.setTimeLine(timeline);
        exporter.setExporterData("<QuickTime/>", code("apcn"));
        SettingsGroup g = group("../../escape");
        // The name passes here because the output path is first worked out with the first frame,
        // and that is where the error comes up.
        ASSERT_TRUE(exporter.preProcessing(g));
        EXPECT_FALSE(exporter.process(make_mediaframe(raw, g, encodedFrame(context, 0), 0, 0, ots)));
        EXPECT_EQ(exporter.getLastError(), ZarnImageProcessor::InvalidOutputPath);
    }
    // The blocks have ended by now, so their exporters are destroyed and anything left in the
    // folder would stay there.
    EXPECT_EQ(outputFiles(), QStringList());
}

// An overwrite whose output name is a link to a file elsewhere replaces the link with the movie and leaves
// the file it led to; the same for a link that leads nowhere.
TEST_F(ZarnImageExporterToProResTest, AnOverwriteReplacesALinkOfTheNameAndLeavesItsTarget)
{
    auto const raw = clip(24, 1, 2);
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(raw, false);
    QString const elsewhere = QString::fromStdString(dir.path()) + "/elsewhere.bin";
    for (bool const dangling : {false, true}) {
        SCOPED_TRACE(dangling);
        QString const name = dangling ? QStringLiteral("nowhere") : QStringLiteral("linked");
        // The second round needs a link to nothing, so the file made in the first round has to go.
        QFile::remove(elsewhere);
        // The end of this block closes the file, so its text is written out before the export
        // starts.
        if (!dangling) {
            QFile target(elsewhere);
            ASSERT_TRUE(target.open(QIODevice::WriteOnly));
            target.write("not a movie");
        }
        // No export has run yet to make the folder, and the link cannot be created without it.
        QDir().mkpath(QString::fromStdString(dir.path()) + "/out");
        ASSERT_TRUE(QFile::link(elsewhere, moviePath(name)));
        ZarnImageExporterToProRes exporter;
        exporter.setTimeLine(timeline);
        exporter.setExporterData("<QuickTime/>", code("apch"));
        SettingsGroup g = group(name);
        // This mode lets the export go ahead although the name is already taken by the link.
        g.outputOptions->fileCreationMode = 1;
        ASSERT_TRUE(exportMovie(exporter, g, timeline, 2)) << exporter.getLastErrorText().toStdString();
        // isSymLink looks at the name itself and not at what it leads to, so it shows that the
        // link is gone and not just that a movie can be read through it.
        EXPECT_FALSE(QFileInfo(moviePath(name)).isSymLink());
        EXPECT_EQ(streamOf(probe(moviePath(name)), "video")["codec_name"].toString(), "prores");
        if (dangling) {
            // Opening the dangling link for writing would have created this file, so its absence
            // shows that the movie was not written through the link.
            EXPECT_FALSE(QFileInfo::exists(elsewhere));
        } else {
            EXPECT_EQ(writertest::readAll(elsewhere), "not a movie");
        }
        // Hidden files are listed too, so a part file whose name starts with a dot would also be
        // seen.
        EXPECT_EQ(QDir(QString::fromStdString(dir.path()) + "/out").entryList(QDir::Hidden | QDir::Files),
                  QStringList{name + ".mov"})
            << "no part is left";
        // The listing above expects a single file, so the movie of this round must be gone before
        // the next one.
        QFile::remove(moviePath(name));
    }
}
