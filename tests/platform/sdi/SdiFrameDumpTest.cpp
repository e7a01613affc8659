/*
 * Sends frames through the simulated cards, or straight to the dump function, and checks the raw
 * file and the JSON record left in a folder. The two decoding tests pack a known pattern, output
 * it through the card API, let ffmpeg decode the raw file and compare the result pixel by pixel,
 * so the layout is judged by an independent reader. They are skipped where ffmpeg cannot be run.
 * The remaining tests cover file names and folders or disks that refuse the write. Each test works
 * in its own temporary directory, which must outlive the dump and the reads.
 */
#include "SdiTestSupport.h"

#include "platform/sdi/decklink/DeckLinkAPI.h"
#include "platform/sdi/ntv2/CNTV2Card.h"
#include "platform/sdi/ntv2/NTV2Formats.h"
#include "platform/sdi/sim/SdiFrameDump.h"
#include "support/FailingDisk.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Builds the setting for one card by joining strings. Nothing is escaped, so the folder path and
// the serial must not contain quotes or backslashes.
std::string dumpSettings(QTemporaryDir const& dir, char const* family, char const* serial)
{
    return std::string(R"({"cards": [{"family": ")") + family + R"(", "serial": ")" + serial +
           R"("}], "interrupt": "wait", "dumpFolder": ")" + dir.path().toStdString() + "\"}";
}

// A file that cannot be opened reads as empty, so a missing dump shows up in the callers as a
// failed comparison and not as an error here.
QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Decodes a raw frame with ffmpeg into 16-bit little-endian planes of the given pixel format.
std::vector<uint16_t> ffmpegDecode(QString const& input, char const* codec, char const* inputFormat,
                                   char const* outputFormat, uint32_t width, uint32_t height,
                                   QString const& output)
{
    // Raw video has no header, so ffmpeg must be told the pixel format, codec and size. The paths
    // stand in single quotes for the shell and must not contain one themselves.
    std::string const command = std::string("ffmpeg -nostdin -v error -y -f rawvideo -pixel_format ") +
                                inputFormat + " -c:v " + codec + " -s " + std::to_string(width) + "x" +
                                std::to_string(height) + " -i '" + input.toStdString() +
                                "' -f rawvideo -pix_fmt " + outputFormat + " '" + output.toStdString() + "'";
    // A failed run is recorded here with its command. The empty result then stops the caller at
    // its size check, before it indexes into the planes.
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << command;
        return {};
    }
    QByteArray const bytes = readFile(output);
    auto const* data = reinterpret_cast<uint8_t const*>(bytes.constData());
    std::vector<uint16_t> planes(size_t(bytes.size()) / 2);
    for (size_t i = 0; i < planes.size(); ++i) {
        // Joining the bytes by hand gives the same value on any host: 0x34 followed by 0x12
        // becomes 0x1234.
        planes[i] = uint16_t(data[2 * i] | data[2 * i + 1] << 8);
    }
    return planes;
}

bool haveFfmpeg()
{
    // The shell returns a nonzero status when it finds no ffmpeg, so a missing program and one
    // that fails both count as absent.
    return std::system("ffmpeg -nostdin -v quiet -version > /dev/null 2>&1") == 0;
}

} // namespace

TEST(SdiFrameDump, AV210DumpDecodesWithFfmpegToThePattern)
{
    if (!haveFfmpeg()) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    sditest::configure(dumpSettings(dir, "aja", "A1"));
    CNTV2Card card;
    ASSERT_TRUE(card.Open(0));
    ASSERT_TRUE(card.SetMode(NTV2_CHANNEL1, NTV2_MODE_DISPLAY));
    ASSERT_TRUE(card.SetVideoFormat(NTV2_FORMAT_720p_5000));
    ASSERT_TRUE(card.SetFrameBufferFormat(NTV2_CHANNEL1, NTV2_FBF_10BIT_YCBCR));
    ASSERT_TRUE(card.AutoCirculateInitForOutput(NTV2_CHANNEL1, 0, NTV2_AUDIOSYSTEM_INVALID, 15, 1, 0, 65535));
    uint32_t const width = 1280, height = 720;
    uint32_t const rowBytes = SdiSim::ntv2RowBytes(NTV2_FBF_10BIT_YCBCR, width);
    auto const bytes = sditest::packV210(width, height, rowBytes);
    AUTOCIRCULATE_TRANSFER transfer;
    transfer.SetVideoBuffer(bytes.data(), uint32_t(bytes.size()));
    RP188_STRUCT reg;
    // The arguments run from frames to hours, so 9, 8, 7, 6 must appear in the record as
    // 06:07:08:09.
    ASSERT_TRUE(CRP188(9, 8, 7, 6, TimecodeFormat50fps).GetRP188Reg(reg));
    transfer.SetOutputTimeCode(reg, NTV2ChannelToTimecodeIndex(NTV2_CHANNEL1));
    ASSERT_TRUE(card.AutoCirculateTransfer(NTV2_CHANNEL1, transfer));

    // The serial and a sequence number that starts at 1 name the files, so the first transfer
    // after configuring is A1-000001.
    QString const raw = dir.filePath("A1-000001.raw");
    auto const record = QJsonDocument::fromJson(readFile(dir.filePath("A1-000001.json"))).object();
    EXPECT_EQ(record["format"].toString(), "10BIT_YCBCR");
    EXPECT_EQ(record["layout"].toString(), "v210");
    EXPECT_EQ(record["width"].toInt(), int(width));
    EXPECT_EQ(record["height"].toInt(), int(height));
    EXPECT_EQ(record["rowBytes"].toInt(), int(rowBytes));
    EXPECT_EQ(record["size"].toInt(), int(bytes.size()));
    EXPECT_EQ(record["timecode"].toString(), "06:07:08:09");
    EXPECT_EQ(record["call"].toString(), "AutoCirculateTransfer");
    // The record keeps the hash as lowercase hexadecimal text without leading zeros, so the
    // expected value is formatted the same way.
    EXPECT_EQ(record["hash"].toString().toStdString(),
              QString::number(qulonglong(SdiSim::frameHash(bytes.data(), bytes.size())), 16).toStdString());

    auto const planes =
        ffmpegDecode(raw, "v210", "yuv422p10le", "yuv422p10le", width, height, dir.filePath("decoded.yuv"));
    // 4:2:2 has one luma sample per pixel and two chroma planes of half width: 921600 + 2 * 460800
    // = 1843200 samples.
    ASSERT_EQ(planes.size(), size_t(width) * height * 2);
    size_t const chromaPlane = size_t(width / 2) * height;
    size_t mismatches = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            auto const expected = sditest::pattern422(x, y, 10);
            // Pixels 2 and 3 of a row share one chroma sample. For x = 3, y = 1 the luma is at
            // 1283, the first chroma sample at 921600 + 640 + 1 = 922241 and the second 460800
            // further on.
            size_t const chroma = size_t(width) * height + size_t(y) * (width / 2) + x / 2;
            std::array<uint16_t, 3> const decoded{planes[size_t(y) * width + x], planes[chroma],
                                                  planes[chroma + chromaPlane]};
            // The counter moves only on a mismatch, and the first four are reported by position. A
            // wrong layout therefore does not flood the log with a message per pixel, while the
            // total is still checked below.
            if (decoded != expected && ++mismatches < 5) {
                ADD_FAILURE() << "pixel " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(SdiFrameDump, AnR210DumpDecodesWithFfmpegToThePattern)
{
    if (!haveFfmpeg()) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    sditest::configure(dumpSettings(dir, "decklink", "D1"));
    IDeckLinkIterator* iterator = CreateDeckLinkIteratorInstance();
    ASSERT_TRUE(iterator);
    IDeckLink* deckLink = nullptr;
    ASSERT_EQ(iterator->Next(&deckLink), S_OK);
    // Each interface is released as soon as the next one is held. QueryInterface adds a reference
    // of its own, so the output stays valid after the device pointer is given up.
    iterator->Release();
    IDeckLinkOutput* output = nullptr;
    ASSERT_EQ(deckLink->QueryInterface(IID_IDeckLinkOutput, reinterpret_cast<void**>(&output)), S_OK);
    deckLink->Release();
    uint32_t const width = 1280, height = 720;
    uint32_t const rowBytes = SdiSim::deckLinkRowBytes(DeckLinkPixelFormat10BitRGB, width);
    ASSERT_EQ(output->EnableVideoOutput(DeckLinkMode720p50, 6), S_OK);
    IDeckLinkMutableVideoFrame* frame = nullptr;
    // The frame is created with the same row length the packer gets below. If the two differed,
    // the copy into the frame's buffer would shift the rows or run past its end.
    ASSERT_EQ(output->CreateVideoFrame(int32_t(width), int32_t(height), int32_t(rowBytes),
                                       DeckLinkPixelFormat10BitRGB, 0, &frame),
              S_OK);
    void* buffer = nullptr;
    ASSERT_EQ(frame->GetBytes(&buffer), S_OK);
    auto const bytes = sditest::packR210(width, height, rowBytes);
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(buffer));
    // Displaying the frame is what produces the dump, so the buffer has to be filled before this
    // call.
    ASSERT_EQ(output->DisplayVideoFrameSync(frame), S_OK);
    frame->Release();
    output->Release();

    auto const record = QJsonDocument::fromJson(readFile(dir.filePath("D1-000001.json"))).object();
    EXPECT_EQ(record["format"].toString(), "r210");
    EXPECT_EQ(record["pixelCode"].toVariant().toLongLong(), DeckLinkPixelFormat10BitRGB);
    EXPECT_EQ(record["rowBytes"].toInt(), int(rowBytes));

    auto const planes = ffmpegDecode(dir.filePath("D1-000001.raw"), "r210", "gbrp10le", "gbrp10le", width,
                                     height, dir.filePath("decoded.rgb"));
    size_t const plane = size_t(width) * height;
    ASSERT_EQ(planes.size(), plane * 3);
    size_t mismatches = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            size_t const at = size_t(y) * width + x;
            // The planes of gbrp come in the order G, B, R, while the pattern gives R, G, B. For
            // pixel 0 red is therefore read at 1843200, green at 0 and blue at 921600.
            std::array<uint16_t, 3> const decoded{planes[at + 2 * plane], planes[at], planes[at + plane]};
            if (decoded != sditest::patternPixel(x, y, 10) && ++mismatches < 5) {
                ADD_FAILURE() << "pixel " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(SdiFrameDump, NamesStayInsideTheFolder)
{
    SdiSim::FrameRecord frame;
    frame.card = "../up/and away";
    frame.sequence = 12;
    // Dots, slashes and spaces each become one underscore, so the leading "../" turns into three
    // and no path separator is left. The number is padded to six digits.
    EXPECT_EQ(SdiSim::frameDumpBaseName(frame), "___up_and_away-000012");
    frame.card.clear();
    // Without a card name a fixed word takes its place, so the file name does not begin with the
    // dash.
    EXPECT_EQ(SdiSim::frameDumpBaseName(frame), "card-000012");
}

TEST(SdiFrameDump, AFolderThatCannotBeWrittenLosesOnlyTheDump)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A regular file stands where a parent folder would be needed. Creating a folder below it
    // fails for any user, which removing write permission would not ensure for root.
    QString const blocker = dir.filePath("file");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    std::vector<uint8_t> const bytes(32, 7);
    SdiSim::FrameRecord frame;
    frame.card = "A1";
    frame.sequence = 1;
    EXPECT_FALSE(SdiSim::dumpFrame((blocker + "/sub").toStdString(), frame, bytes.data(), bytes.size()));
    // The same frame goes to a folder that does not exist yet, which the dump has to create.
    EXPECT_TRUE(SdiSim::dumpFrame(dir.filePath("sub").toStdString(), frame, bytes.data(), bytes.size()));
    EXPECT_EQ(readFile(dir.filePath("sub/A1-000001.raw")), QByteArray(32, 7));
}

TEST(SdiFrameDump, AFrameCutShortOnAFailingDiskLeavesNoDump)
{
    using pellix::test::FailingDisk;
    // Both the frame and its record are larger than the disk allows and smaller than a write buffer.
    std::vector<uint8_t> const bytes(1000, 7);
    // Data smaller than the buffer can be accepted by the write call and fail only when it is
    // flushed, so the dump must check that step too before it reports success.
    SdiSim::FrameRecord frame;
    frame.card = "A1";
    frame.sequence = 1;
    for (FailingDisk kind : {FailingDisk::FileSizeLimit, FailingDisk::FullTmpfs}) {
        SCOPED_TRACE(kind == FailingDisk::FullTmpfs ? "in a full tmpfs" : "under a size limit");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        std::string const folder = dir.path().toStdString();
        // The outcome comes back as a code: 1 when the dump claims success, 2 when it fails but
        // leaves a file, 0 when it fails and leaves nothing.
        int const code = pellix::test::runOnFailingDisk(kind, folder, [&] {
            pellix::test::startFailing(kind, folder);
            if (SdiSim::dumpFrame(folder, frame, bytes.data(), bytes.size()))
                return 1;
            // Hidden files are listed as well, so a leftover temporary file with a leading dot
            // also counts. The entry named filler is not part of the dump and is taken out first.
            QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            left.removeAll("filler");
            return left.isEmpty() ? 0 : 2;
        });
        if (code == 77)
            continue; // no rights to mount a private tmpfs
        EXPECT_EQ(code, 0);
    }
}
