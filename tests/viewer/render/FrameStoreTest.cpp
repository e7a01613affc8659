#include "viewer/render/FrameStore.h"

#include <gtest/gtest.h>

namespace {

struct FakeTimeline
{
    int edits = 0;
    boost::shared_ptr<FakeTimeline> copy(bool, bool) const
    {
        return boost::shared_ptr<FakeTimeline>(new FakeTimeline(*this));
    }
};
struct FakeFrameList
{
    unsigned long serialNumber = 0;
    int frames = 0;
};
using Store = SCENE::BasicFrameStore<FakeTimeline, FakeFrameList, int>;

boost::shared_ptr<FakeTimeline> timeline()
{
    return boost::shared_ptr<FakeTimeline>(new FakeTimeline);
}

} // namespace

TEST(FrameStoreTest, SlotsStoreShowAndIgnoreOutOfRange)
{
    Store store(3);
    EXPECT_EQ(store.slotCount(), 4);
    EXPECT_FALSE(store.framestore_valid(4));
    EXPECT_FALSE(store.framestore_valid(-1));
    EXPECT_FALSE(store.framestore_valid(0));

    auto const live = timeline();
    store.current_frame(live, 12, 2, {7, 1}, 0);
    ASSERT_TRUE(store.framestore_valid(0));
    store.store_frame(4);
    store.store_frame(0);
    EXPECT_FALSE(store.framestore_valid(1));
    store.store_frame(2);
    ASSERT_TRUE(store.framestore_valid(2));

    // The stored slot owns its copy of the timeline.
    live->edits = 5;
    boost::shared_ptr<FakeTimeline> shown;
    EXPECT_EQ(store.framestore_getFrame(2, shown), 12u);
    ASSERT_TRUE(shown);
    EXPECT_NE(shown, live);
    EXPECT_EQ(shown->edits, 0);

    // Showing slot 2 stops live tracking until slot 0 is read again.
    EXPECT_FALSE(store.liveTracking());
    store.current_frame(live, 13, 2, {8, 1}, 0);
    boost::shared_ptr<FakeTimeline> slot0;
    store.framestore_getFrameList(0, slot0);
    EXPECT_TRUE(store.liveTracking());
    EXPECT_EQ(store.framestore_getFrame(0, slot0), 12u);
    store.current_frame(live, 14, 2, {9, 1}, 0);
    EXPECT_EQ(store.framestore_getFrame(0, slot0), 14u);

    // A frame list already held by a stored slot does not replace the live frame.
    store.current_frame(live, 99, 2, {7, 1}, 0);
    EXPECT_EQ(store.framestore_getFrame(0, slot0), 14u);

    // Invalid slots give 0, no timeline and an empty list.
    boost::shared_ptr<FakeTimeline> none = timeline();
    EXPECT_EQ(store.framestore_getFrame(3, none), 0u);
    EXPECT_FALSE(none);
    EXPECT_EQ(store.framestore_getFrameList(3, none).serialNumber, 0u);
    EXPECT_EQ(store.framestore_getFrameList(9, none).frames, 0);
}
