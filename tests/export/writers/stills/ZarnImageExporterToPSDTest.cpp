/*
 * Checks the PSD exporter byte by byte on a tiny frame, then lets ffmpeg decode the same file to
 * confirm that the layout is understood elsewhere. A second test covers the clamping of the writer
 * count and the refusal of a frame that is too wide.
 */
#include "../ExporterFactories.h"

using namespace writertest;

namespace {

class ZarnImageExporterToPSDTest : public WritersTest
{
};

} // namespace

TEST_F(ZarnImageExporterToPSDTest, AFourByTwoFrameIsEightyEightBytesThatFfmpegDecodesExactly)
{
    auto const sample = [](int x, int y, int c) {
        // One distinctive first sample, 0x1234, makes the byte order visible at the start of the
        // pixel data.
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
    // A 26-byte header, three empty sections of 4 bytes each and a 2-byte compression code make
    // 40; 4 * 2 pixels with 3 samples of 2 bytes add 48.
    ASSERT_EQ(file.size(), 88);
    EXPECT_EQ(file, readAll(folder() + "/xmp.0000.psd")) << "WriteXMP changes nothing";
    EXPECT_EQ(file.left(4), QByteArray("8BPS"));
    // Height comes before width, each in 4 big-endian bytes. The length is passed explicitly
    // because the literal contains zeros.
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
    // The format allows at most 30000 pixels per side, so 30001 is the first width to be refused.
    // The frame is still reported to the job, as failed.
    EXPECT_FALSE(exportFrames(exporter, groupFor(folder("wide"), "w"), job, {rgb16Image(30001, 1, ramp)}));
    EXPECT_EQ(exporter.getLastError(), ZarnImageProcessor::InvalidSetting);
    EXPECT_EQ(job.results(), (std::map<int, bool>{{0, false}}));
    EXPECT_TRUE(filesIn(folder("wide")).isEmpty());
}
