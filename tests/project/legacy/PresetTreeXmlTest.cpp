/*
 * Runs one set of tests over both preset kinds, whose readers and writers share a tree type but
 * differ in element and attribute names. The documents are templates: fill puts in the names of
 * the kind under test, and load parses the result and hands it to that kind's reader. The tests
 * show what is read and what is ignored, that a written tree can be read back, and that folders
 * are followed only to a fixed depth.
 */
#include "project/legacy/PresetTreeXml.h"
#include "project/legacy/FramingPresetXml.h"
#include "project/legacy/LookPresetXml.h"

#include "core/CapturedLog.h"
#include "project/legacy/LegacyXmlTestSupport.h"

namespace {

// One preset section kind: its names and its reader and writer.
struct PresetSectionKind
{
    char const* section;
    char const* folder;
    char const* item;
    char const* idAttribute;
    // Plain function pointers, so both classes must offer static methods with exactly these two
    // signatures.
    boost::shared_ptr<PresetTreeData> (*load)(QDomDocument const&);
    void (*save)(QDomDocument&, boost::shared_ptr<PresetTreeData>);
};

const PresetSectionKind kPresetSectionKinds[] = {
    {"LookPresets", "PresetFolder", "Preset", "look_id", &LookPresetXml::load, &LookPresetXml::save},
    {"FramingPresetsTree", "FramingPresetFolder", "FramingPresetItem", "id", &FramingPresetXml::load,
     &FramingPresetXml::save},
};

class PresetTreeXmlTest : public ::testing::TestWithParam<PresetSectionKind>
{
protected:
    // The names of the kind put into a document template: %S section, %F folder, %I item, %A id attribute.
    QString fill(QString text) const
    {
        // Each replace works on the text the one before it left, which holds as long as no name
        // contains a placeholder itself. A tag written with %F becomes PresetFolder for looks and
        // FramingPresetFolder for framings.
        PresetSectionKind const& kind = GetParam();
        return text.replace(QLatin1String("%S"), QLatin1String(kind.section))
            .replace(QLatin1String("%F"), QLatin1String(kind.folder))
            .replace(QLatin1String("%I"), QLatin1String(kind.item))
            .replace(QLatin1String("%A"), QLatin1String(kind.idAttribute));
    }
    boost::shared_ptr<PresetTreeData> load(QString const& body) const
    {
        return GetParam().load(legacyDocument(fill(body)));
    }
};

TEST_P(PresetTreeXmlTest, ReadsFoldersAndItemsBelowTheRootFolder)
{
    // Only the content of the root folder counts: the item named outside is skipped, and Wrap
    // shows that the folder need not be a direct child of the section. Day, Night and Cool are
    // kept in document order, while Other is dropped with the item in it.
    const auto root = load(QStringLiteral(
        "<%S><%I name=\"outside\" %A=\"x\"/><Wrap><%F name=\"root\" expanded=\"true\" id=\"r\">"
        "<%F name=\"Day\" expanded=\"TRUE\" id=\"ignored\" creation_date=\"04-01-2026\">"
        "<%I name=\"Warm\" %A=\"look3\" expanded=\"true\" creation_date=\"04-02-2026\"/>"
        "<Other><%I name=\"hidden\"/></Other>"
        "</%F>"
        "<%F name=\"Night\"/>"
        "<%I name=\"Cool\" %A=\"look1\"/>"
        "</%F></Wrap></%S>"));
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->folder);
    // The root folder's own name and its expanded value of true are not carried over to the root
    // node.
    EXPECT_FALSE(root->expanded);
    EXPECT_TRUE(root->name.isEmpty());
    ASSERT_EQ(root->children.size(), 3);
    const auto day = root->children[0];
    EXPECT_TRUE(day->folder);
    EXPECT_TRUE(day->expanded);
    EXPECT_EQ(day->name, QStringLiteral("Day"));
    // Folder ids are dropped, even for framing presets, where items use the same attribute name.
    EXPECT_TRUE(day->id.isEmpty());
    EXPECT_EQ(day->creationDate, QStringLiteral("04-01-2026"));
    ASSERT_EQ(day->children.size(), 1);
    const auto warm = day->children[0];
    EXPECT_FALSE(warm->folder);
    EXPECT_FALSE(warm->expanded);
    EXPECT_EQ(warm->id, QStringLiteral("look3"));
    EXPECT_EQ(warm->creationDate, QStringLiteral("04-02-2026"));
    EXPECT_FALSE(root->children[1]->expanded);
    EXPECT_TRUE(root->children[1]->children.isEmpty());
    EXPECT_EQ(root->children[2]->name, QStringLiteral("Cool"));

    // A missing section gives a null tree, but a section without a root folder gives a root with
    // no children.
    EXPECT_FALSE(load(QStringLiteral("<Looks/>")));
    const auto bare = load(QStringLiteral("<%S><%I name=\"outside\"/></%S>"));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->children.isEmpty());
}

TEST_P(PresetTreeXmlTest, WritesTheTreeAndReadsItBack)
{
    auto root = boost::shared_ptr<PresetTreeData>(new PresetTreeData(true));
    QDomDocument empty = emptyLegacyDocument();
    // A childless root and a null root both add nothing, not even an empty section.
    GetParam().save(empty, root);
    GetParam().save(empty, nullptr);
    EXPECT_FALSE(empty.documentElement().hasChildNodes());

    auto folder = boost::shared_ptr<PresetTreeData>(new PresetTreeData(true));
    folder->name = QStringLiteral("Day");
    folder->expanded = true;
    folder->creationDate = QStringLiteral("12-19-2026");
    auto item = boost::shared_ptr<PresetTreeData>(new PresetTreeData(false));
    item->name = QStringLiteral("Warm");
    item->id = QStringLiteral("look2");
    folder->children.append(item);
    // The null child is left out, so the folder reads back with one child, not two.
    folder->children.append(nullptr);
    root->children.append(folder);

    QDomDocument document = emptyLegacyDocument();
    GetParam().save(document, root);
    const QDomElement section = document.documentElement().lastChildElement();
    EXPECT_EQ(section.tagName(), QLatin1String(GetParam().section));
    const QDomElement rootFolder = section.firstChildElement();
    EXPECT_EQ(rootFolder.tagName(), QLatin1String(GetParam().folder));
    EXPECT_EQ(rootFolder.attribute(QStringLiteral("expanded")), QStringLiteral("false"));
    const QDomElement written = rootFolder.firstChildElement().firstChildElement();
    EXPECT_EQ(written.tagName(), QLatin1String(GetParam().item));
    EXPECT_EQ(written.attribute(QLatin1String(GetParam().idAttribute)), QStringLiteral("look2"));

    const auto back = GetParam().load(document);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->children.size(), 1);
    EXPECT_TRUE(back->children[0]->expanded);
    EXPECT_EQ(back->children[0]->creationDate, QStringLiteral("12-19-2026"));
    ASSERT_EQ(back->children[0]->children.size(), 1);
    EXPECT_EQ(back->children[0]->children[0]->id, QStringLiteral("look2"));
}

TEST_P(PresetTreeXmlTest, AVeryDeepTreeIsReadToTheFixedDepth)
{
    const int depth = 5000;
    CapturedLog const log;
    const QString open = fill(QStringLiteral("<%F name=\"n\">"));
    const QString close = fill(QStringLiteral("</%F>"));
    // One folder more than depth, because the outermost becomes the root node. The leaf lies far
    // below the limit and is not reached.
    const auto root =
        load(QStringLiteral("<%S>") + open.repeated(depth + 1) + fill(QStringLiteral("<%I name=\"leaf\"/>")) +
             close.repeated(depth + 1) + QStringLiteral("</%S>"));
    ASSERT_TRUE(root);
    int levels = 0;
    for (auto node = root; !node->children.isEmpty(); node = node->children.first()) {
        ++levels;
        ASSERT_EQ(node->children.size(), 1);
    }
    // The count takes the limit from the constant while the log text spells it as 64, so a new
    // limit touches both expectations.
    EXPECT_EQ(levels, PresetTreeXml::MaxFolderDepth);
    EXPECT_TRUE(log.contains("Preset tree nested deeper than 64 folders; the rest is skipped"));
}

// The section becomes part of the test name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(BothSections, PresetTreeXmlTest, ::testing::ValuesIn(kPresetSectionKinds),
                         [](auto const& info) { return std::string(info.param.section); });

} // namespace
