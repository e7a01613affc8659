/*
 * Checks that export presets survive being written as XML and read back, and that the reader copes
 * with older, incomplete or hostile documents. Two builders fill a preset and its formats with
 * unusual values, which go through the writer and then the parser, or through the project hooks,
 * and are compared field by field. Other tests look at the written XML directly, so that reader
 * defaults cannot hide a missing element, or feed hand-written documents to the parser and check
 * the result together with the logged message. The last ones cover copying and the defaults of new
 * objects.
 */
#include "ExportTestFiles.h"
#include "core/EntityBomb.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportPresetWriter.h"
#include "export/formats/ExportPresetXmlHooks.h"
#include "export/formats/ExportPresetsParser.h"
#include "export/formats/PresetValidation.h"
#include "imaging/core/LogCapture.h"
#include "project/XmlUtilities.h"
#include "support/TempDir.h"
#include "support/Utf7Text.h"

#include <QDomDocument>
#include <QFile>
#include <QProcess>

#include <functional>

#include <gtest/gtest.h>

namespace {

using exporttest::readFile;
using exporttest::writeFile;
using pellix::test::TempDir;

// The name may contain folders, as in "sub/folder/presets.xml"; nothing here creates them.
QString pathIn(TempDir const& dir, char const* name)
{
    return QString::fromStdString(dir.file(name));
}

// A format with every stored field away from its default; values the reader takes back exactly.
ExportFormatPtr unusualFormat(ExportFormat::FormatType type)
{
    ExportFormatPtr f(new ExportFormat);
    f->formatType = type;
    // The reader does not bring this value back: it derives the pixel type from the format type.
    // expectSameFormat therefore leaves the field out, and the round trip test checks it
    // separately.
    f->pixelType = 9;
    f->fitStyle = 2;
    f->width = 4096;
    f->height = 2160;
    // The switches are stored one by one, so they can all be on together here, even though they
    // name different resolutions.
    f->useClipResolution = f->useHalfClipResolution = f->useQuarterClipResolution = true;
    f->useCropResolution = f->rotateClip = true;
    // Differs from the default 1634755438 in the last digit alone, so a reader that fell back to
    // the default would be noticed.
    f->proResCodecType = 1634755432u;
    f->export3dMode = Export3dSideBySide;
    f->burnInEnabled = true;
    f->displayOnFrames = 3;
    f->displayOnFramesCount = 12;
    f->burnInFont = 2;
    // Four different channel values make a swapped channel, or a lost alpha, visible.
    f->boxColor = QColor(10, 20, 30, 40);
    f->textColor = QColor(250, 240, 230, 220);
    // 7.25 and 1.5 have exact binary forms, so they survive a fixed number of decimals and can be
    // compared with plain equality.
    f->burnInHeight = 7.25f;
    f->burnInLocation = 1.5f;
    f->upperLeft = 1;
    f->lowerLeft = 2;
    f->upperRight = 5;
    f->lowerRight = 6;
    // Holds the characters that must be escaped in an XML attribute. The patterns below add
    // non-ASCII letters, which depend on the declared encoding, and a tab.
    f->upperLeftPattern = QStringLiteral("|clip name| <&> \"q\"");
    f->lowerLeftPattern = QStringLiteral("E:|frame #|");
    f->upperRightPattern = QStringLiteral("Grüße");
    // By the XML rules a raw tab in an attribute is read as a blank, so it comes back only if it
    // is written as a character reference.
    f->lowerRightPattern = QStringLiteral("tab\there");
    f->watermarkEnabled = true;
    f->watermarkFont = 4;
    f->watermarkTextColor = QColor(1, 2, 3, 4);
    f->watermarkHeight = 3.5f;
    f->watermarkLocation = 9.75f;
    f->watermarkLocationX = -20;
    f->watermarkText = QStringLiteral("DRAFT");
    f->pluginFilename = QStringLiteral("com.example.plugin");
    // The settings are an XML document of their own, kept in the format as text and nested inside
    // the preset when it is written.
    ExportFormatExporterData settings(QStringLiteral("DPXS"));
    settings.addProperty(QStringLiteral("BitDepth"), 16);
    f->exporterData = settings.toString();
    f->qtCodec = 1752589105u;
    f->cropEnabled = true;
    f->cropOriginX = 1;
    f->cropOriginY = 2;
    f->cropX = 3000;
    f->cropY = 2000;
    f->cropSourceResX = 4096;
    f->cropSourceResY = 2160;
    f->cropSourceAspect = 1.25f;
    f->audioOnly = true;
    // External audio is on by default, so false is the unusual value here.
    f->useExtAudio = false;
    // Needs more than 32 bits, so a mask cut to 32 bits anywhere between writer and reader would
    // fail the comparison.
    f->trackAudioMask = 0x1234567890ull;
    f->avidAleFilename = QStringLiteral("/tmp/list.ale");
    f->avidAleOnly = true;
    f->akbEnabled = true;
    f->akbUsmAmount = 150.5f;
    // 0.8 has no exact binary form, so the later equality check holds only if the written text
    // reads back to the very same float.
    f->akbUsmRadius = 0.8f;
    f->akbUsmThreshold = 2.0f;
    f->akbUsmDisabled = true;
    f->imagePipeline = QStringLiteral("Legacy");
    // The text argument is not among the five values that expectSameFormat compares.
    f->outputTransform = OutputTransformSettings(QStringLiteral("x"), 5, 7, 20, 1000, false);
    return f;
}

ExportPresetPtr unusualPreset()
{
    ExportPresetPtr p(new ExportPreset);
    p->name = QStringLiteral("Dailies & <Proxies>");
    p->outputFolder = QStringLiteral("/media/out");
    p->dynamicOutputFolder = QStringLiteral("|reel|/|clip name|");
    p->outputFolderSelMode = 1;
    p->subFolderCreationMode = 1;
    // The four values differ, so two sizes exchanged between writer and reader would show. The
    // negative one checks that the sign is kept.
    p->debayerSettings = {2, 4, 8, -2};
    p->renumberEnabled = true;
    p->renumberOffset = -3;
    p->fileCreationMode = 2;
    p->useVoltrun = p->generateVoltrunBatchScript = p->useVoltrunFrameOnly = true;
    p->voltrunVmkPath = QStringLiteral("/vmk");
    // This switch and useDefaultHandles are on by default, so they are turned off here, while the
    // other switches are turned on.
    p->enablePPPScalar = false;
    p->enableSoftClamp = true;
    p->softwareZoomFilterType = 11;
    p->reelIdFormat = 1;
    p->useEdgeCode = 1;
    p->restrictColorRange = 1;
    p->ignoreInOutPoints = true;
    p->useDefaultHandles = false;
    p->handlesSize = 24;
    p->markersOnly = p->stillsOnly = true;
    p->imagePipeline = QStringLiteral("Half");
    p->outputTransform = OutputTransformSettings(QStringLiteral("y"), 2, 3, 10, 4000, true);
    // Two types are used so that the order of the formats and the pixel type derived from each can
    // be checked.
    p->formats << unusualFormat(ExportFormat::OpenEXR) << unusualFormat(ExportFormat::AVID);
    return p;
}

// Compares the stored fields one by one with EXPECT, so a single run lists every field that
// differs. A new stored field needs a line here as well as an unusual value in unusualFormat, or
// its loss goes unnoticed.
void expectSameFormat(ExportFormat const& a, ExportFormat const& b)
{
// #field adds the field's name to the failure message. The macro is undefined after use because
// expectSamePreset defines its own.
#define SAME(field) EXPECT_EQ(a.field, b.field) << #field
    SAME(formatType);
    SAME(fitStyle);
    SAME(width);
    SAME(height);
    SAME(useClipResolution);
    SAME(useHalfClipResolution);
    SAME(useQuarterClipResolution);
    SAME(useCropResolution);
    SAME(rotateClip);
    SAME(proResCodecType);
    SAME(export3dMode);
    SAME(burnInEnabled);
    SAME(displayOnFrames);
    SAME(displayOnFramesCount);
    SAME(burnInFont);
    // rgba() compares 8 bits per channel, which is the precision of the 0 to 255 numbers in the
    // XML. QColor itself keeps finer channels.
    SAME(boxColor.rgba());
    SAME(textColor.rgba());
    SAME(burnInHeight);
    SAME(burnInLocation);
    SAME(upperLeft);
    SAME(lowerLeft);
    SAME(upperRight);
    SAME(lowerRight);
    SAME(upperLeftPattern);
    SAME(lowerLeftPattern);
    SAME(upperRightPattern);
    SAME(lowerRightPattern);
    SAME(watermarkEnabled);
    SAME(watermarkFont);
    SAME(watermarkTextColor.rgba());
    SAME(watermarkHeight);
    SAME(watermarkLocation);
    SAME(watermarkLocationX);
    SAME(watermarkText);
    SAME(pluginFilename);
    SAME(qtCodec);
    SAME(cropEnabled);
    SAME(cropOriginX);
    SAME(cropOriginY);
    SAME(cropX);
    SAME(cropY);
    SAME(cropSourceResX);
    SAME(cropSourceResY);
    SAME(cropSourceAspect);
    SAME(audioOnly);
    SAME(useExtAudio);
    SAME(trackAudioMask);
    SAME(avidAleFilename);
    SAME(avidAleOnly);
    SAME(akbEnabled);
    SAME(akbUsmAmount);
    SAME(akbUsmRadius);
    SAME(akbUsmThreshold);
    SAME(akbUsmDisabled);
    SAME(imagePipeline);
    SAME(outputTransform.getColorSpace());
    SAME(outputTransform.getGamma());
    SAME(outputTransform.getMidGreyNitsPercent());
    SAME(outputTransform.getHdrPeakNits());
    SAME(outputTransform.getOutputTransformEnabled());
#undef SAME
    // The settings text may be laid out differently after being nested in a preset, so both sides
    // are parsed and printed again before they are compared. The "x" roots are replaced by
    // setContent.
    ExportFormatExporterData left(QStringLiteral("x"));
    ExportFormatExporterData right(QStringLiteral("x"));
    ASSERT_TRUE(left.setContent(a.exporterData));
    ASSERT_TRUE(right.setContent(b.exporterData));
    EXPECT_EQ(left.toString(), right.toString());
}

// Compares the preset's own fields and then its formats in order, through expectSameFormat.
void expectSamePreset(ExportPreset const& a, ExportPreset const& b)
{
#define SAME(field) EXPECT_EQ(a.field, b.field) << #field
    SAME(name);
    SAME(outputFolder);
    SAME(dynamicOutputFolder);
    SAME(outputFolderSelMode);
    SAME(subFolderCreationMode);
    SAME(debayerSettings);
    SAME(renumberEnabled);
    SAME(renumberOffset);
    SAME(fileCreationMode);
    SAME(useVoltrun);
    SAME(generateVoltrunBatchScript);
    SAME(voltrunVmkPath);
    SAME(useVoltrunFrameOnly);
    SAME(enablePPPScalar);
    SAME(enableSoftClamp);
    SAME(softwareZoomFilterType);
    SAME(reelIdFormat);
    SAME(useEdgeCode);
    SAME(restrictColorRange);
    SAME(ignoreInOutPoints);
    SAME(useDefaultHandles);
    SAME(handlesSize);
    SAME(markersOnly);
    SAME(stillsOnly);
    SAME(imagePipeline);
    SAME(outputTransform.getColorSpace());
    SAME(outputTransform.getGamma());
    SAME(outputTransform.getMidGreyNitsPercent());
    SAME(outputTransform.getHdrPeakNits());
    SAME(outputTransform.getOutputTransformEnabled());
#undef SAME
    // This has to stop the helper on a mismatch, because the loop below indexes both lists by the
    // length of the first.
    ASSERT_EQ(a.formats.size(), b.formats.size());
    for (int i = 0; i < a.formats.size(); ++i)
        expectSameFormat(*a.formats[i], *b.formats[i]);
}

// The only element of that name below the element.
QDomElement only(QDomElement const& parent, char const* tag)
{
    // The search covers all descendants and not just children, so it fails for a name that also
    // occurs deeper down. Such elements are fetched with firstChildElement instead. With no match
    // the result is a null element, whose attributes read as empty.
    QDomNodeList const found = parent.elementsByTagName(QString::fromLatin1(tag));
    EXPECT_EQ(found.count(), 1) << tag;
    return found.item(0).toElement();
}

TEST(ExportPresetXml, PresetFileWithFormatsAndTreeReadsBackFieldByField)
{
    TempDir dir;
    // The test does not create the two folders, so save has to.
    QString const path = pathIn(dir, "sub/folder/presets.xml");
    ExportPresetPtr const preset = unusualPreset();
    PresetTreeDataPtr root(new PresetTreeData(true));
    // The root's name is not kept: the tree read back has an empty one.
    root->name = QStringLiteral("ignored");
    PresetTreeDataPtr item(new PresetTreeData(false));
    item->name = QStringLiteral("Dailies");
    // Items refer to presets by id, and export0 is what the writer gives the first preset. The
    // inner item's export7 belongs to no preset here and still comes back unchanged.
    item->id = QStringLiteral("export0");
    item->creationDate = QStringLiteral("12-19-2026");
    PresetTreeDataPtr folder(new PresetTreeData(true));
    folder->name = QStringLiteral("Finals");
    folder->expanded = true;
    PresetTreeDataPtr inner(new PresetTreeData(false));
    inner->name = QStringLiteral("Inner");
    inner->id = QStringLiteral("export7");
    folder->children << inner;
    root->children << item << folder;

    ExportPresetWriter writer(path);
    writer.addPresets({preset});
    writer.addPresetTreeData(root);
    ASSERT_TRUE(writer.save());
    QByteArray const bytes = readFile(path);
    // The encoding is stated because the formats contain non-ASCII text.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ExportPresets"))
        << bytes.left(80).data();
    EXPECT_FALSE(bytes.contains("<!DOCTYPE"));
    QProcess lint;
    // A second parser, independent of Qt, judges whether the file is well formed. xmllint has to
    // be installed: if it cannot start, waitForFinished returns false and the test stops.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    ASSERT_TRUE(lint.waitForFinished(600000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();

    ExportPresetsParser parser;
    ASSERT_TRUE(parser.load(path));
    QMap<QString, ExportPresetPtr> const presets = parser.getExportPresetMap();
    ASSERT_EQ(presets.keys(), QStringList{"export0"});
    ExportPreset const& back = *presets.first();
    expectSamePreset(*preset, back);
    // The pixel type follows the format type, not the stored value.
    EXPECT_EQ(back.formats[0]->pixelType, 7u);
    EXPECT_EQ(back.formats[1]->pixelType, 5u);

    PresetTreeDataPtr const tree = parser.getPresetTreeData();
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->folder);
    EXPECT_TRUE(tree->name.isEmpty());
    EXPECT_FALSE(tree->expanded);
    ASSERT_EQ(tree->children.size(), 2);
    EXPECT_FALSE(tree->children[0]->folder);
    EXPECT_EQ(tree->children[0]->id, "export0");
    EXPECT_EQ(tree->children[0]->creationDate, "12-19-2026");
    EXPECT_TRUE(tree->children[1]->folder);
    EXPECT_TRUE(tree->children[1]->expanded);
    ASSERT_EQ(tree->children[1]->children.size(), 1);
    EXPECT_EQ(tree->children[1]->children[0]->id, "export7");
}

TEST(ExportPresetXml, NewPresetAndFormatWriteTheirDefaults)
{
    TempDir dir;
    ExportPresetPtr const preset(new ExportPreset);
    // A single format keeps the element names below unique, as only() requires.
    preset->formats << ExportFormatPtr(new ExportFormat);
    ExportPresetWriter writer(pathIn(dir, "p.xml"));
    writer.addPresets({preset});
    ASSERT_TRUE(writer.save());
    QDomDocument document;
    // The file is read as plain XML and not through ExportPresetsParser, whose own defaults would
    // cover up an element that was never written.
    ASSERT_TRUE(document.setContent(readFile(pathIn(dir, "p.xml"))));
    QDomElement const root = document.documentElement();
    // The version decides how the reader treats audio masks: 3 takes the stored track mask, while
    // 2 rebuilds it from the older ones.
    EXPECT_EQ(root.attribute("version"), "3");
    QDomElement const p = only(root, "ExportPreset");
    EXPECT_EQ(p.attribute("name"), "Unnamed Preset");
    EXPECT_EQ(p.attribute("id"), "export0");
    EXPECT_EQ(only(p, "SoftwareZoomFilterType").attribute("Value"), "6");
    EXPECT_EQ(only(p, "EnablePPPScalar").attribute("Enabled"), "True");
    EXPECT_EQ(only(p, "UseDefaultHandles").attribute("Enabled"), "True");
    for (char const* size : {"ONE_K", "TWO_K", "THREE_K", "FOUR_K"})
        EXPECT_EQ(only(p, size).attribute("Value"), "1") << size;
    // Taken as a direct child because the format inside the preset has an element of the same
    // name.
    QDomElement const transform = p.firstChildElement("ExportTransformSettings");
    EXPECT_EQ(transform.attribute("PeakNits"), "10000");
    EXPECT_EQ(transform.attribute("Gamma"), "1005");
    EXPECT_EQ(transform.attribute("OutputTransformEnabled"), "1");
    QDomElement const f = only(p, "ExportFormat");
    // The unset format type is -1, written as an unsigned 32-bit number. The track mask below
    // shows the same digits, but there they are the real value 0xFFFFFFFF.
    EXPECT_EQ(only(f, "Format").attribute("Value"), "4294967295");
    EXPECT_EQ(only(f, "TrackAudioMask").attribute("Value"), "4294967295");
    EXPECT_EQ(only(f, "ProResCodecType").attribute("Value"), "1634755438");
    QDomElement const usm = only(f, "AKBUSM");
    // The attribute is the reverse of the field: akbUsmDisabled is false in a new format, so
    // Enabled is written as True.
    EXPECT_EQ(usm.attribute("Enabled"), "True");
    EXPECT_EQ(usm.attribute("Amount"), "200");
    // These numbers are written in short form, so 0.6 must not show the float's rounding error.
    // The burn-in height below has six fixed decimals instead.
    EXPECT_EQ(usm.attribute("Radius"), "0.6");
    EXPECT_EQ(usm.attribute("Threshold"), "1");
    QDomElement const burnIn = only(f, "BurnIn");
    EXPECT_EQ(burnIn.firstChildElement("Height").attribute("Value"), "5.000000");
    QDomElement const box = burnIn.firstChildElement("BoxColor");
    // Red and alpha are checked in one joined string, "128" followed by "128": 0.5 of 255 is 127.5
    // and rounds up. The text colour's alpha of 0.8 gives 204.
    EXPECT_EQ(box.attribute("r") + box.attribute("a"), "128128");
    EXPECT_EQ(burnIn.firstChildElement("TextColor").attribute("a"), "204");
    // A format without settings still gets the element, but with nothing inside.
    EXPECT_FALSE(only(f, "ExporterData").hasChildNodes());
    EXPECT_TRUE(root.elementsByTagName("ExportPresetTree").isEmpty());
}

TEST(ExportPresetXml, WriterHandsOutIdsInOrderAndTheTextFormHasNone)
{
    ExportPresetPtr const a(new ExportPreset);
    ExportPresetPtr const b(new ExportPreset);
    // Braces are needed, since round ones would declare a function. The path can be empty because
    // this test never saves.
    ExportPresetWriter writer{QString()};
    writer.addPresets({a});
    writer.addPresets({b});
    writer.addPresets({a});
    // The counter moves on with each preset added, even a known one: a gets export0, b gets
    // export1, then a gets export2, which replaces its first entry.
    EXPECT_EQ(writer.getExportPresetToNameMap().value(a), "export2");
    EXPECT_EQ(writer.getExportPresetToNameMap().value(b), "export1");

    ExportFormatPtr const sgi(new ExportFormat);
    ExportFormatExporterData settings(QStringLiteral("SGI"));
    settings.addProperty(QStringLiteral("MaxWriters"), 16);
    sgi->exporterData = settings.toString();
    a->formats << sgi;
    QString const text = writer.getPresetAsXMLString(a);
    EXPECT_FALSE(text.startsWith("<?xml"));
    EXPECT_TRUE(text.contains("\n <ExportPreset ")) << text.left(200).toStdString();
    QDomDocument document;
    ASSERT_TRUE(document.setContent(text));
    QDomElement const preset = only(document.documentElement(), "ExportPreset");
    // The attribute is present but empty. The reader treats an empty id like a missing one and
    // hands out its own.
    EXPECT_TRUE(preset.hasAttribute("id"));
    EXPECT_TRUE(preset.attribute("id").isEmpty());
    // The settings are nested as real elements under ExporterData, not as escaped text, so they
    // can be reached with ordinary DOM calls.
    EXPECT_EQ(only(only(only(preset, "ExporterData"), "SGI"), "MaxWriters").attribute("value"), "16");
    // The text form leaves the writer's ids alone.
    EXPECT_EQ(writer.getExportPresetToNameMap().size(), 2);
}

TEST(ExportPresetXml, ProjectTextGoesThroughTheInstalledHooks)
{
    // XmlUtilities saves and loads presets through functions registered with it, so the hooks have
    // to be installed before the two calls below.
    ExportPresetXmlHooks::install();
    ExportPresetPtr const preset = unusualPreset();
    QByteArray const text = XmlUtilities::saveExportPresetToXml(preset);
    ExportPresetPtr const back = XmlUtilities::loadExportPresetFromXml(text);
    ASSERT_TRUE(back);
    expectSamePreset(*preset, *back);
    // The registration is shared by the whole process, so an empty set is put in its place to keep
    // the hooks out of later tests.
    XmlUtilities::registerExportPresetXml({});
}

TEST(ExportPresetXml, EmptyWriterAndFailedSaves)
{
    TempDir dir;
    ExportPresetWriter empty(pathIn(dir, "empty.xml"));
    // Saving without any preset succeeds and gives a readable document that has just the root.
    ASSERT_TRUE(empty.save());
    QDomDocument document;
    ASSERT_TRUE(document.setContent(readFile(pathIn(dir, "empty.xml"))));
    EXPECT_EQ(document.documentElement().tagName(), "ExportPresets");
    EXPECT_FALSE(document.documentElement().hasChildNodes());

    // A folder in the way of the file, and a parent that is a file.
    ASSERT_TRUE(writeFile(pathIn(dir, "plain"), "x"));
    QDir().mkpath(pathIn(dir, "taken.xml"));
    for (char const* target : {"plain/p.xml", "taken.xml"}) {
        ExportPresetWriter writer(pathIn(dir, target));
        writer.addPresets({ExportPresetPtr(new ExportPreset)});
        EXPECT_FALSE(writer.save()) << target;
    }
    // The failed save must leave the file that stood in its way untouched.
    EXPECT_EQ(readFile(pathIn(dir, "plain")), "x");
}

// Reading: each case is a preset document and what it must give.
struct ReadCase
{
    char const* name;
    char const* xml;
    // Receives the parser after it has loaded the case's document.
    std::function<void(ExportPresetsParser const&)> check;
    // A message that must be logged exactly once, or null when the case makes no statement about
    // the log. As the last member with a default, it can be left out of an entry.
    char const* logged = nullptr;
};

QString const Header = QStringLiteral("<ExportPresets version=\"3\">");

TEST(ExportPresetXml, ReaderCases)
{
    ReadCase const cases[] = {
        {"ids from the counter and by text order",
         "<ExportPresets><ExportPreset name=\"a\" id=\"export0\"/><ExportPreset name=\"b\"/>"
         "<ExportPreset name=\"c\" id=\"export10\"/><ExportPreset name=\"d\" "
         "id=\"export2\"/></ExportPresets>",
         [](ExportPresetsParser const& p) {
             // The map sorts its keys as text, so export10 comes before export2. The preset
             // without an id is the second one and gets export1.
             EXPECT_EQ(p.getExportPresetMap().keys(),
                       (QStringList{"export0", "export1", "export10", "export2"}));
             // The list keeps the order of the document, unlike the map.
             EXPECT_EQ(p.getExportPresets().at(1)->name, "b");
         }},
        {"a repeated id gives the later preset a fresh one",
         "<ExportPresets><ExportPreset name=\"a\" id=\"x\"/><ExportPreset name=\"b\" "
         "id=\"x\"/></ExportPresets>",
         [](ExportPresetsParser const& p) {
             // The fresh id is export1 although export0 is free, because the preset that carries
             // its own id has used up a number too.
             EXPECT_EQ(p.getExportPresetMap().keys(), (QStringList{"export1", "x"}));
             EXPECT_EQ(p.getExportPresetMap().value("x")->name, "a");
             EXPECT_EQ(p.getExportPresetMap().value("export1")->name, "b");
         }},
        {"empty ids, as the writer leaves them for presets not yet in a tree, each get their own",
         "<ExportPresets><ExportPreset name=\"a\" id=\"\"/><ExportPreset name=\"b\" id=\"export0\"/>"
         "<ExportPreset name=\"c\" id=\"\"/></ExportPresets>",
         [](ExportPresetsParser const& p) {
             // The id a preset carries stays its own.
             auto const map = p.getExportPresetMap();
             // The first preset cannot take export0, since a later one carries it. The ids present
             // in the document must therefore be known before any new one is given out.
             ASSERT_EQ(map.keys(), (QStringList{"export0", "export1", "export2"}));
             EXPECT_EQ(map.value("export0")->name, "b");
             EXPECT_EQ(map.value("export1")->name, "a");
             EXPECT_EQ(map.value("export2")->name, "c");
         }},
        {"names in any case inside a preset, exact inside the debayer settings",
         "<ExportPresets><ExportPreset id=\"e\"><OUTPUTFOLDER name=\"/out\"/><DeBayerSettings>"
         "<one_k Value=\"4\"/><TWO_K Value=\"8\"/></DeBayerSettings></ExportPreset></ExportPresets>",
         [](ExportPresetsParser const& p) {
             ExportPreset const& preset = *p.getExportPresets().first();
             EXPECT_EQ(preset.outputFolder, "/out");
             // The order is ONE_K, TWO_K, THREE_K, FOUR_K. The lower-case one_k is not recognised,
             // so the first entry stays at its default 1, while TWO_K gives 8.
             EXPECT_EQ(preset.debayerSettings, (std::array<int, 4>{1, 8, 1, 1}));
         }},
        {"an offset without a value drops the preset",
         "<ExportPresets><ExportPreset id=\"a\"><RenumberOffset/></ExportPreset>"
         "<ExportPreset id=\"b\"/></ExportPresets>",
         [](ExportPresetsParser const& p) { EXPECT_EQ(p.getExportPresetMap().keys(), QStringList{"b"}); },
         "Export Presets Parser - parseExportPreset: Failed to convert data."},
        {"the older overwrite switch",
         "<ExportPresets><ExportPreset id=\"a\"><overwriteexistingfile Enabled=\"TRUE\"/></ExportPreset>"
         "</ExportPresets>",
         [](ExportPresetsParser const& p) { EXPECT_EQ(p.getExportPresets().first()->fileCreationMode, 1); }},
        {"format 21 reads as 16 with its pixel type",
         "<ExportPresets><ExportPreset id=\"a\"><Formats><ExportFormat><Format Value=\"21\"/>"
         "<PixelType Value=\"0\"/></ExportFormat></Formats></ExportPreset></ExportPresets>",
         [](ExportPresetsParser const& p) {
             ExportFormat const& f = *p.getExportPresets().first()->formats.first();
             // The old code is replaced while reading, and the stored pixel type 0 gives way to
             // the one that belongs to the new type.
             EXPECT_EQ(f.formatType, ExportFormat::ExternalQuicktime);
             EXPECT_EQ(f.pixelType, 6u);
         }},
        {"version 2 builds the track mask from the older masks",
         "<ExportPresets version=\"2\"><ExportPreset id=\"a\"><Formats><ExportFormat/><ExportFormat>"
         "<cameraaudiomask Value=\"3\"/><extaudiomask Value=\"1\"/></ExportFormat></Formats></ExportPreset>"
         "</ExportPresets>",
         [](ExportPresetsParser const& p) {
             auto const& formats = p.getExportPresets().first()->formats;
             // The older masks are combined as camera mask plus external mask shifted up by four
             // bits. Absent masks count as 0xFFFFFFFF each, which gives 36 set bits, or
             // 68719476735, so the sum needs 64 bits.
             EXPECT_EQ(formats[0]->trackAudioMask, 68719476735ull);
             // Camera mask 3 and external mask 1 give 0x3 together with 0x10, which is 0x13.
             EXPECT_EQ(formats[1]->trackAudioMask, 0x13ull);
         }},
        {"version 3 keeps the track mask",
         "<ExportPresets version=\"3\"><ExportPreset id=\"a\"><Formats><ExportFormat/><ExportFormat>"
         "<TrackAudioMask Value=\"5\"/></ExportFormat></Formats></ExportPreset></ExportPresets>",
         [](ExportPresetsParser const& p) {
             auto const& formats = p.getExportPresets().first()->formats;
             // No rebuilding here: without a stored mask the format keeps its default of 32 set
             // bits.
             EXPECT_EQ(formats[0]->trackAudioMask, 4294967295ull);
             EXPECT_EQ(formats[1]->trackAudioMask, 5ull);
         }},
        {"transform defaults for values that do not convert",
         "<ExportPresets><ExportPreset id=\"a\"><ExportTransformSettings ColorSpace=\"4294967295\"/>"
         "<Formats><ExportFormat><ExportTransformSettings OutputTransformEnabled=\"0\" Gamma=\"3\"/>"
         "</ExportFormat></Formats></ExportPreset></ExportPresets>",
         [](ExportPresetsParser const& p) {
             ExportPreset const& preset = *p.getExportPresets().first();
             // 4294967295 does not fit a signed 32-bit number, so the colour space falls back to
             // -1. The values below are missing altogether and get the reader's defaults, which
             // differ from those of a new preset: its peak, for one, is written as 10000 and not
             // 400.
             EXPECT_EQ(preset.outputTransform.getColorSpace(), -1);
             EXPECT_EQ(preset.outputTransform.getGamma(), -1);
             EXPECT_EQ(preset.outputTransform.getMidGreyNitsPercent(), 18);
             EXPECT_EQ(preset.outputTransform.getHdrPeakNits(), 400);
             EXPECT_TRUE(preset.outputTransform.getOutputTransformEnabled());
             EXPECT_FALSE(preset.formats.first()->outputTransform.getOutputTransformEnabled());
             EXPECT_EQ(preset.formats.first()->outputTransform.getGamma(), 3);
         }},
        {"an old corner code gives its pattern unless a stored one follows",
         "<ExportPresets><ExportPreset id=\"a\"><Formats><ExportFormat><BurnIn Enabled=\"true\">"
         "<UpperLeft Value=\"2\"/><lowerleft Value=\"4\"/><LowerLeft2 "
         "Value=\"mine\"/></BurnIn></ExportFormat>"
         "</Formats></ExportPreset></ExportPresets>",
         [](ExportPresetsParser const& p) {
             ExportFormat const& f = *p.getExportPresets().first()->formats.first();
             EXPECT_TRUE(f.burnInEnabled);
             // Code 2 is translated into the token pattern that stands for it, because no
             // UpperLeft2 element supplies one.
             EXPECT_EQ(f.upperLeftPattern,
                       "E:|export batch frame #|/|export batch frame count| S:|frame #|/|total frames|");
             // The old code is kept in its own field even though the stored pattern wins over the
             // one it would give.
             EXPECT_EQ(f.lowerLeft, 4);
             EXPECT_EQ(f.lowerLeftPattern, "mine");
         }},
        {"a watermark font that is no number takes the burn-in font",
         "<ExportPresets><ExportPreset id=\"a\"><Formats><ExportFormat><BurnIn><Font Value=\"3\"/></BurnIn>"
         "<Watermark><Font "
         "Value=\"bold\"/></Watermark></ExportFormat></Formats></ExportPreset></ExportPresets>",
         [](ExportPresetsParser const& p) {
             // The result is the 3 read from the BurnIn element, not the default font 6.
             EXPECT_EQ(p.getExportPresets().first()->formats.first()->watermarkFont, 3);
         }},
        {"a colour fails only on its alpha",
         "<ExportPresets><ExportPreset id=\"a\"><Formats><ExportFormat><BurnIn>"
         "<BoxColor r=\"x\" g=\"300\" b=\"-5\" a=\"9\"/></BurnIn></ExportFormat></Formats></ExportPreset>"
         "<ExportPreset id=\"b\"><Formats><ExportFormat><BurnIn><TextColor r=\"1\" g=\"2\" b=\"3\"/>"
         "</BurnIn></ExportFormat></Formats></ExportPreset></ExportPresets>",
         [](ExportPresetsParser const& p) {
             // Preset b is dropped because its text colour has no alpha, although its other
             // channels are valid.
             ASSERT_EQ(p.getExportPresetMap().keys(), QStringList{"a"});
             QColor const box = p.getExportPresets().first()->formats.first()->boxColor;
             // Red is no number and becomes 0, green 300 is cut to 255, blue -5 is raised to 0,
             // and alpha 9 is taken as it is.
             EXPECT_EQ(box, QColor(0, 255, 0, 9));
         },
         "Export Presets Parser - Failed to convert Hex data."},
        {"a crop element without a value reads 0",
         "<ExportPresets><ExportPreset id=\"a\"><Formats><ExportFormat><Crop Enabled=\"True\"><CropX/>"
         "<CropSourceAspect/><CropY "
         "Value=\"7\"/></Crop></ExportFormat></Formats></ExportPreset></ExportPresets>",
         [](ExportPresetsParser const& p) {
             ExportFormat const& f = *p.getExportPresets().first()->formats.first();
             EXPECT_TRUE(f.cropEnabled);
             // A missing Value is accepted here, whereas RenumberOffset without one costs the
             // preset. The next case shows the upper limit: 2147483648 is one more than a signed
             // 32-bit number can hold.
             EXPECT_EQ(f.cropX, 0u);
             EXPECT_EQ(f.cropY, 7u);
             EXPECT_EQ(f.cropSourceAspect, 0.0f);
         }},
        {"a crop value beyond 32 bits drops the preset",
         "<ExportPresets><ExportPreset id=\"a\"><Formats><ExportFormat><Crop><CropX Value=\"2147483648\"/>"
         "</Crop></ExportFormat></Formats></ExportPreset></ExportPresets>",
         [](ExportPresetsParser const& p) { EXPECT_TRUE(p.getExportPresets().isEmpty()); },
         "Export Presets Parser - parseCrop: Failed to convert data."},
        {"the sharpening mask never fails",
         "<ExportPresets><ExportPreset id=\"a\"><Formats><ExportFormat><AKBUSM Enabled=\"False\" "
         "Amount=\"x\"/>"
         "</ExportFormat></Formats></ExportPreset></ExportPresets>",
         [](ExportPresetsParser const& p) {
             ExportFormat const& f = *p.getExportPresets().first()->formats.first();
             // Enabled set to False turns into the disabled flag. The unreadable amount and the
             // missing threshold fall back to the defaults of a new format.
             EXPECT_TRUE(f.akbUsmDisabled);
             EXPECT_EQ(f.akbUsmAmount, 200.0f);
             EXPECT_EQ(f.akbUsmThreshold, 1.0f);
         }},
        {"a width that is no number drops the format and its preset",
         "<ExportPresets><ExportPreset id=\"a\"><Formats><ExportFormat><Width Value=\"wide\"/></ExportFormat>"
         "</Formats></ExportPreset></ExportPresets>",
         [](ExportPresetsParser const& p) { EXPECT_TRUE(p.getExportPresets().isEmpty()); },
         "Export Presets Parser - parseExportFormat: Failed to convert data."},
        {"the tree's top folder holds an item and a folder",
         "<ExportPresets><ExportPresetTree><ExportPresetFolder name=\"top\" expanded=\"true\">"
         "<ExportPresetItem name=\"i\" id=\"export3\"/><ExportPresetFolder name=\"f\" expanded=\"TRUE\">"
         "<ExportPresetItem name=\"j\"/><Other/></ExportPresetFolder></ExportPresetFolder></ExportPresetTree>"
         "</ExportPresets>",
         [](ExportPresetsParser const& p) {
             PresetTreeDataPtr const root = p.getPresetTreeData();
             ASSERT_TRUE(root);
             // The outermost folder becomes the root itself, and its name "top" and expanded state
             // are dropped.
             EXPECT_TRUE(root->name.isEmpty());
             EXPECT_FALSE(root->expanded);
             ASSERT_EQ(root->children.size(), 2);
             EXPECT_EQ(root->children[0]->id, "export3");
             EXPECT_TRUE(root->children[1]->expanded);
             // The unknown element Other is skipped, while the item without an id is kept.
             ASSERT_EQ(root->children[1]->children.size(), 1);
             EXPECT_EQ(root->children[1]->children[0]->name, "j");
         }},
    };
    TempDir dir;
    for (ReadCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case makes the message count start at zero. The parser is new as
        // well, so nothing carries over between cases.
        LogCapture log;
        QString const path = pathIn(dir, "case.xml");
        ASSERT_TRUE(writeFile(path, c.xml));
        ExportPresetsParser parser;
        ASSERT_TRUE(parser.load(path));
        c.check(parser);
        if (c.logged) {
            // The count has to be taken before the document is loaded again from memory below, as
            // that could log the same message a second time.
            EXPECT_EQ(log.count(c.logged), 1);
        }
        // The same document from memory gives the same presets.
        EXPECT_EQ(ExportPresetsParser::loadPresetsFromXml(c.xml).size(), parser.getExportPresets().size());
    }
}

TEST(ExportPresetXml, ReaderRefusesWhatItCannotParse)
{
    TempDir dir;
    ExportPresetsParser parser;
    EXPECT_FALSE(parser.load(pathIn(dir, "missing.xml")));
    ASSERT_TRUE(writeFile(pathIn(dir, "broken.xml"), "<ExportPresets><ExportPreset>"));
    EXPECT_FALSE(parser.load(pathIn(dir, "broken.xml")));
    // The static loader has no success flag, so a document that does not parse shows as an empty
    // list.
    EXPECT_TRUE(ExportPresetsParser::loadPresetsFromXml("<ExportPresets>").isEmpty());

    // Deep nesting is refused before the DOM parser could recurse into it.
    LogCapture log;
    QByteArray deep = "<ExportPresets><ExportPreset id=\"a\">";
    for (int i = 0; i < 100000; ++i)
        deep += "<x>";
    for (int i = 0; i < 100000; ++i)
        deep += "</x>";
    deep += "</ExportPreset></ExportPresets>";
    // The same hidden in UTF-7, which the parser decodes and a scan of the bytes cannot see, behind a name
    // and a repeated attribute that stop a stream reader early.
    const QByteArray levels = QByteArray("<x>").repeated(30000) + QByteArray("</x>").repeated(30000);
    // The entity is 4000 characters long and is referenced 100000 times below, which would expand
    // to 400 million characters.
    const QByteArray entity = "<!DOCTYPE ExportPresets [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>";
    // Three documents nest too deeply: one in plain bytes and two in UTF-7. All are balanced, so
    // depth is what has to stop them.
    const QByteArray deeps[] = {deep, pellix::test::utf7Document("UTF-7 ", "ExportPresets", "", levels),
                                pellix::test::utf7Document("UTF-7", "ExportPresets", " v=\"3\" v=\"3\"", levels)};
    const QByteArray bombs[] = {entityBomb("ExportPresets"),
                                pellix::test::utf7Document("UTF-7 ", "ExportPresets", "",
                                                           "<a>" + QByteArray("&e;").repeated(100000) + "</a>",
                                                           entity)};
    // Both ways in, from a path and from memory, have to refuse the text before parsing it.
    for (QByteArray const& text : deeps) {
        ASSERT_TRUE(writeFile(pathIn(dir, "deep.xml"), text));
        EXPECT_FALSE(parser.load(pathIn(dir, "deep.xml")));
        EXPECT_TRUE(ExportPresetsParser::loadPresetsFromXml(text).isEmpty());
    }
    // Three documents, each tried in two ways, give six messages. An exact count shows that each
    // was refused for its depth and not for some other parse error.
    EXPECT_EQ(log.count("Export Presets Parser - the document is refused: elements nest deeper than 256 levels."),
              6);
    EXPECT_TRUE(parser.getExportPresets().isEmpty());
    // Nor are entities expanded: a few lines would ask for gigabytes.
    for (QByteArray const& text : bombs) {
        ASSERT_TRUE(writeFile(pathIn(dir, "entities.xml"), text));
        EXPECT_FALSE(parser.load(pathIn(dir, "entities.xml")));
        EXPECT_TRUE(ExportPresetsParser::loadPresetsFromXml(text).isEmpty());
    }
    // Two documents in two ways give four. The reason logged must be the declarations, even for
    // the UTF-7 text, where a scan of the raw bytes would miss them.
    EXPECT_EQ(log.count("Export Presets Parser - the document is refused: entity declarations are not read."), 4);
}

TEST(ExportPresetXml, CopiesOwnTheirFormats)
{
    ExportPresetPtr const preset = unusualPreset();
    // unusualFormat leaves this block empty, so it is filled here to have something to copy.
    preset->formats.first()->qtData = QByteArray("\x01\x02", 2);
    preset->formats.first()->qtDataSize = 2;
    // The preset holds its formats through pointers, so a plain member-wise copy would share them.
    // The copy has to create new format objects.
    ExportPreset copy(*preset);
    std::swap(copy.formats.first()->width, copy.formats.first()->height);
    // QByteArray shares its data until it is written to. This write must detach the copy's bytes,
    // so the original still begins with 1.
    copy.formats.first()->qtData[0] = 9;
    EXPECT_EQ(preset->formats.first()->width, 4096);
    EXPECT_EQ(preset->formats.first()->qtData.at(0), 1);
    EXPECT_NE(copy.formats.first().get(), preset->formats.first().get());
    ExportFormat const fresh;
    EXPECT_EQ(fresh.formatNameMap.value(ExportFormat::AppleProRes), "Apple ProRes");
    EXPECT_EQ(fresh.formatNameMap.value(ExportFormat::None), "None");
    // These codes have no name, so the map has no entry for them at all, not even an empty one.
    for (int missing : {5, 202, 203})
        EXPECT_FALSE(fresh.formatNameMap.contains(missing)) << missing;
}

TEST(ExportPresetXml, ANewFormatHoldsTheDefaultsAndEveryPresetIsSupported)
{
    ExportFormat const f;
    // The unset type is -1; the writer puts it out as 4294967295.
    EXPECT_EQ(int(f.formatType), -1);
    // The same number as the 1634755438 expected in the written XML, here in hexadecimal.
    EXPECT_EQ(f.proResCodecType, 0x6170636eu);
    EXPECT_TRUE(f.useExtAudio);
    EXPECT_EQ(f.cameraAudioMask, 0xFFFFFFFFu);
    EXPECT_EQ(f.extAudioMask, 0xFFFFFFFFu);
    // The track mask is a 64-bit field, but just its lower 32 bits are set by default.
    EXPECT_EQ(f.trackAudioMask, 0xFFFFFFFFu);
    EXPECT_EQ(f.burnInFont, 6);
    EXPECT_FLOAT_EQ(f.akbUsmAmount, 200.0f);
    EXPECT_FLOAT_EQ(f.akbUsmRadius, 0.6f);
    EXPECT_FLOAT_EQ(f.akbUsmThreshold, 1.0f);
    EXPECT_FALSE(f.akbUsmDisabled);
    EXPECT_EQ(f.boxColor, QColor::fromRgbF(0.5, 0.5, 0.5, 0.5));
    EXPECT_EQ(f.textColor, QColor::fromRgbF(1.0, 1.0, 1.0, 0.8));
    // Copying a new format must keep its name map filled and its binary block empty with size 0.
    ExportFormat const copy(f);
    EXPECT_TRUE(copy.qtData.isEmpty());
    EXPECT_EQ(copy.qtDataSize, 0u);
    EXPECT_FALSE(copy.formatNameMap.isEmpty());
    EXPECT_EQ(PresetValidation::supportedPreset(unusualPreset()), 0);
    // A null preset is accepted and gives the same answer, 0, as the fully filled one.
    EXPECT_EQ(PresetValidation::supportedPreset(ExportPresetPtr()), 0);
}

} // namespace
