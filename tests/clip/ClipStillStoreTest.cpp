/*
 * Checks how ClipStillStore keeps its stills as LazyClip nodes under one root bin and passes on
 * changes made to them. The store connects to the clip behind each node when it is added, reports
 * a change through stillChanged and lets go when the node is removed. Counts listens to the
 * store's signals so that tests can check how often each one fired. A copied store has its own
 * root and nodes, and the root is only made when it is needed.
 */
#include "ClipTestSupport.h"

#include "clip/ClipPath.h"
#include "clip/ClipStillStore.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/StillClip.h"

#include <gtest/gtest.h>

using TOVA::ClipStillStore;
using TOVA::LazyClip;

namespace {

// The lambdas capture this and are never disconnected. A Counts object must therefore stay where
// it was constructed, and the store must not signal after it is gone.
struct Counts
{
    explicit Counts(ClipStillStore& store)
    {
        store.stillsAboutToBeAdded.connect([this](int n) { aboutToAdd << n; });
        store.stillsAdded.connect([this] { ++added; });
        store.stillsRemoved.connect([this] { ++removed; });
        store.stillsAboutToBeReset.connect([this] { ++aboutToReset; });
        store.stillsReset.connect([this] { ++reset; });
        store.stillChanged.connect([this] { ++changed; });
    }
    QList<int> aboutToAdd;
    int added = 0, removed = 0, aboutToReset = 0, reset = 0, changed = 0;
};

boost::shared_ptr<TOVA::Clip> stillOf(boost::shared_ptr<LazyClip> const& lazy)
{
    return lazy->getClip();
}

} // namespace

TEST(ClipStillStoreTest, AddingFollowsTheStill)
{
    ClipStillStore store;
    Counts counts(store);
    auto clip = pellix::test::makeTestClip("/m/A001_C002_0101AB_001.K7Q", 2);
    store.addStill(clip, 10);
    ASSERT_EQ(store.getLazyStills().size(), 1);
    auto lazy = store.getLazyStills().first();
    auto still = lazy->toStillClip();
    ASSERT_TRUE(still);
    EXPECT_EQ(TOVA::ClipPath::getStillPathStartFrame(still->path()), "0000010");
    EXPECT_EQ(TOVA::ClipPath::getStillPathEndFrame(still->path()), "0000010");
    EXPECT_EQ(lazy->getParent(), store.getStillRoot());
    EXPECT_EQ(counts.aboutToAdd, QList<int>{1});
    // Adding fires stillsAdded twice: once when the still is created, as the next test shows for
    // createStill() alone, and once when its node enters the bin. The announcement with the number
    // of stills comes only once.
    EXPECT_EQ(counts.added, 2);

    still->colorCorrectionChanged();
    EXPECT_EQ(counts.changed, 1);
    still->framingChanged();
    still->currentLookChanged();
    still->effectsChanged();
    still->zarnInfoChanged();
    EXPECT_EQ(counts.changed, 5);
    // Markers and bounds are not among the five signals the store follows on a still, so the count
    // stays at 5.
    still->markersChanged();
    still->boundsChanged();
    EXPECT_EQ(counts.changed, 5);

    // An empty clip is ignored and no node is added.
    store.addStill({}, 3);
    EXPECT_EQ(store.getLazyStills().size(), 1);
}

TEST(ClipStillStoreTest, CreateAloneLeavesTheBin)
{
    ClipStillStore store;
    Counts counts(store);
    auto lazy = store.createStill(pellix::test::makeTestClip("/m/A.K7Q"), 4);
    // stillsAdded fires although the bin has not changed, so a listener cannot take the signal as
    // proof that the bin grew.
    EXPECT_EQ(counts.added, 1);
    EXPECT_FALSE(store.containsStill(lazy));
    store.addStills({lazy});
    EXPECT_TRUE(store.containsStill(lazy));
}

TEST(ClipStillStoreTest, RemovingStopsFollowing)
{
    ClipStillStore store;
    Counts counts(store);
    store.addStill(pellix::test::makeTestClip("/m/A.K7Q"), 1);
    auto lazy = store.getLazyStills().first();
    // Holding the still keeps it alive after its node has left the store, so its signals can still
    // be fired to show that nobody listens.
    auto still = stillOf(lazy);
    store.removeStill(lazy);
    still->colorCorrectionChanged();
    still->framingChanged();
    EXPECT_EQ(counts.changed, 0);
    EXPECT_FALSE(store.containsStill(lazy));
    EXPECT_EQ(counts.removed, 1);

    // The store is already empty, yet both reset signals fire. Listeners get the pair in either
    // case.
    store.removeAllStills();
    EXPECT_EQ(counts.aboutToReset, 1);
    EXPECT_EQ(counts.reset, 1);
}

TEST(ClipStillStoreTest, CopiesAreIndependentAndOrdered)
{
    ClipStillStore store;
    auto clip = pellix::test::makeTestClip("/m/A.K7Q");
    store.addStill(clip, 1);
    store.addStill(clip, 2);
    // Unlike createStill(), this call also puts the still in the bin, which is why three stills
    // are found below. It takes separate start and end frames, here 3 to 5.
    auto fromVmk = store.createStillFromVmk(clip, "7", 3, 5, QByteArray("x"));
    EXPECT_EQ(fromVmk->toStillClip()->getStillId(), "7");
    const auto stills = store.getStills();
    ASSERT_EQ(stills.size(), 3);
    EXPECT_EQ(TOVA::ClipPath::getStillPathStartFrame(stills[0]->path()), "0000001");
    EXPECT_EQ(TOVA::ClipPath::getStillPathEndFrame(stills[2]->path()), "0000005");

    auto copy = store.copy(false, false);
    // Connected after the copy is made, so only signals fired from here on are counted.
    Counts copyCounts(*copy);
    ASSERT_EQ(copy->getLazyStills().size(), 3);
    for (auto const& lazy : copy->getLazyStills()) {
        EXPECT_EQ(lazy->getParent(), copy->getStillRoot());
        // The copy holds new nodes under its own root; sharing a node would leave it with one
        // parent for two stores.
        EXPECT_FALSE(store.containsStill(lazy));
    }
    // A change to the original's still must not reach the copy. The copy's own still is then
    // changed, to show that following was set up again for the new nodes.
    stillOf(store.getLazyStills().first())->colorCorrectionChanged();
    EXPECT_EQ(copyCounts.changed, 0);
    stillOf(copy->getLazyStills().first())->colorCorrectionChanged();
    EXPECT_EQ(copyCounts.changed, 1);
}

// Every clip of a long timeline gets a store and most never hold a still: an empty store makes its bin only
// when a still comes or its root is asked for, and behaves as one with an empty bin meanwhile.
TEST(ClipStillStoreTest, AnEmptyStoreMakesItsBinWithTheFirstStill)
{
    ClipStillStore store;
    Counts counts(store);
    // heldStillRoot() reports the root without making one, so it can be asked at any point without
    // disturbing what is tested here.
    EXPECT_FALSE(store.heldStillRoot());
    EXPECT_TRUE(store.getLazyStills().isEmpty());
    EXPECT_TRUE(store.getStills().isEmpty());
    auto const clip = pellix::test::makeTestClip("/m/A001_C002_0101AB_001.K7Q", 2);
    EXPECT_FALSE(store.containsStill(boost::make_shared<LazyClip>(clip, 0)));
    store.removeAllStills();
    EXPECT_EQ(counts.reset, 1);
    // Copying an empty store must not create a bin in the copy, nor, as the next line checks, in
    // the original.
    EXPECT_FALSE(store.copy(false, false)->heldStillRoot());
    EXPECT_FALSE(store.heldStillRoot());

    store.addStill(clip, 4);
    ASSERT_TRUE(store.heldStillRoot());
    EXPECT_EQ(store.heldStillRoot(), store.getStillRoot());
    ASSERT_EQ(store.getLazyStills().size(), 1);
    EXPECT_EQ(store.getLazyStills().first()->getParent(), store.getStillRoot());
    EXPECT_TRUE(store.containsStill(store.getLazyStills().first()));

    ClipStillStore asked;
    // getStillRoot() creates the bin on demand, so it has to be called before heldStillRoot() can
    // return anything for this store.
    ASSERT_TRUE(asked.getStillRoot());
    EXPECT_EQ(asked.heldStillRoot(), asked.getStillRoot());
}
