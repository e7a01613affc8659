/*
 * Pins the numeric behaviour of three pieces: the soft clamp on half-float images, the horizontal
 * Gaussian row kernels and the film grain generator. The clamp is driven as a component through
 * setup(), addParameter() and process(), while the kernels and the grain are static functions
 * called on plain arrays. The blurs and makeGrainRGB take a sub-task index and a count, so a
 * caller must run every index to fill a whole image. Destinations are prefilled with negative
 * values to make untouched samples visible.
 */
#include "CpuComponentFixture.h"

#include "imaging/cpu/FilmGrainKernel.h"
#include "imaging/cpu/GaussianCPUKernels.h"
#include "imaging/cpu/SoftClampEXR_SoftwareComponent.h"

#include <gtest/gtest.h>

#include <Imath/half.h>
#include <cmath>

using namespace ZarnImageProcessing;
using namespace CpuComponentFixture;

TEST(SoftClampEXRTest, ToeValuesAndIdentityAboveTheThreshold)
{
    Context context(2);
    const float in[] = {0.003f, 0.5f, 100.0f, -0.01f, -1.0f, 0.0f, -0.005f, 0.0029f, 0.00305f};
    std::vector<std::uint16_t> bits;
    for (float v : in)
        bits.push_back(Imath::half(v).bits());
    auto image = imageOf<std::uint16_t>(PixelType_RBHF, 3, 1, 3, bits);
    primePool(context, image->bufferSize);
    auto clamp = boost::make_shared<SoftClampEXR_SoftwareComponent>(&context);
    clamp->setup();
    EXPECT_EQ(clamp->a, 0.01f);
    EXPECT_EQ(clamp->c, 1.3f);
    clamp->addParameter(image);
    ASSERT_TRUE(clamp->process());
    auto out = boost::dynamic_pointer_cast<HostImageParameter>(clamp->results.at(0));
    auto value = [&](int i) {
        Imath::half h;
        h.setBits(samples<std::uint16_t>(*out)[i]);
        return static_cast<float>(h);
    };
    for (int i : {0, 1, 2, 8})
        EXPECT_EQ(samples<std::uint16_t>(*out)[i], bits[i]) << "unchanged from the threshold up: " << in[i];
    EXPECT_EQ(value(3), 0.0f);
    EXPECT_EQ(value(4), 0.0f);
    // The expected toe is 0.003 × ((x + 0.01) / 0.013)^5.5, which reaches 0 at x = -0.01 and meets
    // the identity at x = 0.003. The divisor equals a × c, and x = 0 gives 0.003 × 0.769^5.5,
    // about 0.00071.
    EXPECT_NEAR(value(5), 0.003f * std::pow(0.01f / 0.013f, 5.5f), 2e-6f);
    EXPECT_NEAR(value(5), 0.00071f, 1e-5f);
    EXPECT_NEAR(value(6), 0.0000157f, 1e-6f);
    EXPECT_NEAR(value(7), 0.002875f, 2e-5f);
    EXPECT_EQ(clamp->classId(), "com.zarn.SoftClampEXR_SoftwareComponent");
}

TEST(SoftClampEXRTest, RefusesOtherPixelTypes)
{
    Context context(0);
    auto clamp = boost::make_shared<SoftClampEXR_SoftwareComponent>(&context);
    clamp->setup();
    clamp->addParameter(makeImage(PixelType_RB6I, 2, 2, 3, 2, countingByte));
    EXPECT_FALSE(clamp->process());
    EXPECT_TRUE(clamp->results.empty());
}

namespace {

// Each destination value as the index of the source column that a one-hot weight picks.
template <int Taps, typename Kernel> std::vector<int> columnsRead(int width, int x, Kernel kernel)
{
    std::vector<float> source(width * 3);
    for (int i = 0; i < width; ++i)
        source[i * 3] = source[i * 3 + 1] = source[i * 3 + 2] = static_cast<float>(i);
    std::vector<int> columns;
    for (int k = 0; k < Taps; ++k) {
        float weights[Taps] = {};
        weights[k] = 1.0f;
        std::vector<float> out(width * 3, -1.0f);
        kernel(source.data(), out.data(), width, weights);
        // With a height of 1 the transposed index x * h + y equals x, so the result for column x
        // is read at out[x * 3].
        EXPECT_EQ(out[x * 3], out[x * 3 + 2]);
        columns.push_back(static_cast<int>(out[x * 3]));
    }
    return columns;
}

} // namespace

// Taps past an end reflect around the edge column without repeating it: at column 0, offsets -2 to
// 2 read 2, 1, 0, 1, 2. In a narrow row one reflection can still overshoot and is then clamped:
// with width 3 and x = 1, offset -7 is column -6, reflects to 6 and reads 2.
TEST(GaussianCPUKernelsTest, MirroredColumnsAtTheRowEnds)
{
    auto five = [](const float* s, float* d, int w, const float* weights) {
        std::vector<unsigned short> samples(s, s + w * 3);
        GaussianCPUKernels<unsigned short>::blurX_5x5(0, 1, samples.data(), d, w, 1, 3, 3, weights);
    };
    auto fifteen = [](const float* s, float* d, int w, const float* weights) {
        std::vector<unsigned char> samples(s, s + w * 3);
        GaussianCPUKernels<unsigned char>::blurX_15x15(0, 1, samples.data(), d, w, 1, 3, 3, weights);
    };
    const int w = 20;
    EXPECT_EQ(columnsRead<5>(w, 0, five), (std::vector<int>{2, 1, 0, 1, 2}));
    EXPECT_EQ(columnsRead<5>(w, w - 1, five), (std::vector<int>{w - 3, w - 2, w - 1, w - 2, w - 3}));
    EXPECT_EQ(columnsRead<5>(w, w - 2, five), (std::vector<int>{w - 4, w - 3, w - 2, w - 1, w - 2}));
    EXPECT_EQ(columnsRead<15>(w, 0, fifteen),
              (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7}));
    // Rows narrower than the taps stay inside the row.
    EXPECT_EQ(columnsRead<15>(3, 1, fifteen),
              (std::vector<int>{2, 2, 2, 2, 2, 1, 0, 1, 2, 1, 0, 0, 0, 0, 0}));
}

TEST(GaussianCPUKernelsTest, ConstantTransposedAndRowSelection)
{
    const int w = 16, h = 5;
    std::vector<Imath::half> source(w * h * 3, Imath::half(0.5f));
    // The weights add up to 1, and with a flat source each output is 0.5 times their sum,
    // whichever columns the taps mirror to.
    const float weights[15] = {0.01f, 0.02f, 0.04f, 0.07f, 0.1f,  0.12f, 0.13f, 0.02f,
                               0.13f, 0.12f, 0.1f,  0.07f, 0.04f, 0.02f, 0.01f};
    float sum = 0;
    for (float v : weights)
        sum += v;
    std::vector<float> destination(w * h * 3, -1.0f);
    // Two sub-tasks cover every row once; a step beyond the height does only the first row given.
    GaussianCPUKernels<Imath::half>::blurX_15x15(0, 2, source.data(), destination.data(), w, h, 3, 3,
                                                 weights);
    GaussianCPUKernels<Imath::half>::blurX_15x15(1, 2, source.data(), destination.data(), w, h, 3, 3,
                                                 weights);
    for (float v : destination)
        ASSERT_NEAR(v, 0.5f * sum, 1e-6f);

    std::vector<unsigned char> ramp(w * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                ramp[(y * w + x) * 3 + c] = static_cast<unsigned char>(y * 10 + c);
    std::fill(destination.begin(), destination.end(), -1.0f);
    const float five[5] = {0, 0, 1, 0, 0};
    // Starting at row 3 with a step of 10 passes the height of 5 after one row. The centre weight
    // of 1 copies that row, so 3 * 10 + c lands at x * h + 3 and the other rows keep -1.
    GaussianCPUKernels<unsigned char>::blurX_5x5(3, 10, ramp.data(), destination.data(), w, h, 3, 3, five);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(destination[(x * h + y) * 3 + c], y == 3 ? 30.0f + c : -1.0f) << x << "," << y;
}

TEST(FilmGrainKernelTest, RandomizeFastIsRuleThirtyPlusOne)
{
    // Reference: each new bit from its left, own and right neighbours (circular), then + 1.
    auto reference = [](std::uint16_t s) {
        // Indexed by left, own and right bit as a three-bit number; entries 1 to 4 are set, which
        // is 2 + 4 + 8 + 16 = 30.
        const int rule[8] = {0, 1, 1, 1, 1, 0, 0, 0};
        auto b = [&](int k) { return (s >> ((k + 16) % 16)) & 1; };
        unsigned w = rule[4 * b(1) + 2 * b(0) + b(15)];
        for (int k = 1; k < 15; ++k)
            w |= rule[4 * b(k + 1) + 2 * b(k) + b(k - 1)] << k;
        // Bit 15 is looked up from bit 0 alone, its left neighbour round the ring. State 65535
        // thus gives 32768, plus 1 is 32769, and state 1 sets bits 0, 1 and 15, giving 32771 + 1 =
        // 32772.
        w |= rule[4 * b(0)] << 15;
        return static_cast<std::uint16_t>(w + 1);
    };
    for (unsigned s = 0; s < 65536; s += 97)
        ASSERT_EQ(FilmGrainKernel::randomizeFast(static_cast<std::uint16_t>(s)), reference(s)) << s;
    struct Step
    {
        std::uint16_t from, to;
    };
    for (const Step& step : {Step{0, 1}, Step{1, 32772}, Step{65535, 32769}, Step{32768, 16386}})
        EXPECT_EQ(FilmGrainKernel::randomizeFast(step.from), step.to) << step.from;
}

TEST(FilmGrainKernelTest, FieldsByMode)
{
    const int w = 9, h = 4;
    std::vector<float> mono(w * h * 3, -9.0f), colour(w * h * 3, -9.0f);
    for (int part = 0; part < 3; ++part) {
        FilmGrainKernel::makeGrainRGB(part, 3, w, h, mono.data(), 4.0f, 0.5f, false, 11, 22);
        FilmGrainKernel::makeGrainRGB(part, 3, w, h, colour.data(), 0.3f, 0.5f, true, 11, 22);
    }
    bool outside = false;
    for (int i = 0; i < w * h; ++i) {
        EXPECT_EQ(mono[i * 3], mono[i * 3 + 1]);
        EXPECT_EQ(mono[i * 3], mono[i * 3 + 2]);
        outside = outside || mono[i * 3] < 0.0f || mono[i * 3] > 1.0f;
        for (int c = 0; c < 3; ++c) {
            EXPECT_GE(colour[i * 3 + c], 0.0f);
            EXPECT_LE(colour[i * 3 + c], 1.0f);
        }
    }
    EXPECT_TRUE(outside) << "monochrome grain is not clamped";

    // Row 2, pixel 0 by hand.
    const std::uint16_t u = FilmGrainKernel::randomizeFast(FilmGrainKernel::randomizeFast(11 + 2) ^ 0);
    // The seed 11 plus row 2 is stepped, XORed with 0 and stepped again. A state from 0 to 65535
    // then maps to -1.5 to 2.5, which is how the monochrome field can leave 0..1.
    EXPECT_FLOAT_EQ(mono[(2 * w) * 3], (static_cast<float>(u) / 65535.0f - 0.5f) * 4.0f + 0.5f);
}
