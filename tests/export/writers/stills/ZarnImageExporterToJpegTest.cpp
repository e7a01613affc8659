/*
 * Checks the JPEG exporter by writing real files and reading them back, partly by walking the
 * marker segments here and partly through ffmpeg, ffprobe and a short Python script. The fixture
 * supplies the three shared steps: writeOne exports a single frame, profile makes an ICC file of a
 * given length, and iccChunks lists how that profile was split in the result. The tests cover
 * settings, sample reduction, profile chunking with its upper limit, and the draining of queued
 * frames on destruction.
 */
#include "../ExporterFactories.h"

#include <QFileInfo>

using namespace writertest;

namespace {

class ZarnImageExporterToJpegTest : public WritersTest
{
protected:
    // Writes one frame of the image with the settings; the file's path.
    QString writeOne(QString const& data, boost::shared_ptr<TOVA::TovaZarnImage> image, QString const& name)
    {
        ZarnImageExporterToJpeg exporter;
        exporter.setExporterData(data);
        RecordingJob job;
        EXPECT_TRUE(exportFrames(exporter, groupFor(folder(), name), job, {std::move(image)}));
        return folder() + "/" + name + ".0000.jpg";
    }

    // The APP2 chunks of a JPEG file: (sequence, count, payload size).
    static std::vector<std::array<int, 3>> iccChunks(QByteArray const& file)
    {
        std::vector<std::array<int, 3>> chunks;
        // Starts after the two-byte start-of-image marker and steps from segment to segment. In
        // each, two marker bytes are followed by a big-endian length that counts itself but not
        // the marker, hence the step of 2 + length.
        for (int at = 2; at + 4 <= file.size();) {
            auto const marker = static_cast<unsigned char>(file[at + 1]);
            int const length =
                (static_cast<unsigned char>(file[at + 2]) << 8) | static_cast<unsigned char>(file[at + 3]);
            // Compressed data follows the start-of-scan segment and has no length fields to step
            // by, so the walk must end here.
            if (marker == 0xDA)
                break;
            // The 12 bytes compared include the terminating zero of ICC_PROFILE. The sequence
            // number and the count follow at 16 and 17, so 2 length bytes and 14 header bytes come
            // off the segment length to leave the payload.
            if (marker == 0xE2 && file.mid(at + 4, 12) == QByteArray("ICC_PROFILE", 12))
                chunks.push_back({static_cast<unsigned char>(file[at + 16]),
                                  static_cast<unsigned char>(file[at + 17]), length - 2 - 14});
            at += 2 + length;
        }
        return chunks;
    }

    QString profile(int size)
    {
        QString const path = folder("profiles") + QStringLiteral("/%1.icc").arg(size);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Beyond a few chunks' worth the file is sparse: its length is what matters, not its room on disk.
        QByteArray bytes(std::min(size, 1 << 18), 0);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
        file.write(bytes);
        // Writing one byte at size - 1 gives the file exactly the requested length, with a gap
        // that reads as zeros after the first 262144 bytes.
        if (size > bytes.size()) {
            file.seek(size - 1);
            file.putChar('\0');
        }
        return path;
    }
};

} // namespace

TEST_F(ZarnImageExporterToJpegTest, SettingsAreClampedAndAnUnreadableDocumentGivesTheDefaults)
{
    struct Case
    {
        char const* data;
        int writers;
        int quality;
    };
    // A value that is no number falls back alone: MaxWriters "x" gives 16 while Quality 73 in the
    // same document is still used.
    Case const cases[] = {
        {"<JPEG><MaxWriters value=\"0\"/><Quality value=\"0\"/></JPEG>", 1, 1},
        {"<JPEG><MaxWriters value=\"40\"/><Quality value=\"150\"/></JPEG>", 16, 100},
        {"<JPEG><MaxWriters value=\"x\"/><Quality value=\"73\"/></JPEG>", 16, 73},
        {"<JPEG", 16, 100},
    };
    for (Case const& c : cases) {
        ZarnImageExporterToJpeg exporter;
        // A new exporter has 10 writers; once settings are read, even unreadable ones, the
        // fallback is 16.
        EXPECT_EQ(exporter.writerThreads(), 10);
        exporter.setExporterData(c.data);
        EXPECT_EQ(exporter.maxWriters(), c.writers) << c.data;
        EXPECT_EQ(exporter.writerThreads(), c.writers) << c.data;
        EXPECT_EQ(exporter.quality(), c.quality) << c.data;
    }
}

TEST_F(ZarnImageExporterToJpegTest, SamplesKeepTheirHighByteAsFfmpegDecodesThem)
{
    // Left half 0x00FF, right half 0xFF00: black and white after the high byte is kept.
    QString const path = writeOne(
        "<JPEG/>", rgb16Image(16, 8, [](int x, int, int) { return std::uint16_t(x < 8 ? 0x00FF : 0xFF00); }),
        "bytes");
    QByteArray const rgb =
        runTool("ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(rgb.size(), 16 * 8 * 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // Only the first of the three channels is compared. The tolerance of 1 allows for
            // lossy coding, and the edge at x = 8 lies on a JPEG block border, so neither side
            // bleeds into the other.
            int const value = static_cast<unsigned char>(rgb[(y * 16 + x) * 3]);
            EXPECT_NEAR(value, x < 8 ? 0 : 255, 1) << x << "," << y;
        }
    EXPECT_TRUE(iccChunks(readAll(path)).empty()) << "no profile, no APP2 marker";
}

TEST_F(ZarnImageExporterToJpegTest, AProfileIsCutIntoChunksThatFfprobeReassembles)
{
    struct Case
    {
        int size;
        std::vector<std::array<int, 3>> chunks;
    };
    // A segment length is at most 65535, and 65535 - 2 - 14 leaves 65519 profile bytes. One byte
    // more therefore needs a second chunk with a payload of 1.
    Case const cases[] = {{65519, {{1, 1, 65519}}},
                          {65520, {{1, 2, 65519}, {2, 2, 1}}},
                          {70000, {{1, 2, 65519}, {2, 2, 70000 - 65519}}}};
    for (Case const& c : cases) {
        QString const path =
            writeOne(QStringLiteral("<JPEG><ProfilePath value=\"%1\"/></JPEG>").arg(profile(c.size)),
                     rgb16Image(32, 16, ramp), QStringLiteral("icc%1").arg(c.size));
        EXPECT_EQ(iccChunks(readAll(path)), c.chunks) << c.size;
    }
    QByteArray const probe =
        runTool("ffprobe", {"-v", "error", "-show_frames", "-show_entries", "frame=side_data_list", "-of",
                            "flat", folder() + "/icc70000.0000.jpg"});
    EXPECT_TRUE(probe.contains("ICC profile")) << probe.toStdString();
    // ffmpeg hands the reassembled profile to its PNG encoder, which embeds it whole.
    QString const png = folder() + "/icc.png";
    runTool("ffmpeg", {"-v", "error", "-y", "-i", folder() + "/icc70000.0000.jpg", png});
    // The script skips the 8-byte PNG signature and steps 12 + n per chunk: length, type and
    // checksum around n data bytes. In iCCP the zlib stream starts two bytes past the zero that
    // ends the profile name, after the compression method.
    QByteArray const extracted = runTool("python3", {"-c", R"(import sys,zlib,struct
d=open(sys.argv[1],'rb').read(); i=8
while i < len(d):
    n,t=struct.unpack('>I4s',d[i:i+8])
    if t==b'iCCP':
        c=d[i+8:i+8+n]; print(len(zlib.decompress(c[c.index(b'\0')+2:])))
    i+=12+n)",
                                                     png});
    EXPECT_EQ(extracted.trimmed(), QByteArray("70000"));
}

// Sequence and count are single bytes, so 255 * 65519 = 16707345 bytes is the largest profile that
// fits, and this one is a byte longer. The frame itself must still be exported, as writeOne
// expects success.
TEST_F(ZarnImageExporterToJpegTest, AProfileOverTwoHundredFiftyFiveChunksIsLeftOutWithALogLine)
{
    QString const path =
        writeOne(QStringLiteral("<JPEG><ProfilePath value=\"%1\"/></JPEG>").arg(profile(255 * 65519 + 1)),
                 rgb16Image(16, 16, ramp), "huge");
    EXPECT_TRUE(iccChunks(readAll(path)).empty());
    EXPECT_TRUE(logged("needs more than 255 chunks"));
}

TEST_F(ZarnImageExporterToJpegTest, DestroyingTheExporterWritesEveryQueuedFrameFirst)
{
    // The job is declared outside the inner block so that it outlives the exporter, which still
    // reports frames to it while being destroyed. There is no postProcessing call: leaving the
    // block is what has to finish the ten frames.
    RecordingJob job;
    QString const out = folder("queued");
    {
        ZarnImageExporterToJpeg exporter;
        exporter.setExporterData("<JPEG><MaxWriters value=\"2\"/></JPEG>");
        exporter.setExportJob(&job);
        SettingsGroup group = groupFor(out, "q");
        ASSERT_TRUE(exporter.preProcessing(group));
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(exporter.process(frameOf(group, rgb16Image(256, 128, ramp), i)));
    }
    EXPECT_EQ(job.processedCount(), 10u);
    EXPECT_EQ(filesIn(out).size(), 10);
}
