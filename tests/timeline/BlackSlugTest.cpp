/*
 * A black slug is a one-frame black clip at timeline position 0, loaded from the start, whose
 * frame list gives clip frame 0.
 */
#include "timeline/BlackSlug.h"

#include "frames/FrameRequest.h"
#include "frames/TovaZarnImage.h"
#include "timeline/TimeLine_Core.h"

#include <gtest/gtest.h>

TEST(BlackSlugTest, ABlackSlugLiesAtZeroOverABlackClip)
{
    TIMELINE::BlackSlug black;
    EXPECT_TRUE(black.isBlackSlug());
    EXPECT_EQ(black.Start(), 0u);
    EXPECT_EQ(black.Duration(), 1u);
    ASSERT_TRUE(black.getClip());
    EXPECT_EQ(black.getClip()->getClipType(), 1);
    EXPECT_TRUE(black.getClip()->is_loaded());
}

TEST(BlackSlugTest, AFrameListHoldsOneBlackFrameOfClipFrameZero)
{
    TIMELINE::BlackSlug black;
    boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline(new TIMELINE::TimeLine_Core(false));
    // Position 250 lies far beyond the slug's duration of 1, yet the list still holds one image,
    // numbered 0 and not 250.
    TOVA::FrameList const list = black.getFrameList(TIMELINE::frame_t(timeline, 250));
    ASSERT_EQ(list.size(), 1);
    ASSERT_TRUE(list.first().image);
    EXPECT_EQ(list.first().image->getFrameNumber(), 0);
}
