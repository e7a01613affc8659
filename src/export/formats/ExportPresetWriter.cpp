/*
 * Turns export presets, their formats and the folder tree into QDom elements and saves them as one
 * XML document. Presets are registered with addPresets, which gives each an id, and the tree is
 * set with addPresetTreeData; save() then walks both and writes the text through an
 * AtomicSaveFile. The order and spelling of the elements matter, because ExportPresetsParser reads
 * some of them in terms of earlier ones and drops a preset whose numbers do not convert. The text
 * of a single preset goes through the same element builders but touches neither a file nor the
 * registered ids.
 */
#include "export/formats/ExportPresetWriter.h"

#include "core/AtomicSaveFile.h"
#include "core/XmlNesting.h"

#include <QDir>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextStream>

namespace {

// Spelling for the preset and format switches. The parser's parseBool lowercases before it
// compares, so the capital letter does no harm there.
QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Exactly six decimals ("5.000000").
QString fixedFloat(float value)
{
    // QString::number writes a decimal point whatever the user's locale is, which is what toFloat
    // in the parser expects.
    return QString::number(double(value), 'f', 6);
}

// At most six significant digits, so that 0.6f reads "0.6" and not its binary expansion.
QString shortFloat(float value)
{
    // Large values switch to an exponent, so 1234567 reads "1.23457e+06"; toFloat in the parser
    // accepts that form.
    return QString::number(double(value), 'g', 6);
}

// The element is created but not attached: the caller has to append it, or it does not appear in
// the saved text.
QDomElement valueElement(QDomDocument& document, QString const& tag, QString const& attribute,
                         QString const& value)
{
    QDomElement element = document.createElement(tag);
    element.setAttribute(attribute, value);
    return element;
}

QDomElement value(QDomDocument& document, QString const& tag, QString const& text)
{
    return valueElement(document, tag, QStringLiteral("Value"), text);
}

// A bool passed here would promote to int and be written as 1 or 0, and parseBool reads "1" as
// false. Switches therefore have to go through enabled() or boolText().
QDomElement value(QDomDocument& document, QString const& tag, int number)
{
    return value(document, tag, QString::number(number));
}

QDomElement enabled(QDomDocument& document, QString const& tag, bool on)
{
    return valueElement(document, tag, QStringLiteral("Enabled"), boolText(on));
}

// Alpha has to be written along with the rest: readColour in the parser lets a bad r, g or b pass
// as 0 but fails on a missing "a", and that drops the whole preset.
QDomElement colour(QDomDocument& document, QString const& tag, QColor const& c)
{
    QDomElement element = document.createElement(tag);
    element.setAttribute(QStringLiteral("r"), QString::number(c.red()));
    element.setAttribute(QStringLiteral("g"), QString::number(c.green()));
    element.setAttribute(QStringLiteral("b"), QString::number(c.blue()));
    element.setAttribute(QStringLiteral("a"), QString::number(c.alpha()));
    return element;
}

QString u32(std::uint32_t number)
{
    return QString::number(number);
}

QString u64(std::uint64_t number)
{
    return QString::number(quint64(number));
}

} // namespace

ExportPresetWriter::ExportPresetWriter(QString const& path) : m_path(path) {}

// Numbering continues over several calls. A preset added twice keeps one entry with the later id:
// adding A, B, A leaves B with "export1" and A with "export2", and "export0" goes unused. Tree
// nodes should therefore take their ids after the last call.
void ExportPresetWriter::addPresets(QList<ExportPresetPtr> const& presets)
{
    for (ExportPresetPtr const& preset : presets)
        m_ids.insert(preset, getNextExportPresetName());
}

// Each call uses up a number, so a caller that takes an id directly leaves a gap in those
// addPresets hands out.
QString ExportPresetWriter::getNextExportPresetName()
{
    return QStringLiteral("export%1").arg(m_counter++);
}

// Keeps the pointer and not a copy, so changes made to the tree before save() are written too. A
// null root leaves the tree out of the file.
void ExportPresetWriter::addPresetTreeData(PresetTreeDataPtr const& root)
{
    m_tree = root;
}

bool ExportPresetWriter::save()
{
    QDomImplementation implementation;
    // The document type puts a DOCTYPE line with the root's name at the top. Both ids are empty,
    // so it refers to no external definition.
    QDomDocument document(
        implementation.createDocumentType(QStringLiteral("ExportPresets"), QString(), QString()));
    QDomElement root = document.createElement(QStringLiteral("ExportPresets"));
    // The parser takes a missing version as 1, and for versions up to 2 it rebuilds trackAudioMask
    // from two older masks that are not written here. Without this attribute the saved mask would
    // be lost on reading.
    root.setAttribute(QStringLiteral("version"), Version);
    document.appendChild(root);
    // The map sorts by comparing the smart pointers, not by id. keys() returns a separate list, so
    // presetToNode may use the inserting m_ids[] while this loop runs.
    for (ExportPresetPtr const& preset : m_ids.keys())
        root.appendChild(presetToNode(document, preset));
    // With no children the element is left out, and the parser then creates no tree at all rather
    // than an empty one.
    if (m_tree && !m_tree->children.isEmpty()) {
        QDomElement tree = document.createElement(QStringLiteral("ExportPresetTree"));
        buildPresetTreeDataNode(document, tree, m_tree);
        root.appendChild(tree);
    }

    // The result is not looked at, as a folder that could not be made shows up as a failed open
    // just below.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    AtomicSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream stream(&file);
    // Has to be set before saving: EncodingFromTextStream takes the encoding from the stream,
    // which would otherwise use the locale's codec and could lose characters in preset names.
    stream.setCodec(QTextCodec::codecForName("UTF-8"));
    document.save(stream, 4, QDomNode::EncodingFromTextStream);
    // The stream buffers its text, so a write error may first show when it is flushed. The status
    // has to be read after that and before commit().
    stream.flush();
    if (stream.status() != QTextStream::Ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Uses a second, empty writer because presetToNode is not const and may add to m_ids. This
// writer's ids stay untouched, and the text has an empty id even for a preset that is registered
// here.
QString ExportPresetWriter::getPresetAsXMLString(ExportPresetPtr const& preset) const
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("ExportPresets"));
    root.setAttribute(QStringLiteral("version"), Version);
    document.appendChild(root);
    // The braces matter: with round brackets this line would declare a function instead of an
    // object.
    ExportPresetWriter unnamed{QString()};
    root.appendChild(unnamed.presetToNode(document, preset));
    return document.toString(1);
}

// A null preset gives a bare element without name, id or children. The method cannot be const,
// since looking up an unregistered preset in m_ids adds it.
QDomElement ExportPresetWriter::presetToNode(QDomDocument& d, ExportPresetPtr const& preset)
{
    QDomElement element = d.createElement(QStringLiteral("ExportPreset"));
    if (!preset)
        return element;
    ExportPreset const& p = *preset;
    element.setAttribute(QStringLiteral("name"), p.name);
    // An unregistered preset is written, and remembered, with an empty id.
    element.setAttribute(QStringLiteral("id"), m_ids[preset]);

    // Both folders are stored under "name" and not under "Value"; the parser looks for them there.
    element.appendChild(
        valueElement(d, QStringLiteral("OutputFolder"), QStringLiteral("name"), p.outputFolder));
    element.appendChild(valueElement(d, QStringLiteral("DynamicOutputFolder"), QStringLiteral("name"),
                                     p.dynamicOutputFolder));
    element.appendChild(value(d, QStringLiteral("OutputFolderSelMode"), p.outputFolderSelMode));
    element.appendChild(value(d, QStringLiteral("SubFolderCreationMode"), p.subFolderCreationMode));
    element.appendChild(enabled(d, QStringLiteral("RenumberEnabled"), p.renumberEnabled));
    element.appendChild(value(d, QStringLiteral("RenumberOffset"), p.renumberOffset));
    element.appendChild(value(d, QStringLiteral("FileCreationMode"), p.fileCreationMode));
    element.appendChild(enabled(d, QStringLiteral("UseVoltrun"), p.useVoltrun));
    element.appendChild(enabled(d, QStringLiteral("UseVoltrunFrameOnly"), p.useVoltrunFrameOnly));
    element.appendChild(
        enabled(d, QStringLiteral("GenerateVoltrunBatchScript"), p.generateVoltrunBatchScript));
    element.appendChild(value(d, QStringLiteral("VoltrunVMKPath"), p.voltrunVmkPath));
    element.appendChild(value(d, QStringLiteral("SoftwareZoomFilterType"), p.softwareZoomFilterType));
    element.appendChild(enabled(d, QStringLiteral("EnablePPPScalar"), p.enablePPPScalar));
    element.appendChild(enabled(d, QStringLiteral("EnableSoftClamp"), p.enableSoftClamp));
    element.appendChild(value(d, QStringLiteral("ReelIdFormat"), p.reelIdFormat));
    element.appendChild(value(d, QStringLiteral("UseEdgeCode"), p.useEdgeCode));
    element.appendChild(value(d, QStringLiteral("RestrictColorRange"), p.restrictColorRange));
    // The parser compares these tags with g_sResolutionNames in exact case, unlike the tags around
    // them, so both sides have to use that same table.
    QDomElement debayer = d.createElement(QStringLiteral("DeBayerSettings"));
    for (int size = 0; size < ExportPreset::ResolutionClassCount; ++size)
        debayer.appendChild(value(d, QString::fromLatin1(g_sResolutionNames[size]), p.debayerSettings[size]));
    element.appendChild(debayer);
    element.appendChild(enabled(d, QStringLiteral("IgnoreInOutPoints"), p.ignoreInOutPoints));
    element.appendChild(enabled(d, QStringLiteral("UseDefaultHandles"), p.useDefaultHandles));
    element.appendChild(value(d, QStringLiteral("HandlesSize"), p.handlesSize));
    element.appendChild(enabled(d, QStringLiteral("MarkersOnly"), p.markersOnly));
    element.appendChild(enabled(d, QStringLiteral("StillsOnly"), p.stillsOnly));
    element.appendChild(value(d, QStringLiteral("ImagePipeline"), p.imagePipeline));
    QDomElement transform = d.createElement(QStringLiteral("ExportTransformSettings"));
    fillInExportTransformSettingsElementAttributes(transform, p.outputTransform);
    element.appendChild(transform);
    QDomElement formats = d.createElement(QStringLiteral("Formats"));
    // List order is kept, and the parser appends formats in document order, so it survives a round
    // trip. A null entry becomes an empty ExportFormat, which reads back as a format with default
    // values.
    for (ExportFormatPtr const& format : p.formats)
        formats.appendChild(formatToNode(d, format));
    element.appendChild(formats);
    return element;
}

// The nested elements are built first and attached at the end in a fixed order, parts of which the
// parser relies on. A null format gives an element without children.
QDomElement ExportPresetWriter::formatToNode(QDomDocument& d, ExportFormatPtr const& format) const
{
    QDomElement element = d.createElement(QStringLiteral("ExportFormat"));
    if (!format)
        return element;
    ExportFormat const& f = *format;

    // The details are written even when burn-in is switched off, so that the settings are still
    // there when it is switched on again. Watermark and crop below do the same.
    QDomElement burnIn = enabled(d, QStringLiteral("BurnIn"), f.burnInEnabled);
    burnIn.appendChild(value(d, QStringLiteral("DisplayOnFrames"), f.displayOnFrames));
    burnIn.appendChild(value(d, QStringLiteral("DisplayOnFramesCount"), f.displayOnFramesCount));
    burnIn.appendChild(value(d, QStringLiteral("Font"), f.burnInFont));
    burnIn.appendChild(colour(d, QStringLiteral("BoxColor"), f.boxColor));
    burnIn.appendChild(colour(d, QStringLiteral("TextColor"), f.textColor));
    burnIn.appendChild(value(d, QStringLiteral("Height"), fixedFloat(f.burnInHeight)));
    burnIn.appendChild(value(d, QStringLiteral("Location"), fixedFloat(f.burnInLocation)));
    // The four codes have to come before the four patterns. On reading, a code also sets its
    // corner's pattern, so a pattern that came first would be overwritten by the text for the
    // code.
    burnIn.appendChild(value(d, QStringLiteral("UpperLeft"), f.upperLeft));
    burnIn.appendChild(value(d, QStringLiteral("LowerLeft"), f.lowerLeft));
    burnIn.appendChild(value(d, QStringLiteral("UpperRight"), f.upperRight));
    burnIn.appendChild(value(d, QStringLiteral("LowerRight"), f.lowerRight));
    burnIn.appendChild(value(d, QStringLiteral("UpperLeft2"), f.upperLeftPattern));
    burnIn.appendChild(value(d, QStringLiteral("LowerLeft2"), f.lowerLeftPattern));
    burnIn.appendChild(value(d, QStringLiteral("UpperRight2"), f.upperRightPattern));
    burnIn.appendChild(value(d, QStringLiteral("LowerRight2"), f.lowerRightPattern));

    QDomElement watermark = enabled(d, QStringLiteral("Watermark"), f.watermarkEnabled);
    watermark.appendChild(value(d, QStringLiteral("Font"), f.watermarkFont));
    watermark.appendChild(colour(d, QStringLiteral("TextColor"), f.watermarkTextColor));
    watermark.appendChild(value(d, QStringLiteral("Height"), fixedFloat(f.watermarkHeight)));
    watermark.appendChild(value(d, QStringLiteral("Location"), fixedFloat(f.watermarkLocation)));
    watermark.appendChild(value(d, QStringLiteral("LocationX"), f.watermarkLocationX));
    watermark.appendChild(value(d, QStringLiteral("Text"), f.watermarkText));

    QDomElement crop = enabled(d, QStringLiteral("Crop"), f.cropEnabled);
    // Written as 64-bit numbers but read back through an int, so a crop value has to stay within
    // 2147483647 or the parser drops the preset.
    crop.appendChild(value(d, QStringLiteral("CropOriginX"), u64(f.cropOriginX)));
    crop.appendChild(value(d, QStringLiteral("CropOriginY"), u64(f.cropOriginY)));
    crop.appendChild(value(d, QStringLiteral("CropX"), u64(f.cropX)));
    crop.appendChild(value(d, QStringLiteral("CropY"), u64(f.cropY)));
    crop.appendChild(value(d, QStringLiteral("CropSourceResX"), u64(f.cropSourceResX)));
    crop.appendChild(value(d, QStringLiteral("CropSourceResY"), u64(f.cropSourceResY)));
    crop.appendChild(value(d, QStringLiteral("CropSourceAspect"), fixedFloat(f.cropSourceAspect)));

    QDomElement exporterData = d.createElement(QStringLiteral("ExporterData"));
    QDomDocument settings;
    // The settings text is parsed so that it nests as real XML and not as escaped text. Its root
    // belongs to another document and has to be imported, here with all its children. Text that is
    // empty or does not parse leaves ExporterData empty.
    if (!f.exporterData.isEmpty() && XmlNesting::setContent(settings, f.exporterData, false))
        exporterData.appendChild(d.importNode(settings.documentElement(), true));

    // The field says "disabled" and the file says "Enabled", so the flag is inverted here and
    // inverted back by the parser.
    QDomElement usm = enabled(d, QStringLiteral("AKBUSM"), !f.akbUsmDisabled);
    usm.setAttribute(QStringLiteral("Amount"), shortFloat(f.akbUsmAmount));
    usm.setAttribute(QStringLiteral("Radius"), shortFloat(f.akbUsmRadius));
    usm.setAttribute(QStringLiteral("Threshold"), shortFloat(f.akbUsmThreshold));

    QDomElement transform = d.createElement(QStringLiteral("ExportTransformSettings"));
    fillInExportTransformSettingsElementAttributes(transform, f.outputTransform);

    element.appendChild(value(d, QStringLiteral("Export3dMode"), int(f.export3dMode)));
    // Format has to stand before PixelType: the parser ignores the stored pixel type and derives
    // it from the format it has read by then.
    element.appendChild(value(d, QStringLiteral("Format"), u32(std::uint32_t(f.formatType))));
    element.appendChild(value(d, QStringLiteral("PixelType"), u32(f.pixelType)));
    element.appendChild(value(d, QStringLiteral("PluginFilename"), f.pluginFilename));
    element.appendChild(exporterData);
    // Written unsigned but read with toInt, as is ProResCodecType below; a code above 2147483647
    // would make the parser drop the preset.
    element.appendChild(value(d, QStringLiteral("QtCodec"), u32(f.qtCodec)));
    // These switches use "Value" where others use "Enabled". The parser's table names the
    // attribute for each tag, so a change here needs the same change there.
    element.appendChild(value(d, QStringLiteral("AudioOnly"), boolText(f.audioOnly)));
    element.appendChild(value(d, QStringLiteral("UseExtAudio"), boolText(f.useExtAudio)));
    element.appendChild(value(d, QStringLiteral("TrackAudioMask"), u64(f.trackAudioMask)));
    element.appendChild(value(d, QStringLiteral("AvidAleOnly"), boolText(f.avidAleOnly)));
    element.appendChild(value(d, QStringLiteral("AvidAleFilename"), f.avidAleFilename));
    element.appendChild(enabled(d, QStringLiteral("UseClipResolution"), f.useClipResolution));
    element.appendChild(enabled(d, QStringLiteral("UseHalfClipResolution"), f.useHalfClipResolution));
    element.appendChild(enabled(d, QStringLiteral("UseQuarterClipResolution"), f.useQuarterClipResolution));
    element.appendChild(enabled(d, QStringLiteral("UseCropResolution"), f.useCropResolution));
    element.appendChild(value(d, QStringLiteral("Width"), f.width));
    element.appendChild(value(d, QStringLiteral("Height"), f.height));
    element.appendChild(enabled(d, QStringLiteral("RotateClip"), f.rotateClip));
    element.appendChild(value(d, QStringLiteral("ProResCodecType"), u32(f.proResCodecType)));
    element.appendChild(value(d, QStringLiteral("FitStyle"), f.fitStyle));
    // Burn-in goes before the watermark because the parser falls back to the burn-in font when the
    // watermark's font does not convert.
    element.appendChild(burnIn);
    element.appendChild(watermark);
    element.appendChild(crop);
    element.appendChild(enabled(d, QStringLiteral("AKB"), f.akbEnabled));
    element.appendChild(usm);
    element.appendChild(value(d, QStringLiteral("ImagePipeline"), f.imagePipeline));
    element.appendChild(transform);
    return element;
}

// Writes a node and, for a folder, its children in order by calling itself. A null node is
// skipped, and children of a node that is no folder are not written. Item ids are taken from the
// nodes as they are, so they have to match those addPresets gave.
void ExportPresetWriter::buildPresetTreeDataNode(QDomDocument& document, QDomElement& parent,
                                                 PresetTreeDataPtr const& node) const
{
    if (!node)
        return;
    if (node->folder) {
        QDomElement folder = document.createElement(QStringLiteral("ExportPresetFolder"));
        folder.setAttribute(QStringLiteral("name"), node->name);
        folder.setAttribute(QStringLiteral("expanded"),
                            node->expanded ? QStringLiteral("true") : QStringLiteral("false"));
        folder.setAttribute(QStringLiteral("creation_date"), node->creationDate);
        for (PresetTreeDataPtr const& child : node->children)
            buildPresetTreeDataNode(document, folder, child);
        parent.appendChild(folder);
        return;
    }
    QDomElement item = document.createElement(QStringLiteral("ExportPresetItem"));
    item.setAttribute(QStringLiteral("name"), node->name);
    item.setAttribute(QStringLiteral("id"), node->id);
    item.setAttribute(QStringLiteral("creation_date"), node->creationDate);
    parent.appendChild(item);
}

void ExportPresetWriter::fillInExportTransformSettingsElementAttributes(
    QDomElement& element, OutputTransformSettings const& transform)
{
    // The unsigned cast turns -1 into 4294967295. That does not fit the parser's toInt, which then
    // uses its fallback, and for Gamma and ColorSpace the fallback is -1 again.
    element.setAttribute(QStringLiteral("PeakNits"), u32(std::uint32_t(transform.getHdrPeakNits())));
    element.setAttribute(QStringLiteral("MidGreyNits"),
                         u32(std::uint32_t(transform.getMidGreyNitsPercent())));
    element.setAttribute(QStringLiteral("Gamma"), u32(std::uint32_t(transform.getGamma())));
    element.setAttribute(QStringLiteral("ColorSpace"), u32(std::uint32_t(transform.getColorSpace())));
    // Written as a number because the parser reads this switch with toInt; "False" would not
    // convert there and would count as on.
    element.setAttribute(QStringLiteral("OutputTransformEnabled"),
                         transform.getOutputTransformEnabled() ? QStringLiteral("1") : QStringLiteral("0"));
}
