/*
 * Writes small frames with DPXWriteComps and checks the files byte by byte, then through ffprobe
 * and ffmpeg, and finally from several threads at once. write() fills in the fixed header texts
 * and returns the writer's result, which is 0 on success and positive on failure; ramp() makes
 * pixel data that can be told apart, and read32() reads header numbers in either byte order.
 * Pixels start at byte 2048, so each expected file size is 2048 plus the packed samples. The
 * expected bytes are built from samples in memory, which assumes a little-endian host.
 */
#include "export/formats/DPXWriteComps.h"
#include "ExportTestFiles.h"
#include "imaging/core/LogCapture.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using exporttest::readFile;
using pellix::test::TempDir;

// Puts the number together from single bytes, so the result doesn't depend on the host. The cast
// to unsigned char keeps a byte such as 0xff from being sign-extended into the higher bits. The
// caller must make sure that at + 4 bytes exist.
std::uint32_t read32(QByteArray const& bytes, int at, bool bigEndian)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t const byte = static_cast<unsigned char>(bytes[at + i]);
        value |= bigEndian ? byte << (8 * (3 - i)) : byte << (8 * i);
    }
    return value;
}

// DPXWriteComps takes the height before the width, the other way round from this helper.
// sourceBits says how the samples are laid out in memory and bits how deep the file is to be. With
// 16 source bits the vector must hold width * height * 3 values.
int write(QString const& path, std::vector<std::uint16_t> const& samples, unsigned long width,
          unsigned long height, bool bigEndian, int sourceBits = 16, int bits = 16,
          char const* timecode = "01:02:03:04")
{
    return DPXWriteComps(height, width, reinterpret_cast<unsigned char const*>(samples.data()), path,
                         bigEndian, "2026:12:19:10:11:12", "2026:12:19:10:11:12", timecode,
                         "A001_C002_1219AB_001", 23.976f, 2, sourceBits, bits);
}

// A frame whose samples differ from pixel to pixel and channel to channel.
std::vector<std::uint16_t> ramp(unsigned long width, unsigned long height)
{
    std::vector<std::uint16_t> samples(width * height * 3);
    // The product is formed first, then shifted and cut to its low 16 bits, so sample 0 is 0 and
    // sample 1 is 28403. Equal sizes give equal frames on each call.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::uint16_t(i * 2654435761u >> 7);
    return samples;
}

QString run(QString const& program, QStringList const& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // The wait is up to ten minutes. A program that can't be started, for example because it isn't
    // installed, also ends up here and is reported with the same text.
    if (!process.waitForFinished(600000))
        return QStringLiteral("timed out");
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitCode() == 0 ? QString() : QString::fromUtf8(process.readAllStandardError());
}

TEST(DPXWriteComps, TwoPixelFrameInBothByteOrders)
{
    TempDir dir;
    std::vector<std::uint16_t> const samples = {0x0102, 0x0304, 0x0506, 0x0708, 0x090a, 0x0b0c};
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        QString const path = QString::fromStdString(dir.file(bigEndian ? "be.dpx" : "le.dpx"));
        ASSERT_EQ(write(path, samples, 2, 1, bigEndian), 0);
        QByteArray const file = readFile(path);
        // The 2048 header bytes and 2 pixels * 3 channels * 2 bytes.
        ASSERT_EQ(file.size(), 2060);
        EXPECT_EQ(file.left(4), bigEndian ? "SDPX" : "XPDS");
        EXPECT_EQ(read32(file, 4, bigEndian), 2048u);
        EXPECT_EQ(file.mid(8, 8), QByteArray("V2.0\0\xff\xff\xff", 8));
        EXPECT_EQ(read32(file, 16, bigEndian), 2060u);
        EXPECT_EQ(read32(file, 24, bigEndian), 1664u);
        EXPECT_EQ(read32(file, 28, bigEndian), 384u);
        // The field holds the bare file name without its folder, padded with NUL up to its last
        // byte, which is ff.
        EXPECT_EQ(file.mid(36, 100),
                  QByteArray(bigEndian ? "be.dpx" : "le.dpx") + QByteArray(93, '\0') + "\xff");
        EXPECT_EQ(file.mid(136, 21), QByteArray("2026:12:19:10:11:12\0\xff", 21));
        EXPECT_EQ(file.mid(460, 21), QByteArray("All rights reserved\0\xff", 21));
        EXPECT_EQ(read32(file, 772, bigEndian), 2u);
        EXPECT_EQ(read32(file, 776, bigEndian), 1u);
        EXPECT_EQ(read32(file, 792, bigEndian), 65535u);
        EXPECT_EQ(file.mid(800, 4), QByteArray("\x32\x02\x02\x10", 4));
        // Two 16-bit numbers, 1 and 0, each stored in the file's byte order. Swapping them as one
        // 32-bit number would put the 1 in the wrong half.
        EXPECT_EQ(file.mid(804, 4),
                  bigEndian ? QByteArray("\x00\x01\x00\x00", 4) : QByteArray("\x01\x00\x00\x00", 4));
        EXPECT_EQ(read32(file, 808, bigEndian), 2048u);
        EXPECT_EQ(file.mid(1356, 52), QByteArray(52, '\0'));
        EXPECT_EQ(file.mid(1408, 24), QByteArray(24, '\xff'));
        EXPECT_EQ(file.mid(1588, 32), QByteArray("ZARN") + QByteArray(28, '\0'));
        EXPECT_EQ(file.mid(1680, 9), QByteArray("Calvorin\0", 9));
        EXPECT_EQ(read32(file, 1920, bigEndian), 0x01020304u);
        // The bit patterns are compared, so the rate must arrive as exactly the same float and in
        // the file's byte order.
        EXPECT_EQ(read32(file, 1724, bigEndian), std::bit_cast<std::uint32_t>(23.976f));
        EXPECT_EQ(read32(file, 1936, bigEndian), std::bit_cast<std::uint32_t>(23.976f));
        EXPECT_EQ(file.mid(1972, 76), QByteArray("A001_C002_1219AB_001") + QByteArray(56, '\0'));
        QByteArray expected(reinterpret_cast<char const*>(samples.data()), 12);
        // A big-endian file has the two bytes of each sample exchanged: 0x0102 lies in memory as
        // 02 01 and must be 01 02 in the file.
        if (bigEndian) {
            for (int i = 0; i < 12; i += 2)
                std::swap(expected.data()[i], expected.data()[i + 1]);
        }
        EXPECT_EQ(file.right(12), expected);
    }
}

TEST(DPXWriteComps, EdgeCodeAndTimeCodeComeFromTheTexts)
{
    TempDir dir;
    QString const path = QString::fromStdString(dir.file("f.dpx"));
    std::vector<std::uint16_t> const samples(3, 0);
    ASSERT_EQ(write(path, samples, 1, 1, true), 0);
    QByteArray const file = readFile(path);
    // reel[7..9], time code[9..10], reel[12..15], time code[0,1,3,4,6,7].
    EXPECT_EQ(file.mid(1664, 16), QByteArray("\0"
                                             "02_04"
                                             "19AB"
                                             "010203",
                                             16));

    struct Case
    {
        char const* timecode;
        std::uint32_t smpte;
    };
    // Each digit takes four bits, so 23:59:59:23 reads as 0x23595923. A text without two digits
    // per part, or an empty one, sets all bits, and the frame is still written with result 0.
    Case const cases[] = {{"23:59:59:23", 0x23595923u}, {"1:2:3:4", 0xFFFFFFFFu}, {"", 0xFFFFFFFFu}};
    for (Case const& c : cases) {
        ASSERT_EQ(write(path, samples, 1, 1, false, 16, 16, c.timecode), 0);
        EXPECT_EQ(read32(readFile(path), 1920, false), c.smpte) << c.timecode;
    }
}

TEST(DPXWriteComps, SixteenBitSamplesPackIntoTenBitWords)
{
    TempDir dir;
    std::vector<std::uint16_t> const samples = {0xFFFF, 0x0000, 0x8000};
    for (bool bigEndian : {false, true}) {
        QString const path = QString::fromStdString(dir.file("p.dpx"));
        ASSERT_EQ(write(path, samples, 1, 1, bigEndian, 16, 10), 0);
        QByteArray const file = readFile(path);
        ASSERT_EQ(file.size(), 2052);
        EXPECT_EQ(read32(file, 792, bigEndian), 1023u);
        EXPECT_EQ(file.at(803), 10);
        // Each sample keeps its top 10 bits: 0x3FF, 0 and 0x200. Shifted left by 22, 12 and 2 they
        // give 0xFFC00000 + 0 + 0x800, and the lowest two bits stay 0.
        EXPECT_EQ(read32(file, 2048, bigEndian), 0xFFC00800u);
        if (bigEndian) {
            EXPECT_EQ(file.right(4), QByteArray("\xff\xc0\x08\x00", 4));
        }
    }
}

// Our files as an outside reader sees them: pixel format, time code and the decoded samples.
TEST(DPXWriteComps, OutsideReaderDecodesEveryVariant)
{
    TempDir dir;
    unsigned long const width = 37;
    unsigned long const height = 5;
    std::vector<std::uint16_t> const samples = ramp(width, height);
    // The same frame packed as the exporters hand it over: big-endian 10-bit words.
    std::vector<std::uint32_t> packed(width * height);
    for (std::size_t i = 0; i < packed.size(); ++i) {
        std::uint32_t const word = (std::uint32_t(samples[3 * i] >> 6) << 22) |
                                   (std::uint32_t(samples[3 * i + 1] >> 6) << 12) |
                                   (std::uint32_t(samples[3 * i + 2] >> 6) << 2);
        // On a little-endian host the swap makes the word's bytes lie in memory with the highest
        // first. Only the variant with 10 source bits reads this buffer; the others read the
        // 16-bit samples.
        packed[i] = __builtin_bswap32(word);
    }
    struct Variant
    {
        char const* name;
        bool bigEndian;
        int sourceBits;
        int bits;
        char const* pixelFormat;
    };
    Variant const variants[] = {
        {"le16.dpx", false, 16, 16, "rgb48le"},
        {"be16.dpx", true, 16, 16, "rgb48be"},
        {"le10.dpx", false, 16, 10, "gbrp10le"},
        {"be10.dpx", true, 10, 10, "gbrp10le"},
    };
    for (Variant const& v : variants) {
        SCOPED_TRACE(v.name);
        QString const path = QString::fromStdString(dir.file(v.name));
        unsigned char const* pixels = v.sourceBits == 16
                                          ? reinterpret_cast<unsigned char const*>(samples.data())
                                          : reinterpret_cast<unsigned char const*>(packed.data());
        ASSERT_EQ(DPXWriteComps(height, width, pixels, path, v.bigEndian, "2026:12:19:10:11:12", "x",
                                "01:02:03:04", "REEL", 24.0f, 2, v.sourceBits, v.bits),
                  0);
        QByteArray probe;
        ASSERT_EQ(run("ffprobe",
                      {"-v", "error", "-show_entries", "stream=pix_fmt,width,height:frame_tags=timecode",
                       "-of", "default=nw=1", path},
                      &probe),
                  QString());
        EXPECT_TRUE(probe.contains(QByteArray("pix_fmt=") + v.pixelFormat)) << probe.constData();
        EXPECT_TRUE(probe.contains("width=37\n")) << probe.constData();
        EXPECT_TRUE(probe.contains("TAG:timecode=01:02:03:04")) << probe.constData();

        QByteArray raw;
        bool const sixteen = v.bits == 16;
        // ffmpeg converts both 16-bit variants to little-endian words, so the output can be copied
        // straight into host integers. The 10-bit format also spends two bytes per sample, hence
        // one expected size for all: 37 * 5 * 3 * 2 = 1110 bytes.
        ASSERT_EQ(run("ffmpeg",
                      {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt",
                       sixteen ? "rgb48le" : "gbrp10le", "-"},
                      &raw),
                  QString());
        ASSERT_EQ(raw.size(), int(samples.size() * 2));
        std::vector<std::uint16_t> decoded(samples.size());
        std::memcpy(decoded.data(), raw.constData(), std::size_t(raw.size()));
        std::size_t const plane = width * height;
        int mismatches = 0;
        for (std::size_t i = 0; i < plane; ++i) {
            for (int c = 0; c < 3; ++c) {
                std::uint16_t const want = samples[3 * i + std::size_t(c)];
                if (sixteen) {
                    mismatches += decoded[3 * i + std::size_t(c)] != want;
                } else {
                    // Planes come as G, B, R.
                    static int const planeOf[3] = {2, 0, 1};
                    // Red is in the third plane, so the red of pixel 1 is at 2 * 185 + 1 = 371.
                    // The file holds only the top 10 bits of each sample, hence the shift by 6.
                    mismatches += decoded[std::size_t(planeOf[c]) * plane + i] != (want >> 6);
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(DPXWriteComps, ImpossibleDepthsCreateNoFile)
{
    TempDir dir;
    QString const path = QString::fromStdString(dir.file("bad.dpx"));
    std::vector<std::uint16_t> const samples(6, 1);
    {
        // This capture has a scope of its own so that the messages counted further down are not
        // mixed with it. An unsupported file depth of 12 is refused without a message.
        LogCapture log;
        EXPECT_GT(write(path, samples, 2, 1, true, 16, 12), 0);
        EXPECT_EQ(log.count("DPX"), 0);
    }
    LogCapture log;
    // Source data of 10 bits can't become a 16-bit file. This refusal is logged, and its messages
    // are counted before the next call can add more.
    EXPECT_GT(write(path, samples, 2, 1, true, 10, 16), 0);
    EXPECT_EQ(log.count("unknown byte order and/or bit depth!"), 1);
    EXPECT_EQ(log.count("-- write failed!"), 1);
    EXPECT_GT(write(path, samples, 2, 1, true, 12, 10), 0);
    EXPECT_FALSE(QFile::exists(path));
    // No folder to write into.
    EXPECT_GT(write(QString::fromStdString(dir.file("none/f.dpx")), samples, 2, 1, true), 0);
    EXPECT_EQ(log.count("could not be opened!"), 1);
    // Hidden files are listed too, so a temporary file left behind by a failed write would be
    // noticed.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST(DPXWriteComps, WriterThreadsWriteTheirOwnFramesAtOnce)
{
    TempDir dir;
    int const threads = 8;
    std::vector<std::vector<std::uint16_t>> frames;
    for (int t = 0; t < threads; ++t) {
        std::vector<std::uint16_t> frame = ramp(64, 48);
        // Shifts the whole frame by a value of its own per thread. As ramp() starts with 0, the
        // first samples are 0, 977 and so on up to 6839, which is enough to tell whose frame ended
        // up in a file.
        for (std::uint16_t& s : frame)
            s = std::uint16_t(s + t * 977);
        frames.push_back(frame);
    }
    // -1 marks a thread that never stored a result. Each thread writes only its own element and
    // its own path, and after four rounds over the same file the element holds the result of the
    // last one.
    std::vector<int> results(threads, -1);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round) {
                QString const path = QString::fromStdString(dir.path()) + QStringLiteral("/t%1.dpx").arg(t);
                results[std::size_t(t)] = write(path, frames[std::size_t(t)], 64, 48, t % 2 == 0);
            }
        });
    }
    for (std::thread& thread : pool)
        thread.join();
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(results[std::size_t(t)], 0);
        QByteArray const file =
            readFile(QString::fromStdString(dir.path()) + QStringLiteral("/t%1.dpx").arg(t));
        ASSERT_EQ(file.size(), 2048 + 64 * 48 * 6);
        EXPECT_EQ(file.left(4), t % 2 == 0 ? "SDPX" : "XPDS");
        std::uint16_t first = 0;
        std::memcpy(&first, file.constData() + 2048, 2);
        // Even threads wrote big-endian files, so their sample is turned back before it is
        // compared with the one in memory.
        if (t % 2 == 0)
            first = std::uint16_t((first >> 8) | (first << 8));
        EXPECT_EQ(first, frames[std::size_t(t)][0]);
    }
    // Exactly one file per thread, hidden ones counted: rewriting a path must leave nothing else
    // in the folder.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden).size(), threads);
}

} // namespace
