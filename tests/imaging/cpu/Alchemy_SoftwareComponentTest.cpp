/*
 * Runs the component over small images with known pixels and compares the output samples with
 * values worked out beforehand. The fixture supplies the component and its context. A test calls
 * setup with a strength, then hands an image to run, which gives back an output image or, on
 * refusal, an empty result. Integer samples are expected to be truncated, while half samples are
 * used at their own scale.
 */
#include "imaging/cpu/Alchemy_SoftwareComponent.h"

#include "GradingTestImages.h"
#include "imaging/core/LogCapture.h"

#include <gtest/gtest.h>

using namespace ZarnImageProcessing;
using namespace gradingtest;

namespace {

struct AlchemyCase
{
    float strength;
    std::vector<unsigned char> in;
    std::vector<unsigned char> out;
};

using AlchemyTest = ComponentTest<Alchemy_SoftwareComponent>;

TEST_F(AlchemyTest, WorkedValuesOf8BitPixels)
{
    // The grey rows fit s(x) = 3x² - 2x³ with x = value / 255. For 64 at strength 1, s gives
    // 40.12, stored as 40. Strength -1 moves the same distance the other way: 2 * 64 - 40.12 =
    // 87.88, stored as 87, so rounding to nearest would fail here.
    const std::vector<AlchemyCase> cases = {
        {1.0f, {128, 128, 128}, {128, 128, 128}},
        {1.0f, {64, 64, 64}, {40, 40, 40}},
        {-1.0f, {64, 64, 64}, {87, 87, 87}},
        {1.0f, {192, 192, 192}, {215, 215, 215}},
        {-1.0f, {192, 192, 192}, {168, 168, 168}},
        {0.5f, {50, 100, 200}, {48, 97, 198}},
        {-0.5f, {50, 100, 200}, {51, 102, 201}},
        {1.0f, {0, 0, 255}, {0, 0, 255}},
        {1.0f, {0, 0, 0}, {0, 0, 0}},
        {-1.0f, {255, 255, 255}, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        component->setup(c.strength);
        auto out = run(*component, flat<unsigned char>(PixelType_BGR8, 5, 4, c.in));
        ASSERT_TRUE(out) << c.strength;
        const auto samples = samplesOf<unsigned char>(*out);
        for (std::size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(samples[i], c.out[i % 3]) << "strength " << c.strength << " sample " << i;
    }
}

TEST_F(AlchemyTest, WorkedValuesOf16BitPixels)
{
    const std::vector<std::pair<unsigned short, unsigned short>> cases = {
        {32768, 32768}, {16384, 10240}, {65535, 65535}};
    component->setup(1.0f);
    for (const auto& [in, expected] : cases) {
        auto out = run(*component, flat<unsigned short>(PixelType_RB6I, 3, 2, {in, in, in}));
        ASSERT_TRUE(out);
        for (unsigned short s : samplesOf<unsigned short>(*out))
            EXPECT_EQ(s, expected) << in;
    }
}

// The same curve at x = 2 gives 12 - 16 = -4. Scaling the input or clamping the result at 0 would
// lose that value.
TEST_F(AlchemyTest, HalfSamplesAreUnscaledAndNotClampedAtZero)
{
    component->setup(1.0f);
    auto out = run(*component, flat<Imath::half>(PixelType_RBHF, 2, 2, halves({2.0f, 2.0f, 2.0f})));
    ASSERT_TRUE(out);
    for (Imath::half s : samplesOf<Imath::half>(*out))
        EXPECT_EQ(float(s), -4.0f);
}

TEST_F(AlchemyTest, StrengthZeroIsTheIdentity)
{
    component->setup(0.0f);
    std::vector<unsigned char> bytes;
    std::vector<unsigned short> words;
    std::vector<Imath::half> halfs;
    // The casts wrap on purpose. As 7 shares no factor with 256, the 768 bytes hold each 8-bit
    // value three times.
    for (int i = 0; i < 256 * 3; ++i) {
        bytes.push_back(static_cast<unsigned char>(i * 7));
        words.push_back(static_cast<unsigned short>(i * 331));
        halfs.emplace_back(static_cast<float>(i) * 0.37f - 40.0f);
    }
    auto out8 = run(*component, image(PixelType_BGR8, 16, 16, bytes));
    ASSERT_TRUE(out8);
    EXPECT_EQ(samplesOf<unsigned char>(*out8), bytes);
    auto out16 = run(*component, image(PixelType_RB6I, 16, 16, words));
    ASSERT_TRUE(out16);
    EXPECT_EQ(samplesOf<unsigned short>(*out16), words);
    auto outHalf = run(*component, image(PixelType_RBHA, 16, 16, halfs));
    ASSERT_TRUE(outHalf);
    const auto result = samplesOf<Imath::half>(*outHalf);
    // Comparing bits instead of floats also tells -0 from +0.
    for (std::size_t i = 0; i < halfs.size(); ++i)
        ASSERT_EQ(result[i].bits(), halfs[i].bits()) << i;
}

TEST_F(AlchemyTest, OutputKeepsNameAndGeometryAndASingleRowIsComplete)
{
    component->setup(1.0f);
    auto in = flat<unsigned char>(PixelType_BGR8, 7, 1, {64, 64, 64});
    in->name = "graded";
    // Primed with the input's buffer size, which the output is expected to match.
    primeFreeBlock(context, in->bufferSize);
    auto out = run(*component, in);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->name, "graded");
    EXPECT_EQ(out->width, 7u);
    EXPECT_EQ(out->height, 1u);
    EXPECT_EQ(out->pixelType, PixelType_BGR8);
    EXPECT_EQ(out->bufferSize, in->bufferSize);
    for (unsigned char s : samplesOf<unsigned char>(*out))
        EXPECT_EQ(s, 40);
}

TEST_F(AlchemyTest, UnsupportedPixelTypeIsRefusedOncePerJob)
{
    // The capture has to exist before the run to see its messages.
    LogCapture log;
    component->setup(1.0f);
    EXPECT_FALSE(run(*component, flat<unsigned char>(PixelType_BRA8, 4, 4, {1, 2, 3, 4})));
    EXPECT_TRUE(component->results.empty());
    EXPECT_EQ(log.count("Unsupported pixel type to image."), 3);
}

} // namespace
