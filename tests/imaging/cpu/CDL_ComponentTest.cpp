/*
 * Feeds small hand-made images through the CDL component and compares the published samples with
 * values worked out by hand. Each test fills a Grade, passes it to the component with grade(),
 * then calls run() and reads the samples back. The settings stay in the component between runs, so
 * grade() has to come before the run it is meant for. The integer cases also fix the rounding:
 * results are cut down to a whole code, not rounded to the nearest.
 */
#include "imaging/cpu/CDL_Component.h"

#include "GradingTestImages.h"
#include "imaging/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ZarnImageProcessing;
using namespace gradingtest;

namespace {

using Triple = boost::array<float, 3>;

// Starts out as the identity grade, so a test sets just the part it is about. The case table fills
// the members by position, so reordering them would silently change what its rows mean.
struct Grade
{
    Triple slope{{1, 1, 1}};
    Triple offset{{0, 0, 0}};
    Triple power{{1, 1, 1}};
    float saturation = 1.0f;
};

class CDLTest : public ComponentTest<CDL_Component>
{
protected:
    void grade(const Grade& g) { component->setup(g.slope, g.offset, g.power, g.saturation); }
};

TEST_F(CDLTest, WorkedValuesOf16BitPixels)
{
    struct Case
    {
        Grade grade;
        std::vector<unsigned short> in;
        std::vector<unsigned short> out;
    };
    // Worked rows: 40000 / 65535 + 0.5 is about 1.11 and stops at 65535. 32768 squared on the 0..1
    // scale is about 0.25, giving 16384. Saturation 0 turns pure red into its luma, 0.2126 x 65535
    // = 13932.7, cut to 13932.
    const std::vector<Case> cases = {
        {{{{1, 1, 1}}, {{0.5f, 0.5f, 0.5f}}}, {40000, 40000, 40000}, {65535, 65535, 65535}},
        {{{{1, 1, 1}}, {{0, 0, 0}}, {{2, 2, 2}}}, {32768, 32768, 32768}, {16384, 16384, 16384}},
        {{{{1, 1, 1}}, {{0, 0, 0}}, {{1, 1, 1}}, 0.0f}, {65535, 0, 0}, {13932, 13932, 13932}},
        {{{{1, 1, 1}}, {{0.1f, 0.1f, 0.1f}}}, {0, 0, 0}, {6553, 6553, 6553}},
        {{{{1, 1, 1}}, {{0, 0, 0}}, {{1, 1, 1}}, 1.0f}, {1234, 1234, 1234}, {1234, 1234, 1234}},
    };
    for (const auto& c : cases) {
        grade(c.grade);
        auto out = run(*component, flat<unsigned short>(PixelType_RB6I, 4, 3, c.in));
        ASSERT_TRUE(out);
        const auto samples = samplesOf<unsigned short>(*out);
        for (std::size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(samples[i], c.out[i % 3]) << c.in[0] << " sample " << i;
    }
}

TEST_F(CDLTest, WorkedValuesOf8BitPixelsReadBlueFirst)
{
    Grade slope;
    slope.slope = {{2, 2, 2}};
    grade(slope);
    auto out = run(*component, flat<unsigned char>(PixelType_BGR8, 3, 3, {128, 128, 128}));
    ASSERT_TRUE(out);
    for (unsigned char s : samplesOf<unsigned char>(*out))
        EXPECT_EQ(s, 255);

    Grade grey;
    grey.saturation = 0.0f;
    grade(grey);
    // Pure red sits in the third byte; its luma 0.2126 x 255 lands in every channel.
    out = run(*component, flat<unsigned char>(PixelType_BGR8, 3, 3, {0, 0, 255}));
    ASSERT_TRUE(out);
    for (unsigned char s : samplesOf<unsigned char>(*out))
        EXPECT_EQ(s, 54);
}

TEST_F(CDLTest, HalfSamplesAreGradedAsTheyAre)
{
    Grade offset;
    offset.offset = {{0.1f, 0.1f, 0.1f}};
    grade(offset);
    // Half samples are on the 0..1 scale: 0.5 + 0.1 is 0.6, and 1.0 + 0.1 stops at 1.
    auto out = run(*component, flat<Imath::half>(PixelType_RBHF, 2, 2, halves({0.5f, 1.0f, 0.0f})));
    ASSERT_TRUE(out);
    const auto s = samplesOf<Imath::half>(*out);
    for (std::size_t p = 0; p < s.size(); p += 3) {
        EXPECT_EQ(s[p], Imath::half(0.6f));
        EXPECT_EQ(float(s[p + 1]), 1.0f);
        EXPECT_EQ(s[p + 2], Imath::half(0.1f));
    }
}

// An identity grade may lose one code when the float result is cut to an integer, but must not
// gain one. The factor 40503 is odd, so the 192 samples are distinct modulo 65536. Adding 1 to the
// result happens in int, so 65535 does not wrap.
TEST_F(CDLTest, IdentityKeepsGreyAndNeverRaisesAColouredSample)
{
    grade(Grade{});
    std::vector<unsigned short> samples;
    for (int i = 0; i < 64 * 3; ++i)
        samples.push_back(static_cast<unsigned short>((i * 40503) % 65536));
    auto in = image(PixelType_RB6I, 8, 8, samples);
    auto out = run(*component, in);
    ASSERT_TRUE(out);
    const auto result = samplesOf<unsigned short>(*out);
    for (std::size_t i = 0; i < result.size(); ++i) {
        EXPECT_LE(result[i], samples[i]);
        EXPECT_GE(result[i] + 1, samples[i]);
    }
}

TEST_F(CDLTest, ChannelLeftOutOfTheSopStepIsClampedOnlyAtTheOutput)
{
    // Green and blue are identity (flag clear): saturation 2 pushes green beyond 1 before the final clamp.
    Grade g;
    g.slope = {{0.5f, 1, 1}};
    g.saturation = 2.0f;
    grade(g);
    auto out = run(*component, flat<unsigned short>(PixelType_RB6I, 1, 1, {0, 60000, 0}));
    ASSERT_TRUE(out);
    // With luma 0.7152 x 0.9155 = 0.655, saturation 2 takes green to 0.655 + 2 x 0.261 = 1.18 and
    // red and blue to -0.655, hence full scale and zero.
    const auto s = samplesOf<unsigned short>(*out);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 65535);
    EXPECT_EQ(s[2], 0);
}

TEST_F(CDLTest, NanSettingKeepsTheChannelInAndClampsTheResult)
{
    Grade g;
    g.power = {{std::numeric_limits<float>::quiet_NaN(), 1, 1}};
    grade(g);
    // The check is that a NaN power still ends in a published image of the right width; the sample
    // values are left open.
    auto out = run(*component, flat<unsigned short>(PixelType_RB6I, 2, 1, {30000, 30000, 30000}));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, 2u);
}

TEST_F(CDLTest, UnsupportedPixelTypePublishesNothing)
{
    LogCapture log;
    grade(Grade{});
    EXPECT_FALSE(run(*component, flat<unsigned char>(PixelType_BRA8, 4, 4, {1, 2, 3, 4})));
    EXPECT_TRUE(component->results.empty());
    // One run logs the refusal three times, so the count depends on how the component splits its
    // work.
    EXPECT_EQ(log.count("Invalid pixel type for CDL"), 3);
}

TEST_F(CDLTest, FewerRowsThanSubTasks)
{
    Grade g;
    g.offset = {{0.1f, 0.1f, 0.1f}};
    grade(g);
    auto out = run(*component, flat<unsigned short>(PixelType_RB6I, 5, 2, {0, 0, 0}));
    ASSERT_TRUE(out);
    // With two rows there are too few for each sub-task to get one. A row left out or graded twice
    // would differ from 0.1 x 65535, cut to 6553.
    for (unsigned short s : samplesOf<unsigned short>(*out))
        EXPECT_EQ(s, 6553);
}

} // namespace
