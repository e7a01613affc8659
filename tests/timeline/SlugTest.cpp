/*
 * Pins down how a slug maps a stretch of a clip onto timeline frames. The slug holds the start,
 * while the in and out points of a slug with a clip live in that clip, so slugs sharing a clip
 * share its range. In and out are both inclusive, whereas End is one past the last frame. The
 * tests also cover edits made through the slug's group, the slugs built from marked frames, and
 * how signals with several receivers combine their answers.
 */
#include "timeline/Slug.h"

#include "timeline/SlugGroup.h"
#include "timeline/TimelineTestSupport.h"

#include <gtest/gtest.h>

using namespace TIMELINE;
using pellix::test::makeClip;
using pellix::test::makeSlug;
using pellix::test::TestClipPtr;

TEST(SlugTest, FrameMeasuresFollowTheClipInAndOut)
{
    // In 10 and out 19 are both shown, giving 10 frames at 100 to 109 and an End of 110. Frame 105
    // is 5 frames in, so it shows clip frame 15.
    SlugPtr const slug = makeSlug(100, 10, 19);
    EXPECT_EQ(slug->Duration(), 10u);
    EXPECT_EQ(slug->End(), 110u);
    EXPECT_TRUE(slug->Contains(109));
    EXPECT_FALSE(slug->Contains(110));
    EXPECT_FALSE(slug->Contains(99));
    EXPECT_EQ(slug->timelineFrameToClipFrame(105), 15);
    EXPECT_EQ(slug->clipFrameToTimelineFrame(10), 100);

    // The first slug covers frames 3 to 7 and the second only 3 and 4; the answer is true for the
    // one that reaches past 5.
    Slug wide(nullptr, 3, 0, 4);
    EXPECT_TRUE(wide.ContainedIn(0, 5));
    Slug narrow(nullptr, 3, 0, 1);
    EXPECT_FALSE(narrow.ContainedIn(0, 5));
}

TEST(SlugTest, ShiftAndOffsetNeverGoBeforeFrameZero)
{
    Slug slug(nullptr, 100, 0, 9);
    int changes = 0;
    slug.startChanged.connect([&] { ++changes; });
    slug.Shift(-200);
    EXPECT_EQ(slug.Start(), 0u);
    EXPECT_EQ(changes, 1);
    slug.SetOffset(0);
    EXPECT_EQ(changes, 1) << "an unchanged start emits nothing";
    // The move to 40 is the second change. The negative offset is then held at 0, which differs
    // from 40, so it counts as the third.
    slug.SetOffset(40);
    slug.SetOffset(-5);
    EXPECT_EQ(slug.Start(), 0u);
    EXPECT_EQ(changes, 3);
}

TEST(SlugTest, TrimClampsAndIsSharedBySlugsOfOneClip)
{
    Slug empty(nullptr, 0, 0, 0);
    // The out point 10 lies before the in point 20 and is raised to it. With no clip there is no
    // length to limit the range by.
    EXPECT_TRUE(empty.Trim(20, 10));
    EXPECT_EQ(empty.ClipStart(), 20u);
    EXPECT_EQ(empty.ClipEnd(), 20u);

    TestClipPtr const clip = makeClip(50);
    Slug video(clip, 0, 0, 0);
    Slug audio(clip, 0, 0, 0);
    // The clip has 50 frames, so the last one that can be an out point is 49.
    video.Trim(0, 80);
    EXPECT_EQ(video.ClipEnd(), 49u);
    video.Trim(5, 30);
    EXPECT_EQ(audio.ClipStart(), 5u);
    EXPECT_EQ(audio.ClipEnd(), 30u);
}

TEST(SlugTest, IdOfAnEmptySlugIsKeptAndAClipSlugUsesTheClip)
{
    Slug empty(nullptr, 0, 0, 0);
    // The id is made when none was set, and has to be stored, since a second call must give the
    // same one.
    QString const first = empty.getId();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(empty.getId(), first);
    empty.setId(QStringLiteral("spacer"));
    EXPECT_EQ(empty.getId(), QStringLiteral("spacer"));

    TestClipPtr const clip = makeClip(10);
    Slug slug(clip, 0, 0, 0);
    slug.setId(QStringLiteral("clip-id"));
    EXPECT_EQ(clip->getId(), QStringLiteral("clip-id"));
    EXPECT_EQ(slug.getId(), QStringLiteral("clip-id"));
}

TEST(SlugTest, CopyTakesFlagsRangeAndACopiedClip)
{
    SlugPtr const slug = makeSlug(70, 5, 24);
    slug->SetSelected(true);
    slug->Hide(true);
    slug->setTrackIndex(3);
    SlugPtr const copied = slug->copy(true);
    EXPECT_TRUE(copied->isSelected());
    EXPECT_TRUE(copied->isHidden());
    EXPECT_EQ(copied->Start(), 70u);
    EXPECT_EQ(copied->ClipStart(), 5u);
    EXPECT_EQ(copied->ClipEnd(), 24u);
    // The copy is on no track yet, so it does not take over index 3. It also has a group of its
    // own and is not linked to the slug it came from.
    EXPECT_EQ(copied->getTrackIndex(), -1);
    EXPECT_NE(copied->getClip(), slug->getClip());
    EXPECT_NE(copied->getSlugGroup(), slug->getSlugGroup());
}

TEST(SlugTest, TrimGroupOnItsOwnGroup)
{
    SlugPtr const slug = makeSlug(0, 10, 20);
    EXPECT_FALSE(slug->TrimGroup(10, 20)) << "nothing to change";
    EXPECT_TRUE(slug->TrimGroup(12, 18));
    EXPECT_EQ(slug->ClipStart(), 12u);
    EXPECT_EQ(slug->ClipEnd(), 18u);

    // An empty group: the clip is trimmed, nothing else happens.
    slug->setEmptySlugGroup();
    // Here the call goes by the clip, since the emptied group has no member to trim.
    EXPECT_TRUE(slug->TrimGroup(1, 2));
    EXPECT_EQ(slug->ClipStart(), 1u);

    Slug empty(nullptr, 0, 3, 4);
    empty.setEmptySlugGroup();
    EXPECT_TRUE(empty.TrimGroup(7, 9));
    EXPECT_EQ(empty.ClipStart(), 3u) << "an empty slug without members is left alone";
}

TEST(SlugTest, TrimGroupMovesEmptyMembersAlong)
{
    SlugPtr const slug = makeSlug(100, 10, 20);
    SlugPtr const spacer(new Slug(nullptr, 100, 10, 20));
    // The spacer has no clip whose range could be shared, so the group edit must change it
    // directly. The in point moves from 10 to 15, and the spacer's start follows by the same 5
    // frames to 105.
    SlugGroup group(SlugList() << slug << spacer);
    EXPECT_TRUE(slug->TrimGroup(15, 25));
    EXPECT_EQ(spacer->Start(), 105u);
    EXPECT_EQ(spacer->ClipStart(), 15u);
    EXPECT_EQ(spacer->ClipEnd(), 25u);
}

TEST(SlugTest, SizesHonourLoadingAndSelection)
{
    SlugPtr const slug = makeSlug(0, 0, 9);
    // With true the test clip adds nothing to the maximum and 0 x 0 remains; with false its size
    // counts.
    EXPECT_EQ(slug->maxSourcesize(true), QSize(0, 0));
    EXPECT_EQ(slug->maxSourcesize(false), QSize(4096, 2160));
    slug->SetSelected(true);
    EXPECT_EQ(slug->minFramesize(true), QSize(1920, 1080));
    Slug empty(nullptr, 0, 0, 0);
    // A minimum over no clips keeps its starting value, the largest int, so it never wins a
    // comparison with a real size.
    EXPECT_EQ(empty.minFramesize(false), QSize(2147483647, 2147483647));
}

TEST(SlugTest, MarkedFramesLieBackToBack)
{
    TestClipPtr const clip = makeClip(100);
    clip->markedRanges = {{20, 29}, {50, 54}};
    Slug slug(clip, 0, 0, 0);
    unsigned long position = 0;
    SlugList const marked = slug.getMarkedFramesAsSlugs(position);
    ASSERT_EQ(marked.size(), 2);
    EXPECT_EQ(marked.at(0)->Start(), 0u);
    EXPECT_EQ(marked.at(1)->Start(), 10u);
    EXPECT_EQ(marked.at(1)->ClipStart(), 50u);
    EXPECT_EQ(position, 15u);
}

// A slug showing frames 30-59 of its clip: a mark before or after that range is a frame the sequence never
// shows, one that runs past its end gives what is inside, and a frame marked twice comes out once; the
// frames lie in the order the slug shows them, whatever the order of the marks.
TEST(SlugTest, OnlyTheMarkedFramesTheSlugShowsComeOutOnceInItsOrder)
{
    TestClipPtr const clip = makeClip(100);
    clip->setInAndOut(30, 59);
    clip->markedRanges = {{5, 5}, {40, 40}, {55, 64}, {35, 37}, {40, 40}, {36, 41}, {70, 70}, {25, 30}};
    // The 0, 0 given here does not replace the clip's own range, 30 to 59. Within it the marks
    // leave 30, 35 to 41 and 55 to 59, which is 13 frames, so the position goes from 7 to 20. The
    // overlap of 35 to 37 with 36 to 41 gives two slugs, the second starting at 38.
    Slug slug(clip, 200, 0, 0);
    unsigned long position = 7;
    SlugList const marked = slug.getMarkedFramesAsSlugs(position);
    std::vector<std::tuple<unsigned long, unsigned long, unsigned long>> got;
    for (SlugPtr const& s : marked)
        got.emplace_back(s->Start(), s->ClipStart(), s->ClipEnd());
    EXPECT_EQ(got, (std::vector<std::tuple<unsigned long, unsigned long, unsigned long>>{
                       {7, 30, 30}, {8, 35, 37}, {11, 38, 41}, {15, 55, 59}}));
    EXPECT_EQ(position, 20u);
}

TEST(SlugTest, ItsOwnGroupDoesNotKeepItAlive)
{
    // The group hands out owning pointers but must not store one, or slug and group would keep
    // each other alive and the weak pointer would not expire.
    boost::weak_ptr<Slug> watched;
    {
        SlugPtr const slug = makeSlug(0, 0, 9);
        watched = slug;
        ASSERT_EQ(slug->getSlugGroup()->getGroupSlugList().size(), 1);
        EXPECT_EQ(slug->getSlugGroup()->getGroupSlugList().first(), slug) << "members are handed out owned";
    }
    EXPECT_TRUE(watched.expired());
}

TEST(SlugTest, ReplacedClipTakesTheRangeAndIsFollowed)
{
    SlugPtr const slug = makeSlug(0, 10, 19);
    int replaced = 0;
    slug->clipReplaced.connect([&] { ++replaced; });
    TestClipPtr const old = boost::static_pointer_cast<pellix::test::TimelineTestClip>(slug->getClip());
    TestClipPtr const clip = makeClip(100);
    slug->replaceClip(clip);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(clip->getIn(), 10);
    EXPECT_EQ(clip->getOut(), 19);
    bool asked = false;
    slug->aboutToClose.connect([&] {
        asked = true;
        return false;
    });
    // The receiver that refuses to close is connected to the slug, so the old clip can answer true
    // only if its link to the slug was cut by the replacement.
    EXPECT_TRUE(old->aboutToClose()) << "the old clip no longer reaches the slug";
    EXPECT_FALSE(asked);
    EXPECT_FALSE(clip->aboutToClose());
    EXPECT_TRUE(asked);
}

TEST(SlugTest, CombinersAskInOrder)
{
    Slug slug(nullptr, 0, 0, 0);
    EXPECT_EQ(slug.getMaxSlugTrimLeftLimit(), 0u) << "no receiver answers 0";
    slug.getMaxSlugTrimLeftLimit.connect([] { return 7ul; });
    slug.getMaxSlugTrimLeftLimit.connect([] { return 9ul; });
    // The first receiver's answer wins, so the 9 is not used. aboutToClose below stops at the
    // first refusal instead, which is why only one of its two receivers is asked.
    EXPECT_EQ(slug.getMaxSlugTrimLeftLimit(), 7u);

    EXPECT_TRUE(slug.aboutToClose());
    int asked = 0;
    slug.aboutToClose.connect([&] {
        ++asked;
        return false;
    });
    slug.aboutToClose.connect([&] {
        ++asked;
        return true;
    });
    EXPECT_FALSE(slug.aboutToClose());
    EXPECT_EQ(asked, 1);
}
