/*
 * Exercises DemosaicCache, whose get overloads build a store on the first request for a key and
 * hand out the same shared pointer while that key is kept. Equal handles therefore prove a hit,
 * and unequal ones a rebuild, as long as the old handle is still held. Stores leave the cache
 * oldest first, with limits that differ by kind, and live on for their holders. Some kinds keep
 * their data in blocks from the CpuMemoryPool, others inside the store. Key building, the curve
 * and float formatting helpers, and concurrent requests are covered too.
 */
#include "imaging/core/DemosaicCache.h"

#include "LogCapture.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/TransferCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace ZarnImageProcessing;
using pixel::ColorSpaceGamma;
using pixel::ColorSpaceGamut;

namespace {

class DemosaicCacheTest : public ::testing::Test
{
protected:
    // Declared before the cache so that it is destroyed after it: dropped stores give their blocks
    // back to this pool.
    CpuMemoryPool pool{1ul << 30};
    DemosaicCache cache{10, &pool};
};

} // namespace

TEST_F(DemosaicCacheTest, KeepsTheNewestEntriesAndHitsDoNotRefresh)
{
    boost::shared_ptr<Gauss1DKernel> first = cache.get(0.5f);
    // Adds 1.5 to 10.5, which makes eleven entries with a constructor argument of 10; the next new
    // key is the one that evicts.
    for (int i = 1; i <= 10; ++i)
        cache.get(0.5f + static_cast<float>(i));
    EXPECT_EQ(cache.get(0.5f), first); // eleven entries: still there
    cache.get(20.0f);                  // the twelfth drops the oldest, hit or not
    boost::shared_ptr<Gauss1DKernel> rebuilt = cache.get(0.5f);
    EXPECT_NE(rebuilt, first);
    EXPECT_EQ(std::memcmp(rebuilt->taps, first->taps, sizeof first->taps), 0);
    EXPECT_FLOAT_EQ(first->taps[4], 1.0f / (2.5066283f * 0.5f));
}

TEST_F(DemosaicCacheTest, DroppedStoresStayValidForTheirHolders)
{
    boost::shared_ptr<Gauss1DKernelNormalized> held = cache.get(7, 1.5f);
    const void* block = held->taps.get();
    // Twelve more sigmas, 2.0 to 13.0, push the 1.5 entry out, which leaves held as the sole owner
    // of its taps. The block is returned only when held is reset.
    for (int i = 0; i < 12; ++i)
        cache.get(7, 2.0f + static_cast<float>(i));
    EXPECT_TRUE(pool.memused(block));
    float sum = 0.0f;
    for (int i = 0; i < 7; ++i)
        sum += held->taps.get()[i];
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    held.reset();
    EXPECT_FALSE(pool.memused(block));
}

TEST_F(DemosaicCacheTest, KeysCompareByBitPattern)
{
    // The two zeros are equal as numbers but differ in the sign bit, so they get separate stores.
    // A NaN is unequal to itself, yet its bits match and the second request is a hit.
    EXPECT_NE(cache.get(0.0f), cache.get(-0.0f));
    EXPECT_NE(cache.get(1.0f, true), cache.get(1.0f, false));
    EXPECT_EQ(cache.get(std::nanf(""), false), cache.get(std::nanf(""), false));
    EXPECT_NE(cache.get("a.cube", 17, false), cache.get("a.cube", 33, false));
    EXPECT_NE(cache.get("a.cube", 17, false), cache.get("a.cube", 17, true));
    EXPECT_EQ(cache.get("a.cube", 17, false), cache.get("a.cube", 17, false));
    EXPECT_EQ(cache.get(std::string("a.cube")), cache.get(std::string("a.cube")));
    EXPECT_EQ(cache.getCDL("look.cdl"), cache.getCDL("look.cdl"));
}

TEST_F(DemosaicCacheTest, FileStoresStartEmpty)
{
    boost::shared_ptr<LUT3DCacheStore> lattice = cache.get("grade.cube", 17, true);
    EXPECT_FALSE(lattice->loaded);
    // A 17-point lattice has 17 * 17 * 17 = 4913 entries of 16 bytes, 78608 in all. The table is
    // allocated up front even though loaded is false, whereas the 1D curve starts without one.
    EXPECT_EQ(pool.memsize(lattice->table.get()), 17u * 17u * 17u * 16u);
    boost::shared_ptr<LUT1DCacheStore> curve = cache.get(std::string("curve.cube"));
    EXPECT_FALSE(curve->loaded);
    EXPECT_EQ(curve->status, 0);
    EXPECT_FALSE(curve->table);
    boost::shared_ptr<CDLCacheStore> cdl = cache.getCDL("look.cdl");
    EXPECT_EQ(cdl->path, "look.cdl");
    EXPECT_TRUE(cdl->corrections.empty());
    EXPECT_FALSE(cache.get("bad.cube", -1, false));
}

TEST_F(DemosaicCacheTest, GaussKernelSums)
{
    boost::shared_ptr<GaussKernel> eight = cache.get(0.9f, false);
    boost::shared_ptr<GaussKernel> sixteen = cache.get(0.9f, true);
    float even = 0.0f, odd = 0.0f;
    // The 5 x 5 kernel is split like a checkerboard by the parity of row plus column: 13 cells add
    // to even, 12 to odd.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            ((r + c) % 2 ? odd : even) += eight->kernel[r * 5 + c];
    EXPECT_FLOAT_EQ(eight->evenSumInverse, 1.0f / even);
    EXPECT_FLOAT_EQ(eight->oddSumInverse, 1.0f / odd);
    EXPECT_EQ(eight->maxValue, 4095.0f);
    EXPECT_EQ(sixteen->maxValue, 65535.0f);
    EXPECT_FLOAT_EQ(sixteen->evenSumInverse, eight->evenSumInverse * 0.0625f);
}

TEST_F(DemosaicCacheTest, RefusedRequestsAreNeverCached)
{
    LogCapture log;
    EXPECT_FALSE(cache.get(9, 1.0f, 0.5f, 1.0f)); // more than 8 taps
    EXPECT_TRUE(cache.get(8, 1.0f, 0.5f, 1.0f));

    // A pair of spaces without a conversion is refused for good: asked for every frame, it is built and
    // logged once.
    for (int frame = 0; frame < 50; ++frame)
        EXPECT_FALSE(cache.get(ColorSpaceGamma::SORVEL, ColorSpaceGamma::LINEAR, 255.0f, 1));
    // One line for 50 requests shows that the refusal itself is remembered, although no store
    // exists.
    EXPECT_EQ(log.count("Error: Gamma space conversion SORVEL to LINEAR not supported by encoder."), 1);
    EXPECT_EQ(log.count("Getting gamma LUT for SORVEL to LINEAR conversion"), 1);
    EXPECT_FALSE(cache.get(ColorSpaceGamma::LINEAR, ColorSpaceGamma::REC709, 255.0f, 3)); // beyond 16 bits
    EXPECT_EQ(log.count("Getting gamma LUT for LINEAR to REC709 conversion"), 1);

    EXPECT_FALSE(cache.get(ColorSpaceGamut::CAMERARGB, ColorSpaceGamut::REC709, 255.0f));
    EXPECT_FALSE(cache.get(ColorSpaceGamut::CAMERARGB, ColorSpaceGamut::REC709, 255.0f));
    EXPECT_EQ(
        log.count("Error: Currently selected colorspace CAMERARGB to REC709 conversion is not supported"), 1);
}

TEST_F(DemosaicCacheTest, GammaTablesKeepEightAndGamutMatricesFour)
{
    boost::shared_ptr<GammaConversionLUT> oldest =
        cache.get(ColorSpaceGamma::LINEAR, ColorSpaceGamma::REC709, 255.0f, 1);
    ASSERT_TRUE(oldest);
    const ColorSpaceGamma others[] = {ColorSpaceGamma::ZARNLOG,
                                      ColorSpaceGamma::HALFLOG,
                                      ColorSpaceGamma::BUMP,
                                      ColorSpaceGamma::LIMITED_CONTRAST,
                                      ColorSpaceGamma::LIMITED_CONTRAST3,
                                      ColorSpaceGamma::LIMITED_CONTRAST4,
                                      ColorSpaceGamma::LIMITED_CONTRAST5};
    // REC709 plus these seven fill the limit of eight. Had the refused SORVEL requests taken
    // slots, REC709 would be gone by the check after the loop.
    for (ColorSpaceGamma destination : others) {
        ASSERT_TRUE(cache.get(ColorSpaceGamma::LINEAR, destination, 255.0f, 1));
        cache.get(ColorSpaceGamma::SORVEL, destination, 255.0f, 1); // refused: takes no slot
    }
    EXPECT_EQ(cache.get(ColorSpaceGamma::LINEAR, ColorSpaceGamma::REC709, 255.0f, 1), oldest); // eight kept
    // The ninth table drops REC709 although it was hit a moment ago: hits do not renew an entry's
    // age here either.
    cache.get(ColorSpaceGamma::LINEAR, ColorSpaceGamma::LIMITED_CONTRAST6, 255.0f, 1);
    EXPECT_NE(cache.get(ColorSpaceGamma::LINEAR, ColorSpaceGamma::REC709, 255.0f, 1), oldest);

    std::uint16_t expected[256];
    colorspace::LINEARToREC709_LUT(expected, 256);
    EXPECT_EQ(std::memcmp(oldest->table.get(), expected, sizeof expected), 0);

    boost::shared_ptr<GammaConversionLUT> single =
        cache.get(ColorSpaceGamma::GAMMA22, ColorSpaceGamma::BUMP, 0, 0);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->table.get()[0], 0);

    boost::shared_ptr<GamutConversionMatrix> firstMatrix =
        cache.get(ColorSpaceGamut::REC709, ColorSpaceGamut::YCBCR, 255.0f);
    ASSERT_TRUE(firstMatrix);
    EXPECT_FLOAT_EQ(firstMatrix->matrix.get()[3], 16.0f);
    // Three more scales bring the count to four. The limit is shared between pairs of spaces, so
    // one SRGB matrix is enough to drop firstMatrix.
    for (float scale : {1.0f, 1023.0f, 65535.0f})
        cache.get(ColorSpaceGamut::REC709, ColorSpaceGamut::YCBCR, scale);
    EXPECT_EQ(cache.get(ColorSpaceGamut::REC709, ColorSpaceGamut::YCBCR, 255.0f), firstMatrix);
    cache.get(ColorSpaceGamut::SRGB, ColorSpaceGamut::REC709, 1.0f);
    EXPECT_NE(cache.get(ColorSpaceGamut::REC709, ColorSpaceGamut::YCBCR, 255.0f), firstMatrix);
}

TEST_F(DemosaicCacheTest, WeightTablesStoreMirroredIndicesWithAndWithoutStride)
{
    boost::shared_ptr<WEIGHTS> cpu = cache.get(EffectsUtilities::Mitchell, nullptr, 4, 4, 3, 0.0f);
    boost::shared_ptr<gpuWEIGHTS> gpu = cache.getGpu(EffectsUtilities::Mitchell, nullptr, 4, 4, 3, 0.0f);
    ASSERT_TRUE(cpu);
    ASSERT_TRUE(gpu);
    ASSERT_EQ(cpu->taps, 5);
    // Output 0 reads source samples -2 .. 2; sample -1 mirrors to 1.
    EXPECT_EQ(cpu->indexRows[0][1], 3);
    // Both tables mirror alike, but the first multiplies the index by the 3 channels (1 * 3 = 3)
    // and the Gpu one stores the bare sample number.
    EXPECT_EQ(gpu->indexRows[0][1], 1);
    // One block holds everything: 16 bytes per output row, room for two 8-byte row pointers, plus
    // 8 per tap for a weight and an index, so 64 + 160 = 224.
    EXPECT_EQ(pool.memsize(cpu->memory.get()), 4u * 16u + 4u * 5u * 8u);
    for (int i = 0; i < 4; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < cpu->taps; ++j)
            sum += cpu->weightRows[i][j];
        EXPECT_NEAR(sum, 1.0f, 1e-6f);
    }
    EXPECT_EQ(cache.get(EffectsUtilities::Mitchell, nullptr, 4, 4, 3, 0.0f), cpu);
    EXPECT_NE(cache.get(EffectsUtilities::Mitchell, nullptr, 4, 4, 3, 0.25f), cpu);
}

TEST_F(DemosaicCacheTest, FilmGrainWeightsAreKeyedByTheirScaleAndNeedIt)
{
    double narrow = 0.5, wide = 2.0;
    boost::shared_ptr<WEIGHTS> a =
        cache.get(EffectsUtilities::FilmGrainDownscale, &narrow, 100, 200, 1, 0.0f);
    boost::shared_ptr<WEIGHTS> b = cache.get(EffectsUtilities::FilmGrainDownscale, &wide, 100, 200, 1, 0.0f);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    // The calls differ only in the scale behind the pointer, so the scale has to be part of the
    // key; a null pointer leaves nothing to read and is refused below.
    EXPECT_NE(a, b);
    EXPECT_NE(a->weightRows[50][3], b->weightRows[50][3]);
    EXPECT_FALSE(cache.get(EffectsUtilities::FilmGrainDownscale, nullptr, 100, 200, 1, 0.0f));
    EXPECT_FALSE(cache.getGpu(EffectsUtilities::FilmGrainUpscale, nullptr, 200, 100, 1, 0.0f));
    EXPECT_FALSE(cache.get(EffectsUtilities::Mitchell, nullptr, 100, 0, 1, 0.0f));
}

TEST(DemosaicCacheWithoutPoolTest, PoolBackedKindsGiveEmptyHandles)
{
    DemosaicCache cache(10, nullptr);
    EXPECT_FALSE(cache.get(0.2f, 0.7f));
    EXPECT_FALSE(cache.get(5, 1.0f));
    EXPECT_FALSE(cache.get("a.cube", 17, false));
    EXPECT_FALSE(cache.get(ColorSpaceGamma::LINEAR, ColorSpaceGamma::REC709, 255.0f, 1));
    EXPECT_FALSE(cache.get(EffectsUtilities::Mitchell, nullptr, 10, 20, 1, 0.0f));
    // These two kernels sit inside their stores and need no pool, which is why they still work.
    EXPECT_TRUE(cache.get(1.0f));
    EXPECT_TRUE(cache.get(1.0f, false));
}

TEST(DemosaicCacheKeysTest, DemosaicKeyClassesPremiumModes)
{
    DemosaicCache cache(10, nullptr);
    K7QSDK::ImageProcessingSettings settings;
    K7QSDK::CSD csd;
    const std::string full = cache.getId(&csd, settings, K7QSDK::PixelRB6I, K7QSDK::ModeDFRP);
    const std::string half = cache.getId(&csd, settings, K7QSDK::PixelRB6I, K7QSDK::ModeDHRP);
    const std::string good = cache.getId(&csd, settings, K7QSDK::PixelRB6I, K7QSDK::ModeDHRG);
    EXPECT_EQ(full.size(), 672u);
    // Two modes give one key and so would share a cached result, while ModeDHRG must not.
    EXPECT_EQ(full, half);
    EXPECT_NE(full, good);
    // The key ends in the mode class as a 4-byte little-endian integer, here 2. The explicit
    // length is needed because the literal contains zero bytes, at which the string would
    // otherwise stop.
    EXPECT_EQ(full.substr(668), std::string("\x02\0\0\0", 4));
}

TEST(DemosaicCacheHelpersTest, ClampCurve)
{
    // The array is five x, y pairs. x falls from 0.2 to 0.1 at the second pair, and an unordered
    // curve is replaced as a whole by the identity rather than sorted.
    float unordered[10] = {0.2f, 0.5f, 0.1f, 2.0f, 0.3f, -1.0f, 0.4f, 0.5f, 0.9f, 0.5f};
    DemosaicCache::ClampCurve(unordered);
    const float identity[10] = {0, 0, 0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1, 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(unordered[i], identity[i]);

    // Equal x values are repaired instead: each is moved 0.00001 past its predecessor, and y is
    // clamped to 0 .. 1, so -0.5 becomes 0 and 1.5 becomes 1.
    float flat[10] = {0, 0.1f, 0, -0.5f, 0, 0.3f, 0, 1.5f, 0, 0.9f};
    DemosaicCache::ClampCurve(flat);
    const float xs[5] = {0, 0.00001f, 0.00002f, 0.00003f, 0.00004f};
    const float ys[5] = {0.1f, 0, 0.3f, 1, 0.9f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(flat[2 * i], xs[i], 1e-9f);
        EXPECT_EQ(flat[2 * i + 1], ys[i]);
    }
}

TEST(DemosaicCacheHelpersTest, LogsFloatArraysAndFormatsTenFloats)
{
    LogCapture log;
    float values[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9.5f};
    char name[] = "gain";
    // Every second value, three to a line: indices 0, 2, 4 and then 6, 8. The bracketed number is
    // the index of the line's first value.
    DemosaicCache::logFloatArray(values, 10, name, 2, 3);
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "GetMatrixAndLUT   gain[0]step:2: 0.000000, 2.000000, 4.000000\r\n");
    EXPECT_EQ(lines[1], "GetMatrixAndLUT   gain[6]step:2: 6.000000, 8.000000\r\n");
    EXPECT_EQ(DemosaicCache::get10Floats(values), "0, 1, 2, 3, 4, 5, 6, 7, 8, 9.5");
}

TEST_F(DemosaicCacheTest, ConcurrentCallersOfOneKeyShareOneStore)
{
    std::vector<boost::shared_ptr<GammaConversionLUT>> results(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                cache.get(static_cast<float>(round), t % 2 == 0); // other kinds run alongside
            // Each thread writes its own element of a vector sized beforehand, so the results need
            // no lock.
            results[t] = cache.get(ColorSpaceGamma::LINEAR, ColorSpaceGamma::ZARNLOG, 65535.0f, 2);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, results[0]);
}
