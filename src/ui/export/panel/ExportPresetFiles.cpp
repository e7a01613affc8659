/*
 * Locates the preset files, moves single presets to and from disk, and derives the texts that
 * describe a preset. The format, resolution and frame rate texts look at the preset's first format
 * only; the folder text comes from the preset itself. For QuickTime kinds, scanQuicktimeSettings
 * digs codec and rate out of a binary block and leaves them in members, so a text method has to
 * scan just before it reads them. The persister and the legacy converter write through the same
 * helper, one preset per file.
 */
#include "ui/export/panel/ExportPresetFiles.h"

#include "core/Logger.h"
#include "core/ZarnApplication.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportFormatTable.h"
#include "export/formats/ExportPresetWriter.h"
#include "export/formats/ExportPresetsParser.h"
#include "export/writers/quicktime/QuicktimeUtils.h"

#include <boost/make_shared.hpp>

#include <cstring>

namespace ExportPresetFiles {

QString presetFolder()
{
    return ZarnApplication::appSettingsPath() + QStringLiteral("/Presets/ExportPresets");
}

// A single file that lies beside the preset folder, not inside it.
QString legacyPresetFile()
{
    return ZarnApplication::appSettingsPath() + QStringLiteral("/Presets/") + QStringLiteral("UserExportPresets.xml");
}

QString stillsPresetFolder()
{
    return ZarnApplication::appSettingsPath() + QStringLiteral("/Presets/ExportPresetsStills");
}

// Accepts a name that can stand as one file name: not empty, not one of the two dot entries, and
// without a slash, backslash or null character. The dots are compared with the whole name, so
// "a..b" passes, while "../a" fails on its slash.
bool isSafeStillsName(QString const& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// The nodes follow the map's key order, so they are sorted by id and not by name. A null preset
// still gets a node, with an empty name.
PresetTreeDataPtr flatTree(QMap<QString, ExportPresetPtr> const& presets)
{
    auto root = boost::make_shared<PresetTreeData>(true);
    for (auto it = presets.cbegin(); it != presets.cend(); ++it) {
        auto node = boost::make_shared<PresetTreeData>(false);
        node->id = it.key();
        node->name = it.value() ? it.value()->name : QString();
        root->children.append(node);
    }
    return root;
}

} // namespace ExportPresetFiles

namespace {

// Returns false for a null preset before a writer exists; otherwise the result is that of the
// save.
bool writePreset(ExportPresetPtr const& preset, QString const& path)
{
    if (!preset)
        return false;
    ExportPresetWriter writer(path);
    writer.addPresets({preset});
    return writer.save();
}

// Does no bounds check: the caller makes sure that four bytes follow the offset. Going through
// unsigned char keeps bytes above 127 from being sign-extended into the higher bits.
std::uint32_t bigEndian32(QByteArray const& bytes, qsizetype at)
{
    auto const* p = reinterpret_cast<unsigned char const*>(bytes.constData()) + at;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::uint16_t bigEndian16(QByteArray const& bytes, qsizetype at)
{
    auto const* p = reinterpret_cast<unsigned char const*>(bytes.constData()) + at;
    return std::uint16_t((p[0] << 8) | p[1]);
}

// The property as an integer, when the exporter data parses under that root and the property is one.
bool intProperty(QString const& exporterData, QString const& root, QString const& name, int* value)
{
    ExportFormatExporterData data(root);
    if (!data.setContent(exporterData))
        return false;
    bool ok = false;
    int const parsed = data.getProperty(name).toString().toInt(&ok);
    // On failure the caller's value stays as it was, so its starting value survives.
    if (ok)
        *value = parsed;
    return ok;
}

QString dnxhdGrade(QString const& exporterData)
{
    int setting = -1;
    // The range has to be checked here, because the switch's default would grade a setting such as
    // 28 as SQ. Within the range, the default takes what the lists leave over, such as 2, 14 and
    // 27.
    if (!intProperty(exporterData, QStringLiteral("AVID"), QStringLiteral("GuiSetting"), &setting) ||
        setting < 0 || setting > 27)
        return QString();
    switch (setting) {
    case 0: case 4: case 8: case 12: case 15: case 18: case 22: case 25:
        return QStringLiteral("HQX");
    case 1: case 5: case 9: case 13: case 16: case 19: case 23: case 26:
        return QStringLiteral("HQ");
    case 3: case 7: case 11:
        return QStringLiteral("LB");
    default:
        return QStringLiteral("SQ");
    }
}

QString dnxhrGrade(QString const& exporterData)
{
    ExportFormatExporterData data(QStringLiteral("AVIDDNX"));
    if (!data.setContent(exporterData))
        return QString();
    QString const text = data.getProperty(QStringLiteral("Codec")).toString();
    bool ok = false;
    int const codec = text.toInt(&ok);
    // Missing or non-numeric text gives no grade, and so does a number outside the five known
    // codecs.
    if (text.isEmpty() || !ok)
        return QString();
    switch (codec) {
    case 1270: return QStringLiteral("444");
    case 1271: return QStringLiteral("HQX");
    case 1272: return QStringLiteral("HQ");
    case 1273: return QStringLiteral("SQ");
    case 1274: return QStringLiteral("LB");
    default: return QString();
    }
}

// A code counts as ProRes when the catcher has a name for it, so the test and the shown name
// cannot disagree.
bool isProResCode(std::uint32_t code)
{
    return !ExportJobCatcher::proResName(code).isEmpty();
}

} // namespace

bool ExportPresetPersister::saveData(QString const& dataFile)
{
    // Guards the outer pointer only; writePreset handles a null preset behind it.
    return m_preset && writePreset(*m_preset, dataFile);
}

// Takes the first preset of the file and ignores others. The held preset is replaced only after
// the file has parsed and its first entry is not null, so a failed load leaves it untouched.
// Without a place to store the preset, the file is still checked and the result reported.
bool ExportPresetPersister::loadData(QString const& dataFile)
{
    QByteArray const local = dataFile.toLocal8Bit();
    ExportPresetsParser parser;
    if (!parser.load(dataFile)) {
        Logger::Instance().log(1, "Error loading preset %s", local.constData());
        return false;
    }
    QList<ExportPresetPtr> const presets = parser.getExportPresets();
    if (presets.isEmpty() || !presets.first()) {
        Logger::Instance().log(1, "Error loading preset %s - no presets in file", local.constData());
        return false;
    }
    if (m_preset)
        *m_preset = presets.first();
    return true;
}

ExportFormatPtr ExportPresetPersister::firstFormat() const
{
    if (!m_preset || !*m_preset || (*m_preset)->formats.isEmpty())
        return ExportFormatPtr();
    return (*m_preset)->formats.first();
}

// Walks the settings block byte by byte until two markers have been met, then atom by atom. With
// "vide" at 0 and "sean" at 16, the atoms start at 26. Both flags are cleared first, so a block
// that cannot be read never shows the values of an earlier scan; m_codec and m_rate mean something
// only while their flag is set.
void ExportPresetPersister::scanQuicktimeSettings(ExportFormat const& format) const
{
    m_hasCodec = m_hasRate = false;
    ExportFormatExporterData data(QStringLiteral("Quicktime"));
    if (!data.setContent(format.exporterData))
        return;
    QByteArray const bytes = data.getBinaryProperty(QStringLiteral("QtData"));
    qsizetype const size = bytes.size();
    qsizetype p = 0;
    int markers = 0;
    while (size - p >= 4) {
        char const* const at = bytes.constData() + p;
        if (std::memcmp(at, "vide", 4) == 0) {
            ++markers;
            p += 16;
        } else if (std::memcmp(at, "sean", 4) == 0) {
            ++markers;
            p += 10;
        } else if (markers < 2) {
            p += 1;
        } else {
            // An atom starts with its size and its type, four bytes each, so fewer than eight
            // bytes cannot hold one.
            if (size - p < 8)
                break;
            std::uint32_t const atomSize = bigEndian32(bytes, p);
            // The size counts the header too. A smaller value would be malformed, and zero would
            // keep the loop on the same spot for good.
            if (atomSize < 8)
                break;
            // The length test covers the last byte read: the codec takes bytes 20 to 23 of the
            // atom, and the rate below takes 24 to 27.
            if (std::memcmp(at + 4, "sptl", 4) == 0 && p + 24 <= size) {
                m_codec = bigEndian32(bytes, p + 20);
                m_hasCodec = true;
            } else if (std::memcmp(at + 4, "tprl", 4) == 0 && p + 28 <= size) {
                // The whole part and the fraction are two 16-bit numbers. A whole part of 23 with
                // a fraction of 63963 gives 63963 / 65535 * 1000, cut to 976, which
                // getExportFramerate shows as 23.976.
                m_rate = bigEndian16(bytes, p + 24);
                // The fraction is of 65535, as the settings store it.
                m_rateThousandths = std::uint16_t(bigEndian16(bytes, p + 26) / 65535.0 * 1000.0);
                m_hasRate = true;
            }
            // An atom that claims more than is left moves the position to the end and stops the
            // loop. Comparing with the remaining length avoids stepping past the block.
            p = qsizetype(atomSize) >= size - p ? size : p + qsizetype(atomSize);
        }
    }
}

QString ExportPresetPersister::getExportFormat() const
{
    ExportFormatPtr const format = firstFormat();
    if (!format)
        return QString();
    int const type = int(format->formatType);
    // Movie kinds follow the table's text with their codec; the rest show the table's text as it is.
    QString const text = ExportFormatTable::presetColumn(type);
    switch (type) {
    case ExportFormat::Quicktime:
    case ExportFormat::ExternalQuicktime:
    case ExportFormat::ExternalQuicktimeExperimental: {
        scanQuicktimeSettings(*format);
        // The codec is named only when the rate was found as well; a block with just one of them
        // shows the plain table text.
        if (!m_hasCodec || !m_hasRate)
            return text;
        // Four characters of the code and a closing zero.
        char code[5] = {};
        QuicktimeUtils::fourCCtoStr(m_codec, code);
        return text + QString::fromStdString(QuicktimeUtils::codecNameFromFourCC(code));
    }
    case ExportFormat::AVID:
    case ExportFormat::ExternalAVID:
        return text + dnxhdGrade(format->exporterData);
    case ExportFormat::AvidDNX:
        return text + dnxhrGrade(format->exporterData);
    case ExportFormat::Plugin:
    case ExportFormat::ExternalPlugin:
        return format->pluginFilename == QLatin1String("com.zarn.pellix.plugin.GLEncode")
                   ? QStringLiteral("GLIMMET")
                   : QString();
    case ExportFormat::AppleProRes:
        // The ProRes dialog keeps its code in the ProRes field; the QuickTime code is honoured when it
        // names a ProRes codec.
        return ExportJobCatcher::proResName(isProResCode(format->qtCodec) ? format->qtCodec
                                                                          : format->proResCodecType);
    default:
        return text;
    }
}

QString ExportPresetPersister::getExportResolution() const
{
    ExportFormatPtr const format = firstFormat();
    if (!format)
        return QString();
    int const type = int(format->formatType);
    // These three types show no resolution, whatever the format's size fields hold.
    if (type == ExportFormat::QuicktimeWrapper || type == ExportFormat::K7QTrim || type == ExportFormat::BWF)
        return QString();
    // The flags are tested in a fixed order and the first one set wins, ahead of any explicit
    // size. Without a flag both sides must be non-zero: 1920 and 1080 give "1920 x 1080", while
    // 1920 and 0 give an empty text.
    if (format->useClipResolution)
        return QStringLiteral("Full Clip");
    if (format->useHalfClipResolution)
        return QStringLiteral("Half Clip");
    if (format->useQuarterClipResolution)
        return QStringLiteral("Quarter Clip");
    if (format->useCropResolution)
        return QStringLiteral("Crop");
    if (format->width != 0 && format->height != 0)
        return QStringLiteral("%1 x %2").arg(format->width).arg(format->height);
    return QString();
}

QString ExportPresetPersister::getExportFramerate() const
{
    ExportFormatPtr const format = firstFormat();
    // Without a format this text is "Clip", whereas the format and resolution texts are empty.
    if (!format)
        return QStringLiteral("Clip");
    int const type = int(format->formatType);
    auto quicktimeRate = [this, &format](QString const& root) {
        int frameRate = 0;
        // Only the value 2 leads on to a stored rate; other values, and data that does not parse,
        // show the clip's rate.
        if (!intProperty(format->exporterData, root, QStringLiteral("FrameRate"), &frameRate) || frameRate != 2)
            return QStringLiteral("Clip");
        if (root == QLatin1String("Quicktime"))
            scanQuicktimeSettings(*format);
        else
            m_hasRate = false;
        // No rate is known: the clip's rate is what the export uses.
        if (!m_hasRate)
            return QStringLiteral("Clip");
        return QStringLiteral("%1.%2").arg(m_rate).arg(m_rateThousandths);
    };
    switch (type) {
    case ExportFormat::DPX:
    case ExportFormat::TIFF:
    case ExportFormat::OpenEXR:
    case ExportFormat::JPEG:
    case ExportFormat::SGI:
    case ExportFormat::PSD:
    case ExportFormat::QuicktimeWrapper:
    case ExportFormat::ExternalDPX:
    case ExportFormat::ExternalThrummDPX:
    case ExportFormat::ExternalTIFF:
    case ExportFormat::ExternalOpenEXR:
    case ExportFormat::ExternalJPEG:
    case ExportFormat::ExternalSGI:
    case ExportFormat::K7QTrim:
    case ExportFormat::BWF:
        return QString();
    case ExportFormat::Quicktime:
    case ExportFormat::ExternalQuicktime:
    case ExportFormat::ExternalQuicktimeExperimental:
        return quicktimeRate(QStringLiteral("Quicktime"));
    case ExportFormat::AVID:
    case ExportFormat::ExternalAVID: {
        ExportFormatExporterData data(QStringLiteral("AVID"));
        if (!data.setContent(format->exporterData))
            return QStringLiteral("Clip");
        // The stored text is shown unchanged, so a missing property gives an empty text and not
        // "Clip".
        return data.getProperty(QStringLiteral("Framerate")).toString();
    }
    case ExportFormat::AVI:
    case ExportFormat::ExternalAVI:
        return quicktimeRate(QStringLiteral("AVI"));
    default:
        return QStringLiteral("Clip");
    }
}

QString ExportPresetPersister::getExportOutputFolder() const
{
    if (!m_preset || !*m_preset)
        return QString();
    ExportPreset const& preset = **m_preset;
    switch (preset.outputFolderSelMode) {
    case 0:
        return QStringLiteral("(Clip Folder)");
    case 1:
        // An empty path is shown like mode 2. A mode outside 0 to 2 gives an empty text.
        return preset.outputFolder.isEmpty() ? QStringLiteral("(Prompt User)") : preset.outputFolder;
    case 2:
        return QStringLiteral("(Prompt User)");
    default:
        return QString();
    }
}

bool LegacyExportPresetConverter::saveData(QString const& legacyId, QString const& dataFile)
{
    // Looking up an unknown id yields a null pointer and adds nothing to the map, so one test
    // covers both a missing entry and a null one.
    ExportPresetPtr const preset = m_presets.value(legacyId);
    if (!preset) {
        Logger::Instance().log(1, "Legacy preset converter - preset %s not found",
                               legacyId.toLocal8Bit().constData());
        return false;
    }
    return writePreset(preset, dataFile);
}
