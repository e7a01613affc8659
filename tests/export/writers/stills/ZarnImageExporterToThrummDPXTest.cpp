/*
 * Checks the DPX exporter by reading header bytes at fixed offsets and by asking ffprobe and
 * oiiotool what they see. TimedClip supplies a known time code, and its gamma curve serves as the
 * source of the transfer code when no output transform is enabled. The tests go from settings to
 * both depths and byte orders, and then to the codes an output transform produces. In each export
 * the pixel type is copied from the configured exporter into the group before preProcessing.
 */
#include "../ExporterFactories.h"

#include "clip/kinds/ClipBase.h"
#include "look/ClipLookSettings.h"
#include "time/TimeCode.h"

#include <QProcess>

using namespace writertest;

namespace {

class TimedClip : public TOVA::ClipBase
{
public:
    TimedClip() : ClipBase(QStringLiteral("/media/A001_C001.K7Q")) {}
    bool getAbsoluteTimeCode(TimeCode& code, long frame) const override
    {
        // 10 * 3600 + 62 seconds and 5 frames at 24 per second is 10:01:02:05 for frame 0. The
        // frame numbered 3 below therefore carries 10:01:02:08.
        code.setFromFrameNum(24.0f, std::int32_t((10 * 3600 + 62) * 24 + 5 + frame));
        return true;
    }
    bool saveToVmk() override { return true; }
};

class ZarnImageExporterToThrummDPXTest : public WritersTest
{
};

} // namespace

TEST_F(ZarnImageExporterToThrummDPXTest, SettingsChooseDepthsWritersAndPixelType)
{
    struct Case
    {
        char const* data;
        int depth, writers, pixelType;
    };
    // Depth 12 falls back to 10, and the depth decides the pixel type: 3 for 10 bits, 0 for 16.
    // Writers are clamped to 1 to 64, and a missing value gives 16, not the 10 of a new exporter.
    Case const cases[] = {{"<DPXS><BitDepth value=\"12\"/><MaxWriters value=\"100\"/></DPXS>", 10, 64, 3},
                          {"<DPXS><BitDepth value=\"16\"/><MaxWriters value=\"0\"/></DPXS>", 16, 1, 0},
                          {"<DPXS/>", 10, 16, 3}};
    for (Case const& c : cases) {
        ZarnImageExporterToThrummDPX exporter;
        EXPECT_EQ(exporter.maxWriters(), 10);
        exporter.setExporterData(c.data);
        EXPECT_EQ(exporter.outputDepth(), c.depth);
        EXPECT_EQ(exporter.maxWriters(), c.writers);
        EXPECT_EQ(exporter.getExportPixelType(), c.pixelType);
    }
    // The argument is a gamma curve number and the result the transfer code for the file. Curve 5
    // giving 1 is what the following tests find at byte 801.
    EXPECT_EQ(ZarnImageExporterToThrummDPX::getDPXTransferCharacteristic(5), 1);
    EXPECT_EQ(ZarnImageExporterToThrummDPX::getDPXTransferCharacteristic(8), 0);
    EXPECT_EQ(ZarnImageExporterToThrummDPX::getDPXTransferCharacteristic(2), 6);
}

TEST_F(ZarnImageExporterToThrummDPXTest, FfprobeReadsBothDepthsAndByteOrdersWithTheTimeCodeAndReel)
{
    auto const clip = boost::make_shared<TimedClip>();
    clip->getLookSettings()->GammaCurve().set(ClipLookTypes::GammaCurveType(5));
    struct Case
    {
        int depth, bigEndian, reelFormat;
        char const* pixelFormat;
        char const* reel;
    };
    // The reel format changes along with the byte order: 0 selects the full reel name and 1 the
    // 8-character one. At 10 bits ffprobe names the same pixel format for both orders, so there
    // the order shows only in the file's magic.
    Case const cases[] = {{10, 0, 0, "gbrp10", "FULLREEL"},
                          {10, 1, 1, "gbrp10", "A001"},
                          {16, 0, 0, "rgb48le", "FULLREEL"},
                          {16, 1, 1, "rgb48be", "A001"}};
    for (Case const& c : cases) {
        ZarnImageExporterToThrummDPX exporter;
        exporter.setExporterData(
            QStringLiteral("<DPXS><BitDepth value=\"%1\"/><Endianness value=\"%2\"/></DPXS>")
                .arg(c.depth)
                .arg(c.bigEndian));
        QString const out = folder(QStringLiteral("d%1%2").arg(c.depth).arg(c.bigEndian));
        SettingsGroup group = groupFor(out, "dpx");
        group.outputOptions->reelIdFormat = c.reelFormat;
        // Read after setExporterData, because the pixel type depends on the depth just set.
        group.outputOptions->exportPixelType = exporter.getExportPixelType();
        group.clipMetadata->items.insert(ClipMetadata::ReelIdFull, {"reel", QStringLiteral("FULLREEL")});
        group.clipMetadata->items.insert(ClipMetadata::ReelId8Character, {"reel", QStringLiteral("A001")});
        group.clipMetadata->items.insert(ClipMetadata::Framerate, {"rate", 24.0f});
        // 10 bits arrive as packed words, 16 bits as samples.
        boost::shared_ptr<TOVA::TovaZarnImage> image;
        if (c.depth == 16) {
            image = rgb16Image(8, 4, ramp);
        } else {
            image = boost::make_shared<TOVA::TovaZarnImage>(8, 4, ZarnImage::RGB10);
            auto* words = reinterpret_cast<std::uint32_t*>(image->getImageBuffer());
            // Each word holds three 10-bit values from the top bit down, with the two lowest bits
            // zero. For i = 1 the values 30, 20 and 10 give 0x07814028, and the swap lays it out
            // high byte first on a little-endian host. The largest value, 31 * 30 = 930, still
            // fits 10 bits.
            for (int i = 0; i < 32; ++i)
                words[i] = __builtin_bswap32((std::uint32_t(i * 30) << 22) | (std::uint32_t(i * 20) << 12) |
                                             (std::uint32_t(i * 10) << 2));
        }
        RecordingJob job;
        exporter.setExportJob(&job);
        ASSERT_TRUE(exporter.preProcessing(group));
        // Without an output transform the clip's gamma curve names the transfer.
        OutputTransformSettings::OutputTransformSettings_t none;
        none.enabled = false;
        // Export index 0 and file number 3 differ on purpose in the checks: the job's result is
        // under 0, while the file name and the time code follow 3.
        ASSERT_TRUE(exporter.process(make_mediaframe(clip, group, image, 0, 3, none)));
        ASSERT_TRUE(exporter.postProcessing(group));
        EXPECT_EQ(job.results(), (std::map<int, bool>{{0, true}}));
        EXPECT_TRUE(job.buffers.empty());
        QString const path = out + "/dpx.0003.dpx";
        QByteArray const probe =
            runTool("ffprobe", {"-v", "error", "-show_streams", "-show_frames", "-of", "flat", path});
        EXPECT_TRUE(probe.contains(QByteArray("pix_fmt=\"") + c.pixelFormat)) << probe.toStdString();
        EXPECT_TRUE(probe.contains("width=8")) << probe.toStdString();
        EXPECT_TRUE(probe.contains("10:01:02:08")) << probe.toStdString();
        QByteArray const file = readAll(path);
        // The magic number is written in the file's own byte order, so a little-endian file starts
        // with the letters reversed.
        EXPECT_EQ(file.left(4), QByteArray(c.bigEndian ? "SDPX" : "XPDS"));
        // This constructor reads up to the first zero byte, so the whole name at offset 1556 is
        // compared, and leftover characters after a short reel would fail the test.
        EXPECT_EQ(QByteArray(file.constData() + 1556), QByteArray(c.reel));
        // Bytes 801 and 802 hold the transfer and colorimetric codes of the first image element.
        // They are single bytes, so the offsets serve both byte orders.
        EXPECT_EQ(static_cast<unsigned char>(file[801]), 1u) << "transfer of the clip's gamma curve";
        EXPECT_EQ(static_cast<unsigned char>(file[802]), 2u);
    }
}

TEST_F(ZarnImageExporterToThrummDPXTest, TheOutputTransformNamesTheTransferAndColorimetricCodes)
{
    auto const clip = boost::make_shared<TimedClip>();
    // The clip's own curve (PDLog 985) no longer describes a picture made by an output transform.
    clip->getLookSettings()->GammaCurve().set(ClipLookTypes::GammaCurveType(5));
    struct Case
    {
        bool enabled;
        int colorSpace, gamma;
        unsigned transfer, colorimetric;
    };
    // The last case repeats the first one's numbers with the transform disabled: the codes change
    // from 6 and 6 to 1 and 2, so the settings of a disabled transform must have no effect.
    Case const cases[] = {{true, 1, 1005, 6, 6},    // Rec. 709 with BT.1886
                          {true, 1, 1, 6, 6},       // Rec. 709 with its own curve
                          {true, 1, 0, 2, 6},       // Rec. 709 primaries, linear light
                          {true, 106, 1005, 6, 0},  // Rec. 2020: primaries of the user's, the table has none
                          {true, 1001, 1001, 0, 0}, // DCI-P3 at 2.2: neither has a code of the table
                          {true, 1001, 3, 3, 0},    // a log curve
                          {false, 1, 1005, 1, 2}};  // no transform: the clip's curve
    int n = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(n);
        ZarnImageExporterToThrummDPX exporter;
        exporter.setExporterData(QStringLiteral("<DPXS><BitDepth value=\"16\"/></DPXS>"));
        // The file name is the same in each case, so the counter gives each its own folder. It is
        // raised here, after the trace above has recorded the case's number.
        QString const out = folder(QStringLiteral("codes%1").arg(n++));
        SettingsGroup group = groupFor(out, "dpx");
        group.outputOptions->exportPixelType = exporter.getExportPixelType();
        OutputTransformSettings::OutputTransformSettings_t transform;
        transform.enabled = c.enabled;
        transform.colorSpace = c.colorSpace;
        transform.gamma = c.gamma;
        RecordingJob job;
        exporter.setExportJob(&job);
        ASSERT_TRUE(exporter.preProcessing(group));
        ASSERT_TRUE(exporter.process(make_mediaframe(clip, group, rgb16Image(8, 4, ramp), 0, 3, transform)));
        ASSERT_TRUE(exporter.postProcessing(group));
        QByteArray const file = readAll(out + "/dpx.0003.dpx");
        // Guards the two reads below, the last of which is at index 802.
        ASSERT_GT(file.size(), 802);
        EXPECT_EQ(static_cast<unsigned char>(file[801]), c.transfer);
        EXPECT_EQ(static_cast<unsigned char>(file[802]), c.colorimetric);
        // As another program reads it: primaries of the user's, never linear ones.
        if (c.colorimetric == 0) {
            QProcess info;
            info.start(QStringLiteral("oiiotool"), {QStringLiteral("--info"), QStringLiteral("-v"),
                                                    out + QStringLiteral("/dpx.0003.dpx")});
            // Output is read only after the process has ended. The wait also fails if oiiotool
            // cannot be started, and the limit is ten minutes.
            ASSERT_TRUE(info.waitForFinished(600000));
            EXPECT_TRUE(info.readAllStandardOutput().contains("dpx:Colorimetric: \"User defined\""));
        }
    }
}
