// The settings blocks of older preset files: hexadecimal bytes in "qtdata", holding QuickTime codec
// settings or, for DPX and Avid formats, tagged records that become the format's exporter data.
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportPresetsParser.h"

#include "core/Logger.h"

#include <QDomCDATASection>
#include <QStringList>

#include <cstring>
#include <functional>

namespace {

// Calls `record` with the tag, data and length of each record after the four-byte mark. A record whose
// header or data would run past the block ends the scan.
void scanRecords(QByteArray const& block,
                 std::function<void(QByteArray const&, unsigned char const*, int)> const& record)
{
    // Six header bytes come before a record's data: a four-byte tag, then its length. A 14-byte
    // block with one record of four data bytes is read at 4, where 4 + 6 + 4 just fits, and the
    // scan ends at 14.
    int at = 4;
    while (at + 6 <= block.size()) {
        auto const* bytes = reinterpret_cast<unsigned char const*>(block.constData());
        // The length is stored low byte first, so 04 00 is 4. Reading through unsigned char keeps
        // it between 0 and 65535.
        int const length = bytes[at + 4] | (bytes[at + 5] << 8);
        if (at + 6 + length > block.size())
            break;
        // The tag is a copy, but the data pointer leads into the block's own buffer, so a callback
        // has to copy out what it wants to keep.
        record(block.mid(at, 4), bytes + at + 6, length);
        at += 6 + length;
    }
}

// The data bytes replace the value's bytes from the least significant upward; bytes beyond the value's
// width are ignored.
template <typename T> void overlay(T& value, unsigned char const* data, int length)
{
    int const width = int(sizeof(T));
    for (int i = 0; i < length && i < width; ++i) {
        // The byte is cleared before the new one is set, since OR alone would mix in bits of the
        // default. A default of 10 overlaid with the single byte 0C becomes 12, and the upper
        // bytes stay as they were.
        value = T(value & ~(T(0xFF) << (8 * i)));
        value = T(value | (T(data[i]) << (8 * i)));
    }
}

QString textUpToZero(unsigned char const* data, int length)
{
    // Without a zero byte memchr gives null and the full length is taken, so a text that fills its
    // record needs no terminator.
    auto const* end = static_cast<unsigned char const*>(std::memchr(data, 0, std::size_t(length)));
    return QString::fromLatin1(reinterpret_cast<char const*>(data), end ? int(end - data) : length);
}

QString dpxSettings(QByteArray const& block)
{
    // These defaults stand for records the block leaves out. Tags not tested below are passed
    // over.
    quint32 bitDepth = 10;
    quint32 endianness = 0;
    quint32 maxWriters = 16;
    scanRecords(block, [&](QByteArray const& tag, unsigned char const* data, int length) {
        if (tag == "BDEP")
            overlay(bitDepth, data, length);
        else if (tag == "ENDI")
            overlay(endianness, data, length);
        else if (tag == "MAXW")
            overlay(maxWriters, data, length);
    });
    ExportFormatExporterData settings(QStringLiteral("DPXS"));
    settings.addProperty(QStringLiteral("BitDepth"), bitDepth);
    settings.addProperty(QStringLiteral("Endianness"), endianness);
    settings.addProperty(QStringLiteral("MaxWriters"), maxWriters);
    return settings.toString();
}

QString avidSettings(QByteArray const& block)
{
    QString codec;
    QString frameRate;
    QString signalType;
    // Sixteen bits wide, so overlay takes at most two bytes from a number record. A repeated text
    // record replaces the earlier text, while a repeated number record overlays the value already
    // there.
    quint16 bitRate = 0;
    quint16 bitWidth = 8;
    quint16 guiSetting = 0;
    scanRecords(block, [&](QByteArray const& tag, unsigned char const* data, int length) {
        if (tag == "CDEC")
            codec = textUpToZero(data, length);
        else if (tag == "AFPS")
            frameRate = textUpToZero(data, length);
        else if (tag == "SIGT")
            signalType = textUpToZero(data, length);
        else if (tag == "BITR")
            overlay(bitRate, data, length);
        else if (tag == "BITW")
            overlay(bitWidth, data, length);
        else if (tag == "GUIS")
            overlay(guiSetting, data, length);
    });
    ExportFormatExporterData settings(QStringLiteral("AVID"));
    settings.addProperty(QStringLiteral("Codec"), codec);
    settings.addProperty(QStringLiteral("Framerate"), frameRate);
    settings.addProperty(QStringLiteral("SignalType"), signalType);
    settings.addProperty(QStringLiteral("BitRate"), uint(bitRate));
    settings.addProperty(QStringLiteral("BitWidth"), uint(bitWidth));
    settings.addProperty(QStringLiteral("GuiSetting"), uint(guiSetting));
    return settings.toString();
}

} // namespace

bool ExportPresetsParser::parseQtData(QDomNode const& node)
{
    // m_format has to be set, with qtDataSize and formatType already read, because the node
    // supplies nothing but the bytes.
    ExportFormat& format = *m_format;
    // A size of zero means the format has no block: that is a success, and qtData and exporterData
    // stay untouched.
    if (format.qtDataSize == 0)
        return true;
    QDomNode const first = node.firstChild();
    if (first.isNull() || !first.isCDATASection())
        return false;
    // The count is checked before any byte is kept, so a large "size" costs nothing.
    QStringList const parts =
        first.toCDATASection().data().simplified().split(QChar(' '), Qt::SkipEmptyParts);
    // simplified() turned each run of white space, line breaks included, into one space, so every
    // part is one number: "44 50 58 53" counts as 4.
    if (std::uint64_t(parts.size()) != format.qtDataSize) {
        Logger::Instance().log(4,
                               "Export Presets Parser- Qt Data block length does not match required size!");
        return false;
    }
    // The bytes gather in a local block, so a part that does not convert leaves the format's
    // qtData and exporterData as they were.
    QByteArray block;
    block.reserve(parts.size());
    for (QString const& part : parts) {
        bool ok = false;
        uint const number = part.toUInt(&ok, 16);
        if (!ok) {
            Logger::Instance().log(4, "Export Presets Parser - Failed to convert Hex data.");
            return false;
        }
        // The low eight bits are kept, so "144" gives the byte 44.
        block.append(char(number & 0xFF));
    }
    format.qtData = block;

    // The raw bytes are stored for every type; the types named here also get exporter data made
    // from them, and the others keep what they had.
    switch (format.formatType) {
    case ExportFormat::DPX:
    case ExportFormat::ExternalDPX:
        // A block without the mark sets the exporter data to an empty string. The mark alone is
        // enough to get the defaults 10, 0 and 16.
        format.exporterData = block.startsWith("DPXS") ? dpxSettings(block) : QString("");
        break;
    case ExportFormat::Quicktime:
    case ExportFormat::ExternalQuicktime: {
        ExportFormatExporterData settings(QStringLiteral("QuickTime"));
        // QuickTime settings are not scanned for records; the block goes in whole as one binary
        // property.
        settings.addBinaryProperty(QStringLiteral("QtData"), block);
        format.exporterData = settings.toString();
        break;
    }
    case ExportFormat::AVID:
    case ExportFormat::ExternalAVID:
        // Unlike the DPX case, the bare four-byte mark does not count here: at least one more byte
        // must follow, or the exporter data becomes empty.
        format.exporterData =
            block.size() >= 5 && block.startsWith("AVID") ? avidSettings(block) : QString("");
        break;
    default:
        break;
    }
    return true;
}
