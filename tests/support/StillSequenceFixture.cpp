/*
 * Makes still frames whose every sample can be predicted, and reads samples back for comparison.
 * stillSample is the one source of the pattern: writeStill fills its frames from it, so a test can
 * call it for the value expected at a pixel. The time code stamp edits a finished DPX file in
 * place, so it comes after the writing. The ffmpeg writer and the libtiff reader do not use
 * GraphicsMagick.
 */
#include "support/StillSequenceFixture.h"

#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <tiffio.h>

extern "C" {
#include <magick/api.h>
}

namespace pellix::test {

bool writeFramedStillWithFfmpeg(std::string const& path, int width, int height)
{
    QProcess make;
    // Width and height must both exceed 32 to leave a box: 64x48 gives a black 32x16 one at 16,16.
    // An existing file is overwritten.
    make.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("color=c=white:s=%1x%2,drawbox=x=16:y=16:w=%3:h=%4:color=black:t=fill")
                    .arg(width)
                    .arg(height)
                    .arg(width - 32)
                    .arg(height - 32),
                QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-pix_fmt"),
                QStringLiteral("rgb48le"), QString::fromStdString(path)});
    return make.waitForFinished(600000) && make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0;
}

std::uint16_t stillSample(int frame, int x, int y, int c)
{
    // Channels lie 21845 apart, a third of the 16-bit range, and sums past 65535 wrap: x = 16 with
    // the rest 0 gives 65776, stored as 240.
    return std::uint16_t((x * 4111 + y * 1031 + c * 21845 + frame * 7919) & 0xffff);
}

void writeStill(std::string const& path, int width, int height, int frame,
                std::vector<std::pair<std::string, std::string>> const& attributes)
{
    // GraphicsMagick has to be initialised before its other calls.
    InitializeMagick(nullptr);
    std::vector<std::uint16_t> pixels(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                pixels[(std::size_t(y) * width + x) * 3 + c] = stillSample(frame, x, y, c);
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    Image* image = ConstituteImage(width, height, "RGB", ShortPixel, pixels.data(), &exception);
    if (!image)
        throw std::runtime_error("ConstituteImage failed");
    image->depth = 16;
    for (auto const& [key, value] : attributes)
        SetImageAttribute(image, key.c_str(), value.c_str());
    ImageInfo* info = CloneImageInfo(nullptr);
    std::string const lower = path.substr(path.find_last_of('.') + 1);
    // The prefix on the file name fixes the coder. Only the spellings "dpx" and "DPX" choose DPX;
    // any other ending is written as TIFF.
    std::string const coder = (lower == "dpx" || lower == "DPX") ? "DPX:" : "TIFF:";
    std::string const name = coder + path;
    std::strncpy(image->filename, name.c_str(), MaxTextExtent - 1);
    std::strncpy(info->filename, name.c_str(), MaxTextExtent - 1);
    info->depth = 16;
    // The result is kept until everything is freed, so a failed write throws without leaking.
    bool const written = WriteImage(info, image) != 0;
    DestroyImageInfo(info);
    DestroyImage(image);
    DestroyExceptionInfo(&exception);
    if (!written)
        throw std::runtime_error("WriteImage failed for " + path);
}

bool stampDpxTimeCode(std::string const& path, std::uint32_t word)
{
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (!file)
        return false;
    char magic[4] = {};
    // The seek to the time code field is also what C requires between reading and writing on one
    // stream.
    bool stamped = std::fread(magic, 1, 4, file) == 4 && std::fseek(file, 1920, SEEK_SET) == 0;
    bool const big = std::memcmp(magic, "SDPX", 4) == 0;
    unsigned char bytes[4];
    // For 0x01020304 a big-endian file, marked "SDPX", gets 01 02 03 04, and a little-endian one
    // 04 03 02 01.
    for (int b = 0; b < 4; ++b)
        bytes[b] = static_cast<unsigned char>(word >> (big ? 8 * (3 - b) : 8 * b));
    stamped = stamped && std::fwrite(bytes, 1, 4, file) == 4;
    // Closing flushes the write, so its result counts too. It stands first so that the file is
    // closed even when stamping failed.
    return std::fclose(file) == 0 && stamped;
}

std::vector<std::uint16_t> readTiffSamples(std::string const& path)
{
    std::vector<std::uint16_t> samples;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return samples;
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 0, channels = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &channels);
    // A tag that is missing leaves its zero, so such a file also returns no samples.
    if (bits == 16 && channels == 3) {
        samples.resize(std::size_t(width) * height * 3);
        for (std::uint32_t row = 0; row < height; ++row)
            TIFFReadScanline(tiff, samples.data() + std::size_t(row) * width * 3, row);
    }
    TIFFClose(tiff);
    return samples;
}

} // namespace pellix::test
