#include "imaging/cpu/LUT3D_Component.h"

#include "GradingTestImages.h"
#include "imaging/core/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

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
                float* p = table + 3 * (r + m * g + m * m * b);
                const float last = m > 1 ? static_cast<float>(m - 1) : 1.0f;
                p[0] = r / last;
                p[1] = g / last;
                p[2] = b / last;
            }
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
                p[0] = static_cast<float>(b);
                p[1] = static_cast<float>(g);
                p[2] = static_cast<float>(r);
            }
    component->setup(boost::shared_ptr<void>(raw, [](void* p) { delete[] static_cast<float*>(p); }), 2);
    auto in = image<unsigned short>(PixelType_RB6I, 1, 1, {7, 65535, 0, 0}, 4);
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

TEST_F(LUT3DTest, WithoutATablePassesTheInputOn)
{
    LogCapture log;
    auto in = flat<unsigned char>(PixelType_BGR8, 2, 2, {1, 2, 3});
    EXPECT_EQ(run(*component, in), in);
    component->setup(boost::shared_ptr<void>(), 33);
    EXPECT_EQ(run(*component, in), in);
    EXPECT_EQ(log.count("Invalid LUT specified. It will not be applied."), 2);
}

TEST_F(LUT3DTest, UnsupportedPixelTypePublishesNothing)
{
    LogCapture log;
    component->setup(identityLattice(2), 2);
    EXPECT_FALSE(run(*component, flat<unsigned char>(PixelType_BRA8, 4, 4, {1, 2, 3, 4})));
    EXPECT_EQ(log.count("Invalid pixel type for 3D LUT."), 3);
}

} // namespace
