#include "ProjectTestTree.h"

#include "clip/ClipPath.h"
#include "core/CapturedLog.h"
#include "project/RelinkItemFactory.h"
#include "project/RelinkItems.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace projecttest;

namespace {

TEST(RelinkItems, LazyClipsOf3dPairsStillsAndPlainPaths)
{
    QTemporaryDir dir;
    QString const right = dir.filePath("R001.K7Q");
    ASSERT_TRUE(writeFile(right, "r"));
    QString const pairPath = TOVA::ClipPath::make3dPath("/gone/L001.K7Q", right, -2);
    LazyClipPtr const pair = ProjectClipAccess::makeEntry(pairPath, "pair", 2);

    RelinkItemList const missing = RelinkItemFactory::makeLazyClipRelinkItems(pair, false);
    ASSERT_EQ(missing.size(), 1);
    EXPECT_EQ(missing.first()->getPath(), "/gone/L001.K7Q");
    RelinkItemList const all = RelinkItemFactory::makeLazyClipRelinkItems(pair, true);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(1)->getPath(), right);
    all.at(0)->setPath("/new/L001.K7Q");
    all.at(1)->setPath("/new/R001.K7Q");
    EXPECT_EQ(pair->getPath(), TOVA::ClipPath::make3dPath("/new/L001.K7Q", "/new/R001.K7Q", -2));

    {
        CapturedLog const log;
        EXPECT_TRUE(RelinkItemFactory::makeLazyClipRelinkItems(
                        ProjectClipAccess::makeEntry("a|b.clip3d", "x", 2), true)
                        .isEmpty());
        EXPECT_TRUE(log.contains("3d clip has invalid path"));
    }

    // A still relinks its raw clip only: its id, start and end stay.
    QString const stillPath = TOVA::ClipPath::makeStillPath("/gone/S001.K7Q", "still-7", "10", "20");
    LazyClipPtr const still = ProjectClipAccess::makeEntry(stillPath, "still", 2);
    RelinkItemList const stillItems = RelinkItemFactory::makeLazyClipRelinkItems(still, false);
    ASSERT_EQ(stillItems.size(), 1);
    EXPECT_EQ(stillItems.first()->getPath(), "/gone/S001.K7Q");
    stillItems.first()->setPath("/new/S001.K7Q");
    EXPECT_EQ(still->getPath(), TOVA::ClipPath::makeStillPath("/new/S001.K7Q", "still-7", "10", "20"));
    EXPECT_TRUE(
        RelinkItemFactory::makeLazyClipRelinkItems(ProjectClipAccess::makeEntry("a|b|.still", "x", 2), true)
            .isEmpty());

    LazyClipPtr const plain = ProjectClipAccess::makeEntry(right, "plain", 2);
    EXPECT_TRUE(RelinkItemFactory::makeLazyClipRelinkItems(plain, false).isEmpty());
    RelinkItemList const plainItems = RelinkItemFactory::makeLazyClipRelinkItems(plain, true);
    ASSERT_EQ(plainItems.size(), 1);
    plainItems.first()->setPath("/else/R001.K7Q");
    EXPECT_EQ(plain->getPath(), "/else/R001.K7Q");
    EXPECT_TRUE(RelinkItemFactory::makeLazyClipRelinkItems(LazyClipPtr(), true).isEmpty());
}

TEST(RelinkItems, LegacyResourcesAndBarePaths)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("there"), "x"));
    ExternalFileResource const fresh;
    EXPECT_TRUE(fresh.getPath().isEmpty());
    EXPECT_TRUE(fresh.getId().isEmpty());
    EXPECT_EQ(fresh.getFileSize(), -1);

    QList<boost::shared_ptr<ExternalFileResource>> resources;
    for (QString const& path : {dir.filePath("gone1"), dir.filePath("there"), dir.filePath("gone2")}) {
        resources << boost::shared_ptr<ExternalFileResource>(new ExternalFileResource);
        resources.last()->setPath(path);
    }
    RelinkItemList const items = RelinkItemFactory::makeLegacyRelinkList(resources);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(1)->getPath(), dir.filePath("gone2"));
    items.at(0)->setPath("/new");
    EXPECT_EQ(resources.first()->getPath(), "/new");
    EXPECT_EQ(RelinkItemFactory::makeLegacyRelinkItem(resources.at(1))->getPath(), dir.filePath("there"));

    auto const simple = RelinkItemFactory::makeSimpleRelinkItem("/a");
    simple->setPath("/b");
    EXPECT_EQ(simple->getPath(), "/b");
}

} // namespace
