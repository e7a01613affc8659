/*
 * Reads the preset XML back into ExportPreset objects and, when loaded from a file, into the
 * folder tree. The bytes become a QDomDocument first; parseExportPresets then hands each preset
 * element to parseExportPreset, which descends into formats, burn-in, watermark and crop. The
 * nested methods pass no results up but fill the current m_preset and m_format, so they work only
 * while their caller has set these. A value that does not convert ends its preset: false travels
 * up the calls, the first fault is kept in m_fault, and the preset lands in m_dropped while the
 * others are still read.
 */
#include "export/formats/ExportPresetsParser.h"

#include "core/Logger.h"
#include "core/XmlNesting.h"
#include "project/legacy/XmlHelpers.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace {

char const* const ParseFormatFailed = "Export Presets Parser - parseExportFormat: Failed to convert data.";
char const* const HexFailed = "Export Presets Parser - Failed to convert Hex data.";

// The text goes through "%s" so that a percent sign in it would not be taken as a format.
void warn(char const* message)
{
    Logger::Instance().log(4, "%s", message);
}

// On failure `out` keeps its value, so a caller can put a default there first. A missing attribute
// reads as an empty text and fails like any other text that is no number.
bool toInt(QDomElement const& element, QString const& attribute, int& out)
{
    bool ok = false;
    int const number = element.attribute(attribute).toInt(&ok);
    if (ok)
        out = number;
    return ok;
}

// The writer saves "no format" as the unsigned pattern of -1; -1 itself and a text that is no number mean
// no format too. Such a format is kept, so that whoever is given the preset can say what is wrong with it.
ExportFormat::FormatType formatTypeOf(QString const& text)
{
    bool ok = false;
    int const number = text.toInt(&ok);
    if (ok)
        return ExportFormat::FormatType(number);
    // For example "4294967295" is too large for toInt but fits toUInt, and the cast to 32 signed
    // bits makes it -1.
    unsigned int const pattern = text.toUInt(&ok);
    if (ok)
        return ExportFormat::FormatType(std::int32_t(pattern));
    Logger::Instance().log(
        3, "Export Presets Parser - the Format \"%s\" is no format number: the format has none",
        text.toLocal8Bit().constData());
    return ExportFormat::None;
}

// Separate from toInt because the audio masks may use bits beyond an int's range.
bool toU64(QDomElement const& element, QString const& attribute, std::uint64_t& out)
{
    bool ok = false;
    qulonglong const number = element.attribute(attribute).toULongLong(&ok);
    if (ok)
        out = number;
    return ok;
}

bool toFloat(QDomElement const& element, QString const& attribute, float& out)
{
    bool ok = false;
    float const number = element.attribute(attribute).toFloat(&ok);
    if (ok)
        out = number;
    return ok;
}

// Attribute names are looked up in exact case, unlike the tags that are lowercased before they are
// compared.
QString const Value = QStringLiteral("Value");
QString const Enabled = QStringLiteral("Enabled");

// The colour of "r", "g", "b" and "a"; a component that does not convert is 0, and only "a" fails.
bool readColour(QDomElement const& element, QColor& colour)
{
    auto component = [&](char const* name, bool& ok) {
        // Out-of-range components are clamped because QColor takes 0 to 255: "300" becomes 255 and
        // "-5" becomes 0.
        int const value = element.attribute(QString::fromLatin1(name)).toInt(&ok);
        return ok ? std::clamp(value, 0, 255) : 0;
    };
    bool ignored = false;
    bool alphaOk = false;
    int const r = component("r", ignored);
    int const g = component("g", ignored);
    int const b = component("b", ignored);
    int const a = component("a", alphaOk);
    colour = QColor(r, g, b, a);
    return alphaOk;
}

} // namespace

// Accepts "true" in any case; all other texts, among them "1", "yes" and a missing attribute, are
// false. A switch can therefore not make a preset fail.
bool ExportPresetsParser::parseBool(QString const& text)
{
    return text.toLower() == QLatin1String("true");
}

// Takes a plain int, so a format number that is in no case, "no format" included, ends in the
// default and gives 0.
unsigned int ExportPresetsParser::pixelTypeForFormat(int formatType)
{
    switch (formatType) {
    case ExportFormat::OpenEXR:
    case ExportFormat::ExternalOpenEXR:
        return 7;
    case ExportFormat::QuicktimeWrapper:
    case ExportFormat::Quicktime:
    case ExportFormat::ExternalQuicktime:
    case ExportFormat::ExternalQuicktimeExperimental:
        return 6;
    case ExportFormat::AVID:
    case ExportFormat::ExternalAVID:
        return 5;
    case ExportFormat::ExternalThrummDPX:
        return 3;
    default:
        return 0;
    }
}

// Gives the text pattern for a corner's numeric code. The text for 2 is that of 3 followed by that
// of 4, whose leading blank separates the two. Codes outside 1 to 6 give an empty pattern.
QString ExportPresetsParser::convertOldBurnInToString(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("|clip name|");
    case 2:
        return QStringLiteral(
            "E:|export batch frame #|/|export batch frame count| S:|frame #|/|total frames|");
    case 3:
        return QStringLiteral("E:|export batch frame #|/|export batch frame count|");
    case 4:
        return QStringLiteral(" S:|frame #|/|total frames|");
    case 5:
        return QStringLiteral("|edge timecode|");
    case 6:
        return QStringLiteral("|TOD timecode|");
    default:
        return QString();
    }
}

// For callers that need no reason; a refusal is still logged by the overload below.
bool ExportPresetsParser::parseDocument(QByteArray const& xml, QDomDocument& document)
{
    QString error;
    return parseDocument(xml, document, error);
}

// The raw bytes are checked before a DOM is built from them, so a refused document is never handed
// to setContent. A refusal is logged as well as returned, malformed XML is reported in `error`
// alone, and `error` is left as it was on success.
bool ExportPresetsParser::parseDocument(QByteArray const& xml, QDomDocument& document, QString& error)
{
    if (QString const why = XmlNesting::refusal(xml); !why.isEmpty()) {
        Logger::Instance().log(4, "Export Presets Parser - the document is refused: %s.",
                               why.toLocal8Bit().constData());
        error = QStringLiteral("the document is refused: %1").arg(why);
        return false;
    }
    QString message;
    int line = 0, column = 0;
    if (XmlNesting::setContent(document, xml, false, &message, &line, &column))
        return true;
    // The message is filled in last, so a "%1" inside it is not replaced by a later arg().
    error = QStringLiteral("it is not well-formed XML (line %1, column %2: %3)")
                .arg(line)
                .arg(column)
                .arg(message);
    return false;
}

// Keeps the first fault of a preset, with a text such as: its <Width Value="abc"> does not
// convert. The single arg() call fills all three places at once, so a percent sequence in the
// document's own text is left alone. parseExportPresets clears the fault before each preset.
void ExportPresetsParser::noteFault(QDomElement const& element, QString const& attribute)
{
    if (m_fault.isEmpty())
        m_fault = QStringLiteral("its <%1 %2=\"%3\"> does not convert")
                      .arg(element.tagName(), attribute, element.attribute(attribute));
}

// True means that the document could be read, not that all its presets were: those that failed are
// in m_dropped. Only m_error is reset here, so loading a second file with the same parser adds its
// presets to those already held.
bool ExportPresetsParser::load(QString const& path)
{
    m_error.clear();
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        // A file that exists but does not open gives the system's reason; one that is missing gets
        // a plain text.
        m_error = file.exists() ? file.errorString() : QStringLiteral("it does not exist");
        return false;
    }
    QByteArray const bytes = file.readAll();
    file.close();
    QDomDocument document;
    if (!parseDocument(bytes, document, m_error))
        return false;
    parseExportPresets(document);

    QDomElement const treeElement =
        XmlHelpers::firstElementOf(document.documentElement(), QStringLiteral("ExportPresetTree"));
    if (!treeElement.isNull()) {
        // Once the element is there m_tree is a folder, even if an empty one. The writer saves the
        // whole tree inside one top folder, which m_tree stands for, so that folder's children go
        // straight into m_tree and its own name and expanded flag are not kept.
        m_tree.reset(new PresetTreeData(true));
        QDomElement const top = XmlHelpers::firstElementOf(treeElement, QStringLiteral("ExportPresetFolder"));
        if (!top.isNull())
            parseExportPresetTree(document, top, m_tree);
    }
    return true;
}

// Works on a parser of its own, so nothing is shared between calls. A document that cannot be read
// gives an empty list, and a dropped preset is simply missing from the list.
QList<ExportPresetPtr> ExportPresetsParser::loadPresetsFromXml(QByteArray const& xml)
{
    QDomDocument document;
    if (!parseDocument(xml, document))
        return {};
    ExportPresetsParser reader;
    reader.parseExportPresets(document);
    return reader.getExportPresets();
}

bool ExportPresetsParser::parseExportPresets(QDomDocument const& document)
{
    QDomElement const root = document.documentElement();
    // A missing version counts as 1, and one that is no number becomes 0. Both fall under the rule
    // for old audio masks in parseExportFormat.
    m_version = root.attribute(QStringLiteral("version"), QStringLiteral("1")).toInt();
    // Finds the presets at any depth and not just directly below the root.
    QDomNodeList const presets = document.elementsByTagName(QStringLiteral("ExportPreset"));
    // All ids are collected before the first preset is parsed, because parseExportPreset has to
    // know the ids of later presets when it makes up a new one.
    for (int i = 0; i < presets.count(); ++i)
        m_reservedIds.insert(presets.at(i).toElement().attribute(QStringLiteral("id")));
    for (int i = 0; i < presets.count(); ++i) {
        // Without this a preset that fails would be reported with the fault of an earlier one, as
        // noteFault does not replace a text that is there.
        m_fault.clear();
        if (!parseExportPreset(presets.at(i)))
            m_dropped.append(
                {presets.at(i).toElement().attribute(QStringLiteral("name")),
                 m_fault.isEmpty() ? QStringLiteral("a value in it does not convert") : m_fault});
    }
    return true;
}

// Builds the preset in m_preset, which the nested methods fill, and stores it at the very end. A
// failure on the way returns early and leaves m_presets without it.
bool ExportPresetsParser::parseExportPreset(QDomNode const& node)
{
    QDomElement const element = node.toElement();
    m_preset.reset(new ExportPreset);
    ExportPreset& p = *m_preset;
    p.name = element.attribute(QStringLiteral("name"));
    // Our writer leaves the id empty for presets not yet in a tree, and hand-made documents repeat one:
    // each such preset gets an id of its own rather than replacing the one before.
    QString id = element.attribute(QStringLiteral("id"));
    // Say the ids are "", "export0", "export0" and the counter is 0. The first preset tries
    // "export0", finds it reserved and takes "export1"; the second keeps "export0"; the third
    // finds that in use and, with the counter at 2, takes "export2".
    for (int fresh = m_counter; id.isEmpty() || m_presets.contains(id); ++fresh) {
        id = QStringLiteral("export%1").arg(fresh);
        // A fresh id must not take the one a later preset of the document carries.
        if (m_reservedIds.contains(id))
            id.clear();
    }
    // Counts each preset, also those with an id of their own and those dropped later. It is just
    // the starting point for the search above, which checks for clashes itself.
    ++m_counter;

    struct IntField
    {
        char const* name;
        int ExportPreset::*field;
    };
    // Names must be in lower case because they are compared with the lowercased tag. A new plain
    // int needs a row here and no further code; the same goes for the switches below.
    static IntField const ints[] = {
        {"outputfolderselmode", &ExportPreset::outputFolderSelMode},
        {"subfoldercreationmode", &ExportPreset::subFolderCreationMode},
        {"renumberoffset", &ExportPreset::renumberOffset},
        {"filecreationmode", &ExportPreset::fileCreationMode},
        {"softwarezoomfiltertype", &ExportPreset::softwareZoomFilterType},
        {"reelidformat", &ExportPreset::reelIdFormat},
        {"useedgecode", &ExportPreset::useEdgeCode},
        {"restrictcolorrange", &ExportPreset::restrictColorRange},
        {"handlessize", &ExportPreset::handlesSize},
    };
    struct BoolField
    {
        char const* name;
        bool ExportPreset::*field;
    };
    static BoolField const bools[] = {
        {"renumberenabled", &ExportPreset::renumberEnabled},
        {"usevoltrun", &ExportPreset::useVoltrun},
        {"usevoltrunframeonly", &ExportPreset::useVoltrunFrameOnly},
        {"generatevoltrunbatchscript", &ExportPreset::generateVoltrunBatchScript},
        {"enablepppscalar", &ExportPreset::enablePPPScalar},
        {"enablesoftclamp", &ExportPreset::enableSoftClamp},
        {"ignoreinoutpoints", &ExportPreset::ignoreInOutPoints},
        {"usedefaulthandles", &ExportPreset::useDefaultHandles},
        {"markersonly", &ExportPreset::markersOnly},
        {"stillsonly", &ExportPreset::stillsOnly},
    };

    // Elements may come in any order, and a tag that matches nothing is skipped, so a document
    // with further elements still loads. Where a tag is repeated, the later one wins for plain
    // values.
    for (QDomElement const& child : XmlHelpers::toElements(element.childNodes())) {
        QString const tag = child.tagName().toLower();
        auto const intField = std::find_if(std::begin(ints), std::end(ints),
                                           [&](IntField const& f) { return tag == QLatin1String(f.name); });
        auto const boolField = std::find_if(std::begin(bools), std::end(bools),
                                            [&](BoolField const& f) { return tag == QLatin1String(f.name); });
        if (intField != std::end(ints)) {
            // A missing "Value" fails too, so an element that is present must carry a number,
            // while one that is absent leaves the field's default.
            if (!toInt(child, Value, p.*(intField->field))) {
                noteFault(child, Value);
                warn("Export Presets Parser - parseExportPreset: Failed to convert data.");
                return false;
            }
        } else if (boolField != std::end(bools)) {
            p.*(boolField->field) = parseBool(child.attribute(Enabled));
        } else if (tag == QLatin1String("outputfolder")) {
            p.outputFolder = child.attribute(QStringLiteral("name"));
        } else if (tag == QLatin1String("dynamicoutputfolder")) {
            p.dynamicOutputFolder = child.attribute(QStringLiteral("name"));
        } else if (tag == QLatin1String("voltrunvmkpath")) {
            p.voltrunVmkPath = child.attribute(Value);
        } else if (tag == QLatin1String("imagepipeline")) {
            p.imagePipeline = child.attribute(Value);
        } else if (tag == QLatin1String("overwriteexistingfile")) {
            // Sets the same field as FileCreationMode, so the later of the two elements wins. A
            // false value changes nothing and does not reset the mode.
            if (parseBool(child.attribute(Enabled)))
                p.fileCreationMode = 1;
        } else if (tag == QLatin1String("debayersettings") || tag == QLatin1String("overridedebayer")) {
            // Both spellings are read alike, by their children; attributes of the element itself
            // are not looked at.
            if (!parseDebayerSettings(child))
                return false;
        } else if (tag == QLatin1String("exporttransformsettings")) {
            parseExportTransformSettingsSettings(QStringLiteral("preset"), child, p.outputTransform);
        } else if (tag == QLatin1String("formats")) {
            if (!parseExportFormats(child))
                return false;
        }
    }
    // The id was made unique above, so this insert cannot replace a preset read earlier.
    m_presets.insert(id, m_preset);
    return true;
}

// Tags are compared in exact case with the table the writer uses. Sizes without an element keep
// their default, and unknown tags are skipped.
bool ExportPresetsParser::parseDebayerSettings(QDomNode const& node)
{
    for (QDomElement const& child : XmlHelpers::toElements(node.childNodes())) {
        for (int size = 0; size < ExportPreset::ResolutionClassCount; ++size) {
            if (child.tagName() != QLatin1String(g_sResolutionNames[size]))
                continue;
            if (!toInt(child, Value, m_preset->debayerSettings[size])) {
                noteFault(child, Value);
                warn("Export Presets Parser - parseDebayerSettings: Failed to convert data.");
                return false;
            }
        }
    }
    return true;
}

// Cannot fail, so a bad transform does not cost the preset: each value that is missing or does not
// convert gets its fallback instead. The setters are called for all values, whatever the settings
// held before.
void ExportPresetsParser::parseExportTransformSettingsSettings(QString const&, QDomElement const& element,
                                                               OutputTransformSettings& transform)
{
    auto read = [&](char const* name, int fallback) {
        int value = fallback;
        return toInt(element, QString::fromLatin1(name), value) ? value : fallback;
    };
    transform.setColorSpace(read("ColorSpace", -1));
    transform.setGamma(read("Gamma", -1));
    transform.setMidGreyNitsPercent(read("MidGreyNits", 18));
    transform.setHdrPeakNits(read("PeakNits", 400));
    // Off needs a number that is exactly 0. "0" converts and equals 0, so the result is false; a
    // missing attribute, "False" or "2" all leave the transform on.
    int enabled = 1;
    transform.setOutputTransformEnabled(
        !(toInt(element, QStringLiteral("OutputTransformEnabled"), enabled) && enabled == 0));
}

// One bad format gives up the whole preset, including formats that were already appended. Children
// with another tag are skipped.
bool ExportPresetsParser::parseExportFormats(QDomNode const& node)
{
    for (QDomElement const& child : XmlHelpers::toElements(node.childNodes())) {
        if (child.tagName() == QLatin1String("ExportFormat") && !parseExportFormat(child))
            return false;
    }
    return true;
}

// Fills a new m_format, which parseBurnIn, parseWatermark, parseCrop and parseExporterData also
// write to, and appends it to m_preset, which therefore has to be set. Some results depend on the
// order of the elements: the pixel type on the format, the watermark font on the burn-in.
bool ExportPresetsParser::parseExportFormat(QDomNode const& node)
{
    m_format.reset(new ExportFormat);
    ExportFormat& f = *m_format;

    struct IntField
    {
        char const* name;
        int ExportFormat::*field;
    };
    static IntField const ints[] = {
        {"width", &ExportFormat::width},
        {"height", &ExportFormat::height},
        {"fitstyle", &ExportFormat::fitStyle},
    };
    struct BoolField
    {
        char const* name;
        char const* attribute;
        bool ExportFormat::*field;
    };
    // The attribute is part of each row because the file is not uniform: three switches use
    // "Value" and the others "Enabled". With the wrong one the switch would silently read as
    // false.
    static BoolField const bools[] = {
        {"audioonly", "Value", &ExportFormat::audioOnly},
        {"useextaudio", "Value", &ExportFormat::useExtAudio},
        {"avidaleonly", "Value", &ExportFormat::avidAleOnly},
        {"useclipresolution", "Enabled", &ExportFormat::useClipResolution},
        {"usehalfclipresolution", "Enabled", &ExportFormat::useHalfClipResolution},
        {"usequarterclipresolution", "Enabled", &ExportFormat::useQuarterClipResolution},
        {"usecropresolution", "Enabled", &ExportFormat::useCropResolution},
        {"rotateclip", "Enabled", &ExportFormat::rotateClip},
        {"akb", "Enabled", &ExportFormat::akbEnabled},
    };
    struct MaskField
    {
        char const* name;
        std::uint64_t ExportFormat::*field;
    };
    static MaskField const masks[] = {
        {"trackaudiomask", &ExportFormat::trackAudioMask},
        {"cameraaudiomask", &ExportFormat::cameraAudioMask},
        {"extaudiomask", &ExportFormat::extAudioMask},
    };

    // Notes the fault, logs it and returns false, so that a failing branch is one return
    // statement. The attribute is given where it is not "Value", so that the noted text shows the
    // one that was read.
    auto failed = [this](QDomElement const& child, QString const& attribute = Value) {
        noteFault(child, attribute);
        warn(ParseFormatFailed);
        return false;
    };
    for (QDomElement const& child : XmlHelpers::toElements(node.childNodes())) {
        QString const tag = child.tagName().toLower();
        auto const intField = std::find_if(std::begin(ints), std::end(ints),
                                           [&](IntField const& e) { return tag == QLatin1String(e.name); });
        auto const boolField = std::find_if(std::begin(bools), std::end(bools),
                                            [&](BoolField const& e) { return tag == QLatin1String(e.name); });
        auto const maskField = std::find_if(std::begin(masks), std::end(masks),
                                            [&](MaskField const& e) { return tag == QLatin1String(e.name); });
        if (intField != std::end(ints)) {
            if (!toInt(child, Value, f.*(intField->field)))
                return failed(child);
        } else if (boolField != std::end(bools)) {
            f.*(boolField->field) = parseBool(child.attribute(QString::fromLatin1(boolField->attribute)));
        } else if (maskField != std::end(masks)) {
            if (!toU64(child, Value, f.*(maskField->field)))
                return failed(child);
        } else if (tag == QLatin1String("export3dmode")) {
            int mode = 0;
            if (!toInt(child, Value, mode))
                return failed(child);
            f.export3dMode = Export3dMode(mode);
        } else if (tag == QLatin1String("format")) {
            f.formatType = formatTypeOf(child.attribute(Value));
            // Folded into the plain external type, so a preset that is read and saved again is
            // written with that type's number. Both give the same pixel type.
            if (f.formatType == ExportFormat::ExternalQuicktimeExperimental)
                f.formatType = ExportFormat::ExternalQuicktime;
        } else if (tag == QLatin1String("pixeltype")) {
            // The stored number is ignored and the type derived from the format read so far, which
            // is why Format has to come first. Without a PixelType element the field keeps its
            // default.
            f.pixelType = pixelTypeForFormat(f.formatType);
        } else if (tag == QLatin1String("pluginfilename")) {
            f.pluginFilename = child.attribute(Value);
        } else if (tag == QLatin1String("avidalefilename")) {
            f.avidAleFilename = child.attribute(Value);
        } else if (tag == QLatin1String("imagepipeline")) {
            f.imagePipeline = child.attribute(Value);
        } else if (tag == QLatin1String("exporterdata")) {
            if (!parseExporterData(child))
                return false;
        } else if (tag == QLatin1String("qtcodec") || tag == QLatin1String("prorescodectype")) {
            // Written unsigned, read signed: the codes in use fit.
            int code = 0;
            if (!toInt(child, Value, code))
                return failed(child);
            (tag == QLatin1String("qtcodec") ? f.qtCodec : f.proResCodecType) = std::uint32_t(code);
        } else if (tag == QLatin1String("qtdata")) {
            int size = 0;
            // The size stands in an attribute of its own, and a size that does not convert drops
            // the preset before the data is looked at.
            if (!toInt(child, QStringLiteral("size"), size))
                return failed(child, QStringLiteral("size"));
            f.qtDataSize = std::uint64_t(std::int64_t(size));
            if (!parseQtData(child))
                return false;
        } else if (tag == QLatin1String("burnin")) {
            // The children are read even when burn-in is off, so its settings are kept. Watermark
            // and crop below work the same way, which also means that a bad number in a disabled
            // part still drops the preset.
            f.burnInEnabled = parseBool(child.attribute(Enabled));
            if (!parseBurnIn(child))
                return false;
        } else if (tag == QLatin1String("watermark")) {
            f.watermarkEnabled = parseBool(child.attribute(Enabled));
            if (!parseWatermark(child))
                return false;
        } else if (tag == QLatin1String("crop")) {
            f.cropEnabled = parseBool(child.attribute(Enabled));
            if (!parseCrop(child))
                return false;
        } else if (tag == QLatin1String("akbusm")) {
            // The file says "Enabled" and the field "disabled". A missing attribute reads as false
            // and so disables it.
            f.akbUsmDisabled = !parseBool(child.attribute(Enabled));
            // Unlike the other numbers, these three do not drop the preset when they fail to
            // convert but fall back to fixed values.
            if (!toFloat(child, QStringLiteral("Amount"), f.akbUsmAmount))
                f.akbUsmAmount = 200.0f;
            if (!toFloat(child, QStringLiteral("Radius"), f.akbUsmRadius))
                f.akbUsmRadius = 0.6f;
            if (!toFloat(child, QStringLiteral("Threshold"), f.akbUsmThreshold))
                f.akbUsmThreshold = 1.0f;
        } else if (tag == QLatin1String("exporttransformsettings")) {
            parseExportTransformSettingsSettings(QStringLiteral("format"), child, f.outputTransform);
        }
    }
    // Older documents keep two masks, which are joined with the external one moved up by four
    // bits: camera 3 and external 1 give (1 << 4) | 3 = 19. This has to wait until all elements
    // are read, as the masks may come in any order, and it replaces a TrackAudioMask read above.
    if (m_version <= 2)
        f.trackAudioMask = (f.extAudioMask << 4) | f.cameraAudioMask;
    // Done last, so a format that failed part of the way is not added.
    m_preset->formats.append(m_format);
    return true;
}

// Writes into m_format. Any number or colour that does not convert ends the reading, while unknown
// tags are skipped.
bool ExportPresetsParser::parseBurnIn(QDomNode const& node)
{
    ExportFormat& f = *m_format;
    struct Corner
    {
        char const* name;
        int ExportFormat::*code;
        QString ExportFormat::*pattern;
    };
    // Ties each corner's tag to its numeric code and its text pattern; the pattern's tag is the
    // same name with a "2" at the end.
    static Corner const corners[] = {
        {"upperleft", &ExportFormat::upperLeft, &ExportFormat::upperLeftPattern},
        {"upperright", &ExportFormat::upperRight, &ExportFormat::upperRightPattern},
        {"lowerleft", &ExportFormat::lowerLeft, &ExportFormat::lowerLeftPattern},
        {"lowerright", &ExportFormat::lowerRight, &ExportFormat::lowerRightPattern},
    };
    auto failed = [this](QDomElement const& child) {
        // Colours carry no "Value" and fail on alpha alone, so for an element without "Value" the
        // fault names "a".
        noteFault(child, child.hasAttribute(Value) ? Value : QStringLiteral("a"));
        warn(HexFailed);
        return false;
    };
    for (QDomElement const& child : XmlHelpers::toElements(node.childNodes())) {
        QString const tag = child.tagName().toLower();
        bool ok = true;
        if (tag == QLatin1String("font"))
            ok = toInt(child, Value, f.burnInFont);
        else if (tag == QLatin1String("displayonframes"))
            ok = toInt(child, Value, f.displayOnFrames);
        else if (tag == QLatin1String("displayonframescount"))
            ok = toInt(child, Value, f.displayOnFramesCount);
        else if (tag == QLatin1String("height"))
            ok = toFloat(child, Value, f.burnInHeight);
        else if (tag == QLatin1String("location"))
            ok = toFloat(child, Value, f.burnInLocation);
        else if (tag == QLatin1String("boxcolor"))
            ok = readColour(child, f.boxColor);
        else if (tag == QLatin1String("textcolor"))
            ok = readColour(child, f.textColor);
        // UpperLeft with 5 sets the code and also the pattern "|edge timecode|"; an UpperLeft2
        // after it replaces that pattern with its own text. Documents that have just the codes
        // thus still get patterns, but a code that follows its pattern would overwrite it.
        for (Corner const& corner : corners) {
            if (tag == QLatin1String(corner.name)) {
                ok = toInt(child, Value, f.*(corner.code));
                if (ok)
                    f.*(corner.pattern) = convertOldBurnInToString(f.*(corner.code));
            } else if (tag == QLatin1String(corner.name) + QLatin1Char('2')) {
                f.*(corner.pattern) = child.attribute(Value);
            }
        }
        if (!ok)
            return failed(child);
    }
    return true;
}

// Works on the same m_format as parseBurnIn and, for the font, uses what that method has read.
bool ExportPresetsParser::parseWatermark(QDomNode const& node)
{
    ExportFormat& f = *m_format;
    for (QDomElement const& child : XmlHelpers::toElements(node.childNodes())) {
        QString const tag = child.tagName().toLower();
        bool ok = true;
        if (tag == QLatin1String("font")) {
            // A font that does not convert is no failure: the burn-in font takes its place. It is
            // the one read by then, so BurnIn has to come before Watermark in the document.
            if (!toInt(child, Value, f.watermarkFont))
                f.watermarkFont = f.burnInFont;
        } else if (tag == QLatin1String("height")) {
            ok = toFloat(child, Value, f.watermarkHeight);
        } else if (tag == QLatin1String("location")) {
            ok = toFloat(child, Value, f.watermarkLocation);
        } else if (tag == QLatin1String("locationx")) {
            ok = toInt(child, Value, f.watermarkLocationX);
        } else if (tag == QLatin1String("textcolor")) {
            ok = readColour(child, f.watermarkTextColor);
        } else if (tag == QLatin1String("text")) {
            f.watermarkText = child.attribute(Value);
        }
        if (!ok) {
            noteFault(child, child.hasAttribute(Value) ? Value : QStringLiteral("a"));
            warn(HexFailed);
            return false;
        }
    }
    return true;
}

// Tells a missing "Value" from a bad one: the first means 0, the second drops the preset.
bool ExportPresetsParser::parseCrop(QDomNode const& node)
{
    ExportFormat& f = *m_format;
    struct CropField
    {
        char const* name;
        std::uint64_t ExportFormat::*field;
    };
    static CropField const fields[] = {
        {"croporiginx", &ExportFormat::cropOriginX},
        {"croporiginy", &ExportFormat::cropOriginY},
        {"cropx", &ExportFormat::cropX},
        {"cropy", &ExportFormat::cropY},
        {"cropsourceresx", &ExportFormat::cropSourceResX},
        {"cropsourceresy", &ExportFormat::cropSourceResY},
    };
    for (QDomElement const& child : XmlHelpers::toElements(node.childNodes())) {
        QString const tag = child.tagName().toLower();
        bool const present = child.hasAttribute(Value);
        bool ok = true;
        for (CropField const& field : fields) {
            if (tag != QLatin1String(field.name))
                continue;
            int number = 0;
            // Without the attribute the conversion is skipped and `number` stays 0, so an empty
            // CropX element sets 0. With "1920" the field becomes 1920, and with "x" ok turns
            // false and the preset is given up below.
            ok = !present || toInt(child, Value, number);
            f.*(field.field) = std::uint64_t(std::int64_t(number));
        }
        if (tag == QLatin1String("cropsourceaspect")) {
            // Set to 0 first because toFloat is not called when the attribute is missing and
            // leaves the field alone when it fails.
            f.cropSourceAspect = 0.0f;
            ok = !present || toFloat(child, Value, f.cropSourceAspect);
        }
        if (!ok) {
            noteFault(child, Value);
            warn("Export Presets Parser - parseCrop: Failed to convert data.");
            return false;
        }
    }
    return true;
}

// Keeps the first child node as text, the form in which the writer parses it again before nesting
// it. Further children are ignored, an element without children gives an empty text, and the
// method does not fail.
bool ExportPresetsParser::parseExporterData(QDomNode const& node)
{
    QDomNode const first = node.firstChild();
    QString text;
    if (!first.isNull()) {
        QTextStream stream(&text);
        // An indent of -1 adds no white space, so the text does not grow by line breaks and blanks
        // each time a preset is read and saved.
        first.save(stream, -1);
    }
    m_format->exporterData = text;
    return true;
}

// Appends the children of `element` to `parent` in document order and calls itself for folders.
// `parent` must not be null. Tags are compared in exact case, and other elements are skipped.
void ExportPresetsParser::parseExportPresetTree(QDomDocument const& document, QDomElement const& element,
                                                PresetTreeDataPtr const& parent)
{
    for (QDomElement const& child : XmlHelpers::toElements(element.childNodes())) {
        if (child.tagName() == QLatin1String("ExportPresetFolder")) {
            PresetTreeDataPtr folder(new PresetTreeData(true));
            folder->name = child.attribute(QStringLiteral("name"));
            // A folder without the attribute counts as closed.
            folder->expanded =
                child.attribute(QStringLiteral("expanded"), QStringLiteral("false")).toLower() == "true";
            folder->creationDate = child.attribute(QStringLiteral("creation_date"));
            parseExportPresetTree(document, child, folder);
            parent->children.append(folder);
        } else if (child.tagName() == QLatin1String("ExportPresetItem")) {
            PresetTreeDataPtr item(new PresetTreeData(false));
            item->name = child.attribute(QStringLiteral("name"));
            // Taken from the document as it stands. Where presets share an id, the first one
            // stored keeps it and the later ones get new ids, so items with that id all refer to
            // the first.
            item->id = child.attribute(QStringLiteral("id"));
            item->creationDate = child.attribute(QStringLiteral("creation_date"));
            parent->children.append(item);
        }
    }
}
