// The Avid media exporter of 16-bit A R G B frames: which exporter data makes media, and an export whose
// frames, handed over out of order, come back from ffmpeg in order with their colours.
#include "export/writers/avid/ZarnImageExporterToAvid.h"

#include "clip/kinds/K7QClip.h"
#include "core/WidgetApplication.h"
#include "decode/sdk/Sdk.h"
#include "export/writers/WritersTestSupport.h"
#include "support/K7QFixture.h"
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
    auto image = boost::make_shared<TOVA::TovaZarnImage>(std::uint64_t(w), std::uint64_t(h), ZarnImage::ARGB16);
    std::uint16_t* p = image->getImageBuffer();
    for (std::size_t i = 0; i < std::size_t(w) * std::size_t(h); ++i) {
        p[4 * i] = 0xFFFF;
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
    for (Case const& c : {Case{"<AVID><Codec value=\"DNx\"/><BitRate value=\"36\"/></AVID>", true},
                          Case{"<AVID><Codec value=\"DNx\"/><BitRate value=\"145\"/><BitWidth value=\"12\"/></AVID>", true},
                          Case{"<AVID><Codec value=\"DNx\"/><BitRate value=\"220\"/></AVID>", true},
                          Case{"<AVID><Codec value=\"DNx\"/><BitRate value=\"220\"/><BitWidth value=\"10\"/></AVID>", true},
                          Case{"<AVID><Codec value=\"DNx\"/><BitRate value=\"220\"/><BitWidth value=\"12\"/></AVID>", false},
                          Case{"<AVID><Codec value=\"DNx\"/><BitRate value=\"100\"/></AVID>", false},
                          Case{"<AVID><Codec value=\"\"/><BitRate value=\"36\"/></AVID>", false},
                          Case{"<AVID><Codec value=\"DNx\"/></AVID>", false}, Case{"not xml", false}})
        EXPECT_EQ(ZarnImageExporterToAvid::validCodecData(QString::fromLatin1(c.data)), c.valid) << c.data;
}

TEST(ZarnImageExporterToAvid, ArgbFramesBecomeMediaInFrameOrder)
{
    testapplication::shared<QApplication>("test_export_writers");
    ZarnImageExporterToAvid::EnableAvid();
    pellix::test::TempDir dir;
    char const* sdk = std::getenv("K7QSDKPATH");
    ASSERT_EQ(K7QSDK::InitializeSdk(sdk ? sdk : "", K7QSDK::ApplicationOptions), 0);
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.audio = true;
    QDir().mkpath(QString::fromStdString(dir.path() + "/clip"));
    auto const clip = boost::make_shared<TOVA::K7QClip>(
        QString::fromStdString(pellix::test::makeK7QClip(dir.path() + "/clip", spec, 4)));
    ASSERT_TRUE(clip->is_loaded());
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(clip, false);

    int const w = 256, h = 128;
    writertest::RecordingJob job;
    ZarnImageExporterToAvid exporter;
    EXPECT_TRUE(exporter.canExportWithPixelType(5));
    exporter.setDesiredSize(w, h);
    exporter.setExporterData("<AVID><Codec value=\"DNx\"/><BitRate value=\"36\"/><Framerate value=\"24\"/></AVID>");
    exporter.setTimeLine(timeline);
    exporter.setInAndOut(0, 3);
    exporter.setAudioChannelMask(0x3);
    exporter.setExportJob(&job);
    QString const out = QString::fromStdString(dir.path()) + "/out";
    SettingsGroup g = writertest::groupFor(out, "Reel");
    ASSERT_TRUE(exporter.preProcessing(g));
    for (int f : {2, 0, 1, 3})
        ASSERT_TRUE(exporter.process(writertest::frameOf(g, argbFrame(w, h, f), f, clip))) << f;
    ASSERT_TRUE(exporter.postProcessing(g)) << exporter.getLastError();
    EXPECT_TRUE(exporter.jobDescription().contains("DNxUncompressed Standard Format"));
    EXPECT_TRUE(exporter.jobDescription().contains("<mpct:Numerator>24000</mpct:Numerator>"));
    EXPECT_EQ(job.processed, (std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, true}, {3, true}}));

    EXPECT_EQ(QDir(out + "/MXF").entryList(QDir::Files), QStringList{"reel_V01.mxf"}) << "no sound";
    QString const file = out + "/MXF/reel_V01.mxf";
    QJsonObject const video = QJsonDocument::fromJson(runTool("ffprobe", {"-v", "error", "-show_streams", "-of",
                                                                          "json", file}))
                                  .object()["streams"]
                                  .toArray()[0]
                                  .toObject();
    EXPECT_EQ(video["codec_name"].toString(), "dnxhd");
    EXPECT_EQ(video["profile"].toString(), "DNXHR 444");
    QByteArray const planes =
        runTool("ffmpeg", {"-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "gbrp10le", "-"});
    std::size_t const plane = std::size_t(w) * h;
    ASSERT_EQ(std::size_t(planes.size()), 4 * 3 * plane * 2);
    auto sample = [&](std::size_t index) {
        return int(std::uint8_t(planes[int(index * 2)]) | std::uint8_t(planes[int(index * 2 + 1)]) << 8);
    };
    for (int f = 0; f < 4; ++f) {
        std::size_t const at = std::size_t(f) * 3 * plane;
        EXPECT_NEAR(sample(at), 300, 4) << f;                    // G
        EXPECT_NEAR(sample(at + plane), 700, 4) << f;            // B
        EXPECT_NEAR(sample(at + 2 * plane), 100 + 60 * f, 4) << f; // R, which tells the frames apart
    }
    EXPECT_TRUE(QFileInfo::exists(out + "/AvidExport.ale"));
}
