/*
 * Checks the three-dimensional table component, which looks pixels up in an m x m x m lattice and
 * interpolates between its points. Helpers build an identity lattice and a curved one, both with
 * red running fastest, and the tests hand them to setup() as untyped shared pointers. Most
 * expectations are worked out by hand, while expectTheFormula() compares whole images bit for bit
 * with the shared trilinear formula. Further tests cover extra samples per pixel, values outside
 * 0..1, an absent table and an unsupported layout.
 */
#include "imaging/cpu/LUT3D_Component.h"

#include "GradingTestImages.h"
#include "imaging/core/LogCapture.h"
#include "imaging/cpu/GradingFormulas.h"
#include "imaging/cpu/LutComponentSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace ZarnImageProcessing;
using namespace gradingtest;

namespace {

// Entry (r, g, b) holds (r, g, b) / (m - 1), R fastest.
boost::shared_ptr<void> identityLattice(int m)
{
    auto* table = new float[3 * m * m * m];
    for (int b = 0; b < m; ++b)
        for (int g = 0; g < m; ++g)
            for (int r = 0; r < m; ++r) {
                // Three floats per entry, red fastest and blue slowest: for m = 2 entry (1, 0, 1)
                // starts at 3 * (1 + 0 + 4) = 15.
                float* p = table + 3 * (r + m * g + m * m * b);
                // A lattice of one point would divide 0 by 0, so its divisor is 1 instead.
                const float last = m > 1 ? static_cast<float>(m - 1) : 1.0f;
                p[0] = r / last;
                p[1] = g / last;
                p[2] = b / last;
            }
    // The pointer is untyped, so the deleter must cast back to float before releasing the array.
    return boost::shared_ptr<void>(table, [](void* p) { delete[] static_cast<float*>(p); });
}

using LUT3DTest = ComponentTest<LUT3D_Component>;

TEST_F(LUT3DTest, IdentityLatticeNeverRaisesASample)
{
    component->setup(identityLattice(33), 33);
    std::vector<unsigned short> samples;
    for (int i = 0; i < 300 * 3; ++i)
        samples.push_back(static_cast<unsigned short>((i * 7919) % 65535));
    auto out = run(*component, image(PixelType_RB6I, 30, 10, samples));
    ASSERT_TRUE(out);
    const auto result = samplesOf<unsigned short>(*out);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Integer results are cut, not rounded, so float error can cost one code but must not add
        // one. The sum in the next check is computed as int and cannot wrap at 65535.
        EXPECT_LE(result[i], samples[i]) << i;
        EXPECT_GE(result[i] + 1, samples[i]) << i;
    }
}

TEST_F(LUT3DTest, AChannelAtFullScaleStillInterpolatesTheOthers)
{
    struct Case
    {
        std::vector<unsigned short> in;
    };
    // Full-scale samples land on the last lattice plane; the other channels stay interpolated.
    const std::vector<std::vector<unsigned short>> cases = {
        {32000, 40000, 65535}, {65535, 32768, 100}, {65535, 65535, 65535}, {0, 65535, 12345}};
    // In {65535, 32768, 100} only the first sample lies on the last plane. The other two must
    // still come back within one code instead of jumping to a lattice point.
    component->setup(identityLattice(33), 33);
    for (const auto& in : cases) {
        auto out = run(*component, image(PixelType_RB6I, 1, 1, in));
        ASSERT_TRUE(out);
        const auto s = samplesOf<unsigned short>(*out);
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(s[k], in[k]);
            EXPECT_GE(s[k] + 1, in[k]) << in[0] << "," << in[1] << "," << in[2] << " channel " << k;
        }
    }
}

TEST_F(LUT3DTest, TwoPointLatticeOn8BitBlueFirst)
{
    // With two points per axis the position is simply sample / 255, so interpolating between 0 and
    // 1 returns the sample itself.
    component->setup(identityLattice(2), 2);
    // Memory order B, G, R: B 255 (full), G 64, R 128; a full-scale channel no longer snaps the pixel.
    auto out = run(*component, image<unsigned char>(PixelType_BGR8, 1, 1, {255, 64, 128}));
    ASSERT_TRUE(out);
    EXPECT_EQ(samplesOf<unsigned char>(*out), (std::vector<unsigned char>{255, 64, 128}));
}

TEST_F(LUT3DTest, LatticeOfOnePointGivesItsEntry)
{
    auto table = boost::shared_ptr<void>(new float[3]{0.25f, 0.5f, 0.75f},
                                         [](void* p) { delete[] static_cast<float*>(p); });
    component->setup(table, 1);
    auto out = run(*component, image<unsigned short>(PixelType_RB6I, 2, 1, {0, 100, 65535, 30000, 1, 2}));
    ASSERT_TRUE(out);
    // There is nothing to interpolate, so the input is irrelevant. The entry is scaled and cut:
    // 0.25 * 65535 = 16383.75 becomes 16383, and 32767.5 becomes 32767.
    EXPECT_EQ(samplesOf<unsigned short>(*out),
              (std::vector<unsigned short>{16383, 32767, 49151, 16383, 32767, 49151}));
}

TEST_F(LUT3DTest, FourSamplePixelsSkipTheirFirstSample)
{
    // A lattice that swaps R and B.
    const int m = 2;
    auto* raw = new float[3 * 8];
    for (int b = 0; b < m; ++b)
        for (int g = 0; g < m; ++g)
            for (int r = 0; r < m; ++r) {
                float* p = raw + 3 * (r + m * g + m * m * b);
                // Red receives the blue coordinate and blue the red one, so an input with full red
                // must come out with full blue.
                p[0] = static_cast<float>(b);
                p[1] = static_cast<float>(g);
                p[2] = static_cast<float>(r);
            }
    component->setup(boost::shared_ptr<void>(raw, [](void* p) { delete[] static_cast<float*>(p); }), 2);
    // Four samples per pixel: 7 is the skipped one, followed by R = 65535, G = 0 and B = 0.
    auto in = image<unsigned short>(PixelType_RB6I, 1, 1, {7, 65535, 0, 0}, 4);
    // Fills a pool block of the output's size with 0x33, so a first sample that is not copied
    // would show up as 0x3333 instead of 7.
    primeFreeBlock(context, in->bufferSize, 0x33);
    auto out = run(*component, in);
    ASSERT_TRUE(out);
    const auto s = samplesOf<unsigned short>(*out);
    EXPECT_EQ(s[0], 7); // left as it came in, not as the pool block held it
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[2], 0);
    EXPECT_EQ(s[3], 65535);
}

TEST_F(LUT3DTest, NegativeNanAndInfiniteHalvesStayInsideTheLattice)
{
    component->setup(identityLattice(17), 17);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The two pixels are (-5, NaN, inf) and (-inf, 65504, 0). Without limits such values would
    // give lattice positions outside the table.
    auto out = run(*component, image(PixelType_RBHA, 2, 1, halves({-5.0f, nan, inf, -inf, 65504.0f, 0.0f})));
    ASSERT_TRUE(out);
    const auto s = samplesOf<Imath::half>(*out);
    EXPECT_EQ(float(s[0]), 0.0f);
    EXPECT_EQ(float(s[1]), 0.0f);
    // Half samples are on the 0..1 scale: anything above 1 reads the last plane.
    EXPECT_EQ(float(s[2]), 1.0f);
    EXPECT_EQ(float(s[3]), 0.0f);
    EXPECT_EQ(float(s[4]), 1.0f);
}

// A smooth lattice that moves every channel, R fastest.
std::vector<float> curvedLattice(int m)
{
    std::vector<float> table(3 * std::size_t(m) * m * m);
    for (int b = 0; b < m; ++b)
        for (int g = 0; g < m; ++g)
            for (int r = 0; r < m; ++r) {
                float* p = &table[3 * (r + m * g + m * m * b)];
                const float fr = r / float(m - 1), fg = g / float(m - 1), fb = b / float(m - 1);
                // The outputs mix two coordinates each, so swapped axes change the result. The
                // third reaches 1.05 at b = 0 and g = 1, so values above full scale occur too. The
                // divisor m - 1 requires at least two points.
                p[0] = fr * fr * 0.8f + 0.1f * fb;
                p[1] = 0.5f * fg + 0.4f * fg * fr;
                p[2] = 1.0f - 0.7f * fb + 0.05f * fg;
            }
    return table;
}

// Every output sample of an image of `channels` samples per pixel against formulas::latticeAxis and
// formulas::lut3DValue on its pixel; samples other than R, G and B must come through unchanged.
template <typename T>
void expectTheFormula(LUT3D_Component& component, PixelType type, float fullScale, int channels,
                      const int rgb[3], const std::vector<T>& samples, std::uint64_t width,
                      std::uint64_t height, const std::vector<float>& table, int m)
{
    auto out = run(component, image(type, width, height, samples, std::uint64_t(channels)));
    ASSERT_TRUE(out);
    const auto s = samplesOf<T>(*out);
    ASSERT_EQ(s.size(), samples.size());
    for (std::size_t p = 0; p < width * height; ++p) {
        const T* in = &samples[p * channels];
        formulas::LatticeAxis axis[3];
        // rgb[c] is the place of colour c within the pixel, so the axes are in red, green, blue
        // order whatever the memory order.
        for (int c = 0; c < 3; ++c)
            axis[c] = formulas::latticeAxis(static_cast<float>(in[rgb[c]]) / fullScale, m);
        float value[3];
        formulas::lut3DValue(table.data(), std::size_t(m), axis[0], axis[1], axis[2], value);
        for (int k = 0; k < channels; ++k) {
            // The reverse lookup: which colour sample k holds, or 3 if it holds none. With rgb =
            // {1, 2, 3}, sample 0 gives 3 and must equal the input, while sample 3 gives 2, blue.
            const int c = int(std::find(rgb, rgb + 3, k) - rgb);
            const T expected = c < 3 ? lut::store<T>(value[c] * fullScale, fullScale) : in[k];
            // Float holds the 8-bit, 16-bit and half values exactly, so comparing as float is
            // still a comparison to the bit.
            ASSERT_EQ(float(s[p * channels + k]), float(expected))
                << "pixel " << p << " sample " << k << " of " << channels;
        }
    }
}

// Widths that end inside a block of the kernel, on every layout the component takes.
TEST_F(LUT3DTest, EveryLayoutMatchesTheTrilinearFormulaToTheBit)
{
    const int m = 9;
    const std::vector<float> table = curvedLattice(m);
    auto* raw = new float[table.size()];
    std::copy(table.begin(), table.end(), raw);
    // The component gets its own copy of the table, and the vector stays here for the formula.
    component->setup(boost::shared_ptr<void>(raw, [](void* p) { delete[] static_cast<float*>(p); }), m);
    // The fixed seed gives the same samples on each run, so a reported pixel can be reproduced.
    std::mt19937 random(50);
    // 131 is 128 + 3, so power-of-two blocks of four pixels or more leave a tail of three in a
    // row.
    const std::uint64_t width = 131, height = 5;
    const int rgbOrder[3] = {0, 1, 2}, bgrOrder[3] = {2, 1, 0}, skipFirst[3] = {1, 2, 3};
    auto randomSamples = [&](std::size_t n, unsigned top) {
        std::vector<unsigned> v(n);
        for (auto& x : v)
            x = random() % (top + 1);
        return v;
    };
    for (int channels : {3, 4, 5}) {
        SCOPED_TRACE(channels);
        // Four-sample pixels carry their colours in samples 1 to 3. With five samples the colours
        // come first, and the last two must pass through.
        const int* rgb = channels == 4 ? skipFirst : rgbOrder;
        const std::size_t n = width * height * std::size_t(channels);
        const auto u16 = randomSamples(n, 65535);
        expectTheFormula(*component, PixelType_RB6I, 65535.0f, channels, rgb,
                         std::vector<unsigned short>(u16.begin(), u16.end()), width, height, table, m);
        std::vector<Imath::half> h;
        // Maps 0..1400 to -0.2..1.2, so both ends of the lattice are overrun.
        for (unsigned x : randomSamples(n, 1400))
            h.emplace_back(float(x) / 1000.0f - 0.2f); // some below 0 and above 1
        expectTheFormula(*component, PixelType_RBHA, 1.0f, channels, rgb, h, width, height, table, m);
    }
    const auto u8 = randomSamples(width * height * 3, 255);
    expectTheFormula(*component, PixelType_BGR8, 255.0f, 3, bgrOrder,
                     std::vector<unsigned char>(u8.begin(), u8.end()), width, height, table, m);
}

TEST_F(LUT3DTest, WithoutATablePassesTheInputOn)
{
    LogCapture log;
    auto in = flat<unsigned char>(PixelType_BGR8, 2, 2, {1, 2, 3});
    // No setup() has run yet, so the component starts without a table. The second run sets a null
    // table with a valid size, and the two runs log one message each.
    EXPECT_EQ(run(*component, in), in);
    component->setup(boost::shared_ptr<void>(), 33);
    EXPECT_EQ(run(*component, in), in);
    EXPECT_EQ(log.count("Invalid LUT specified. It will not be applied."), 2);
}

TEST_F(LUT3DTest, UnsupportedPixelTypePublishesNothing)
{
    LogCapture log;
    component->setup(identityLattice(2), 2);
    // BRA8 is refused outright: unlike an absent table, it yields no image, not even the input.
    EXPECT_FALSE(run(*component, flat<unsigned char>(PixelType_BRA8, 4, 4, {1, 2, 3, 4})));
    EXPECT_EQ(log.count("Invalid pixel type for 3D LUT."), 3);
}

} // namespace
