/*
 * Checks the MP3 reader against files that ffmpeg encodes on the spot, so ffmpeg with libmp3lame
 * must be runnable. One test walks a reader through load, reads and close, one loads a path with
 * no file, and one patches the frame count in the VBR header to see where the reported length
 * comes from. Log captures confirm that failures and corrected headers are reported.
 */
#include "audio/Mp3Reader.h"
#include "audio/WavFileBuilder.h"
#include "imaging/core/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <vector>

TEST(Mp3Reader, ReadsAnFfmpegMp3)
{
    pellix::test::TempDir dir;
    const std::string path = dir.file("tone.mp3");
    ASSERT_TRUE(
        pellix::test::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1",
                                 "-ac", "2", "-c:a", "libmp3lame", "-b:a", "192k", path}));
    Mp3Reader reader;
    EXPECT_EQ(reader.getAudioEncoding(), 4);
    EXPECT_FALSE(reader.is_valid());
    ASSERT_TRUE(reader.load(QString::fromStdString(path)));
    EXPECT_EQ(reader.get_sample_rate(), 44100u);
    EXPECT_EQ(reader.get_number_of_channels(), 2u);
    EXPECT_EQ(reader.get_bits_per_sample(), 16u);
    // MP3 holds whole frames of 1152 samples and the encoder adds delay and padding, so the length
    // is only near one second.
    EXPECT_NEAR(double(reader.get_number_of_samples()), 44100.0, 2000.0);
    EXPECT_EQ(reader.get_time_reference_low(), 0u);
    EXPECT_EQ(reader.get_time_reference_high(), 0u);
    EXPECT_TRUE(reader.get_origination_date().isEmpty());
    ASSERT_TRUE(reader.get_ixml());
    EXPECT_TRUE(reader.get_ixml()->scene.isEmpty());
    EXPECT_FALSE(reader.isBWF());

    // Stereo at 16 bits takes 4 bytes per sample frame. The 16 extra bytes leave room to shift the
    // next read, and the 0xEE fill makes writes visible.
    std::vector<unsigned char> buffer(4096 * 4 + 16, 0xEE);
    unsigned long amount = 4096 * 4;
    ASSERT_TRUE(reader.get_samples(1000, 4096, buffer.data(), &amount));
    EXPECT_EQ(amount, 4096u * 4) << "bytes decoded";
    // Reads are bounded by the buffer the caller gives.
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    // The amount goes in as the buffer's capacity in bytes and comes back as the bytes written.
    // Here 4096 frames would need 16384 bytes, but only 100 are allowed.
    amount = 100;
    ASSERT_TRUE(reader.get_samples(0, 4096, buffer.data() + 16, &amount));
    EXPECT_LE(amount, 100u);
    // The read started at byte 16, so this is the first byte beyond its limit and must still hold
    // the fill.
    EXPECT_EQ(buffer[16 + 100], 0xEE);

    EXPECT_FALSE(reader.get_samples(0, 0, buffer.data(), &amount)) << "no frames";
    {
        LogCapture log;
        amount = 4096;
        // Sample 2147483648 is far beyond a file of about 44100, so the seek fails, and the
        // failure is logged once.
        EXPECT_FALSE(reader.get_samples(1ul << 31, 10, buffer.data(), &amount));
        EXPECT_EQ(log.count("Mp3Reader::get_samples() - Failed to seek in file:"), 1);
    }
    EXPECT_TRUE(reader.close());
    EXPECT_FALSE(reader.is_valid());
}

TEST(Mp3Reader, FilesThatAreNoMpegFailToLoad)
{
    pellix::test::TempDir dir;
    LogCapture log;
    Mp3Reader missing;
    EXPECT_FALSE(missing.load(QString::fromStdString(dir.file("none.mp3"))));
    EXPECT_EQ(log.count("Mp3Reader - Failed to open file"), 1);
    EXPECT_FALSE(missing.is_valid());
}

// The frame count of the VBR header that an encoder writes at the front sizes the length lists, views and
// reads use: one the file's bytes cannot hold is counted from the frames, and the log names the file.
TEST(Mp3Reader, AHeaderFrameCountTheBytesCannotHoldIsCountedFromTheFrames)
{
    pellix::test::TempDir dir;
    const std::string written = dir.file("vbr.mp3");
    ASSERT_TRUE(
        pellix::test::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-ac",
                                 "2", "-c:a", "libmp3lame", "-q:a", "4", written}));
    const QByteArray bytes = pellix::test::readFileBytes(written);
    // The tag is followed by four flag bytes and then, if the lowest flag bit is set, by a frame
    // count of four bytes. That puts the flag at tag + 7 and the count at tag + 8.
    const int tag = bytes.indexOf("Xing");
    ASSERT_GT(tag, 0) << "the encoder's VBR header";
    ASSERT_TRUE(bytes[tag + 7] & 1) << "it holds a frame count";
    struct Case
    {
        const char* name;
        uint32_t frames; // 0: as written
        bool said;
    };
    const Case cases[] = {
        {"as written", 0, false},
        {"all ones", 0xFFFFFFFFu, true},
        {"a hundred times too many", 7700, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray file = bytes;
        // The count is stored with its high byte first: 7700 is 0x1E14 and is written as 00 00 1E
        // 14.
        if (c.frames != 0)
            for (int i = 0; i < 4; ++i)
                file[tag + 8 + i] = char(c.frames >> (24 - 8 * i));
        const std::string path = dir.file(std::string(c.name) + ".mp3");
        QFile out(QString::fromStdString(path));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(file), file.size());
        // Closing flushes the buffered bytes, so the reader finds the complete file.
        out.close();
        LogCapture log;
        Mp3Reader reader;
        ASSERT_TRUE(reader.load(QString::fromStdString(path)));
        // The same length is expected in every case, whether the header's count was used or
        // replaced.
        EXPECT_NEAR(double(reader.get_number_of_samples()), 88200.0, 3000.0);
        EXPECT_EQ(log.count(path + ": its header says it holds"), c.said ? 1 : 0);
    }
}
