#include "../ExporterFactories.h"

using namespace writertest;

namespace {

class ZarnImageExporterToPSDTest : public WritersTest
{
};

QByteArray bigEndianSamples(int width, int height, std::function<std::uint16_t(int, int, int)> const& sample,
                            bool planar, bool bottomUp)
{
    QByteArray bytes;
    auto put = [&](std::uint16_t v) {
        bytes.append(char(v >> 8));
        bytes.append(char(v & 0xFF));
    };
    if (planar) {
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < height; ++r)
                for (int x = 0; x < width; ++x)
                    put(sample(x, bottomUp ? height - 1 - r : r, c));
    } else {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    put(sample(x, y, c));
    }
    return bytes;
}

} // namespace

TEST_F(ZarnImageExporterToPSDTest, AFourByTwoFrameIsEightyEightBytesThatFfmpegDecodesExactly)
{
    auto const sample = [](int x, int y, int c) {
        return std::uint16_t(c == 0 && x == 0 && y == 0 ? 0x1234 : ramp(x, y, c));
    };
    for (bool xmp : {false, true}) {
        ZarnImageExporterToPSD exporter;
        exporter.setExporterData(QStringLiteral("<PSD><WriteXMP value=\"%1\"/></PSD>").arg(int(xmp)));
        RecordingJob job;
        ASSERT_TRUE(exportFrames(exporter, groupFor(folder(), xmp ? "xmp" : "plain"), job,
                                 {rgb16Image(4, 2, sample)}));
    }
    QByteArray const file = readAll(folder() + "/plain.0000.psd");
    ASSERT_EQ(file.size(), 88);
    EXPECT_EQ(file, readAll(folder() + "/xmp.0000.psd")) << "WriteXMP changes nothing";
    EXPECT_EQ(file.left(4), QByteArray("8BPS"));
    EXPECT_EQ(file.mid(14, 8), QByteArray("\0\0\0\2\0\0\0\4", 8));
    EXPECT_EQ(file.mid(40, 2), QByteArray("\x12\x34", 2));
    EXPECT_EQ(file.mid(40), bigEndianSamples(4, 2, sample, true, false));
    QByteArray const decoded = runTool("ffmpeg", {"-v", "error", "-i", folder() + "/plain.0000.psd", "-f",
                                                  "rawvideo", "-pix_fmt", "rgb48be", "-"});
    EXPECT_EQ(decoded, bigEndianSamples(4, 2, sample, false, false));
}

TEST_F(ZarnImageExporterToPSDTest, WritersAreClampedAndOversizedFramesRefused)
{
    for (auto const& [data, writers] :
         std::vector<std::pair<QString, int>>{{"<PSD><MaxWriters value=\"40\"/></PSD>", 16},
                                              {"<PSD><MaxWriters value=\"0\"/></PSD>", 1},
                                              {"<PSD><MaxWriters value=\"many\"/></PSD>", 16},
                                              {"not xml", 16}}) {
        ZarnImageExporterToPSD exporter;
        exporter.setExporterData(data);
        EXPECT_EQ(exporter.maxWriters(), writers) << data.toStdString();
    }
    ZarnImageExporterToPSD exporter;
    RecordingJob job;
    EXPECT_FALSE(exportFrames(exporter, groupFor(folder("wide"), "w"), job, {rgb16Image(30001, 1, ramp)}));
    EXPECT_EQ(exporter.getLastError(), ZarnImageProcessor::InvalidSetting);
    EXPECT_EQ(job.results(), (std::map<int, bool>{{0, false}}));
    EXPECT_TRUE(filesIn(folder("wide")).isEmpty());
}

TEST_F(ZarnImageExporterToPSDTest, SgiPlanesRunBottomRowFirstAndFfmpegDecodesThemExactly)
{
    // Top row (1, 2, 3) (4, 5, 6), bottom row (7, 8, 9) (10, 11, 12).
    auto const sample = [](int x, int y, int c) { return std::uint16_t(1 + c + 3 * x + 6 * y); };
    ZarnImageExporterToSGI exporter;
    exporter.setExporterData("<SGI/>");
    RecordingJob job;
    ASSERT_TRUE(exportFrames(exporter, groupFor(folder(), "sgi"), job, {rgb16Image(2, 2, sample)}));
    QByteArray const file = readAll(folder() + "/sgi.0000.rgb");
    ASSERT_EQ(file.size(), 536);
    EXPECT_EQ(file.left(12), QByteArray("\x01\xda\x00\x02\x00\x03\x00\x02\x00\x02\x00\x03", 12));
    QByteArray const planes("\0\7\0\12\0\1\0\4"
                            "\0\10\0\13\0\2\0\5"
                            "\0\11\0\14\0\3\0\6",
                            24);
    EXPECT_EQ(file.mid(512), planes);
    QByteArray const decoded = runTool("ffmpeg", {"-v", "error", "-i", folder() + "/sgi.0000.rgb", "-f",
                                                  "rawvideo", "-pix_fmt", "rgb48be", "-"});
    EXPECT_EQ(decoded, bigEndianSamples(2, 2, sample, false, false));

    // A 1920 x 1080 header, and sides beyond 16 bits refused.
    ASSERT_TRUE(exportFrames(exporter, groupFor(folder("hd"), "hd"), job, {rgb16Image(1920, 1080, ramp)}));
    QByteArray const hd = readAll(folder("hd") + "/hd.0000.rgb").left(10);
    EXPECT_EQ(hd.mid(6, 4), QByteArray("\x07\x80\x04\x38", 4));
    for (auto const& [data, writers] : std::vector<std::pair<QString, int>>{
             {"<SGI><MaxWriters value=\"17\"/></SGI>", 16}, {"<SGI><MaxWriters value=\"-3\"/></SGI>", 1}}) {
        ZarnImageExporterToSGI clamped;
        clamped.setExporterData(data);
        EXPECT_EQ(clamped.maxWriters(), writers);
    }
    ZarnImageExporterToSGI big;
    RecordingJob bigJob;
    EXPECT_FALSE(exportFrames(big, groupFor(folder("tall"), "t"), bigJob, {rgb16Image(1, 65536, ramp)}));
    EXPECT_EQ(big.getLastError(), ZarnImageProcessor::InvalidSetting);
    EXPECT_TRUE(filesIn(folder("tall")).isEmpty());
}
