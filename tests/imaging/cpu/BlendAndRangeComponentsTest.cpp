/*
 * Feeds tiny images to the blend and the range component and checks samples, names, status codes
 * and refusal reasons. Inputs go in through addParameter, process does the work, and the output is
 * read from results. The context owns the memory pool, so resetting that pool is how the tests
 * provoke an out-of-memory failure. The two components differ in what they leave behind: the blend
 * empties its parameter sets on success, while the range component keeps them.
 */
#include "CpuComponentFixture.h"

#include "imaging/core/ImageProcCS.h"
#include "imaging/cpu/Hdr_SimpleBlend_Component.h"
#include "imaging/cpu/RestrictedRange_Component.h"

#include <gtest/gtest.h>

#include <Imath/half.h>

#include <string>
#include <vector>

using namespace ZarnImageProcessing;
using namespace CpuComponentFixture;

namespace {

// Runs one complete blend and returns its image, or an empty pointer if the second process call
// refuses. The first call is made with one input to show that an early call reports false without
// spoiling the later one.
boost::shared_ptr<HostImageParameter> blend(Context& context, float bias,
                                            boost::shared_ptr<HostImageParameter> a,
                                            boost::shared_ptr<HostImageParameter> x)
{
    auto component = boost::make_shared<Hdr_SimpleBlend_Component>(&context);
    component->setup({bias});
    component->addParameter(a);
    EXPECT_FALSE(component->process()) << "not ready with one exposure";
    component->addParameter(x);
    if (!component->process())
        return {};
    EXPECT_TRUE(component->parameterSets.empty());
    return boost::dynamic_pointer_cast<HostImageParameter>(component->results.at(0));
}

} // namespace

TEST(HdrSimpleBlendComponentTest, WeightsByType)
{
    Context context(0);
    // The first blend needs memory from the pool, so priming comes before it.
    primePool(context, 4 * 8);
    // 16-bit, bias 0: the truncated mean; a bias beyond 1 clamps at 0 and at full scale.
    auto out = blend(context, 0.0f, imageOf<std::uint16_t>(PixelType_RB6I, 1, 1, 3, {1000, 0, 65535}),
                     imageOf<std::uint16_t>(PixelType_RB6I, 1, 1, 3, {2001, 0, 65535}));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->name, "HDR Simple Blend Image");
    EXPECT_EQ(sampleVector<std::uint16_t>(*out), (std::vector<std::uint16_t>{1500, 0, 65535}));
    // The weights are (1 + bias) / 2 for A and (1 - bias) / 2 for X, so bias 3 gives 2A - X. The
    // first sample becomes 80000 and is held at 65535; the second becomes 200 - 60000 and is held
    // at 0.
    out = blend(context, 3.0f, imageOf<std::uint16_t>(PixelType_RB6I, 1, 1, 3, {40000, 100, 0}),
                imageOf<std::uint16_t>(PixelType_RB6I, 1, 1, 3, {0, 60000, 0}));
    EXPECT_EQ(sampleVector<std::uint16_t>(*out), (std::vector<std::uint16_t>{65535, 0, 0}));

    // 8-bit BGRA, bias 0.5: 0.75 A + 0.25 X, alpha forced opaque.
    out = blend(context, 0.5f, imageOf<std::uint8_t>(PixelType_BRA8, 1, 1, 4, {200, 200, 200, 7}),
                imageOf<std::uint8_t>(PixelType_BRA8, 1, 1, 4, {100, 100, 100, 9}));
    EXPECT_EQ(sampleVector(*out), (std::vector<std::uint8_t>{175, 175, 175, 255}));
    out = blend(context, 0.0f, imageOf<std::uint16_t>(PixelType_RGBA, 1, 1, 4, {2, 2, 2, 0}),
                imageOf<std::uint16_t>(PixelType_RGBA, 1, 1, 4, {4, 4, 4, 0}));
    EXPECT_EQ(sampleVector<std::uint16_t>(*out), (std::vector<std::uint16_t>{3, 3, 3, 65535}));

    // Half, bias 1: A alone, its negative samples at 0.
    auto h = [](float v) { return Imath::half(v).bits(); };
    // 70000 is beyond the half range and converts to infinity, so the third sample checks that
    // infinity is brought down to 65504, the largest finite half. The 9.0 samples of X would show
    // up if its weight were not zero.
    out = blend(context, 1.0f,
                imageOf<std::uint16_t>(PixelType_RBHF, 1, 1, 3, {h(0.25f), h(-1.0f), h(70000.0f)}),
                imageOf<std::uint16_t>(PixelType_RBHF, 1, 1, 3, {h(9.0f), h(9.0f), h(9.0f)}));
    EXPECT_EQ(sampleVector<std::uint16_t>(*out),
              (std::vector<std::uint16_t>{h(0.25f), h(0.0f), h(65504.0f)}));

    // Packed 10-bit: R, G, B fields blended alike.
    auto word = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        // Red takes the top ten bits, then green, then blue, with the lowest two bits left at
        // zero. The bytes are stored highest first, whatever the byte order of the host.
        const std::uint32_t v = r << 22 | g << 12 | b << 2;
        return std::vector<std::uint8_t>{std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                                         std::uint8_t(v)};
    };
    auto a = imageOf<std::uint8_t>(PixelType_DP0B, 1, 1, 1, word(100, 1023, 0));
    auto x = imageOf<std::uint8_t>(PixelType_DP0B, 1, 1, 1, word(301, 1023, 0));
    // Red is (100 + 301) / 2 = 200.5, truncated to 200. Green at 1023 and blue at 0 would reveal a
    // carry or a borrow between neighbouring fields.
    out = blend(context, 0.0f, a, x);
    ASSERT_TRUE(out);
    EXPECT_EQ(sampleVector(*out), word(200, 1023, 0));
}

// A refused frame says why with the error the graph reports, not on the standard error stream.
TEST(HdrSimpleBlendComponentTest, RefusalsCarryTheirReason)
{
    Context context(0);
    auto small = imageOf<std::uint8_t>(PixelType_BGR8, 1, 1, 3, {1, 2, 3});
    auto wide = makeImage(PixelType_BGR8, 2, 1, 3, 1, countingByte);
    auto floats = makeImage(PixelType_BRAF, 1, 1, 4, 4, countingByte);
    struct Case
    {
        std::vector<boost::shared_ptr<HostImageParameter>> inputs;
        std::string reason;
    } const cases[] = {
        {{small, wide}, "A and X images differ in size or type"},
        {{small, imageOf<std::uint16_t>(PixelType_RB6I, 1, 1, 3, {1, 2, 3})},
         "A and X images differ in size or type"},
        {{floats, floats},
         "Unsupported pixeltype " + std::to_string(PixelType_BRAF) + " for Hdr_SimpleBlend_Component"},
        {{small, small, small}, "Bad number of parameters"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.reason);
        auto component = boost::make_shared<Hdr_SimpleBlend_Component>(&context);
        for (auto const& input : c.inputs)
            component->addParameter(input);
        // GoogleTest permits one stderr capture at a time, so each pass ends its capture before
        // the next begins.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(component->process());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(component->details(), c.reason);
    }
    // This comes after the loop because the cases share the context. The inputs now match in size
    // and type, which leaves the missing pool as the reason for failure.
    context.memoryPool.reset();
    auto starved = boost::make_shared<Hdr_SimpleBlend_Component>(&context);
    starved->addParameter(small);
    starved->addParameter(small);
    EXPECT_FALSE(starved->process());
    EXPECT_EQ(starved->getStatusMajor(), ImageProcCS_OutOfMemory);
    EXPECT_TRUE(starved->results.empty());
}

TEST(RestrictedRangeComponentTest, MapsEverySampleIntoTheLegalRange)
{
    Context context(0);
    primePool(context, 7 * 4);
    auto range = boost::make_shared<RestrictedRange_Component>(&context);
    // The 8-bit mapping is 16 + v * 219 / 255, truncated: 128 gives 125.93 and is stored as 125.
    // Samples four and eight are alpha, and they are mapped like the colours.
    auto eight = imageOf<std::uint8_t>(PixelType_BRA8, 2, 1, 4, {0, 1, 2, 127, 128, 254, 255, 255});
    eight->name = "frame";
    range->addParameter(eight);
    ASSERT_TRUE(range->process());
    auto out = boost::dynamic_pointer_cast<HostImageParameter>(range->results.at(0));
    EXPECT_EQ(out->name, "frame");
    EXPECT_EQ(sampleVector(*out), (std::vector<std::uint8_t>{16, 16, 17, 125, 125, 234, 235, 235}));
    EXPECT_EQ(range->parameterSets.size(), 1u) << "parameters are left as given";

    auto sixteen = boost::make_shared<RestrictedRange_Component>(&context);
    // For 16 bits the results follow 4096 + v * 219 / 256, a slightly different slope from the
    // 8-bit one. So 256 becomes 4096 + 219 = 4315, and 65535 ends at 60159, not 60160.
    sixteen->addParameter(
        imageOf<std::uint16_t>(PixelType_RGBA, 2, 1, 4, {0, 1, 256, 65280, 65535, 65535, 0, 0}));
    ASSERT_TRUE(sixteen->process());
    out = boost::dynamic_pointer_cast<HostImageParameter>(sixteen->results.at(0));
    EXPECT_EQ(sampleVector<std::uint16_t>(*out),
              (std::vector<std::uint16_t>{4096, 4096, 4315, 59941, 60159, 60159, 4096, 4096}));
}

TEST(RestrictedRangeComponentTest, HalfPassesAndOthersAreRefused)
{
    Context context(0);
    auto half = makeImage(PixelType_RBHF, 1, 1, 3, 2, countingByte);
    auto range = boost::make_shared<RestrictedRange_Component>(&context);
    range->addParameter(half);
    ASSERT_TRUE(range->process());
    // Comparing the pointers shows that the very same image is passed on, not a copy with equal
    // samples.
    EXPECT_EQ(range->results.at(0), half);
    for (PixelType type : {PixelType_BRAF, PixelType_RGBF, PixelType_DP0B}) {
        auto refused = boost::make_shared<RestrictedRange_Component>(&context);
        refused->addParameter(makeImage(type, 1, 1, 4, 4, countingByte));
        EXPECT_FALSE(refused->process());
        EXPECT_TRUE(refused->results.empty());
    }
    context.memoryPool.reset();
    auto starved = boost::make_shared<RestrictedRange_Component>(&context);
    // BGR8 is not among the refused types above, so the failure can be put down to the pool that
    // was just reset.
    starved->addParameter(makeImage(PixelType_BGR8, 1, 1, 3, 1, countingByte));
    EXPECT_FALSE(starved->process());
    EXPECT_EQ(starved->getStatusMajor(), ImageProcCS_OutOfMemory);
}
