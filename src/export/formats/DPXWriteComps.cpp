#include "export/formats/DPXWriteComps.h"

#include "core/Logger.h"
#include "core/MediaHelpers.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t HeaderSize = 2048;
// Pixels are converted and written in runs of this many bytes.
constexpr std::size_t ChunkBytes = std::size_t(1) << 20;

// The header, every byte 0xFF ("undefined") until a field is set; numbers go in the file's byte order.
class DpxHeader
{
public:
    explicit DpxHeader(bool bigEndian) : m_bigEndian(bigEndian)
    {
        m_bytes.fill(0xFF);
        std::fill(m_bytes.begin() + 1356, m_bytes.begin() + 1408, 0);
    }

    void u8(std::size_t at, unsigned value) { m_bytes[at] = static_cast<unsigned char>(value); }
    void u16(std::size_t at, std::uint16_t value)
    {
        for (int i = 0; i < 2; ++i)
            m_bytes[at + std::size_t(m_bigEndian ? 1 - i : i)] = static_cast<unsigned char>(value >> (8 * i));
    }
    void u32(std::size_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + std::size_t(m_bigEndian ? 3 - i : i)] = static_cast<unsigned char>(value >> (8 * i));
    }
    void f32(std::size_t at, float value) { u32(at, std::bit_cast<std::uint32_t>(value)); }
    // The text and a NUL; the rest of the field keeps its 0xFF bytes. Text longer than the field is cut.
    void text(std::size_t at, std::size_t width, char const* value)
    {
        std::size_t const length = value ? strnlen(value, width - 1) : 0;
        std::memcpy(m_bytes.data() + at, value ? value : "", length);
        m_bytes[at + length] = 0;
    }
    // The text with NULs up to the field's width.
    void padded(std::size_t at, std::size_t width, char const* value)
    {
        std::fill(m_bytes.begin() + std::ptrdiff_t(at), m_bytes.begin() + std::ptrdiff_t(at + width), 0);
        if (value)
            std::memcpy(m_bytes.data() + at, value, strnlen(value, width));
    }
    unsigned char const* data() const { return m_bytes.data(); }

private:
    bool m_bigEndian;
    std::array<unsigned char, HeaderSize> m_bytes;
};

// The character at `index`, NUL beyond the end of the text.
char charAt(char const* text, std::size_t index)
{
    return text && strnlen(text, index + 1) > index ? text[index] : '\0';
}

// "hh:mm:ss:ff" as eight BCD digits, hour tens highest; undefined (all ones) for any other layout. Above 30
// frames per second the digits count frame pairs ("hh.mm.ss.ff" the first frame of a pair, "hh:mm:ss:ff"
// the second), and the second frame carries the field mark: the top bit of the seconds, of the hours at 50.
std::uint32_t smpteTimeCode(char const* timecode, float frameRate)
{
    static int const digits[8] = {0, 1, 3, 4, 6, 7, 9, 10};
    std::uint32_t code = 0;
    for (int position : digits) {
        char const c = charAt(timecode, std::size_t(position));
        if (c < '0' || c > '9')
            return 0xFFFFFFFFu;
        code = (code << 4) | std::uint32_t(c - '0');
    }
    int const rate = int(std::lround(frameRate));
    if (rate > 30 && charAt(timecode, 2) == ':')
        code |= rate == 50 ? 0x80000000u : 0x00008000u;
    return code;
}

// The file-name part of the path in UTF-8, cut to at most `limit` bytes at a character boundary.
QByteArray fileNameBytes(QString const& path, int limit)
{
    QByteArray name = QFileInfo(path).fileName().toUtf8();
    if (name.size() > limit) {
        int cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.truncate(cut);
    }
    return name;
}

void buildHeader(DpxHeader& h, unsigned long width, unsigned long height, QString const& path,
                 char const* creationTime, char const* sourceTime, char const* timecode, char const* reelName,
                 float frameRate, int transfer, int colorimetric, int bitDepth, std::uint32_t dataSize)
{
    // File information.
    h.u32(0, 0x53445058u);
    h.u32(4, std::uint32_t(HeaderSize));
    h.text(8, 8, "V2.0");
    h.u32(16, dataSize + std::uint32_t(HeaderSize));
    h.u32(20, 0);
    h.u32(24, 1664);
    h.u32(28, 384);
    h.u32(32, 0);
    h.padded(36, 99, fileNameBytes(path, 99).constData());
    h.text(136, 24, creationTime);
    h.text(160, 100, reelName);
    h.text(260, 200, reelName);
    h.text(460, 200, "All rights reserved");
    h.u32(660, 0xFFFFFFFFu);
    // Image information and its one element.
    h.u16(768, 0);
    h.u16(770, 1);
    h.u32(772, std::uint32_t(width));
    h.u32(776, std::uint32_t(height));
    h.u32(780, 0);
    h.u32(784, 0);
    h.u32(792, bitDepth == 10 ? 1023u : 65535u);
    h.u8(800, 50);
    h.u8(801, unsigned(transfer));
    h.u8(802, unsigned(colorimetric));
    h.u8(803, unsigned(bitDepth));
    h.u16(804, 1);
    h.u16(806, 0);
    h.u32(808, std::uint32_t(HeaderSize));
    h.u32(812, 0);
    h.u32(816, 0);
    // Image source information.
    h.padded(1432, 100, reelName);
    h.text(1532, 24, sourceTime);
    h.padded(1556, 32, reelName);
    h.padded(1588, 32, "ZARN");
    // Film information: the edge code is made of the reel name and the time code.
    static int const edge[16][2] = {{-1, 0}, {0, 7},  {0, 8}, {0, 9}, {1, 9}, {1, 10}, {0, 12}, {0, 13},
                                    {0, 14}, {0, 15}, {1, 0}, {1, 1}, {1, 3}, {1, 4},  {1, 6},  {1, 7}};
    for (int i = 0; i < 16; ++i) {
        char const* source = edge[i][0] == 0 ? reelName : timecode;
        h.u8(std::size_t(1664 + i),
             edge[i][0] < 0 ? 0u : static_cast<unsigned char>(charAt(source, std::size_t(edge[i][1]))));
    }
    h.text(1680, 32, "Calvorin");
    h.f32(1724, frameRate);
    h.padded(1764, 100, reelName);
    // Television information.
    h.u32(1920, smpteTimeCode(timecode, frameRate));
    h.f32(1936, frameRate);
    h.padded(1972, 76, reelName);
}

void log(char const* format, QByteArray const& path)
{
    Logger::Instance().log(11, format, path.constData());
}

// Writes all of `size` bytes; false on any error or short write.
bool writeAll(int fd, void const* data, std::size_t size)
{
    auto const* bytes = static_cast<unsigned char const*>(data);
    while (size > 0) {
        ssize_t const written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

std::uint16_t swap16(std::uint16_t v)
{
    return std::uint16_t((v >> 8) | (v << 8));
}

std::uint32_t swap32(std::uint32_t v)
{
    return __builtin_bswap32(v);
}

// Converts the pixels run by run and writes them; `perPixel` turns the pixel at an index into the
// `pixelBytes` file bytes that it becomes.
template <typename Convert>
bool writePixels(int fd, std::size_t pixelCount, std::size_t pixelBytes, Convert const& perPixel)
{
    std::size_t const perChunk = std::max<std::size_t>(1, ChunkBytes / pixelBytes);
    std::vector<unsigned char> buffer(std::min(pixelCount, perChunk) * pixelBytes);
    for (std::size_t first = 0; first < pixelCount; first += perChunk) {
        std::size_t const count = std::min(perChunk, pixelCount - first);
        for (std::size_t i = 0; i < count; ++i)
            perPixel(first + i, buffer.data() + i * pixelBytes);
        if (!writeAll(fd, buffer.data(), count * pixelBytes))
            return false;
    }
    return true;
}

bool writeBody(int fd, unsigned char const* pixels, std::size_t pixelCount, bool bigEndian,
               int sourceBitDepth, int bitDepth)
{
    constexpr bool hostLittle = std::endian::native == std::endian::little;
    if (sourceBitDepth == 16 && bitDepth == 16) {
        if (bigEndian == !hostLittle)
            return writeAll(fd, pixels, pixelCount * 6);
        return writePixels(fd, pixelCount, 6, [&](std::size_t i, unsigned char* out) {
            std::uint16_t samples[3];
            std::memcpy(samples, pixels + i * 6, 6);
            for (std::uint16_t& s : samples)
                s = swap16(s);
            std::memcpy(out, samples, 6);
        });
    }
    if (sourceBitDepth == 16 && bitDepth == 10) {
        bool const swap = bigEndian == hostLittle;
        return writePixels(fd, pixelCount, 4, [&](std::size_t i, unsigned char* out) {
            std::uint16_t rgb[3];
            std::memcpy(rgb, pixels + i * 6, 6);
            std::uint32_t word = (std::uint32_t(rgb[0] >> 6) << 22) | (std::uint32_t(rgb[1] >> 6) << 12) |
                                 (std::uint32_t(rgb[2] >> 6) << 2);
            if (swap)
                word = swap32(word);
            std::memcpy(out, &word, 4);
        });
    }
    // Packed words arrive in big-endian byte order.
    if (bigEndian)
        return writeAll(fd, pixels, pixelCount * 4);
    return writePixels(fd, pixelCount, 4, [&](std::size_t i, unsigned char* out) {
        std::uint32_t word;
        std::memcpy(&word, pixels + i * 4, 4);
        word = swap32(word);
        std::memcpy(out, &word, 4);
    });
}

} // namespace

int DPXWriteComps(unsigned long height, unsigned long width, unsigned char const* pixels, QString const& path,
                  bool bigEndian, char const* creationTime, char const* sourceTime, char const* timecode,
                  char const* reelName, float frameRate, int transfer, int sourceBitDepth, int bitDepth,
                  int colorimetric)
{
    if (bitDepth != 10 && bitDepth != 16)
        return 1;
    QByteArray const localPath = path.toLocal8Bit();
    if (sourceBitDepth == 10 && bitDepth == 16) {
        log("ERROR: DPX - File: %s -- unknown byte order and/or bit depth!\n", localPath);
        log("ERROR: DPX - File: %s -- write failed!\n", localPath);
        return 1;
    }
    // The file size field has 32 bits; a frame that does not fit is refused before anything is made.
    std::uint64_t const pixelCount = std::uint64_t(width) * std::uint64_t(height);
    std::uint64_t const dataSize = pixelCount * (bitDepth == 10 ? 4u : 6u);
    if ((sourceBitDepth != 10 && sourceBitDepth != 16) || (pixelCount > 0 && !pixels) ||
        (width != 0 && pixelCount / width != height) ||
        dataSize > std::numeric_limits<std::uint32_t>::max() - HeaderSize) {
        log("ERROR: DPX - File: %s -- write failed!\n", localPath);
        return 1;
    }

    DpxHeader header(bigEndian);
    buildHeader(header, width, height, path, creationTime, sourceTime, timecode, reelName, frameRate,
                transfer, colorimetric, bitDepth, std::uint32_t(dataSize));

    QString temporary;
    int const fd = MediaHelpers::createFileBeside(path, QLatin1String(DPXTemporaryInfix), temporary);
    if (fd < 0) {
        log("ERROR: DPX - File: %s could not be opened!\n", localPath);
        return 1;
    }
    bool ok = writeAll(fd, header.data(), HeaderSize) &&
              writeBody(fd, pixels, std::size_t(pixelCount), bigEndian, sourceBitDepth, bitDepth);
    int failure = ok ? 0 : errno;
    if (!ok) {
        ::close(fd);
    } else if ((failure = MediaHelpers::commitFileBeside(fd, temporary, path)) != 0) {
        ok = false;
    }
    if (!ok) {
        ::unlink(QFile::encodeName(temporary).constData());
        log("ERROR: DPX - File: %s -- write failed!\n", localPath);
        return failure == ENOSPC || failure == EFBIG || failure == EDQUOT ? 2 : 1;
    }
    return 0;
}
