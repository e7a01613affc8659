// The Avid media exporter of 16-bit A R G B frames: which exporter data makes media, and an export whose
// frames, handed over out of order, come back from ffmpeg in order with their colours.
#include "export/writers/avid/ZarnImageExporterToAvid.h"

#include "core/WidgetApplication.h"
#include "export/writers/GeneratedSoundClip.h"
#include "timeline/TimeLine_Core.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

using writertest::runTool;

namespace {

// Frame f: every pixel the colour (R, G, B) = (100 + 60 f, 300, 700) in 10 bits, alpha full.
boost::shared_ptr<TOVA::TovaZarnImage> argbFrame(int w, int h, int f)
{
    // The buffer is filled as one run of w * h pixels with four 16-bit samples per pixel and no
    // gap between rows.
    auto image =
        boost::make_shared<TOVA::TovaZarnImage>(std::uint64_t(w), std::uint64_t(h), ZarnImage::ARGB16);
    std::uint16_t* p = image->getImageBuffer();
    for (std::size_t i = 0; i < std::size_t(w) * std::size_t(h); ++i) {
        p[4 * i] = 0xFFFF;
        // The shift puts a 10-bit value at the top of its 16-bit sample. Frame 3 has red 100 + 60
        // * 3 = 280, stored as 280 << 6 = 17920. Neighbouring frames differ by 60 steps of red,
        // far more than the tolerance of 4 used when they are read back.
        p[4 * i + 1] = std::uint16_t((100 + 60 * f) << 6);
        p[4 * i + 2] = std::uint16_t(300 << 6);
        p[4 * i + 3] = std::uint16_t(700 << 6);
    }
    return image;
}

} // namespace

TEST(ZarnImageExporterToAvid, ExporterDataNamesACodecAndARate)
{
    struct Case
    {
        char const* data;
        bool valid;
    };
    // The accepted bit width depends on the rate: 145 goes with 12 bits, while 220 is taken with
    // 10 bits or with no BitWidth at all, but not with 12. A rate outside the known ones, an empty
    // codec, a missing rate and text that is not XML are refused.
    for (Case const& c :
         {Case{"<AVID><Codec value=\"DNx\"/><BitRate value=\"36\"/></AVID>", true},
          Case{"<AVID><Codec value=\"DNx\"/><BitRate value=\"145\"/><BitWidth value=\"12\"/></AVID>", true},
          Case{"<AVID><Codec value=\"DNx\"/><BitRate value=\"220\"/></AVID>", true},
          Case{"<AVID><Codec value=\"DNx\"/><BitRate value=\"220\"/><BitWidth value=\"10\"/></AVID>", true},
          Case{"<AVID><Codec value=\"DNx\"/><BitRate value=\"220\"/><BitWidth value=\"12\"/></AVID>", false},
          Case{"<AVID><Codec value=\"DNx\"/><BitRate value=\"100\"/></AVID>", false},
          Case{"<AVID><Codec value=\"\"/><BitRate value=\"36\"/></AVID>", false},
          Case{"<AVID><Codec value=\"DNx\"/></AVID>", false}, Case{"not xml", false}})
        EXPECT_EQ(ZarnImageExporterToAvid::validCodecData(QString::fromLatin1(c.data)), c.valid) << c.data;
}

namespace {

// Short waits, so a frame that never comes is given up within seconds, while one handed over on a busy
// machine (all its waits together) still comes in time.
class QuickWaitingExporter : public ZarnImageExporterToAvid
{
public:
    QuickWaitingExporter() { mArrivalWait = std::chrono::milliseconds(20); }
};

// Holds what an export needs and runs it: the test picks the exporter and the order of the frames,
// and gets back the red values that ffmpeg decodes.
class ArgbExportTest : public ::testing::Test
{
protected:
    ArgbExportTest()
    {
        testapplication::shared<QApplication>("test_export_writers");
        ZarnImageExporterToAvid::EnableAvid();
        clip = writertest::generatedSoundClip(dir.path(), 1, 24, 1, 4);
        timeline = boost::make_shared<TIMELINE::TimeLine_Core>(clip, false);
    }

    // Exports frames 0 to 3, handing over `order`; the red of each frame ffmpeg decodes from the media.
    std::vector<int> exportFrames(ZarnImageExporterToAvid& exporter, std::vector<int> const& order)
    {
        // The settings go in before preProcessing, and the frames between it and postProcessing.
        // The media is read only after postProcessing has returned.
        exporter.setDesiredSize(kWidth, kHeight);
        exporter.setExporterData(
            "<AVID><Codec value=\"DNx\"/><BitRate value=\"36\"/><Framerate value=\"24\"/></AVID>");
        exporter.setTimeLine(timeline);
        // Both ends count, so 0 to 3 is four frames, also when fewer are handed over.
        exporter.setInAndOut(0, 3);
        exporter.setAudioChannelMask(0x3);
        exporter.setExportJob(&job);
        SettingsGroup g = writertest::groupFor(out(), "Reel");
        EXPECT_TRUE(exporter.preProcessing(g));
        // A frame ahead of its turn must be accepted too: process returns true for frame 2 while
        // frames 0 and 1 are still to come.
        for (int f : order)
            EXPECT_TRUE(exporter.process(writertest::frameOf(g, argbFrame(kWidth, kHeight, f), f, clip)))
                << f;
        EXPECT_TRUE(exporter.postProcessing(g)) << exporter.getLastError();
        QByteArray const planes = runTool("ffmpeg", {"-v", "error", "-i", out() + "/MXF/reel_V01.mxf", "-f",
                                                     "rawvideo", "-pix_fmt", "gbrp10le", "-"});
        // Counted in samples, not bytes: 256 * 128 = 32768. A decoded frame is three such planes
        // in the order G, B, R, with two bytes per sample.
        std::size_t const plane = std::size_t(kWidth) * kHeight;
        std::vector<int> reds;
        // The first red sample of frame 0 is at 2 * 32768 = 65536, and that of the next frame
        // 98304 samples later. Two planes before a red sample lies the first green one of the same
        // frame. Empty output from ffmpeg gives an empty vector, which the callers' comparisons
        // then fail.
        for (std::size_t at = 2 * plane; (at + 1) * 2 <= std::size_t(planes.size()); at += 3 * plane) {
            // The bytes go through uint8_t because a plain char may be signed, and a negative low
            // byte would set the high bits of the result.
            reds.push_back(
                int(std::uint8_t(planes[int(at * 2)]) | std::uint8_t(planes[int(at * 2 + 1)]) << 8));
            // Green and blue stay as they went in.
            EXPECT_NEAR(int(std::uint8_t(planes[int((at - 2 * plane) * 2)]) |
                            std::uint8_t(planes[int((at - 2 * plane) * 2 + 1)]) << 8),
                        300, 4);
        }
        return reds;
    }

    QString out() const { return QString::fromStdString(dir.path()) + "/out"; }

    static constexpr int kWidth = 256;
    static constexpr int kHeight = 128;
    // Declared first and so destroyed last: the clip made from its path and the timeline go before
    // the directory does.
    pellix::test::TempDir dir;
    boost::shared_ptr<TOVA::K7QClip> clip;
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    writertest::RecordingJob job;
};

// The red of frame f, within what DNxHR 444 keeps.
std::vector<int> near(std::vector<int> reds, std::vector<int> const& frames)
{
    // A red close to its expected frame turns into the frame number; another stays as it was, so a
    // failed comparison prints the decoded value. With frame 1 expected, 161 becomes 1 and 220
    // stays 220. The length is kept, so a lost or surplus frame fails as well.
    for (std::size_t i = 0; i < reds.size() && i < frames.size(); ++i)
        if (std::abs(reds[i] - (100 + 60 * frames[i])) <= 4)
            reds[i] = frames[i];
    return reds;
}

} // namespace

TEST_F(ArgbExportTest, ArgbFramesBecomeMediaInFrameOrder)
{
    ZarnImageExporterToAvid exporter;
    EXPECT_TRUE(exporter.canExportWithPixelType(5));
    // Frame 2 comes first and has to be held until 0 and 1 are in.
    std::vector<int> const reds = exportFrames(exporter, {2, 0, 1, 3});
    EXPECT_EQ(near(reds, {0, 1, 2, 3}), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(exporter.jobDescription().contains("DNxUncompressed Standard Format"));
    EXPECT_TRUE(exporter.jobDescription().contains("<mpct:Numerator>24000</mpct:Numerator>"));
    // The job hears of the frames in timeline order, not in the order they were handed over.
    EXPECT_EQ(job.processed, (std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, true}, {3, true}}));

    // The whole list is compared, so an extra file fails as much as a missing one, although a
    // channel mask was set.
    EXPECT_EQ(QDir(out() + "/MXF").entryList(QDir::Files), QStringList{"reel_V01.mxf"}) << "no sound";
    QJsonObject const video =
        writertest::probeJson(out() + "/MXF/reel_V01.mxf")["streams"].toArray()[0].toObject();
    EXPECT_EQ(video["codec_name"].toString(), "dnxhd");
    EXPECT_EQ(video["profile"].toString(), "DNXHR 444");
    EXPECT_TRUE(QFileInfo::exists(out() + "/AvidExport.ale"));
}

TEST_F(ArgbExportTest, AFrameThatNeverComesIsReplacedByTheNextOne)
{
    QuickWaitingExporter exporter;
    // Frame 1 is left out. The export still succeeds, and the media keeps its length of four
    // frames, so later frames stay at their own times.
    std::vector<int> const reds = exportFrames(exporter, {0, 2, 3});
    EXPECT_EQ(near(reds, {0, 2, 2, 3}), (std::vector<int>{0, 2, 2, 3})) << "frame 2 stands in for frame 1";
    // The job is told of the three frames that came; there is no entry for frame 1, neither as
    // done nor as failed.
    EXPECT_EQ(job.processed, (std::vector<std::pair<int, bool>>{{0, true}, {2, true}, {3, true}}));
}
