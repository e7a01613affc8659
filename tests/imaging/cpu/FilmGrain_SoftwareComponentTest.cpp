/*
 * Checks the grain component through properties of its output, since the grain itself is
 * pseudo-random. The frame number and grain size give two seeds, the seeds fix the grain field,
 * and the field is scaled by the ratio of output to source width before it is mixed into the
 * image. Equal settings must therefore repeat the same grain, and another frame must change it.
 * Settings are given by setup() before each run, with the frame first.
 */
#include "imaging/cpu/FilmGrain_SoftwareComponent.h"

#include "GradingTestImages.h"
#include "imaging/core/LogCapture.h"

#include <gtest/gtest.h>

using namespace ZarnImageProcessing;
using namespace gradingtest;

namespace {

class FilmGrainTest : public ComponentTest<FilmGrain_SoftwareComponent>
{
protected:
    // Passes the image's own size as the source size, so the width ratio is 1 and the grain size
    // alone sets the scale.
    boost::shared_ptr<HostImageParameter> grain(int frame, const boost::shared_ptr<HostImageParameter>& in,
                                                float size = 1.0f, float strength = 1.0f, float chroma = 0.5f)
    {
        component->setup(frame, static_cast<int>(in->width), static_cast<int>(in->height), size, strength,
                         chroma, 0.5f, 0.0f, 0.0f);
        return run(*component, in);
    }
};

TEST_F(FilmGrainTest, SeedsComeFromFrameAndGrainSize)
{
    struct Case
    {
        int frame;
        float size;
        std::uint16_t first, second;
    };
    // The generator's steps from the low 16 bits of floor((frame + 1) x size x 5000): 5000, 10000,
    // 162500 (31428 kept) and 150000 (18928 kept), worked out by hand from the rule-30 step.
    const std::vector<Case> cases = {
        {0, 1.0f, 15965, 57810}, {1, 1.0f, 31929, 50088}, {12, 2.5f, 17071, 59049}, {99, 0.3f, 32521, 49312}};
    for (const auto& c : cases) {
        std::uint16_t first = 0, second = 0;
        FilmGrain_SoftwareComponent::seeds(c.frame, c.size, first, second);
        EXPECT_EQ(first, c.first) << c.frame;
        EXPECT_EQ(second, c.second) << c.frame;
    }
}

TEST_F(FilmGrainTest, SameFrameSameGrainOtherFrameOtherGrain)
{
    auto in = flat<unsigned short>(PixelType_RB6I, 64, 36, {30000, 30000, 30000});
    auto first = grain(5, in);
    ASSERT_TRUE(first);
    const auto a = samplesOf<unsigned short>(*first);
    auto again = grain(5, in);
    ASSERT_TRUE(again);
    EXPECT_EQ(samplesOf<unsigned short>(*again), a);
    auto next = grain(6, in);
    ASSERT_TRUE(next);
    EXPECT_NE(samplesOf<unsigned short>(*next), a);
    // Without this comparison with the input, a component that added no grain would still pass the
    // repeat check.
    EXPECT_NE(a, samplesOf<unsigned short>(*in));
}

TEST_F(FilmGrainTest, ChromaZeroMovesTheThreeChannelsTogether)
{
    auto out = grain(3, flat<unsigned char>(PixelType_BGR8, 40, 30, {128, 128, 128}), 1.0f, 1.0f, 0.0f);
    ASSERT_TRUE(out);
    const auto s = samplesOf<unsigned char>(*out);
    // Equal channels alone would also hold for an untouched grey image, so at least one sample
    // must have left 128.
    bool moved = false;
    for (std::size_t i = 0; i < s.size(); i += 3) {
        ASSERT_EQ(s[i], s[i + 1]) << i;
        ASSERT_EQ(s[i], s[i + 2]) << i;
        moved = moved || s[i] != 128;
    }
    EXPECT_TRUE(moved);
}

TEST_F(FilmGrainTest, BlackStaysBlackAndWhiteLosesAtMostOneCode)
{
    auto black = grain(1, flat<unsigned char>(PixelType_BGR8, 50, 20, {0, 0, 0}));
    ASSERT_TRUE(black);
    for (unsigned char s : samplesOf<unsigned char>(*black))
        ASSERT_EQ(s, 0);
    auto white = grain(1, flat<unsigned char>(PixelType_BGR8, 50, 20, {255, 255, 255}));
    ASSERT_TRUE(white);
    for (unsigned char s : samplesOf<unsigned char>(*white))
        ASSERT_GE(s, 254);
}

TEST_F(FilmGrainTest, GrainFollowsTheOutputToSourceWidthRatio)
{
    // Half the source width at grain size 2 gives a grain scale of exactly 1: the field is still scaled.
    auto in = flat<unsigned short>(PixelType_RB6I, 32, 18, {20000, 20000, 20000});
    // The source is 64 wide and the image 32, so the scale is 32 / 64 x 2 = 1. A shortcut that
    // skips scaling or grain at that value would be caught by the last comparison.
    component->setup(0, 64, 36, 2.0f, 1.0f, 0.3f, 0.0f, 0.0f, 0.0f);
    auto out = run(*component, in);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, 32u);
    EXPECT_NE(samplesOf<unsigned short>(*out), samplesOf<unsigned short>(*in));
}

TEST_F(FilmGrainTest, HalfImagesTakeAFullScaleOfOne)
{
    auto out = grain(2, flat<Imath::half>(PixelType_RBHA, 30, 20, halves({0.5f, 0.5f, 0.5f})));
    ASSERT_TRUE(out);
    // The wide tolerance leaves room for full-strength grain but not for a result on an integer
    // scale such as 0..255.
    for (Imath::half s : samplesOf<Imath::half>(*out))
        ASSERT_NEAR(float(s), 0.5f, 0.25f);
}

TEST_F(FilmGrainTest, NoGrainSizeOrSourceWidthIsRefused)
{
    LogCapture log;
    auto in = flat<unsigned char>(PixelType_BGR8, 8, 8, {1, 2, 3});
    // Zero and negative grain sizes and a zero source width are each refused before any grain is
    // made; the width is a divisor in the scale. The capture spans the three runs, so one message
    // per run adds up to 3.
    component->setup(0, 8, 8, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(run(*component, in));
    component->setup(0, 0, 8, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(run(*component, in));
    component->setup(0, 8, 8, -2.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(run(*component, in));
    EXPECT_EQ(log.count("=== Film Grain Effect: refused grain size"), 3);
}

TEST_F(FilmGrainTest, UnsupportedPixelTypeIsRefused)
{
    LogCapture log;
    EXPECT_FALSE(grain(0, flat<unsigned char>(PixelType_BRA8, 8, 8, {1, 2, 3, 4})));
    EXPECT_TRUE(component->results.empty());
    // The refusal is logged once for the whole run, not once per sub-task.
    EXPECT_EQ(log.count("Unsupported pixel type to image."), 1);
}

} // namespace
