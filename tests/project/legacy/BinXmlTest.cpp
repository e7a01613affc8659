/*
 * Checks how the bins of a legacy project document become a tree of entries and how such a tree is
 * written back. Loading combines the bin list, the nesting given by the bin tree, and two maps
 * that resolve clip and sequence references by name. Most tests turn the loaded tree into lines of
 * text, one per entry and indented by depth, and compare those. The round trip saves a tree with
 * the maps turned around, inspects the elements and loads the document again.
 */
#include "project/legacy/BinXml.h"

#include "project/legacy/LegacyProjectFixture.h"
#include "project/legacy/LegacyXmlTestSupport.h"
#include "project/legacy/XmlHelpers.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/CapturedLog.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"

namespace {

using ClipMap = QMap<QString, boost::shared_ptr<TOVA::Clip>>;
using TimelineMap = QMap<QString, boost::shared_ptr<TIMELINE::TimeLine_Core>>;

// The map keys are the names that the documents use in their ref attributes; a reference to any
// other name finds nothing.
class BinXmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test works with
        // absent media.
        ASSERT_TRUE(legacytest::mediaReady());
        clips.insert(QStringLiteral("clip1"), ClipFactory::clipWithoutVmk(media.cameraClip(1), 0));
        clips.insert(QStringLiteral("clip2"), ClipFactory::clipWithoutVmk(media.cameraClip(2), 0));
        for (char const* name : {"timeline1", "timeline2"}) {
            boost::shared_ptr<TIMELINE::TimeLine_Core> timeline(new TIMELINE::TimeLine_Core(false));
            // The id "timeline1-id" differs from the map key "timeline1", so the text of a tree
            // shows that a reference was looked up by key but the sequence kept its own id.
            timeline->setId(QLatin1String(name) + QStringLiteral("-id"));
            timeline->setName(QLatin1String(name));
            timelines.insert(QLatin1String(name), timeline);
        }
    }

    // The root is the first line. A document that yields no root gives an empty list.
    QStringList tree(QString const& body)
    {
        return legacytest::describeTree(BinXml::load(legacyDocument(body), clips, timelines));
    }

    // The indent of two spaces per level has to match the one in the tree's description, or equal
    // clips would compare as different.
    QString clipLine(int number, int depth)
    {
        return QString(depth * 2, QLatin1Char(' ')) +
               legacytest::describeClip(clips.value(QStringLiteral("clip%1").arg(number)));
    }

    legacytest::LegacyMedia media;
    ClipMap clips;
    TimelineMap timelines;
};

TEST_F(BinXmlTest, BinsHoldTheirItemsThenTheirSubBins)
{
    // Of bin 1's items, only clip2, timeline2 and the last clip1 count. Dropped are the bin
    // reference, the type in other letter case, the unknown clip5 and the item without attributes.
    // Sub-bins follow in the order of the tree nodes, 7 before 4. The later of the two entries for
    // bin 7 wins, and bin 9, which has no node, is left out.
    const QStringList lines = tree(
        "<Bins><Bin name=\"1\"><BinMetadata><Name value=\"Root\"/><View value=\"list\"/>"
        "<TableColumns value=\"Name||Reel\"/><TableColumnsRestricted value=\"\"/></BinMetadata><BinContents>"
        "<BinItem type=\"bin_reference\" ref=\"4\"/><BinItem type=\"clip_reference\" ref=\"clip2\"/>"
        "<BinItem type=\"Clip_Reference\" ref=\"clip1\"/><BinItem type=\"clip_reference\" ref=\"clip5\"/>"
        "<BinItem/><BinItem type=\"sequence_reference\" ref=\"timeline2\"/>"
        "<BinItem type=\"clip_reference\" ref=\"clip1\"/></BinContents></Bin>"
        "<Bin name=\"4\"/><Bin name=\"7\"><BinMetadata><Name value=\"first\"/></BinMetadata></Bin>"
        "<Bin name=\"7\"><BinMetadata><Name value=\"later\"/></BinMetadata></Bin><Bin name=\"9\"/></Bins>"
        "<BinTree><BinNode id=\"1\"><BinNode id=\"7\"/><BinNode id=\"4\"/></BinNode></BinTree>");
    // A bin without a name is called after its id plus one, so bin 4 reads 'Bin 5'.
    const QStringList expected{
        "bin 1 'Root' list [Name||Reel] []",    clipLine(2, 1),
        "  sequence timeline2-id 'timeline2' ", clipLine(1, 1),
        "  bin 7 'later' icon [] []",           "  bin 4 'Bin 5' icon [] []",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(BinXmlTest, WithoutNestingAnUntitledRootHoldsEveryBinAndSequence)
{
    const QStringList noSections = tree(QString());
    // The three lines are the root and the two sequences. Clips that no bin refers to don't
    // appear.
    ASSERT_EQ(noSections.size(), 3);
    EXPECT_TRUE(noSections[0].contains("'Untitled'"));
    EXPECT_EQ(noSections.mid(1),
              (QStringList{"  sequence timeline1-id 'timeline1' ", "  sequence timeline2-id 'timeline2' "}));

    const QStringList emptyTree =
        tree("<Bins><Bin name=\"b\"/><Bin name=\"a\"><BinContents>"
             "<BinItem type=\"clip_reference\" ref=\"clip1\"/></BinContents></Bin></Bins>"
             "<BinTree/>");
    // Six lines: the root, bin a, its clip, bin b and two sequences. Bins come sorted by id
    // although b is first in the document. Ids that aren't numbers count as 0 in the default name,
    // so both are 'Bin 1'.
    ASSERT_EQ(emptyTree.size(), 6);
    EXPECT_EQ(emptyTree.mid(1, 3),
              (QStringList{"  bin a 'Bin 1' icon [] []", clipLine(1, 2), "  bin b 'Bin 1' icon [] []"}));

    // A tree whose first node names no bin gives no root at all.
    EXPECT_TRUE(tree("<Bins><Bin name=\"1\"/></Bins><BinTree><BinNode id=\"2\"/></BinTree>").isEmpty());
}

TEST_F(BinXmlTest, EachBinIsPlacedOnceAndNodesOfNoBinAreSkipped)
{
    // Capturing starts before the load, since the messages are written while the tree is built.
    CapturedLog const log;
    const QStringList lines =
        tree("<Bins><Bin name=\"1\"/><Bin name=\"2\"/><Bin name=\"3\"/></Bins><BinTree><BinNode id=\"1\">"
             "<BinNode id=\"2\"><BinNode id=\"2\"/><BinNode id=\"1\"><BinNode id=\"3\"/></BinNode></BinNode>"
             "<BinNode id=\"missing\"><BinNode id=\"3\"/></BinNode><BinNode id=\"3\"/><BinNode "
             "id=\"3\"/></BinNode></BinTree>");
    // Node 1 beneath bin 2 would put the root inside its own child, so it is refused with a
    // message. Bin 3 is named by four nodes and still appears once, directly under the root.
    EXPECT_EQ(lines, (QStringList{"bin 1 'Bin 2' icon [] []", "  bin 2 'Bin 3' icon [] []",
                                  "  bin 3 'Bin 4' icon [] []"}));
    EXPECT_TRUE(log.contains("Bin 2 is placed more than once in the bin tree"));
    EXPECT_TRUE(log.contains("Bin 1 is placed more than once in the bin tree"));
    EXPECT_TRUE(log.contains("Bin 3 is placed more than once in the bin tree"));
}

TEST_F(BinXmlTest, BinIdsThatCantNameAFolderGetFreshOnes)
{
    const auto root =
        BinXml::load(legacyDocument("<Bins><Bin name=\"../up\"><BinMetadata><Name value=\"Up\"/>"
                                    "</BinMetadata></Bin><Bin name=\"\"/></Bins>"
                                    "<BinTree><BinNode id=\"../up\"><BinNode id=\"\"/></BinNode></BinTree>"),
                     clips, timelines);
    // The child is found although both ids are replaced, so nodes are matched by the ids in the
    // document and not by the new ones.
    ASSERT_TRUE(root);
    const QString id = root->getId();
    // 36 characters is the length of a UUID without braces: 32 hex digits and 4 hyphens. Used as a
    // folder name, "../up" would lead out of the parent folder and an empty id would name none.
    EXPECT_EQ(id.size(), 36) << id.toStdString();
    // The entry and the bin inside it must agree on the new id.
    EXPECT_EQ(root->toBinClip()->getId(), id);
    EXPECT_EQ(root->toBinClip()->name(), QStringLiteral("Up"));
    ASSERT_EQ(root->toBinClip()->getContentCount(), 1);
    EXPECT_EQ(root->toBinClip()->getContentAt(0)->getId().size(), 36);
}

TEST_F(BinXmlTest, WrittenBinsReadBackTheSame)
{
    const QString body =
        "<Bins><Bin name=\"3\"><BinMetadata><View value=\"list\"/><TableColumns value=\"A|B\"/>"
        "<TableColumnsRestricted value=\"C\"/></BinMetadata><BinContents>"
        "<BinItem type=\"clip_reference\" ref=\"clip2\"/></BinContents></Bin>"
        "<Bin name=\"1\"><BinMetadata><Name value=\"Root\"/></BinMetadata><BinContents>"
        "<BinItem type=\"clip_reference\" ref=\"clip1\"/><BinItem type=\"sequence_reference\" "
        "ref=\"timeline1\"/>"
        "</BinContents></Bin></Bins>"
        "<BinTree><BinNode id=\"1\"><BinNode id=\"3\"/></BinNode></BinTree>";
    const auto root = BinXml::load(legacyDocument(body), clips, timelines);
    // Loading goes from name to object and saving from object to name, so both maps are turned
    // around here. The keys are pointers, which means that a clip is recognised by identity and
    // not by its content.
    QMap<boost::shared_ptr<TOVA::Clip>, QString> clipNames;
    for (auto it = clips.constBegin(); it != clips.constEnd(); ++it)
        clipNames.insert(it.value(), it.key());
    QMap<boost::shared_ptr<TIMELINE::TimeLine_Core>, QString> timelineNames;
    for (auto it = timelines.constBegin(); it != timelines.constEnd(); ++it)
        timelineNames.insert(it.value(), it.key());
    // A sequence without a timeline is written as an item without attributes.
    const boost::shared_ptr<TOVA::LazyClip> empty(new TOVA::LazyClip(
        boost::shared_ptr<TOVA::Clip>(new TOVA::SequenceClip(boost::shared_ptr<TIMELINE::TimeLine_Core>())),
        0));
    // Appended after loading, so it comes last in the root, behind sub-bin 3.
    root->toBinClip()->appendClip(empty);
    empty->setParent(root);

    QDomDocument written = emptyLegacyDocument();
    BinXml::save(written, root, clipNames, timelineNames);
    EXPECT_EQ(childTags(written.documentElement()), (QStringList{"Bins", "BinTree"}));
    const auto bins = XmlHelpers::toElements(written.elementsByTagName("Bin"));
    ASSERT_EQ(bins.size(), 2);
    // Children first: the root's entry is the last one.
    EXPECT_EQ(bins[0].attribute("name"), QStringLiteral("3"));
    EXPECT_EQ(bins[1].attribute("name"), QStringLiteral("1"));
    EXPECT_EQ(childTags(bins[1]), (QStringList{"BinMetadata", "BinContents"}));
    // Bin 1 was read with a name only, yet all four settings are written.
    EXPECT_EQ(childTags(XmlHelpers::firstElementOf(bins[1], "BinMetadata")),
              (QStringList{"Name", "View", "TableColumns", "TableColumnsRestricted"}));
    const auto items = XmlHelpers::toElements(bins[1].elementsByTagName("BinItem"));
    // The four items are clip1, timeline1, bin 3 and the sequence without a timeline, in the order
    // of the root's contents.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[2].attribute("type"), QStringLiteral("bin_reference"));
    EXPECT_EQ(items[2].attribute("ref"), QStringLiteral("3"));
    EXPECT_FALSE(items[3].hasAttributes());

    const auto reread = BinXml::load(written, clips, timelines);
    // The original tree has six lines. The first five are the root, clip1, timeline1, bin 3 and
    // clip2; the sixth is the empty sequence, whose item without attributes isn't read back.
    EXPECT_EQ(legacytest::describeTree(reread), legacytest::describeTree(root).mid(0, 5));
    QDomDocument none = emptyLegacyDocument();
    // A null root writes nothing, not even empty sections.
    BinXml::save(none, BinXml::LazyClipPtr(), {}, {});
    EXPECT_FALSE(none.documentElement().hasChildNodes());
}

} // namespace
