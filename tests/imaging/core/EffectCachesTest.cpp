/*
 * Checks Effect::Caches, which computes filter masks and resize weight tables once per key and
 * then returns the same pointer. Memory comes from hooks that the Context binds to a
 * CpuMemoryPool, so the pool's byte counts show what the caches hold. The plain getters return
 * pointers that stay the property of the caches, while heldWeights returns a handle that keeps a
 * table alive after the caches drop it. Hooks must be set before the first allocation.
 */
#include "imaging/core/EffectCaches.h"

#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/EffectContext.h"

#include <gtest/gtest.h>

#include <boost/function/function_base.hpp>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using Effect::Caches;
using Effect::ResizeFilter;

namespace {

class EffectCachesTest : public ::testing::Test
{
protected:
    EffectCachesTest() { context.bindCpuMemoryPool(pool); }
    Caches& caches() { return *context.caches; }

    ZarnImageProcessing::CpuMemoryPool pool{1ul << 30};
    Effect::Context context;
};

} // namespace

TEST_F(EffectCachesTest, Masks)
{
    // 2.9 is cut to a radius of 2, hence 2 * 2 + 1 = 5 taps. In the same way 0.5 becomes radius 0
    // and a single tap of 1.
    float* bilateral = caches().getBilateralFilterMask(2.9f, 1.0f);
    EXPECT_EQ(pool.memsize(bilateral), 5u * 4u);
    float sum = 0.0f;
    for (int i = 0; i < 5; ++i)
        sum += bilateral[i];
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(bilateral[1] / bilateral[2], std::exp(-0.5f));
    float* single = caches().getBilateralFilterMask(0.5f, 1.0f);
    EXPECT_EQ(single[0], 1.0f);

    float* binomial = caches().getBinomialFilterMask(5);
    const float expected[] = {1 / 16.0f, 4 / 16.0f, 6 / 16.0f, 4 / 16.0f, 1 / 16.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(binomial[i], expected[i]);
    EXPECT_EQ(caches().getBinomialFilterMask(1)[0], 1.0f);
    // Row 39 of Pascal's triangle: neighbours 20 and 19 have the ratio (39 - 19) / 20 = 1. 39!
    // exceeds the float range, so a plain float factorial would break this check.
    float* wide = caches().getBinomialFilterMask(40);
    EXPECT_FLOAT_EQ(wide[20] / wide[19], 20.0f / 20.0f * (39.0f - 19.0f) / 20.0f);

    float* average = caches().getAverageFilterMask(4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(average[i], 0.25f);
    EXPECT_EQ(caches().getAverageFilterMask(4), average);

    float* flat = caches().getGaussianBlurMask(7, 0.0f);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(flat[i], 1.0f);
    // Both zeros share one mask here, so this key does not compare bits; a NaN never matches and
    // builds a new mask on each call.
    EXPECT_EQ(caches().getGaussianBlurMask(7, -0.0f), flat);
    EXPECT_NE(caches().getGaussianBlurMask(7, std::nanf("")), caches().getGaussianBlurMask(7, std::nanf("")));
}

TEST_F(EffectCachesTest, TfilterTablesAreKeyedBySizeToo)
{
    float* table = caches().getTfilterLUT(0.0f, 1.0f, 512);
    // The table is symmetric around its middle: entry 256 + i and entry 255 - i hold 1 - i / 255,
    // falling from 1 at the centre to 0 at the ends.
    const int m = 256;
    EXPECT_FLOAT_EQ(table[m], 1.0f);
    EXPECT_NEAR(table[2 * m - 1], 0.0f, 1e-6f);
    for (int i = 0; i < m; i += 17) {
        EXPECT_NEAR(table[m + i], 1.0f - static_cast<float>(i) / (m - 1), 1e-6f);
        EXPECT_EQ(table[m - 1 - i], table[m + i]);
    }
    EXPECT_EQ(caches().getTfilterLUT(0.0f, 1.0f, 512), table);
    // Without the size in the key this call would get the 512-entry table and its caller would
    // read past the end.
    float* larger = caches().getTfilterLUT(0.0f, 1.0f, 2048);
    EXPECT_NE(larger, table);
    EXPECT_EQ(pool.memsize(larger), 2048u * 4u);
    EXPECT_FLOAT_EQ(Caches::tFilterBiasSlopeFunctionA(0.25f, 0.1f, 2.0f), 1.0f - 0.1f - 2.0f * 0.25f);
}

TEST_F(EffectCachesTest, WeightTables)
{
    ResizeFilter::WEIGHTS* table = caches().initWeights(ResizeFilter::Mitchell, nullptr, 1920, 4096, 3, 0.0f);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, 1920);
    EXPECT_EQ(table->taps, 8); // floor(4 / 0.46875)
    for (int i = 0; i < table->count; i += 97) {
        float sum = 0.0f;
        for (int j = 0; j < table->taps; ++j) {
            sum += table->weightRows[i][j];
            EXPECT_EQ(table->indexRows[i][j] % 3, 0);
        }
        EXPECT_NEAR(sum, 1.0f, 1e-6f);
    }
    // Copied by value, since comparing the pointer alone would miss a table rewritten in place.
    std::vector<float> before(table->weightRows[5], table->weightRows[5] + table->taps);
    EXPECT_EQ(caches().initWeights(ResizeFilter::Mitchell, nullptr, 1920, 4096, 3, 0.0f), table);
    EXPECT_EQ(std::memcmp(before.data(), table->weightRows[5], before.size() * 4), 0);
    // The id is filter number, output size x source size and channels. The phase is not in it, so
    // it cannot tell the shifted table below from this one.
    EXPECT_EQ(Caches::createWEIGHTSID(ResizeFilter::Mitchell, 1920, 4096, 3), "6_1920x4096_3");

    bool found = false;
    EXPECT_EQ(caches().getWEIGHTS(ResizeFilter::Mitchell, nullptr, 8, 1920, 4096, 3, found), table);
    EXPECT_TRUE(found);

    // A shifted phase gets a table of its own; the first one is never rewritten.
    ResizeFilter::WEIGHTS* shifted =
        caches().initWeights(ResizeFilter::Mitchell, nullptr, 1920, 4096, 3, 0.5f);
    EXPECT_NE(shifted, table);
    EXPECT_EQ(std::memcmp(before.data(), table->weightRows[5], before.size() * 4), 0);

    ResizeFilter::gpuWEIGHTS* gpu =
        caches().initGpuWeights(ResizeFilter::Mitchell, nullptr, 1000, 500, 1, 0.0f);
    ASSERT_NE(gpu, nullptr);
    EXPECT_EQ(gpu->taps, 5);
    EXPECT_EQ(gpu->first[0], -2);
    // 999 / 2 - 2 + 0.5 = 498. The window of 5 then reaches sample 502, past the last one, 499,
    // just as output 0 starts at -2: first is stored unclamped.
    EXPECT_EQ(gpu->first[999], static_cast<int>(std::floor(999 / 2.0f - 2.0f + 0.5f)));
    // By the taps rule above, shrinking 40-fold would need 4 / 0.025 = 160 taps; the request is
    // refused.
    EXPECT_EQ(caches().initGpuWeights(ResizeFilter::Mitchell, nullptr, 1000, 40000, 1, 0.0f), nullptr);
}

TEST_F(EffectCachesTest, FilmGrainWeightsNeedTheirScale)
{
    double scale = 1.5;
    bool found = true;
    ResizeFilter::WEIGHTS* table =
        caches().initWeights(ResizeFilter::FilmGrainUpscale, &scale, 200, 100, 1, 0.0f);
    ASSERT_NE(table, nullptr);
    // For film grain the table comes back while found is set to false, so found must not be taken
    // as a null check.
    EXPECT_EQ(caches().getWEIGHTS(ResizeFilter::FilmGrainUpscale, &scale, table->taps, 200, 100, 1, found),
              table);
    EXPECT_FALSE(found);
    double other = 3.0;
    EXPECT_NE(caches().initWeights(ResizeFilter::FilmGrainUpscale, &other, 200, 100, 1, 0.0f), table);
    EXPECT_EQ(caches().initWeights(ResizeFilter::FilmGrainUpscale, nullptr, 200, 100, 1, 0.0f), nullptr);
}

TEST_F(EffectCachesTest, ConcurrentReadersShareOneTable)
{
    std::vector<ResizeFilter::WEIGHTS*> results(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            results[t] = caches().initWeights(ResizeFilter::Lanczos, nullptr, 960, 3840, 4, 0.0f);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (ResizeFilter::WEIGHTS* result : results)
        EXPECT_EQ(result, results[0]);
}

TEST_F(EffectCachesTest, DestructionGivesEveryTableBack)
{
    caches().getGaussianBlurMask(9, 2.0f);
    caches().getTfilterLUT(0.1f, 2.0f, 256);
    caches().initWeights(ResizeFilter::Mitchell, nullptr, 100, 200, 1, 0.0f);
    caches().initGpuWeights(ResizeFilter::Mitchell, nullptr, 100, 200, 1, 0.0f);
    EXPECT_GT(pool.bytesInUse(), 0u);
    context.deleteCaches();
    EXPECT_EQ(context.caches, nullptr);
    EXPECT_EQ(pool.bytesInUse(), 0u);
}

// A scrub over crop offsets makes a new weight table per offset: the caches keep them under their byte
// limit, the least recently used dropped first, and a table held by a running resize outlives its drop.
TEST_F(EffectCachesTest, WeightTablesStayUnderTheByteLimit)
{
    auto table = [&](float offset) {
        return caches().heldWeights(ResizeFilter::Lanczos, nullptr, 960, 3840, 3, offset);
    };
    const std::uint64_t one = pool.memsize(table(0.0f).get());
    ASSERT_GT(one, 0u);
    // Only the offset varies between these tables, so they are of one size, and a limit of 5.5
    // sizes lets at most five stay.
    const std::uint64_t limit = 5 * one + one / 2;
    caches().setWeightCacheLimit(limit);
    EXPECT_LE(caches().weightCacheBytes(), limit);

    auto held = table(0.25f);
    std::vector<float> heldRow(held->weightRows[7], held->weightRows[7] + held->taps);
    auto recent = table(0.5f);
    for (int k = 1; k <= 200; ++k) {
        // Offsets run from about 0.502 to 0.891 and never repeat. Between two uses of 0.5 only
        // three new tables arrive, fewer than the five that fit, so 0.5 is never the one dropped.
        table(0.5f + k / 512.0f);
        // The table used last is kept; the one used before the scrub is long gone from the cache.
        if (k % 3 == 0) {
            EXPECT_EQ(table(0.5f), recent);
        }
        ASSERT_LE(caches().weightCacheBytes(), limit) << k;
    }
    // held still occupies the old block, so the rebuilt table cannot have the same address by
    // chance.
    EXPECT_NE(table(0.25f), held); // dropped and built again
    EXPECT_EQ(std::vector<float>(held->weightRows[7], held->weightRows[7] + held->taps), heldRow);
    // Only the cached tables and the held one are in the pool.
    EXPECT_LE(pool.bytesInUse(), limit + one);
    held.reset();
    recent.reset();
    caches().setWeightCacheLimit(0);
    EXPECT_LE(caches().weightCacheBytes(), one); // the most recent table stays
}

TEST(EffectCachesUnboundTest, AllocatingWithoutHooksThrows)
{
    Caches caches;
    EXPECT_THROW(caches.getAverageFilterMask(4), boost::bad_function_call);
    EXPECT_THROW(caches.release(nullptr), boost::bad_function_call);
    EXPECT_EQ(caches.memsize(nullptr), 0u);
}

TEST(EffectCachesUnboundTest, NullBlocksAreNotFiled)
{
    Caches caches;
    int calls = 0;
    caches.setupMemoryPool(
        [&](std::uint64_t, std::uint64_t) -> void* {
            ++calls;
            return nullptr;
        },
        [](void*) {}, {}, {}, {});
    EXPECT_EQ(caches.getBinomialFilterMask(3), nullptr);
    EXPECT_EQ(caches.getBinomialFilterMask(3), nullptr);
    // Two requests, two allocation attempts: a failed mask is not cached, so a later call can
    // succeed once memory is available.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(caches.initWeights(ResizeFilter::Mitchell, nullptr, 10, 20, 1, 0.0f), nullptr);
}
