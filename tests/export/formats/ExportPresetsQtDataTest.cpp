/*
 * Feeds hand-built legacy settings blocks through the preset parser and checks what ends up in the
 * exporter settings. The helpers nest: record() builds a tagged record, block() turns a byte
 * sequence into a qtdata element, readBlock() wraps that in a preset document and parses it, and
 * property() reads one value back from the resulting settings XML. The numeric format type decides
 * how the bytes are interpreted, while a malformed element makes the whole format disappear from
 * the result.
 */
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportPresetsParser.h"
#include "imaging/core/LogCapture.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The hexadecimal text of the bytes, as older preset files wrote the block.
QString hex(QByteArray const& bytes)
{
    QStringList parts;
    // The cast keeps bytes above 0x7F from turning negative where char is signed. There is no zero
    // padding, so 0x0c is written as "c" and the parser has to accept one-digit parts.
    for (char byte : bytes)
        parts << QString::number(static_cast<unsigned char>(byte), 16);
    return parts.join(' ');
}

// Layout is a four-byte tag, a two-byte length with the low byte first, then the data: four bytes
// of data give the length bytes 04 00. The tag must have at least four characters, and data over
// 65535 bytes would not fit the length.
QByteArray record(char const* tag, QByteArray const& data)
{
    QByteArray out(tag, 4);
    out.append(char(data.size() & 0xFF)).append(char(data.size() >> 8)).append(data);
    return out;
}

// The formats of a one-preset document whose only format has this type and "qtdata" element.
QList<ExportFormatPtr> readBlock(int formatType, QString const& qtdata, ExportFormatPtr* format = nullptr)
{
    // The qtdata text goes in with the last arg(), so a percent sign inside it is not taken for a
    // placeholder.
    QString const xml =
        QStringLiteral("<ExportPresets version=\"2\"><ExportPreset id=\"a\"><Formats><ExportFormat>"
                       "<Format Value=\"%1\"/><ExporterData><JPEG/></ExporterData>%2</ExportFormat>"
                       "</Formats></ExportPreset></ExportPresets>")
            .arg(formatType)
            .arg(qtdata);
    QList<ExportPresetPtr> const presets = ExportPresetsParser::loadPresetsFromXml(xml.toUtf8());
    QList<ExportFormatPtr> formats = presets.isEmpty() ? QList<ExportFormatPtr>() : presets.first()->formats;
    // When no format was read, the caller's pointer keeps its earlier value.
    if (format && !formats.isEmpty())
        *format = formats.first();
    return formats;
}

// The size attribute counts bytes, not hex characters. A negative size means the real length;
// passing another number produces a deliberate mismatch.
QString block(QByteArray const& bytes, int size = -1)
{
    return QStringLiteral("<qtdata size=\"%1\"><![CDATA[%2]]></qtdata>")
        .arg(size < 0 ? bytes.size() : size)
        .arg(hex(bytes));
}

QString property(ExportFormat const& format, char const* name)
{
    ExportFormatExporterData data(QStringLiteral("x"));
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void.
    EXPECT_TRUE(data.setContent(format.exporterData)) << format.exporterData.toStdString();
    return data.getProperty(QString::fromLatin1(name)).toString();
}

TEST(LegacySettingsBlock, DpxRecordsOverlayTheStartingValues)
{
    // The explicit length matters: built from the bare literal, the array would end at the first
    // zero byte.
    QByteArray const le12("\x0c\x00\x00\x00", 4);
    struct Case
    {
        char const* name;
        QByteArray bytes;
        char const* bitDepth;
        char const* endianness;
        char const* maxWriters;
    };
    // The first case shows the starting values 10, 0 and 16, which the others change only where a
    // record applies. A one-byte 0c record over 10 (0a 00 00 00) gives 0c 00 00 00, which is 12.
    // The overrunning BDEP record announces nine bytes but has one, so the depth stays 10, while
    // the ENDI record before it still counts.
    Case const cases[] = {
        {"mark only", QByteArray("DPXS"), "10", "0", "16"},
        {"a four-byte record", QByteArray("DPXS") + record("BDEP", le12), "12", "0", "16"},
        {"a one-byte record keeps the upper bytes", QByteArray("DPXS") + record("BDEP", "\x0c"), "12", "0",
         "16"},
        {"bytes beyond the value's width are ignored",
         QByteArray("DPXS") + record("MAXW", QByteArray("\x08\x00\x00\x00\x07\x07", 6)), "10", "0", "8"},
        {"other tags are skipped",
         QByteArray("DPXS") + record("XXXX", "abc") + record("ENDI", QByteArray("\x01", 1)), "10", "1", "16"},
        {"a record running past the block ends the scan",
         QByteArray("DPXS") + record("ENDI", QByteArray("\x01", 1)) + QByteArray("BDEP\x09\x00\x0c", 7), "10",
         "1", "16"},
        {"a header cut short ends the scan", QByteArray("DPXS") + QByteArray("BDE", 3), "10", "0", "16"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ExportFormatPtr format;
        ASSERT_EQ(readBlock(0, block(c.bytes), &format).size(), 1);
        // The raw bytes stay on the format unchanged, next to the settings decoded from them.
        EXPECT_EQ(format->qtData, c.bytes);
        EXPECT_EQ(format->qtDataSize, std::uint64_t(c.bytes.size()));
        EXPECT_EQ(property(*format, "BitDepth"), c.bitDepth);
        EXPECT_EQ(property(*format, "Endianness"), c.endianness);
        EXPECT_EQ(property(*format, "MaxWriters"), c.maxWriters);
    }
    // External DPX reads the same; a block without the mark empties the settings.
    ExportFormatPtr external;
    readBlock(13, block(QByteArray("DPXS") + record("BDEP", le12)), &external);
    EXPECT_EQ(property(*external, "BitDepth"), "12");
    ExportFormatPtr unmarked;
    // The size matches here, so the format itself survives, unlike in the length mismatch cases
    // further down.
    readBlock(0, block("DPX"), &unmarked);
    ASSERT_TRUE(unmarked);
    EXPECT_TRUE(unmarked->exporterData.isEmpty());
}

TEST(LegacySettingsBlock, AvidQuickTimeAndOtherFormats)
{
    ExportFormatPtr avid;
    readBlock(12, block("AVID"), &avid);
    ASSERT_TRUE(avid);
    EXPECT_TRUE(avid->exporterData.isEmpty()); // four bytes: too short for records

    // The second CDEC record wins over the first, and nothing after the first one's zero byte
    // shows up in the codec. BITR's 0x24 reads as 36. Framerate, BitWidth and GuiSetting have no
    // record, so they show their starting values.
    readBlock(17,
              block(QByteArray("AVID") + record("CDEC", QByteArray("DNxHD\0zz", 8)) +
                    record("CDEC", "DNxHR") + record("BITR", QByteArray("\x24", 1)) +
                    record("SIGT", "1080p")),
              &avid);
    ASSERT_TRUE(avid);
    EXPECT_EQ(property(*avid, "Codec"), "DNxHR");
    EXPECT_EQ(property(*avid, "SignalType"), "1080p");
    EXPECT_EQ(property(*avid, "Framerate"), "");
    EXPECT_EQ(property(*avid, "BitRate"), "36");
    EXPECT_EQ(property(*avid, "BitWidth"), "8");
    EXPECT_EQ(property(*avid, "GuiSetting"), "0");

    // Starts with a zero byte and holds bytes that are not text, so the comparison below proves a
    // binary round trip of the whole block.
    QByteArray const settings("\x00\x01\xfe\xff qt settings", 16);
    ExportFormatPtr quicktime;
    readBlock(11, block(settings), &quicktime);
    ASSERT_TRUE(quicktime);
    ExportFormatExporterData data(QStringLiteral("x"));
    ASSERT_TRUE(data.setContent(quicktime->exporterData));
    EXPECT_EQ(data.getBinaryProperty(QStringLiteral("QtData")), settings);

    ExportFormatPtr jpeg;
    readBlock(3, block(settings), &jpeg);
    ASSERT_TRUE(jpeg);
    // For this type the block is kept but not interpreted, and the settings stay as the document
    // gave them.
    EXPECT_EQ(jpeg->exporterData, "<JPEG/>");
    EXPECT_EQ(jpeg->qtData, settings);
}

TEST(LegacySettingsBlock, HexPartsAndFailures)
{
    ExportFormatPtr format;
    // Runs of spaces and line breaks separate parts without counting as parts themselves. Of 1FF
    // only the low byte ff is kept, and the single digit B becomes 0b.
    readBlock(3, QStringLiteral("<qtdata size=\"3\"><![CDATA[ 1FF  0a\nB ]]></qtdata>"), &format);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->qtData, QByteArray("\xff\x0a\x0b", 3));

    readBlock(3, QStringLiteral("<qtdata size=\"0\">anything</qtdata>"), &format);
    // The pointer would still hold the three bytes from the read above had this one returned no
    // format, so an empty array also shows that size 0 succeeds without its text being checked.
    EXPECT_TRUE(format->qtData.isEmpty());

    struct Case
    {
        char const* name;
        QString qtdata;
        char const* logged;
    };
    // In these cases the format is dropped. A null message means it must vanish without any parser
    // log line.
    Case const cases[] = {
        {"three bytes under size 4", block("abc", 4),
         "Export Presets Parser- Qt Data block length does not match "
         "required size!"},
        {"a huge size is checked before anything is kept", block("abc", 2147483647),
         "Export Presets Parser- Qt Data block length does not match required size!"},
        {"a part that is not hexadecimal", QStringLiteral("<qtdata size=\"2\"><![CDATA[0a zz]]></qtdata>"),
         "Export Presets Parser - Failed to convert Hex data."},
        {"plain text, not CDATA", QStringLiteral("<qtdata size=\"1\">0a</qtdata>"), nullptr},
        {"a size that is no number", QStringLiteral("<qtdata size=\"big\"><![CDATA[0a]]></qtdata>"),
         "Export Presets Parser - parseExportFormat: Failed to convert data."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, created before the read, so that one message cannot count
        // towards the next case.
        LogCapture log;
        EXPECT_TRUE(readBlock(0, c.qtdata).isEmpty());
        if (c.logged) {
            EXPECT_EQ(log.count(c.logged), 1);
        } else {
            EXPECT_EQ(log.count("Export Presets Parser"), 0);
        }
    }
}

} // namespace
