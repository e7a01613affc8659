/*
 * Checks the text that a parameter block prints about itself, first with nothing set and then with
 * its fields filled in by hand.
 */
#include "imaging/core/HostImageParameter.h"

#include <gtest/gtest.h>

using namespace ZarnImageProcessing;

TEST(HostImageParameterTest, StartsEmptyAndDescribesItself)
{
    HostImageParameter image;
    EXPECT_FALSE(image.buffer);
    EXPECT_EQ(image.about(),
              "HostImageParameter(width=0,height=0,stride=0,numChannels=0,bitDepth=0,pixelType=0,"
              "pixelSize=0,bufferSize=0)");
    image.width = 4096;
    image.height = 2160;
    image.numChannels = 3;
    image.bitDepth = 16;
    image.pixelType = PixelType_RB6I;
    image.pixelSize = 6;
    image.bufferSize = 4096ull * 2160 * 6;
    // Stride was never assigned and must still print as 0: nothing is derived from width and
    // pixelSize.
    EXPECT_EQ(image.about(), "HostImageParameter(width=4096,height=2160,stride=0,numChannels=3,bitDepth=16,"
                             "pixelType=1380070985,pixelSize=6,bufferSize=53084160)");
}
