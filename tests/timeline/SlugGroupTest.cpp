/*
 * Exercises the edits that linked slugs make together, and the manager that owns the groups. A
 * group moves and trims its on-track members directly, but asks for a member to be taken off or
 * put back through its deleteSlug and addSlug signals. An edit and its undo share two record maps,
 * so both calls must be given the same pair. The later tests cover lifetimes: slugs may outlive
 * both their group and the manager, and must then hold an empty group instead of a dangling one.
 */
#include "timeline/SlugGroup.h"

#include "timeline/SlugGroupManager.h"
#include "timeline/TimelineTestSupport.h"

#include <gtest/gtest.h>

using namespace TIMELINE;
using pellix::test::makeClip;
using pellix::test::makeSlug;
using pellix::test::TestClipPtr;

namespace {

// The flag is cleared before the slug joins a group, because a group notes its off-track members
// at the moment they join.
SlugPtr offTrack(SlugPtr const& slug)
{
    slug->setIsOnTrack(false);
    return slug;
}

// A group that records what it asks of the timeline.
struct GroupFixture : ::testing::Test
{
    // Plays the timeline's part: the group only emits the requests, so the receivers flip the
    // on-track flag themselves. Without that, the undo would find the member still marked as on
    // its track.
    void watch(SlugGroup& group)
    {
        group.deleteSlug.connect([this](SlugPtr slug) {
            deleted.append(slug);
            slug->setIsOnTrack(false);
        });
        group.addSlug.connect([this](SlugPtr slug) {
            added.append(slug);
            slug->setIsOnTrack(true);
        });
    }

    SlugList deleted;
    SlugList added;
    TOVA::Clip::ClipShiftMap clipRecord{new QMap<boost::shared_ptr<TOVA::Clip>, long>};
    TOVA::Clip::SlugShiftMap slugRecord{new QMap<SlugPtr, long>};
};

} // namespace

TEST(SlugGroupTest, ExtremesOfAGroupWithoutOnTrackMembers)
{
    SlugGroup group(SlugList() << offTrack(makeSlug(10, 0, 9)));
    EXPECT_EQ(group.findSmallestEnd(), 2147483647);
    EXPECT_EQ(group.findSmallestStart(), 0);
    EXPECT_EQ(group.findBiggestStart(), 0);
    EXPECT_EQ(group.groupMinTrimLeftLimitDelta(SlugPtr(), true), 0);
    EXPECT_EQ(group.groupMaxTrimRightLimitDelta(SlugPtr(), true), 0);
    EXPECT_EQ(group.inTrimDetached().size(), 1) << "off-track members are noted when they join";
}

TEST(SlugGroupTest, SmallestStartCountsAMemberAtFrameZero)
{
    SlugGroup group(SlugList() << makeSlug(0, 0, 9) << makeSlug(5, 0, 9));
    EXPECT_EQ(group.findSmallestStart(), 0);
    // These ten-frame members end at 18 and 15, since End is one past the last frame, so the
    // smallest end is 15.
    SlugGroup later(SlugList() << makeSlug(8, 0, 9) << makeSlug(5, 0, 9));
    EXPECT_EQ(later.findSmallestStart(), 5);
    EXPECT_EQ(later.findBiggestStart(), 8);
    EXPECT_EQ(later.findSmallestEnd(), 15);
}

TEST(SlugGroupTest, TrimLimitsTakeTheMostConstrainedMember)
{
    SlugPtr const a = makeSlug(100, 0, 9);
    SlugPtr const b = makeSlug(100, 0, 9);
    // The limits are timeline frames: from start 100, one member may go back 40 frames to 60 and
    // the other 10 frames to 90. The group can only move by the smaller amount, 10.
    a->getMinSlugTrimLeftLimit.connect([](bool) { return 60ul; });
    b->getMinSlugTrimLeftLimit.connect([](bool) { return 90ul; });
    SlugGroup group(SlugList() << a << b);
    EXPECT_EQ(group.groupMinTrimLeftLimitDelta(a, true), 10);
}

TEST(SlugGroupTest, CommandBudgetStopsRelativeCommands)
{
    SlugPtr const slug = makeSlug(40, 0, 9);
    SlugGroup group(SlugList() << slug);
    // Two commands take the slug from 40 to 42 and use up the budget, so the third does nothing.
    // Setting the budget again lets the next command through, and 42 - 100 is held at 0.
    group.setMaxCommands(2);
    group.setOffsetSlugGroup(nullptr, 1);
    group.setOffsetSlugGroup(nullptr, 1);
    group.setOffsetSlugGroup(nullptr, 1);
    EXPECT_EQ(slug->Start(), 42u);
    group.setMaxCommands(2);
    group.setOffsetSlugGroup(nullptr, -100);
    EXPECT_EQ(slug->Start(), 0u) << "never before frame 0";
}

TEST(SlugGroupTest, AbsoluteInAndOutStayWithinTheOtherEnd)
{
    SlugPtr const slug = makeSlug(0, 20, 300);
    SlugGroup group(SlugList() << slug);
    // An in point of 500 lies past the out point 300 and stops there; below, an out point of 10
    // stops at the in point 20. A member therefore keeps at least one frame.
    group.setClipInSlugGroup(500);
    EXPECT_EQ(slug->ClipStart(), 300u);
    slug->Trim(20, 300);
    group.setClipOutSlugGroup(10);
    EXPECT_EQ(slug->ClipEnd(), 20u);
}

TEST(SlugGroupTest, EndAtAMembersFirstFrameLeavesOneFrame)
{
    SlugPtr const slug = makeSlug(100, 10, 19);
    SlugGroup group(SlugList() << slug);
    // The member starts at 100, so ending it there would leave nothing; the out point stops at the
    // in point 10.
    group.setSlugEndSlugGroup(100);
    EXPECT_EQ(slug->ClipEnd(), 10u);
    EXPECT_EQ(slug->ClipStart(), 10u);
}

TEST_F(GroupFixture, InPointInAViewerTimelineShiftsLaterMembersAndUndoes)
{
    // Source 100..149 (in 0..49); a linked slug after it at 150..159.
    SlugPtr const source = makeSlug(100, 0, 49);
    SlugPtr const after = makeSlug(150, 0, 9);
    SlugGroup group(SlugList() << source << after);
    watch(group);
    // Frame 110 is 10 frames into the source, so its in point becomes 10. The source stays at 100
    // and the later member closes up by the same 10 frames, from 150 to 140.
    group.setClipInSlugGroupAbsAndShift(false, false, false, source, 110, clipRecord, slugRecord);
    EXPECT_EQ(source->ClipStart(), 10u);
    EXPECT_EQ(source->Start(), 100u) << "keeps the source's old start";
    EXPECT_EQ(after->Start(), 140u);

    // The undo command hands back the old in point, now at timeline frame 90.
    group.setClipInSlugGroupAbsAndShift(false, false, true, source, 90, clipRecord, slugRecord);
    // Frame 90 is 10 frames before the source's start, so the in point goes from 10 back to 0, and
    // the later member moves out again by 10.
    EXPECT_EQ(source->ClipStart(), 0u);
    EXPECT_EQ(source->Start(), 100u);
    EXPECT_EQ(after->Start(), 150u);
}

TEST_F(GroupFixture, InPointBeyondAMemberTakesItOffAndUndoBringsItBack)
{
    SlugPtr const source = makeSlug(100, 0, 99);
    SlugPtr const early = makeSlug(100, 0, 9);
    SlugGroup group(SlugList() << source << early);
    watch(group);
    // With the second flag true the source itself moves to the new in point, 50 frames on. The
    // other member covers only 100 to 109, which lies wholly before 150, so it cannot be trimmed
    // and is taken off.
    group.setClipInSlugGroupAbsAndShift(false, true, false, source, 150, clipRecord, slugRecord);
    EXPECT_EQ(deleted, SlugList() << early);
    EXPECT_EQ(early->ClipStart(), 0u) << "opened to the clip's first frame";
    EXPECT_EQ(source->Start(), 150u);
    EXPECT_EQ(source->ClipStart(), 50u);
    EXPECT_TRUE(group.inTrimDetached().contains(early));

    group.setClipInSlugGroupAbsAndShift(false, true, true, source, 100, clipRecord, slugRecord);
    EXPECT_EQ(added, SlugList() << early);
    EXPECT_EQ(early->Start(), 100u);
    EXPECT_EQ(early->ClipStart(), 0u);
    EXPECT_FALSE(group.inTrimDetached().contains(early));
}

TEST_F(GroupFixture, OutPointBeforeAMemberTakesItOff)
{
    SlugPtr const source = makeSlug(0, 0, 99);
    // This member starts at 80, after the new out point 49. Its clip has 50 frames, which is why
    // it is opened to frame 49 when it is taken off.
    SlugPtr const late = makeSlug(80, 0, 9, 50);
    SlugGroup group(SlugList() << source << late);
    watch(group);
    group.setClipOutSlugGroupAbs(false, false, source, 49, clipRecord, slugRecord);
    EXPECT_EQ(source->ClipEnd(), 49u);
    EXPECT_EQ(deleted, SlugList() << late);
    EXPECT_EQ(late->ClipEnd(), 49u) << "opened to the clip's last frame";
    // The undo gets the same frame 49 as the edit, so the old out points 99 and 9 cannot be worked
    // out from that argument.
    group.setClipOutSlugGroupAbs(false, true, source, 49, clipRecord, slugRecord);
    EXPECT_EQ(source->ClipEnd(), 99u);
    EXPECT_EQ(late->ClipEnd(), 9u);
    EXPECT_EQ(added, SlugList() << late);
}

TEST_F(GroupFixture, EmptyGroupDoesNothingButCountsCommands)
{
    SlugGroup group;
    watch(group);
    group.setMaxCommands(1);
    group.setOffsetSlugGroup(nullptr, 5);
    group.trimSlugGroupDx(nullptr, 1, 1);
    group.setClipInSlugGroupAbsAndShift(false, false, false, makeSlug(0, 0, 9), 5, clipRecord, slugRecord);
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_TRUE(clipRecord->isEmpty());
}

TEST(SlugGroupManagerTest, RemovingAGroupUnlinksItsMembers)
{
    SlugPtr const video = makeSlug(0, 0, 9);
    SlugPtr const audio = makeSlug(0, 0, 9);
    SlugPtr const other = makeSlug(0, 0, 9);
    SlugGroupManager manager;
    manager.addSlugGroup(SlugList() << video << audio);
    manager.addSlugGroup(SlugList() << other);
    ASSERT_EQ(video->getSlugGroup(), audio->getSlugGroup());
    manager.removeSlugGroup(SlugList() << video << audio);
    EXPECT_EQ(manager.getSlugGroups().size(), 1);
    // The two slugs do not go on sharing one group; each gets an empty group of its own, so
    // getSlugGroup can still be dereferenced.
    EXPECT_NE(video->getSlugGroup(), audio->getSlugGroup());
    EXPECT_TRUE(video->getSlugGroup()->isEmpty());
    video->SetOffsetDeltaGroup(7);
    EXPECT_EQ(video->Start(), 7u);
    EXPECT_EQ(audio->Start(), 0u) << "edits no longer reach each other";
}

TEST(SlugGroupManagerTest, RelaysAndBudgetReachEveryGroup)
{
    SlugPtr const a = makeSlug(0, 0, 9);
    SlugPtr const b = makeSlug(0, 0, 9);
    SlugGroupManager manager;
    manager.addSlugGroup(SlugList() << a << b);
    SlugList relayed;
    manager.deleteSlug.connect([&](SlugPtr slug) { relayed.append(slug); });
    TOVA::Clip::ClipShiftMap clips(new QMap<boost::shared_ptr<TOVA::Clip>, long>);
    TOVA::Clip::SlugShiftMap slugs(new QMap<SlugPtr, long>);
    // An out point of -1 lies before both members, so the source itself is taken off too, and the
    // manager passes on two requests.
    b->getSlugGroup()->setClipOutSlugGroupAbs(false, false, b, -1, clips, slugs);
    EXPECT_EQ(relayed.size(), 2);

    // With a budget of 0 the very next group command is dropped.
    manager.setMaxSlugGroupCommands(0);
    a->SetOffsetDeltaGroup(5);
    EXPECT_EQ(a->Start(), 0u);
    manager.joinSlugGroups(a, b);
    EXPECT_EQ(a->getSlugGroup(), b->getSlugGroup());
}

TEST(SlugGroupManagerTest, SlugsOutliveTheirManagerSafely)
{
    SlugPtr const a = makeSlug(0, 0, 9);
    SlugPtr const b = makeSlug(0, 0, 9);
    {
        SlugGroupManager manager;
        manager.addSlugGroup(SlugList() << a << b);
    }
    EXPECT_TRUE(a->getSlugGroup()->isEmpty());
    a->SetSelected(true);
    a->SetOffsetDeltaGroup(3);
    EXPECT_EQ(a->Start(), 3u);
    EXPECT_EQ(b->Start(), 0u);
}

TEST(SlugGroupTest, ASlugLeftInAGroupIsNotLeftPointingAtItWhenItGoes)
{
    SlugPtr const removed = makeSlug(0, 0, 9);
    SlugPtr const replaced = makeSlug(0, 0, 9);
    SlugPtr const kept = makeSlug(0, 0, 9);
    {
        SlugGroup group(SlugList() << removed << replaced);
        group.removeSlugFromGroup(removed);
        // The slug still points at the group that no longer lists it, so the group must also reset
        // such slugs when it is destroyed, not only its current members.
        EXPECT_EQ(removed->getSlugGroup(), &group) << "removing does not change the slug's group";
        group.addSlugsToGroup(SlugList() << kept);
        EXPECT_EQ(group.getGroupSlugList(), SlugList() << kept);
    }
    for (SlugPtr const& slug : {removed, replaced, kept}) {
        EXPECT_TRUE(slug->getSlugGroup()->isEmpty());
        slug->SetSelected(true);
    }
}
