#include "ui/timeline/TrackScale.h"

#include <gtest/gtest.h>

TEST(TrackScaleTest, MapsFramesAndTruncatesPixelsTowardZero)
{
    TrackScale scale;
    EXPECT_EQ(scale.getScale(), 1.0);
    EXPECT_EQ(scale.mapToModel(2.9), 2);
    EXPECT_EQ(scale.mapToModel(-0.5), 0);
    EXPECT_EQ(scale.mapToModel(-1.5), -1);

    scale.setScale(2.5);
    EXPECT_EQ(scale.mapToView(4), 10.0);
    EXPECT_EQ(scale.mapToModel(9.99), 3);
    // A frame past the signed range still maps as an unsigned count.
    EXPECT_GT(scale.mapToView(static_cast<unsigned long>(-1)), 0.0);
}
