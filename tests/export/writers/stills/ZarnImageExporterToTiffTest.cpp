/*
 * Checks the TIFF exporter from its settings to its pixels. The fixture's writeOne exports one
 * frame and returns its path; tiffinfo then reports the tags, and ffmpeg decodes the samples for
 * comparison with the image in memory. Because that image is shared with the exporter, the last
 * test also confirms that writing leaves it unchanged.
 */
#include "../ExporterFactories.h"

using namespace writertest;

namespace {

class ZarnImageExporterToTiffTest : public WritersTest
{
protected:
    QString writeOne(QString const& data, boost::shared_ptr<TOVA::TovaZarnImage> image, QString const& name)
    {
        ZarnImageExporterToTiff exporter;
        exporter.setExporterData(data);
        RecordingJob job;
        // The caller may keep its own pointer to the image; only this function's copy of the
        // pointer is moved into the list of frames.
        EXPECT_TRUE(exportFrames(exporter, groupFor(folder(), name), job, {std::move(image)}));
        return folder() + "/" + name + ".0000.tif";
    }
};

} // namespace

TEST_F(ZarnImageExporterToTiffTest, SettingsFallBackAndClamp)
{
    struct Case
    {
        char const* data;
        int depth, writers;
        bool bigEndian, lzw;
    };
    // Unsupported numbers fall back instead of being rounded to a neighbour: depth 10 becomes 16,
    // Endianness 2 means little-endian and Compression 2 means none. The writer count is
    // different, as 0 and 40 are clamped to 1 and 16.
    Case const cases[] = {
        {"<TIFF><BitDepth value=\"10\"/><MaxWriters value=\"0\"/><Endianness value=\"2\"/></TIFF>", 16, 1,
         false, false},
        {"<TIFF><BitDepth value=\"8\"/><MaxWriters value=\"40\"/><Endianness value=\"1\"/><Compression "
         "value=\"1\"/></TIFF>",
         8, 16, true, true},
        {"<TIFF><BitDepth value=\"deep\"/><Compression value=\"2\"/></TIFF>", 16, 16, false, false},
        {"<TIFF", 16, 16, false, false},
    };
    for (Case const& c : cases) {
        ZarnImageExporterToTiff exporter;
        EXPECT_EQ(exporter.maxWriters(), 10);
        exporter.setExporterData(c.data);
        EXPECT_EQ(exporter.bitDepth(), c.depth) << c.data;
        EXPECT_EQ(exporter.maxWriters(), c.writers) << c.data;
        EXPECT_EQ(exporter.bigEndian(), c.bigEndian) << c.data;
        EXPECT_EQ(exporter.lzw(), c.lzw) << c.data;
    }
}

TEST_F(ZarnImageExporterToTiffTest, TiffinfoReadsTheTagsByteOrderAndCompression)
{
    QString const profilePath = folder("p") + "/p.icc";
    {
        // The inner block closes the file, so its 3000 bytes are on disk before an exporter reads
        // them. The content is no real ICC profile; the test looks only at its presence and
        // length.
        QFile file(profilePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, 'c'));
    }
    struct Case
    {
        QString data;
        char const* magic;
        char const* bits;
        char const* compression;
        bool profile;
    };
    Case const cases[] = {
        {"<TIFF><Endianness value=\"1\"/></TIFF>", "MM", "Bits/Sample: 16", "None", false},
        {"<TIFF><Endianness value=\"0\"/><Compression value=\"1\"/></TIFF>", "II", "Bits/Sample: 16", "LZW",
         false},
        {"<TIFF><BitDepth value=\"8\"/><Endianness value=\"1\"/><Compression value=\"1\"/><ProfilePath "
         "value=\"" +
             profilePath + "\"/></TIFF>",
         "MM", "Bits/Sample: 8", "LZW", true},
    };
    int n = 0;
    for (Case const& c : cases) {
        QString const path = writeOne(c.data, rgb16Image(40, 20, ramp), QStringLiteral("t%1").arg(n++));
        // TIFF files begin with MM for big-endian and II for little-endian data.
        EXPECT_EQ(readAll(path).left(2), QByteArray(c.magic));
        QByteArray const info = runTool("tiffinfo", {path});
        EXPECT_TRUE(info.contains("Image Width: 40 Image Length: 20")) << info.toStdString();
        EXPECT_TRUE(info.contains(c.bits)) << info.toStdString();
        EXPECT_TRUE(info.contains(QByteArray("Compression Scheme: ") + c.compression)) << info.toStdString();
        EXPECT_TRUE(info.contains("Samples/Pixel: 3")) << info.toStdString();
        EXPECT_TRUE(info.contains("Photometric Interpretation: RGB color")) << info.toStdString();
        EXPECT_TRUE(info.contains("Planar Configuration: single image plane")) << info.toStdString();
        // Compared with the expected flag instead of just required, so the two cases without a
        // profile also prove that none is written.
        EXPECT_EQ(info.contains("ICC Profile: <present>, 3000 bytes"), c.profile) << info.toStdString();
    }
}

TEST_F(ZarnImageExporterToTiffTest, SamplesSurviveBothByteOrdersAndTheFramesImageKeepsItsOwn)
{
    for (int bigEndian : {0, 1}) {
        auto const image = rgb16Image(33, 7, ramp);
        // This constructor copies the 33 * 7 pixels of 6 bytes, so the comparison after the export
        // would reveal samples swapped in place.
        QByteArray const before(reinterpret_cast<char const*>(image->getImageBuffer()), 33 * 7 * 6);
        QString const path =
            writeOne(QStringLiteral("<TIFF><Endianness value=\"%1\"/></TIFF>").arg(bigEndian), image,
                     QStringLiteral("order%1").arg(bigEndian));
        EXPECT_EQ(QByteArray(reinterpret_cast<char const*>(image->getImageBuffer()), 33 * 7 * 6), before)
            << "the shared image holds its original samples";
        QByteArray const decoded =
            runTool("ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb48le", "-"});
        // ffmpeg is asked for little-endian samples whatever the file's order, so both passes must
        // give the same bytes as the image in memory.
        EXPECT_EQ(decoded, before) << bigEndian;
    }
    // 8 bits: the high byte of every sample.
    auto const image = rgb16Image(9, 3, ramp);
    QString const path = writeOne("<TIFF><BitDepth value=\"8\"/></TIFF>", image, "eight");
    QByteArray const decoded =
        runTool("ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(decoded.size(), 9 * 3 * 3);
    // The high byte is taken by cutting, not rounding: 0x12FF must become 0x12. Decoded bytes and
    // buffer samples share one index because both run pixel by pixel with three channels.
    for (int i = 0; i < decoded.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char>(decoded[i]), image->getImageBuffer()[i] >> 8) << i;
}
