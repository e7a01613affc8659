// The export preset files: the four summary texts of a preset, the first-start conversion of the legacy
// store, and the stills preset store behind the tool window's slots.
#include "ui/export/panel/ExportPanelTestSupport.h"

#include "export/formats/ExportFormatExporterData.h"

#include <QSettings>

namespace {

// The fields stand in the order in which summaryOf fills them by position. All four are QString,
// so swapping two would still compile and quietly compare the wrong texts.
struct Summary
{
    QString format, resolution, framerate, folder;
};

// The persister is given the address of a preset pointer, not the preset. That is why the argument
// is taken by value: the local copy gives it a slot to point at for as long as this call lasts,
// and only finished strings leave.
Summary summaryOf(ExportPresetPtr preset)
{
    ExportPresetPersister persister(&preset);
    return {persister.getExportFormat(), persister.getExportResolution(), persister.getExportFramerate(),
            persister.getExportOutputFolder()};
}

// Builds a preset with exactly one format and leaves everything else at its defaults. The type
// comes as a plain int so that the tables can also pass numbers such as -1.
ExportPresetPtr withFormat(int type, QString const& exporterData = QString())
{
    auto preset = boost::make_shared<ExportPreset>();
    auto format = boost::make_shared<ExportFormat>();
    format->formatType = ExportFormat::FormatType(type);
    format->exporterData = exporterData;
    preset->formats.append(format);
    return preset;
}

// Settings text with a single property under the given root. The QVariant lets a case put a word
// where a number belongs, as the "high" row for GuiSetting does.
QString property(QString const& root, QString const& key, QVariant const& value)
{
    ExportFormatExporterData data(root);
    data.addProperty(key, value);
    return data.toString();
}

// Writes the highest byte first: 24 becomes 00 00 00 18 in hex. The bytes are appended one at a
// time as char, so zero bytes are kept.
void put32(QByteArray& bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
}

// QuickTime settings with the two markers, then an "sptl" atom with the codec and, when asked, a "tprl"
// atom with the rate.
QString quicktimeSettings(char const* codec, bool withRate, quint16 rate, quint16 fraction, int frameRate)
{
    // The string literals are appended without their closing zero, so "sean" starts at offset 18
    // and the size of the first atom at offset 28. A change to any filler length moves all that
    // follows it.
    QByteArray bytes("xxvide");
    bytes.append(QByteArray(12, '\0'));
    bytes.append("sean");
    bytes.append(QByteArray(6, '\0'));
    // The size counts itself: 4 bytes of size, 4 of name, 12 of filler and 4 of codec make 24.
    put32(bytes, 24);
    bytes.append("sptl");
    bytes.append(QByteArray(12, '\0'));
    // Takes exactly four bytes, so the codec passed in must have at least four characters.
    bytes.append(codec, 4);
    if (withRate) {
        // 4 bytes of size, 4 of name, 16 of filler and 4 of rate make 28.
        put32(bytes, 28);
        bytes.append("tprl");
        bytes.append(QByteArray(16, '\0'));
        // The rate is a whole part and a fraction in 65536ths, each two bytes with the high one
        // first. 23 and 63970 give 23 + 63970 / 65536, about 23.976.
        bytes.append(char(rate >> 8)).append(char(rate & 0xff));
        bytes.append(char(fraction >> 8)).append(char(fraction & 0xff));
    }
    ExportFormatExporterData data(QStringLiteral("Quicktime"));
    data.addBinaryProperty(QStringLiteral("QtData"), bytes);
    // This property is separate from the rate inside the atom and decides whether that rate
    // counts: in the rate table below, 25 shows as "25.0" with the value 2 but as "Clip" with 1.
    data.addProperty(QStringLiteral("FrameRate"), frameRate);
    return data.toString();
}

} // namespace

class ExportPresetFilesTest : public ExportPanelTest
{
};

// One table row per format type or codec. The check is an EXPECT, so a failing row does not hide
// the rows after it, and the row's label names it in the output.
TEST_F(ExportPresetFilesTest, FormatTextsNameTheFirstFormat)
{
    auto proRes = [](char const* code) {
        ExportPresetPtr preset = withFormat(201);
        // Packs the four letters into one number, first letter highest: "apch" becomes 0x61706368.
        // Each goes through quint8 first, so a char with its top bit set could not spread ones
        // into the higher bytes.
        preset->formats.first()->proResCodecType =
            (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) | (quint32(quint8(code[2])) << 8) |
            quint8(code[3]);
        return preset;
    };
    struct Case
    {
        char const* what;
        ExportPresetPtr preset;
        // The expected text in full, where a trailing space counts. An unknown DNxHD, DNxHR or
        // QuickTime codec leaves just the prefix, such as "Avid DNxHD ", while an unknown ProRes
        // code gives an empty text. QuickTime settings that lack the rate atom also give only "QT
        // ", even though the codec is there.
        char const* text;
    } const cases[] = {
        {"DPX", withFormat(0), "DPX"},
        {"external TIFF", withFormat(15), "TIFF"},
        {"external OpenEXR", withFormat(18), "OpenEXR"},
        {"PSD", withFormat(5), "PSD"},
        {"wrapper", withFormat(10), "QT Wrapper"},
        {"ProRes HQ", proRes("apch"), "Apple ProRes 422 HQ"},
        {"ProRes 4444 XQ", proRes("ap4x"), "Apple ProRes 4444 XQ"},
        {"ProRes LT", proRes("apcs"), "Apple ProRes 422 LT"},
        {"ProRes other code", proRes("avc1"), ""},
        {"DNxHD LB", withFormat(12, property("AVID", "GuiSetting", 11)), "Avid DNxHD LB"},
        {"DNxHD HQX", withFormat(17, property("AVID", "GuiSetting", 25)), "Avid DNxHD HQX"},
        {"DNxHD HQ", withFormat(12, property("AVID", "GuiSetting", 1)), "Avid DNxHD HQ"},
        {"DNxHD SQ", withFormat(12, property("AVID", "GuiSetting", 2)), "Avid DNxHD SQ"},
        {"DNxHD 28", withFormat(12, property("AVID", "GuiSetting", 28)), "Avid DNxHD "},
        {"DNxHD not a number", withFormat(12, property("AVID", "GuiSetting", "high")), "Avid DNxHD "},
        {"DNxHD not XML", withFormat(12, "<AVID"), "Avid DNxHD "},
        {"DNxHR 444", withFormat(204, property("AVIDDNX", "Codec", 1270)), "Avid DNxHR 444"},
        {"DNxHR LB", withFormat(204, property("AVIDDNX", "Codec", 1274)), "Avid DNxHR LB"},
        {"DNxHR 1275", withFormat(204, property("AVIDDNX", "Codec", 1275)), "Avid DNxHR "},
        {"QuickTime codec and rate", withFormat(11, quicktimeSettings("apcn", true, 24, 0, 0)),
         "QT Apple ProRes 422"},
        {"QuickTime codec without rate", withFormat(16, quicktimeSettings("apcn", false, 0, 0, 0)), "QT "},
        {"QuickTime without settings", withFormat(21), "QT "},
        {"plug-in encoder", [] {
             // Type 100 gets its text from the plug-in file name, so this row has to set one. The
             // lambda is called on the spot to fit into the table.
             ExportPresetPtr p = withFormat(100);
             p->formats.first()->pluginFilename = "com.zarn.pellix.plugin.GLEncode";
             return p;
         }(), "GLIMMET"},
        {"other plug-in", withFormat(101), ""},
        {"trim", withFormat(102), "K7Q Trim"},
        {"snapshot", withFormat(105), "AKB Snapshot"},
        {"encode", withFormat(107), "OS2Encode"},
        {"BWF", withFormat(200), "BWF"},
        {"AVI", withFormat(203), "AVI"},
        {"none", withFormat(-1), "None"},
        {"no name", withFormat(104), ""},
        {"no formats", boost::make_shared<ExportPreset>(), ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(summaryOf(c.preset).format, QString::fromUtf8(c.text)) << c.what;
}

TEST_F(ExportPresetFilesTest, ResolutionFramerateAndFolderTexts)
{
    // At most one of the four flags is set: 1 is full, 2 half, 3 quarter, 4 crop, and 0 leaves
    // them all off so that width and height decide.
    auto sized = [](int type, int width, int height, int flag) {
        ExportPresetPtr preset = withFormat(type);
        ExportFormat& f = *preset->formats.first();
        f.width = width;
        f.height = height;
        f.useClipResolution = flag == 1;
        f.useHalfClipResolution = flag == 2;
        f.useQuarterClipResolution = flag == 3;
        f.useCropResolution = flag == 4;
        return preset;
    };
    struct ResolutionCase
    {
        // A set flag wins over the numbers, as 1920 by 1080 with crop shows "Crop". Without a
        // flag, a width of zero empties the text. Types 10, 102 and 200 show nothing, whatever
        // size or flag they carry.
        ExportPresetPtr preset;
        char const* text;
    } const resolutions[] = {
        {sized(0, 2048, 1080, 0), "2048 x 1080"}, {sized(0, 0, 1080, 0), ""},
        {sized(201, 0, 0, 1), "Full Clip"},       {sized(3, 0, 0, 2), "Half Clip"},
        {sized(3, 0, 0, 3), "Quarter Clip"},      {sized(3, 1920, 1080, 4), "Crop"},
        {sized(10, 1920, 1080, 1), ""},           {sized(102, 1920, 1080, 1), ""},
        {sized(200, 1920, 1080, 1), ""},          {boost::make_shared<ExportPreset>(), ""},
    };
    for (auto const& c : resolutions)
        EXPECT_EQ(summaryOf(c.preset).resolution, QString::fromUtf8(c.text)) << c.text;

    struct RateCase
    {
        // An empty text and "Clip" are different answers. Avid settings that parse but hold no
        // Framerate give an empty text, while settings that are not XML fall back to "Clip".
        char const* what;
        ExportPresetPtr preset;
        char const* text;
    } const rates[] = {
        {"DPX", withFormat(0), ""},
        {"ProRes", withFormat(201), "Clip"},
        {"no formats", boost::make_shared<ExportPreset>(), "Clip"},
        {"QuickTime 23.976", withFormat(11, quicktimeSettings("apcn", true, 23, 63970, 2)), "23.976"},
        {"QuickTime 25", withFormat(11, quicktimeSettings("apcn", true, 25, 0, 2)), "25.0"},
        {"QuickTime rate of the clip", withFormat(11, quicktimeSettings("apcn", true, 25, 0, 1)), "Clip"},
        {"QuickTime without a rate", withFormat(11, quicktimeSettings("apcn", false, 0, 0, 2)), "Clip"},
        {"QuickTime not XML", withFormat(16, "<Quicktime"), "Clip"},
        {"Avid", withFormat(12, property("AVID", "Framerate", "29.97")), "29.97"},
        {"Avid without rate", withFormat(17, property("AVID", "GuiSetting", 1)), ""},
        {"Avid not XML", withFormat(12, "nope"), "Clip"},
    };
    for (auto const& c : rates)
        EXPECT_EQ(summaryOf(c.preset).framerate, QString::fromUtf8(c.text)) << c.what;

    struct FolderCase
    {
        // Mode 0 ignores the stored folder, mode 1 shows it and asks the user when it is blank,
        // mode 2 asks even though a folder is set, and mode 3 shows nothing.
        int mode;
        char const* folder;
        char const* text;
    } const folders[] = {
        {0, "/out", "(Clip Folder)"}, {1, "/out", "/out"}, {1, "", "(Prompt User)"},
        {2, "/out", "(Prompt User)"}, {3, "/out", ""},
    };
    for (auto const& c : folders) {
        ExportPresetPtr preset = withFormat(0);
        preset->outputFolderSelMode = c.mode;
        preset->outputFolder = c.folder;
        EXPECT_EQ(summaryOf(preset).folder, QString::fromUtf8(c.text)) << c.mode << c.folder;
    }
}

TEST_F(ExportPresetFilesTest, PersistersRefuseWhatTheyCannotReadOrWrite)
{
    QString const dir = folder("files");
    // The slot exists but holds no preset, so the save has to return false before it creates a
    // file.
    ExportPresetPtr none;
    ExportPresetPersister empty(&none);
    EXPECT_FALSE(empty.saveData(dir + "/never"));
    EXPECT_FALSE(QFile::exists(dir + "/never"));

    // Both failed loads below share this slot, and the last check on it shows that neither left a
    // half-read preset behind.
    ExportPresetPtr slot;
    ExportPresetPersister reader(&slot);
    EXPECT_FALSE(reader.loadData(dir + "/missing"));
    EXPECT_GT(countOf("Error loading preset " + (dir + "/missing").toStdString()), 0);
    // A well-formed file with no presets in it. It must be refused for that reason, with a log
    // message other than the one for a file that cannot be read.
    ASSERT_TRUE(writePresets(dir + "/empty.xml", {}));
    EXPECT_FALSE(reader.loadData(dir + "/empty.xml"));
    EXPECT_GT(countOf("- no presets in file"), 0);
    EXPECT_FALSE(slot);

    // Built from an empty set, so no id can be found in it.
    LegacyExportPresetConverter converter({});
    EXPECT_FALSE(converter.saveData("export9", dir + "/nine"));
    EXPECT_GT(countOf("Legacy preset converter - preset export9 not found"), 0);

    // The copier gets its target here and its source in loadData. The source written next is
    // valid, so the failure can only come from the target's folder, which does not exist.
    CopyPresetPersister copier(dir + "/no/such/folder/file.xml");
    ASSERT_TRUE(writePresets(dir + "/one.xml", {named("one")}));
    EXPECT_FALSE(copier.loadData(dir + "/one.xml"));
    EXPECT_FALSE(copier.getErrorText().isEmpty());
}

// The legacy file must be in place before makeTool, because the conversion runs while the window
// starts up. The names are out of alphabetical order on purpose: a model that sorted by name would
// give Alpha, Mid, Zeta and fail.
TEST_F(ExportPresetFilesTest, TheFirstStartConvertsTheLegacyFile)
{
    QList<ExportPresetPtr> const presets{named("Zeta", 0), named("Alpha", 3), named("Mid", 1)};
    ASSERT_TRUE(writePresets(ExportPresetFiles::legacyPresetFile(), presets));
    auto tool = makeTool();
    PresetTreeModel* model = tool->getModel();
    // One preset per id at the top, in id order, each with its own file.
    ASSERT_EQ(model->rowCount(), 3);
    QStringList names, formats;
    for (int row = 0; row < 3; ++row) {
        names << model->getName(model->index(row, 0));
        // Column 3 holds the format text, so types 0, 3 and 1 must read DPX, JPEG and TIFF in the
        // same rows as their names.
        formats << model->data(model->index(row, 3)).toString();
        EXPECT_TRUE(QFile::exists(model->getDataFile(model->index(row, 0))));
    }
    EXPECT_EQ(names, (QStringList{"Zeta", "Alpha", "Mid"}));
    EXPECT_EQ(formats, (QStringList{"DPX", "JPEG", "TIFF"}));
    // Destroys the first window, so that the second one starts from what is on disk alone.
    tool.reset();

    // Only once: the folder has its index file now, so a changed legacy file is not read again.
    ASSERT_TRUE(writePresets(ExportPresetFiles::legacyPresetFile(), {named("Late")}));
    auto again = makeTool();
    EXPECT_EQ(again->getModel()->rowCount(), 3);
}

TEST_F(ExportPresetFilesTest, TheFirstStartKeepsTheLegacyFolderTree)
{
    QList<ExportPresetPtr> const presets{named("Inside", 2), named("Outside", 4)};
    // Uses the writer directly instead of writePresets, because the tree nodes need the ids that
    // the writer hands out once the presets are added.
    ExportPresetWriter writer(ExportPresetFiles::legacyPresetFile());
    writer.addPresets(presets);
    QMap<ExportPresetPtr, QString> const ids = writer.getExportPresetToNameMap();
    // The flag tells folders from presets: true for the root and "Client", false for the two
    // leaves.
    auto root = boost::make_shared<PresetTreeData>(true);
    auto folderNode = boost::make_shared<PresetTreeData>(true);
    folderNode->name = "Client";
    auto inside = boost::make_shared<PresetTreeData>(false);
    inside->name = "Inside";
    // The map is keyed by pointer, so the lookup needs the very objects that were added. An equal
    // copy would yield an empty id.
    inside->id = ids.value(presets[0]);
    folderNode->children << inside;
    auto outside = boost::make_shared<PresetTreeData>(false);
    outside->name = "Outside";
    outside->id = ids.value(presets[1]);
    // The order of the children becomes the row order, so "Client" is row 0 and "Outside" row 1
    // below.
    root->children << folderNode << outside;
    writer.addPresetTreeData(root);
    QDir().mkpath(QFileInfo(ExportPresetFiles::legacyPresetFile()).path());
    ASSERT_TRUE(writer.save());

    auto tool = makeTool();
    PresetTreeModel* model = tool->getModel();
    ASSERT_EQ(model->rowCount(), 2);
    QModelIndex const client = model->index(0, 0);
    EXPECT_EQ(model->getName(client), QStringLiteral("Client"));
    ASSERT_TRUE(model->canHaveChildren(client));
    ASSERT_EQ(model->rowCount(client), 1);
    QModelIndex const insideIndex = model->index(0, 0, client);
    EXPECT_EQ(model->getName(insideIndex), QStringLiteral("Inside"));
    // Making the preset current loads it. Type 2 proves that the leaf's id led to its own data,
    // since "Outside" has type 4.
    tool->setCurrentPreset(insideIndex);
    ASSERT_TRUE(tool->selectedPreset());
    EXPECT_EQ(tool->selectedPreset()->formats.first()->formatType, ExportFormat::FormatType(2));
    EXPECT_EQ(model->getName(model->index(1, 0)), QStringLiteral("Outside"));
}

TEST_F(ExportPresetFilesTest, TheStillsStoreSavesListsAndDeletes)
{
    auto tool = makeTool();
    // The spies must be connected before the slots are called, as the answers come back as signals
    // and not as return values.
    QSignalSpy lists(tool.get(), &ExportToolWidget::updateStillsExportPresetList);
    QSignalSpy loaded(tool.get(), &ExportToolWidget::returnStillsExportPresetFromFile);
    QString const dir = ExportPresetFiles::stillsPresetFolder();

    // Copying the preset copies its list of shared format pointers, so the format outlives the
    // temporary that named returns.
    ExportPreset night = *named("Night", 3);
    tool->saveStillsExportPresetToFile("Night", night);
    night.formats.first()->formatType = ExportFormat::FormatType(1);
    // The second save under the same name replaces the first: the folder still holds one "Night",
    // and loading it later gives type 1 instead of 3.
    tool->saveStillsExportPresetToFile("Night", night);
    ExportPreset day = *named("Day", 0);
    tool->saveStillsExportPresetToFile("Day", day);
    // Sorting by name puts capitals before small letters, hence index.ini comes last.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name), (QStringList{"Day", "Night", "index.ini"}));
    QSettings index(dir + "/index.ini", QSettings::IniFormat);
    // A missing key would read as 0 too, so it is the list of exactly two keys below that shows
    // both names are in the index.
    EXPECT_EQ(index.value("Night").toInt(), 0);

    tool->getStillsExportPresetList();
    ASSERT_EQ(lists.count(), 1);
    EXPECT_EQ(lists.at(0).at(0).toStringList(), index.allKeys());
    EXPECT_EQ(lists.at(0).at(0).toStringList().size(), 2);

    tool->getStillsExportPresetFromFile("Night");
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.at(0).at(0).value<ExportPresetPtr>()->formats.first()->formatType,
              ExportFormat::FormatType(1));
    // An unknown name sends no signal at all, so the count stays at 1.
    tool->getStillsExportPresetFromFile("Gone");
    EXPECT_EQ(loaded.count(), 1);

    // A file already gone is logged, and its name leaves the list all the same.
    ASSERT_TRUE(QFile::remove(dir + "/Day"));
    tool->deleteStillsExportPresetFromFile("Day");
    EXPECT_GT(countOf("Error removing stills preset file " + (dir + "/Day").toStdString()), 0);
    tool->deleteStillsExportPresetFromFile("Night");
    EXPECT_FALSE(QFile::exists(dir + "/Night"));
    tool->getStillsExportPresetList();
    EXPECT_TRUE(lists.last().at(0).toStringList().isEmpty());
}

TEST_F(ExportPresetFilesTest, StillsNamesThatLeadOutOfTheFolderAreRefused)
{
    auto tool = makeTool();
    QString const dir = ExportPresetFiles::stillsPresetFolder();
    // A real preset right beside the stills folder, where "../victim" leads. If that name were
    // followed, the load would send its signal and the delete would remove the file, and both are
    // checked below.
    QString const outside = QFileInfo(dir).path() + "/victim";
    ASSERT_TRUE(writePresets(outside, {named("victim")}));
    QSignalSpy loaded(tool.get(), &ExportToolWidget::returnStillsExportPresetFromFile);
    ExportPreset preset = *named("x");
    // Each name goes through save, load and delete. The set covers a path upwards, the two special
    // folder names, a path into a subfolder and an empty name.
    for (QString const& name : {QStringLiteral("../victim"), QStringLiteral("."), QStringLiteral(".."),
                                QStringLiteral("a/b"), QString()}) {
        tool->saveStillsExportPresetToFile(name, preset);
        tool->getStillsExportPresetFromFile(name);
        tool->deleteStillsExportPresetFromFile(name);
    }
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_TRUE(QFile::exists(outside));
    // No files at all means no index.ini either, so a refused save does not leave a name in the
    // list.
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
    // Names with dots inside stay usable.
    tool->saveStillsExportPresetToFile("v1.2 final", preset);
    EXPECT_TRUE(QFile::exists(dir + "/v1.2 final"));
}
