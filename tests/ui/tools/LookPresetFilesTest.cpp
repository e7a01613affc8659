/*
 * Works on real files in the fixture's data folder to check how look presets are written, read,
 * copied and named. Converters and persisters are judged by what lies on disk afterwards, and
 * failures by their return value and by what they leave behind. The name decorator gets small
 * handmade sidecars, because the prefix it shows depends on the file's content and not on the
 * stored name. Where there is no file yet, the look itself decides the prefix.
 */
#include "ui/tools/look/LookPresetFiles.h"
#include "look/DummyClipLookSettings.h"
#include "sidecar/VmkLookPresetSidecar.h"
#include "ui/tools/LookToolsTestSupport.h"

#include <tinyxml2.h>

using namespace looktools;

namespace {

class LookPresetFilesTest : public LookToolsTest
{
protected:
    void SetUp() override
    {
        LookToolsTest::SetUp();
        VmkLookPresetSidecar::install();
    }

    QString path(QString const& name) const { return m_data + QLatin1Char('/') + name; }

    static bool writeText(QString const& file, QByteArray const& text)
    {
        // Missing parent folders are created, which the code under test is expected not to do.
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        // A short write counts as a failure too, so a test never goes on with half a file.
        return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
    }

    static QByteArray readText(QString const& file)
    {
        QFile in(file);
        // A file that cannot be opened reads the same as an empty one.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
};

// The module element of the primary look of a section of a written preset file.
tinyxml2::XMLElement* moduleOf(tinyxml2::XMLDocument& document, char const* section)
{
    // The element belongs to the document and is valid only as long as that lives. Null means that
    // the section has no primary look; a look that is found must hold a lookmodules element.
    tinyxml2::XMLElement* const look = LookPresetXml::getPrimaryLookElement(document, section);
    return look ? look->FirstChildElement("lookmodules")->FirstChildElement("module") : nullptr;
}

} // namespace

TEST_F(LookPresetFilesTest, LegacyLookPrunesOnlyTheLegacySectionOfWhatTheLookDoesNotHold)
{
    LegacyLookDataConverter converter({{QStringLiteral("id-1"), legacyLook(QStringLiteral("Day"), 1.25f)}});
    QString const file = path(QStringLiteral("converted"));
    ASSERT_TRUE(converter.saveData(QStringLiteral("id-1"), file));
    // A second, independent parser has to accept the file as well.
    EXPECT_TRUE(xmllintReads(file));

    tinyxml2::XMLDocument document;
    ASSERT_TRUE(LookPresetXml::loadDocument(document, file));
    tinyxml2::XMLElement* const legacy = moduleOf(document, "looks");
    tinyxml2::XMLElement* const qlm2 = moduleOf(document, "looks2");
    ASSERT_TRUE(legacy && qlm2);
    EXPECT_STREQ(legacy->Attribute("name"), "K7QIPS");
    // The legacy look holds a saturation and no white balance, gains or lift.
    EXPECT_TRUE(legacy->FirstChildElement("saturation"));
    EXPECT_FALSE(legacy->FirstChildElement("kelvin"));
    EXPECT_FALSE(legacy->FirstChildElement("contrast"));
    // The gain element itself may stay or go; what counts is that it holds no red value. The lift
    // below is treated likewise.
    if (tinyxml2::XMLElement* const gain = legacy->FirstChildElement("gain")) {
        EXPECT_FALSE(gain->FirstChildElement("red"));
    }
    if (tinyxml2::XMLElement* const lgg = legacy->FirstChildElement("liftgammagain")) {
        EXPECT_FALSE(lgg->FirstChildElement("lift"));
    }
    // The QLM2 section keeps the values that were pruned from the legacy one.
    EXPECT_TRUE(qlm2->FirstChildElement("kelvin"));
    EXPECT_TRUE(qlm2->FirstChildElement("contrast"));
}

TEST_F(LookPresetFilesTest, MissingLegacyLookIsLoggedAndWritesNothing)
{
    // Covers both ways to have no look: an id that is not in the map, and a known id whose look is
    // null.
    LegacyLookDataConverter converter({{QStringLiteral("id-1"), legacyLook(QStringLiteral("Day"), 1.f)},
                                       {QStringLiteral("empty"), boost::shared_ptr<LookSettings>()}});
    for (QString const& id : {QStringLiteral("id-2"), QStringLiteral("empty")}) {
        clearLog();
        QString const file = path(QStringLiteral("none-") + id);
        EXPECT_FALSE(converter.saveData(id, file));
        EXPECT_EQ(logged(1, "Legacy look converter - look not found"), 1);
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

TEST_F(LookPresetFilesTest, FileDecidesTheShownPrefix)
{
    // The first argument goes inside the looks element, whereas the second is a complete looks2
    // element or nothing.
    auto sidecar = [](char const* looks, char const* looks2) {
        return QByteArray("<?xml version=\"1.0\"?><sidecar><looks>") + looks + "</looks>" + looks2 +
               "</sidecar>";
    };
    auto qlm2Section = [](char const* attribute, char const* moduleVersion) {
        return QByteArray("<looks2") + attribute + "><looklist><look><lookmodules><module name=\"K7QIPS\">" +
               moduleVersion + "</module></lookmodules></look></looklist></looks2>";
    };
    char const* const marker = "<QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/>";
    struct Case
    {
        char const* what;
        QByteArray text;
        char const* stored;
        char const* shown;
    };
    // Without the marker or the QLM2 section a file is legacy, whatever version it states. With
    // both, the module's version comes before the section's attribute: attribute 3 with module
    // version 2 shows plain "Day". The attribute counts only where the module has none, and an
    // empty one gives no prefix. A stored prefix is replaced, and text that is not XML gives an
    // empty name.
    Case const cases[] = {
        {"module version 3", sidecar(marker, qlm2Section("", "<colorversion type=\"int\" value=\"3\"/>")),
         "Day", "QLM2: Day"},
        {"module version 2",
         sidecar(marker, qlm2Section(" colorversion=\"3\"", "<colorversion value=\"2\"/>")), "Day", "Day"},
        {"no marker", sidecar("", qlm2Section(" colorversion=\"3\"", "")), "Day", "Legacy: Day"},
        {"no QLM2 section", sidecar(marker, ""), "Day", "Legacy: Day"},
        {"section attribute 3", sidecar(marker, qlm2Section(" colorversion=\"3\"", "")), "Day", "QLM2: Day"},
        {"section attribute empty", sidecar(marker, qlm2Section(" colorversion=\"\"", "")), "Day", "Day"},
        {"stored prefix in lower case", sidecar(marker, qlm2Section(" colorversion=\"3\"", "")),
         "legacy: Day", "QLM2: Day"},
        {"not XML", QByteArray("<sidecar><looks>"), "Day", ""},
    };
    LookPresetFileNameDecorator decorator(nullptr);
    QStringList const prefixes{QStringLiteral("Legacy:"), QStringLiteral("QLM2:")};
    int n = 0;
    for (Case const& c : cases) {
        // Each case gets a file of its own, so no result can come from an earlier one.
        QString const file = path(QStringLiteral("decorated-%1").arg(++n));
        ASSERT_TRUE(writeText(file, c.text));
        EXPECT_EQ(decorator.decorateName(prefixes, QString::fromLatin1(c.stored), file),
                  QString::fromLatin1(c.shown))
            << c.what;
    }
    // With no path there is nothing to inspect and the name stays as it is, but a path to a
    // missing file gives an empty name.
    EXPECT_EQ(decorator.decorateName(prefixes, QStringLiteral("QLM2: Day"), QString()),
              QStringLiteral("QLM2: Day"));
    EXPECT_EQ(decorator.decorateName(prefixes, QStringLiteral("Day"), path(QStringLiteral("missing"))),
              QString());
}

TEST_F(LookPresetFilesTest, LookDecidesThePrefixOfANewPreset)
{
    PresetTreeModel model(QStringLiteral("Look"));
    // The decorator takes the prefixes to strip from this model, so they have to be set before it
    // is asked.
    model.setNameDecorationPrefixes({QStringLiteral("Legacy:"), QStringLiteral("QLM2:")});
    LookPresetFileNameDecorator decorator(&model);
    auto look = boost::make_shared<DummyClipLookSettings>();
    look->ColorVersion().set(ClipLookTypes::ColorVersionQlm2);
    EXPECT_EQ(decorator.decorateName(&model, QStringLiteral("Legacy: Look 01"), look),
              QStringLiteral("QLM2: Look 01"));
    // This legacy version gets no prefix at all; the old one is still removed, even in lower case.
    look->ColorVersion().set(ClipLookTypes::ColorVersionLegacy2);
    EXPECT_EQ(decorator.decorateName(&model, QStringLiteral("qlm2: Look 01"), look),
              QStringLiteral("Look 01"));
    // Without a look there is no version to go by, so even the old prefix stays.
    EXPECT_EQ(decorator.decorateName(&model, QStringLiteral("Legacy: Look 01"), ClipLookSettingsPtr()),
              QStringLiteral("Legacy: Look 01"));
}

TEST_F(LookPresetFilesTest, PersisterWritesWholeFilesOrNothing)
{
    auto const look = boost::make_shared<DummyClipLookSettings>();
    look->Saturation().set(1.5f);
    // The braces are needed: with parentheses this line would declare a function.
    LookPresetFileDataPersister writer{ClipLookSettingsPtr(look)};
    QString const file = path(QStringLiteral("preset"));
    ASSERT_TRUE(writer.saveData(file));

    auto const read = boost::make_shared<ClipLookPreset>();
    LookPresetFileDataPersister reader(read);
    ASSERT_TRUE(reader.loadData(file));
    EXPECT_EQ(read->getXml(), writer.getPreset()->getXml());

    // The missing folder is not created; the save fails.
    EXPECT_FALSE(writer.saveData(path(QStringLiteral("missing/folder/preset"))));
    // A null preset and an empty one are refused even though the target path itself is writable.
    EXPECT_FALSE(LookPresetFileDataPersister(ClipLookPresetPtr()).saveData(file));
    EXPECT_FALSE(LookPresetFileDataPersister(boost::make_shared<ClipLookPreset>()).saveData(file));
    EXPECT_FALSE(reader.loadData(path(QStringLiteral("absent"))));

    // A write stopped half-way leaves the preset as it was.
    QByteArray const before = readText(file);
    look->Saturation().set(0.5f);
    // The new saturation makes the content differ from the file, so a write that got through would
    // be noticed.
    LookPresetFileDataPersister stopped{ClipLookSettingsPtr(look)};
    // Starts as true, so that the false expected below can only come from saveData().
    bool saved = true;
    // Half the size of the existing file makes the write break off in the middle.
    withFileSizeLimit(rlim_t(before.size() / 2), [&] { saved = stopped.saveData(file); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(readText(file), before);
    // Hidden files are listed too, so a temporary file left by the broken write would be found.
    EXPECT_EQ(QDir(m_data).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("preset")});
}

TEST_F(LookPresetFilesTest, CopyPersisterReportsTheReason)
{
    QString const outside = path(QStringLiteral("outside.VMK"));
    ASSERT_TRUE(writeText(outside, "<sidecar/>"));
    // The path given here is the outside end of the copy: saveData() copies from it to the named
    // file, and loadData() copies the named file to it.
    CopyLookPresetPersister in(outside);
    QString const file = path(QStringLiteral("copied"));
    ASSERT_TRUE(in.saveData(file));
    // The copy is byte for byte, so even this bare element arrives unchanged.
    EXPECT_EQ(readText(file), QByteArray("<sidecar/>"));

    CopyLookPresetPersister out(path(QStringLiteral("missing/out.VMK")));
    EXPECT_FALSE(out.loadData(file));
    // The failure has to come with a text, not just with false.
    EXPECT_FALSE(out.getErrorText().isEmpty());
}
