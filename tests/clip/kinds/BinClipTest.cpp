/*
 * Checks bins as ordered lists of shared entries, then how a bin is copied and which colour
 * versions it answers. Entries are compared by pointer, so each test keeps the pointers it
 * appended and looks for those same objects afterwards. The copy test nests a loaded bin beside an
 * entry left unloaded, to show that copying descends into the first and leaves the second
 * unloaded.
 */
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/TranscodeBinClip.h"
#include "project/ProjectSettings.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace {

using TOVA::BinClip;
using TOVA::LazyClip;
using TOVA::TranscodeBinClip;
using EntryPtr = boost::shared_ptr<LazyClip>;

// Each call makes a new object, so two entries for one path are still different entries.
EntryPtr entry(QString const& path)
{
    return EntryPtr(new LazyClip(path, 0));
}

TEST(BinClipTest, NamesPathsAndKinds)
{
    BinClip bin("Dailies");
    EXPECT_EQ(bin.path(), QStringLiteral("Dailies.binclip"));
    EXPECT_EQ(bin.getClipType(), 5);
    bin.setName("Day 2");
    EXPECT_EQ(bin.name(), QStringLiteral("Day 2"));
    // A null name is accepted and leaves the bare suffix as the path.
    EXPECT_EQ(BinClip(QString()).path(), QStringLiteral(".binclip"));
    TranscodeBinClip transcode("Renders");
    EXPECT_EQ(transcode.path(), QStringLiteral("Renders.transcodebinclip"));
    EXPECT_EQ(transcode.getClipType(), 6);
}

TEST(BinClipTest, EntriesByPositionAndIdentity)
{
    BinClip bin("Dailies");
    EntryPtr const a = entry("/m/A.folder"), b = entry("/m/B.folder"), c = entry("/m/C.folder");
    bin.appendClips({a, b});
    bin.insertClip(1, c);
    // The same pointer may stand in a bin twice: a, b becomes a, c, b after the insert at 1, then
    // a, c, b, a.
    bin.appendClip(a);
    EXPECT_EQ(bin.getContents(), (QList<EntryPtr>{a, c, b, a}));
    EXPECT_EQ(bin.getContentCount(), 4);
    EXPECT_FALSE(bin.getContentAt(-1));
    EXPECT_FALSE(bin.getContentAt(4));
    EXPECT_EQ(bin.getContentAt(1), c);
    // Positions outside 0 to 3 are ignored on removal, just as they give a null entry on reading.
    bin.removeClipAt(-1);
    bin.removeClipAt(4);
    EXPECT_EQ(bin.getContentCount(), 4);
    // Removal by pointer takes the first match and leaves later ones: a, c, b, a becomes c, b, a,
    // so a is now found at 2.
    bin.removeClip(a);
    EXPECT_EQ(bin.getContents(), (QList<EntryPtr>{c, b, a}));
    EXPECT_EQ(bin.indexOfClip(a), 2);
    // An equal path is not enough to be found; this is a new object.
    EXPECT_EQ(bin.indexOfClip(entry("/m/A.folder")), -1);
    bin.removeClipAt(0);
    EXPECT_EQ(bin.getContents(), (QList<EntryPtr>{b, a}));
    bin.removeAllClips();
    EXPECT_EQ(bin.getContentCount(), 0);
}

TEST(BinClipTest, CopyGoesDownLoadedBinsAndKeepsViewAndProjectSettings)
{
    boost::shared_ptr<BinClip> const outer(new BinClip("Project"));
    auto const settings = boost::make_shared<ZarnProject::ProjectSettings>();
    settings->colorScienceVersion = 3;
    outer->setProjectSettings(settings);
    outer->viewSettings().tableColumns = QStringList{"Name", "Duration"};
    outer->viewSettings().viewType = "list";
    outer->viewSettings().expanded = true;

    EntryPtr const innerNode = entry("Inner.binclip");
    // Asking the node for its bin gives the inner bin that is filled here; the second entry is
    // never asked, so it stays unloaded.
    auto const inner = innerNode->toBinClip();
    ASSERT_TRUE(inner);
    inner->appendClip(entry("/m/A.folder"));
    EntryPtr const unloaded = entry("/m/B.folder");
    outer->appendClips({innerNode, unloaded});

    auto const copy = boost::dynamic_pointer_cast<BinClip>(outer->copy(true, true));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), QStringLiteral("Project"));
    ASSERT_EQ(copy->getContentCount(), 2);
    EXPECT_NE(copy->getContentAt(0), innerNode);
    EXPECT_NE(copy->getContentAt(1), unloaded);
    EXPECT_FALSE(copy->getContentAt(1)->isClipLoaded());
    auto const innerCopy = copy->getContentAt(0)->toBinClip();
    ASSERT_TRUE(innerCopy);
    EXPECT_NE(innerCopy, inner);
    ASSERT_EQ(innerCopy->getContentCount(), 1);
    EXPECT_NE(innerCopy->getContentAt(0), inner->getContentAt(0));
    EXPECT_EQ(innerCopy->getContentAt(0)->getPath(), QStringLiteral("/m/A.folder"));
    EXPECT_EQ(copy->getViewSettings().tableColumns, (QStringList{"Name", "Duration"}));
    EXPECT_EQ(copy->getViewSettings().viewType, QStringLiteral("list"));
    EXPECT_TRUE(copy->getViewSettings().expanded);
    // The copy points to the same settings object, so a later change to the settings is seen
    // through both bins.
    EXPECT_EQ(copy->getProjectSettings(), settings);

    TranscodeBinClip transcode("Renders");
    transcode.appendClip(entry("/m/R.folder"));
    transcode.viewSettings().viewType = "icon";
    transcode.setProjectSettings(settings);
    // With both flags false, this copy keeps the name and the entry but starts without view type
    // or project settings.
    auto const transcodeCopy = boost::dynamic_pointer_cast<TranscodeBinClip>(transcode.copy(false, false));
    ASSERT_TRUE(transcodeCopy);
    EXPECT_EQ(transcodeCopy->name(), QStringLiteral("Renders"));
    EXPECT_EQ(transcodeCopy->getContentCount(), 1);
    EXPECT_TRUE(transcodeCopy->getViewSettings().viewType.isEmpty());
    EXPECT_FALSE(transcodeCopy->getProjectSettings());
}

TEST(BinClipTest, ColourVersions)
{
    BinClip bin("Root");
    // Without project settings the project's colour version is the default.
    EXPECT_EQ(bin.getBinsColorVersion(), 2);
    auto const settings = boost::make_shared<ZarnProject::ProjectSettings>();
    settings->colorScienceVersion = 3;
    bin.setProjectSettings(settings);
    EXPECT_EQ(bin.getBinsColorVersion(), 3);
    bin.setColorVersion(3);
    // The bin still answers 2 after being given 3, while getBinsColorVersion() has just followed
    // the project settings to 3.
    EXPECT_EQ(bin.getColorVersion(), 2);
}

} // namespace
