/*
 * Checks the one-dimensional table component on 8-bit, 16-bit and half images. A test fills a
 * table store, passes it to setup() and compares the samples that run() returns with values worked
 * out by hand. A sample is scaled by the entry count, not the count less one, so even an identity
 * table raises values slightly and reaches its last entry before full scale. A store not marked as
 * loaded passes the input on, and an unsupported layout publishes nothing.
 */
#include "imaging/cpu/LUT1D_Component.h"

#include "GradingTestImages.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/core/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ZarnImageProcessing;
using namespace gradingtest;

namespace {

// Identity curves of n entries (i / (n - 1)) in all three channels.
boost::shared_ptr<LUT1DCacheStore> identity(int n)
{
    // The channels lie one after another, so entry i of channel c is at c * n + i. At least two
    // entries are needed, as one would divide by zero.
    auto store = boost::make_shared<LUT1DCacheStore>();
    store->loaded = true;
    store->entryCount = n;
    // The array needs its own deleter, because a shared_ptr<float> would otherwise release it with
    // plain delete.
    store->table = boost::shared_ptr<float>(new float[3 * n], [](float* p) { delete[] p; });
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < n; ++i)
            store->table.get()[c * n + i] = static_cast<float>(i) / static_cast<float>(n - 1);
    return store;
}

using LUT1DTest = ComponentTest<LUT1D_Component>;

TEST_F(LUT1DTest, PositionsSpanTheEntryCount)
{
    struct Case
    {
        int entries;
        unsigned short in;
        unsigned short out;
    };
    // With two entries 16384 lands at position 0.5 and gives 32768, while 32768 is just past
    // position 1 and takes the last entry. With 1024 entries 1000 becomes 1000 * 1024 / 1023 =
    // 1000.98, which is cut to 1000.
    const std::vector<Case> cases = {{2, 16384, 32768},    {2, 32767, 65534},   {2, 32768, 65535},
                                     {2, 65535, 65535},    {1024, 1000, 1000},  {1024, 32768, 32800},
                                     {1024, 65471, 65535}, {1024, 65535, 65535}};
    for (const auto& c : cases) {
        component->setup(identity(c.entries));
        auto out = run(*component, flat<unsigned short>(PixelType_RB6I, 2, 2, {c.in, c.in, c.in}));
        ASSERT_TRUE(out);
        for (unsigned short s : samplesOf<unsigned short>(*out))
            EXPECT_EQ(s, c.out) << c.entries << " entries, input " << c.in;
    }
}

TEST_F(LUT1DTest, SeventeenEntriesOn8BitSamples)
{
    // For 128 the position is 128 / 255 * 17 = 8.53, and 8.53 / 16 * 255 gives 136. For 240 it is
    // exactly 16, the last entry, so 240 and above give 255.
    component->setup(identity(17));
    auto out = run(*component, image<unsigned char>(PixelType_BGR8, 2, 1, {128, 240, 255, 0, 250, 128}));
    ASSERT_TRUE(out);
    EXPECT_EQ(samplesOf<unsigned char>(*out), (std::vector<unsigned char>{136, 255, 255, 0, 255, 136}));
}

TEST_F(LUT1DTest, ChannelsUseTheirOwnCurveInBlueFirstOrder)
{
    auto store = boost::make_shared<LUT1DCacheStore>();
    store->loaded = true;
    store->entryCount = 2;
    // R constant 0.2, G constant 0.4, B constant 0.6.
    store->table = boost::shared_ptr<float>(new float[6]{0.2f, 0.2f, 0.4f, 0.4f, 0.6f, 0.6f},
                                            [](float* p) { delete[] p; });
    // Constant curves make the input irrelevant and show only which curve a byte uses: 0.6 * 255 =
    // 153 comes first, for blue.
    component->setup(store);
    auto out = run(*component, flat<unsigned char>(PixelType_BGR8, 1, 1, {10, 20, 30}));
    ASSERT_TRUE(out);
    EXPECT_EQ(samplesOf<unsigned char>(*out), (std::vector<unsigned char>{153, 102, 51}));
}

TEST_F(LUT1DTest, NegativeAndNanHalvesReadTheTableStart)
{
    component->setup(identity(16));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Negative samples, NaN and minus infinity must read entry 0, and large values and infinity
    // the last one; an unlimited position would index outside the table.
    auto out = run(*component, image(PixelType_RBHF, 2, 1, halves({-1.0f, nan, 65504.0f, -inf, inf, 0.5f})));
    ASSERT_TRUE(out);
    const auto s = samplesOf<Imath::half>(*out);
    EXPECT_EQ(float(s[0]), 0.0f);
    EXPECT_EQ(float(s[1]), 0.0f);
    EXPECT_EQ(float(s[2]), 1.0f);
    EXPECT_EQ(float(s[3]), 0.0f);
    EXPECT_EQ(float(s[4]), 1.0f);
    // Half samples are on the 0..1 scale; 0.5 reads entry 8 of 16: positions span N, not N - 1.
    EXPECT_NEAR(float(s[5]), 8.0f / 15.0f, 1e-3f);
}

TEST_F(LUT1DTest, StoreNotLoadedPassesTheInputOn)
{
    LogCapture log;
    auto store = identity(4);
    // The table itself is valid, so the flag alone decides that it is not applied.
    store->loaded = false;
    component->setup(store);
    auto in = flat<unsigned char>(PixelType_BGR8, 2, 2, {1, 2, 3});
    auto out = run(*component, in);
    EXPECT_EQ(out, in);
    EXPECT_EQ(log.count("Invalid LUT specified. It will not be applied."), 1);
}

TEST_F(LUT1DTest, UnsupportedPixelTypePublishesNothing)
{
    LogCapture log;
    component->setup(identity(4));
    EXPECT_FALSE(run(*component, flat<unsigned char>(PixelType_BRA8, 4, 4, {1, 2, 3, 4})));
    EXPECT_TRUE(component->results.empty());
    EXPECT_EQ(log.count("Invalid pixel type for 1D LUT."), 3);
}

} // namespace
