/*
 * Hands short hand-written documents to VmkLoader and checks what the edit and marker sections
 * leave on a clip, then saves clips and reads the bytes back into a second one. Two builders wrap
 * a fragment in the elements around its section, so a test spells out only the part it varies.
 * Unexpected elements do not stop a load: they come back as warnings, which the tests compare as a
 * whole list.
 */
#include "SidecarTestSupport.h"

#include "clip/K7QMarker.h"

#include <gtest/gtest.h>

using namespace SidecarTest;

namespace {

// The primary names p while the edits passed in carry no id, so a range applies without a matching
// id.
QByteArray editsDocument(QByteArray const& edits)
{
    return document("<edits><primary type=\"guid\" value=\"p\"/><editlist>" + edits + "</editlist></edits>");
}

// Markers of a file that has the camera markers flag (without it, camera still markers are replaced).
QByteArray markersDocument(QByteArray const& markers, bool withFlag = true)
{
    QByteArray const flag = withFlag ? "<added_k7q_markers type=\"bool\" value=\"true\"/>" : "";
    return document("<clipuserinfo><userinfolist><userinfo name=\"ZARNINFO\">" + flag + "<markers>" +
                    markers + "</markers></userinfo></userinfolist></clipuserinfo>");
}

} // namespace

TEST(VmkClipSections, EditRangesApplyOnlyWhenBothEndsAreThere)
{
    struct Case
    {
        QByteArray edits;
        long in;
        long out;
    };
    Case const cases[] = {
        {"<edit><in type=\"int\" value=\"3\"/><out type=\"int\" value=\"8\"/></edit>", 3, 8},
        {"<edit><in type=\"int\" value=\"3\"/></edit>", 1, 2},
        {"<edit><in type=\"int\" value=\"-3\"/><out type=\"int\" value=\"8\"/></edit>", 1, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.edits.constData());
        auto const clip = makeClip();
        // The clip starts at 1 and 2, values that no case writes, so a range left alone shows. In
        // the third case the -3 counts as no in point, and the good out of 8 is dropped with it.
        clip->setInAndOut(1, 2);
        VmkLoader loader;
        ASSERT_TRUE(loader.loadVmk(editsDocument(c.edits), clip));
        EXPECT_EQ(clip->getIn(), c.in);
        EXPECT_EQ(clip->getOut(), c.out);
    }
    VmkLoader loader;
    ASSERT_TRUE(loader.loadVmk(editsDocument("<edit><cut/></edit><take/>"), makeClip()));
    EXPECT_EQ(loader.getWarnings(), (QStringList{"    Unexpected element cut within the element edit",
                                                 "    Unexpected element take within the element editlist"}));
}

TEST(VmkClipSections, EditsGetANewIdAtEverySaveAndReadBack)
{
    auto const clip = makeClip();
    clip->setInAndOut(5, 40);
    QByteArray const first = saveBytes(clip);
    QByteArray const second = saveBytes(clip);
    auto const id = [](QByteArray const& xml) {
        // The 10 is the length of the searched text, so start lands on the first character of the
        // id and the slice ends before its closing quote.
        int const start = xml.indexOf("<edit id=\"") + 10;
        return xml.mid(start, xml.indexOf('"', start) - start);
    };
    EXPECT_FALSE(id(first).isEmpty());
    EXPECT_NE(id(first), id(second));
    // The primary has to follow the new id, or it would point at an edit that is no longer in the
    // file.
    EXPECT_TRUE(first.contains("<primary type=\"guid\" value=\"" + id(first) + "\"/>"));
    auto const copy = makeClip();
    VmkLoader loader;
    ASSERT_TRUE(loader.loadVmk(first, copy));
    EXPECT_EQ(copy->getIn(), 5);
    EXPECT_EQ(copy->getOut(), 40);
}

TEST(VmkClipSections, MarkersReadTheirTypesAndGetNewIds)
{
    auto const clip = makeClip();
    VmkLoader loader;
    ASSERT_TRUE(loader.loadVmk(
        markersDocument("<marker id=\"old\" name=\"Slate\" types=\"  general   k7qstill \">"
                        "<comment type=\"string\" value=\"clap\"/><rating type=\"int\" value=\"4\"/>"
                        "<in type=\"int\" value=\"12\"/><out type=\"int\" value=\"99\"/></marker>"
                        "<marker types=\"bogus\"><in type=\"int\" value=\"3\"/><size/></marker>"),
        clip));
    ASSERT_EQ(clip->getMarkers().size(), 2);
    auto const slate = clip->getMarkers().at(0);
    EXPECT_EQ(slate->getName(), QStringLiteral("Slate"));
    EXPECT_EQ(slate->getComment(), QStringLiteral("clap"));
    EXPECT_EQ(slate->getRating(), 4);
    EXPECT_EQ(slate->getFrameNumber(), 12);
    EXPECT_EQ(slate->getTypes(), (QList<MarkerType>{MarkerGeneral, MarkerK7qStill}));
    EXPECT_NE(slate->getId(), QStringLiteral("old"));
    // An unknown type name is not dropped: it takes a place in the list as MarkerType(-1), and the
    // save below writes it as an empty types attribute.
    EXPECT_EQ(clip->getMarkers().at(1)->getTypes(), (QList<MarkerType>{MarkerType(-1)}));
    EXPECT_EQ(loader.getWarnings(), QStringList{"    Unexpected element size within the element marker"});

    QByteArray const xml = saveBytes(clip);
    EXPECT_TRUE(xml.contains("<marker id=\"" + slate->getId().toUtf8() +
                             "\" name=\"Slate\" types=\"general k7qstill\">"));
    EXPECT_TRUE(xml.contains("types=\"\">"));
    auto const copy = makeClip();
    VmkLoader again;
    ASSERT_TRUE(again.loadVmk(xml, copy));
    ASSERT_EQ(copy->getMarkers().size(), 2);
    EXPECT_EQ(copy->getMarkers().at(0)->getFrameNumber(), 12);
    EXPECT_EQ(copy->getMarkers().at(0)->getComment(), QStringLiteral("clap"));
    EXPECT_EQ(copy->getMarkers().at(1)->getFrameNumber(), 3);
}
