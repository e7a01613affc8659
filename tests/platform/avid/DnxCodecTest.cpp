// The DNx codec layer against FFmpeg's decoder: a 1256 frame reads as the picture it was coded from, as the
// DNxHR 444 frame of the same picture does; video-range RGB is coded full range; and the records it refuses.
#include "platform/avid/DnxCodec.h"

#include "support/TempDir.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Codes a synthetic 1920 x 1080 picture through the DNx layer and reads it back with the ffmpeg
// and ffprobe programs, which must be on the search path. The fixture brackets a test with library
// start-up and shutdown; encode() gives the bytes that decode() writes to a temporary file for the
// external decoder. Both report failure as an empty vector, so the tests assert sizes before they
// index into a result.
constexpr int W = 1920, H = 1080;

class DnxCodecTest : public ::testing::Test
{
protected:
    // GoogleTest's ASSERT macros return from the function and so cannot be used in a constructor;
    // a failed start is recorded here and the test body still runs.
    DnxCodecTest() { EXPECT_EQ(DNX_Initialize(), kDNXNoErr); }
    ~DnxCodecTest() override { DNX_Finalize(); }

    // The frame of `id` coded from 16-bit RGB with its black at `blackPoint`; empty when refused.
    std::vector<std::uint8_t> encode(std::uint32_t id, std::vector<std::uint16_t> const& rgb,
                                     std::uint32_t blackPoint = 0, int* result = nullptr)
    {
        DNXCompressedParams compressed;
        compressed.width = W;
        compressed.height = H;
        compressed.compressionID = id;
        compressed.progressive = 1;
        DNXUncompressedParams uncompressed;
        uncompressed.componentType = kDNXComponent_RGB16;
        uncompressed.blackPoint = blackPoint;
        DNXEncodeOperationParams operation;
        operation.threads = 4;
        DNXEncoderRef encoder = nullptr;
        // The outcome travels in rc: a refused creation skips the coding call and its code is
        // kept, so `result` receives whichever step refused first.
        int rc = DNX_CreateEncoder(&compressed, &uncompressed, &operation, &encoder);
        std::vector<std::uint8_t> frame(DNX_GetCompressedBufferSize(&compressed));
        std::uint32_t written = 0;
        if (rc == kDNXNoErr)
            rc = DNX_EncodeFrame(encoder, rgb.data(), frame.data(), std::uint32_t(rgb.size() * 2),
                                 std::uint32_t(frame.size()), &written);
        DNX_DeleteEncoder(encoder);
        if (result)
            *result = rc;
        // The buffer was sized for the library's bound; it is cut to the bytes written, or to none
        // on refusal, so that no caller takes leftover zeros for a frame.
        frame.resize(rc == kDNXNoErr ? written : 0);
        return frame;
    }

    // FFmpeg's picture of a frame: 16-bit R, G, B, and the profile it names.
    std::vector<std::uint16_t> decode(std::vector<std::uint8_t> const& frame, QString* profile = nullptr)
    {
        QString const path = QString::fromStdString(dir.file("frame.dnxhd"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(reinterpret_cast<char const*>(frame.data()), qint64(frame.size()));
        // Closing flushes the bytes to disk before the other process opens the file by its path.
        file.close();
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "dnxhd", "-i", path, "-f", "rawvideo",
                                                "-pix_fmt", "rgb48le", "-"});
        // The limit is in milliseconds, ten minutes. A program that cannot be started also ends
        // here, with the empty picture.
        if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
            return {};
        QByteArray const bytes = ffmpeg.readAllStandardOutput();
        std::vector<std::uint16_t> rgb(std::size_t(bytes.size()) / 2);
        // The samples arrive low byte first. The casts to unsigned matter because char may be
        // signed, and a byte such as 0xEB would otherwise spread its sign over the high bits:
        // 0x00, 0xEB gives 0xEB00, or 60160.
        for (std::size_t i = 0; i < rgb.size(); ++i)
            rgb[i] =
                std::uint16_t(std::uint8_t(bytes[int(2 * i)]) | std::uint8_t(bytes[int(2 * i + 1)]) << 8);
        // Reached only after a successful decode; otherwise the caller's string keeps its former
        // value.
        if (profile) {
            QProcess probe;
            probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-f", "dnxhd", "-show_entries",
                                                    "stream=profile", "-of", "csv=p=0", path});
            probe.waitForFinished(600000);
            *profile = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
        }
        return rgb;
    }

    pellix::test::TempDir dir;
};

// Rings and a ramp: detail in every macroblock, so the coded frame leans on the ID's quantisation tables.
std::vector<std::uint16_t> detailedPicture()
{
    std::vector<std::uint16_t> rgb(std::size_t(W) * H * 3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The phase grows with the square of the radius, so the rings tighten outwards: near
            // the corners, at about 1100 pixels, a cycle takes some 11 pixels, less than a
            // 16-pixel macroblock.
            double const r = std::hypot(x - W / 2.0, y - H / 2.0);
            double const rings = 0.5 + 0.5 * std::sin(r * r / 4000.0);
            std::uint16_t* p = &rgb[(std::size_t(y) * W + std::size_t(x)) * 3];
            p[0] = std::uint16_t(65535 * rings);
            p[1] = std::uint16_t(65535.0 * x / (W - 1));
            // Blue falls where red rises and brightens down the picture, so the channels differ
            // from one another.
            p[2] = std::uint16_t(65535 * (1 - rings) * y / (H - 1));
        }
    return rgb;
}

} // namespace

TEST_F(DnxCodecTest, A1256FrameReadsAsTheDnxHr444FrameOfTheSamePicture)
{
    std::vector<std::uint16_t> const picture = detailedPicture();
    std::vector<std::uint8_t> const hd = encode(1256, picture);
    std::vector<std::uint8_t> const hr = encode(1270, picture);
    ASSERT_EQ(hd.size(), 1835008u) << "the fixed frame size of 1256";
    ASSERT_EQ(hr.size(), hd.size());
    // The compression ID lies big-endian in the frame header: 00 00 04 E8 is 1256.
    EXPECT_EQ(hd[0x28] << 24 | hd[0x29] << 16 | hd[0x2A] << 8 | hd[0x2B], 1256);

    QString profile;
    std::vector<std::uint16_t> const fromHd = decode(hd, &profile);
    EXPECT_EQ(profile, QStringLiteral("DNXHD"));
    std::vector<std::uint16_t> const fromHr = decode(hr, &profile);
    EXPECT_EQ(profile, QStringLiteral("DNXHR 444"));
    ASSERT_EQ(fromHd.size(), picture.size());
    // Exact equality is meant here; the allowance for coding loss comes only in the comparison
    // with the source below.
    EXPECT_TRUE(fromHd == fromHr) << "the decoder's 1256 tables read the frame as its DNxHR 444 ones do";
    // And both are the picture, within what a 10-bit lossy code loses.
    double error = 0;
    for (std::size_t i = 0; i < picture.size(); ++i)
        error += std::pow((double(fromHd[i]) - double(picture[i])) / 65535.0, 2);
    // Root mean square over all samples of the three channels; 0.01 of full scale is about ten
    // 10-bit steps.
    EXPECT_LT(std::sqrt(error / double(picture.size())), 0.01);
}

TEST_F(DnxCodecTest, VideoRangeRgbIsCodedFullRangeAndOddRecordsAreRefused)
{
    // Black 4096 and white 60160 of a video-range picture read as 0 and 65535.
    std::vector<std::uint16_t> rgb(std::size_t(W) * H * 3);
    // i / 3 is the pixel and % W its column, so the left half is black and the right half white.
    // The values are the 10-bit levels 64 and 940 times 64.
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = (i / 3) % W < W / 2 ? 4096 : 60160;
    std::vector<std::uint16_t> const read = decode(encode(1256, rgb, 64));
    ASSERT_EQ(read.size(), rgb.size());
    // The samples come from the middle row at columns 480 and 1440, the centres of the flat
    // halves, away from the edge at 960. Unscaled levels would miss by thousands, far beyond the
    // tolerance of 200.
    std::size_t const row = std::size_t(H / 2) * W;
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(read[(row + W / 4) * 3 + std::size_t(c)], 0, 200);
        EXPECT_NEAR(read[(row + W * 3 / 4) * 3 + std::size_t(c)], 65535, 200);
    }

    int result = 0;
    encode(1256, rgb, 32, &result);
    EXPECT_EQ(result, kDNXParamErr) << "a black neither at 0 nor at 64";
    DNXCompressedParams small;
    small.width = 1280;
    small.height = 720;
    small.compressionID = 1256;
    DNXUncompressedParams uncompressed;
    uncompressed.componentType = kDNXComponent_RGB16;
    DNXEncodeOperationParams operation;
    DNXEncoderRef encoder = nullptr;
    EXPECT_EQ(DNX_CreateEncoder(&small, &uncompressed, &operation, &encoder), kDNXUnsupportedFormatErr)
        << "1256 is 1920 x 1080 alone";
    // The handle started null, so this shows that a refused creation hands out nothing that would
    // need deleting.
    EXPECT_EQ(encoder, nullptr);
}
