/*
 * Checks the SGI exporter against exact header and plane bytes for a 2 by 2 frame, confirms the
 * pixels with ffmpeg, and then tries the size fields, the writer limits and a frame too tall for
 * the format.
 */
#include "../ExporterFactories.h"

using namespace writertest;

namespace {

class ZarnImageExporterToSGITest : public WritersTest
{
};

} // namespace

TEST_F(ZarnImageExporterToSGITest, PlanesRunBottomRowFirstAndFfmpegDecodesThemExactly)
{
    // Top row (1, 2, 3) (4, 5, 6), bottom row (7, 8, 9) (10, 11, 12).
    auto const sample = [](int x, int y, int c) { return std::uint16_t(1 + c + 3 * x + 6 * y); };
    ZarnImageExporterToSGI exporter;
    exporter.setExporterData("<SGI/>");
    RecordingJob job;
    ASSERT_TRUE(exportFrames(exporter, groupFor(folder(), "sgi"), job, {rgb16Image(2, 2, sample)}));
    QByteArray const file = readAll(folder() + "/sgi.0000.rgb");
    // The header takes 512 bytes and the pixels 2 * 2 * 3 samples of 2 bytes, 24 in all.
    ASSERT_EQ(file.size(), 536);
    EXPECT_EQ(file.left(12), QByteArray("\x01\xda\x00\x02\x00\x03\x00\x02\x00\x02\x00\x03", 12));
    // The escapes are octal, so \12 is 10 and \14 is 12. The first plane holds channel 0 with the
    // bottom row first: 7, 10, then 1, 4.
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
    // Width and height are 16-bit big-endian fields at offset 6: 1920 is 0x0780 and 1080 is
    // 0x0438.
    EXPECT_EQ(hd.mid(6, 4), QByteArray("\x07\x80\x04\x38", 4));
    for (auto const& [data, writers] : std::vector<std::pair<QString, int>>{
             {"<SGI><MaxWriters value=\"17\"/></SGI>", 16}, {"<SGI><MaxWriters value=\"-3\"/></SGI>", 1}}) {
        ZarnImageExporterToSGI clamped;
        clamped.setExporterData(data);
        EXPECT_EQ(clamped.maxWriters(), writers);
    }
    ZarnImageExporterToSGI big;
    RecordingJob bigJob;
    // The largest side that fits 16 bits is 65535, so this height is one too many.
    EXPECT_FALSE(exportFrames(big, groupFor(folder("tall"), "t"), bigJob, {rgb16Image(1, 65536, ramp)}));
    EXPECT_EQ(big.getLastError(), ZarnImageProcessor::InvalidSetting);
    EXPECT_TRUE(filesIn(folder("tall")).isEmpty());
}
