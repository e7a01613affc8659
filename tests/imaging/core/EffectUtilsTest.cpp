/*
 * Checks the small numeric helpers in Utils, the crop and buffer bookkeeping in
 * ImageBufferSettings and the hook forwarding of MemoryPool. The expected values are worked out by
 * hand or follow from a defining property, and no image is processed. The settings and pool tests
 * build up state step by step on one object, so the order of their calls matters.
 */
#include "imaging/core/EffectUtils.h"
#include "imaging/core/EffectImageBufferSettings.h"
#include "imaging/core/EffectMemoryPool.h"

#include <boost/make_shared.hpp>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using Effect::Utils;

TEST(EffectUtilsTest, FisqrtIsTheExactFloorSquareRoot)
{
    // The list sits on and around perfect squares and at the top of int: 2147395599 is 46340
    // squared minus one, so its root must be 46339.
    for (int x : {0, 1, 2, 3, 4, 15, 16, 17, 99, 100, 101, 65535, 65536, 1 << 30, 2147395599, 2147483647})
        EXPECT_EQ(Utils::fisqrt(x), static_cast<int>(std::floor(std::sqrt(static_cast<double>(x))))) << x;
    for (int x = 0; x < 200000; ++x) {
        const long long r = Utils::fisqrt(x);
        // This is the definition of the floor root in integers, r * r <= x < (r + 1) * (r + 1), so
        // the check does not lean on floating point.
        ASSERT_TRUE(r * r <= x && (r + 1) * (r + 1) > x) << x;
    }
    // A negative input gives 0.
    EXPECT_EQ(Utils::fisqrt(-5), 0);
}

TEST(EffectUtilsTest, TenBitWordsAreBigEndianAndTruncate)
{
    const std::uint16_t rgb[3] = {0xFFFF, 0, 0};
    std::uint32_t word = 0;
    Utils::convertRGB16Buffer_to_RGB10Buffer(rgb, &word, 1, 1);
    unsigned char bytes[4];
    // Copying to bytes shows the order in memory on any host. Red 0xFFFF keeps its top ten bits,
    // which fill the first byte and the two highest bits of the second: FF C0 00 00.
    std::memcpy(bytes, &word, 4);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xC0);
    EXPECT_EQ(bytes[2], 0x00);
    EXPECT_EQ(bytes[3], 0x00);
    // Starts at 1 so that the zeros expected for green and blue must have been written. Red
    // returns as 0x3FF << 6 = 0xFFC0: the six lost bits come back as zeros, not as a copy of the
    // high bits.
    std::uint16_t back[3] = {1, 1, 1};
    Utils::convertRGB10Buffer_to_RGB16Buffer(&word, back, 1, 1);
    EXPECT_EQ(back[0], 0xFFC0);
    EXPECT_EQ(back[1], 0);
    EXPECT_EQ(back[2], 0);
    std::uint16_t untouched[3] = {7, 7, 7};
    // A width of 0 must write nothing.
    Utils::convertRGB10Buffer_to_RGB16Buffer(&word, untouched, 0, 1);
    EXPECT_EQ(untouched[0], 7);
}

TEST(EffectUtilsTest, SmoothStepsAndLensPolynomial)
{
    // Both curves share this contract: 0 below the first edge, 1 above the second and one half
    // midway between them.
    for (auto step : {&Utils::smoothstep, &Utils::smootherstep}) {
        EXPECT_EQ(step(-1.0f, 0.0f, 2.0f), 0.0f);
        EXPECT_EQ(step(3.0f, 0.0f, 2.0f), 1.0f);
        EXPECT_FLOAT_EQ(step(1.0f, 0.0f, 2.0f), 0.5f);
    }
    // The coefficients run from the fourth power down to the first, with no constant term: at 2
    // that is 16 + 16 + 12 + 8 = 52.
    EXPECT_FLOAT_EQ(Utils::computeLensDistortion(1, 2, 3, 4, 2), (((2.0f + 2) * 2 + 3) * 2 + 4) * 2);
}

TEST(EffectUtilsTest, TilesCoverTheImageAndTooSmallTilesGiveNone)
{
    // Each tile advances by its size less both overlaps, 300 - 20 = 280, and the source is padded
    // to 1020. The fourth tile starts at 840, so it is 180 wide and delivers 160.
    const auto tiles = Utils::computeTiles(1000, 500, 300, 520, 10, 10);
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[3].source.width, 180);
    EXPECT_EQ(tiles[3].destination, (Utils::TileRegion{840, 0, 160, 500}));
    const auto narrow = Utils::computeTiles(50, 40, 300, 300, 10, 10);
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_EQ(narrow[0].source.width, 70);
    EXPECT_TRUE(Utils::computeTiles(0, 40, 300, 300, 10, 10).empty());
    // A tile no larger than its two overlaps has no positive step and would never advance, so the
    // plan is empty.
    EXPECT_TRUE(Utils::computeTiles(100, 40, 20, 300, 10, 10).empty()); // tile = twice the overlap
    EXPECT_TRUE(Utils::computeTiles(100, 40, 300, 12, 10, 10).empty());
}

TEST(EffectImageBufferSettingsTest, CropWindowScalesTheOriginOnly)
{
    Effect::ImageBufferSettings settings;
    EXPECT_EQ(settings.conversionCode, 0u);
    EXPECT_EQ(settings.cropWidth, 0);
    settings.srcWidth = 2048;
    settings.srcHeight = 1080;
    EXPECT_FALSE(settings.setCropWindow(100, 50, 640, 360)); // no clip size yet
    EXPECT_EQ(settings.cropWidth, 2048);
    settings.clipSourceWidth = 4096;
    settings.clipSourceHeight = 2160;
    // The window is given in clip pixels. Its origin is scaled by 2048 / 4096, so (100, 50)
    // becomes (50, 25), but the size is taken as it is.
    EXPECT_TRUE(settings.setCropWindow(100, 50, 640, 360));
    EXPECT_EQ(settings.cropX, 50);
    EXPECT_EQ(settings.cropY, 25);
    EXPECT_EQ(settings.cropWidth, 640);
    EXPECT_EQ(settings.cropHeight, 360);
    // A refused window does not keep the previous one: the crop returns to the full source.
    EXPECT_FALSE(settings.setCropWindow(-1, 0, 10, 10));
    EXPECT_EQ(settings.cropX, 0);
    EXPECT_EQ(settings.cropHeight, 1080);
}

TEST(EffectImageBufferSettingsTest, BufferListsUseTheCentreForNegativeIndices)
{
    Effect::ImageBufferSettings settings;
    // An empty list is stored as one null entry.
    settings.setSrcOCLBuffers({});
    ASSERT_EQ(settings.srcOCLBuffers().size(), 1u);
    EXPECT_FALSE(settings.srcOCLBuffer(-1));
    // Buffer identity only matters, so any shared object stands in for a pool buffer.
    auto a =
        boost::shared_ptr<OpenCL::OCLBuffer>(reinterpret_cast<OpenCL::OCLBuffer*>(new int(1)),
                                             [](OpenCL::OCLBuffer* p) { delete reinterpret_cast<int*>(p); });
    // The storage is really an int, so the deleter has to cast back before deleting. The pointer
    // is only compared, never used as a buffer.
    auto b =
        boost::shared_ptr<OpenCL::OCLBuffer>(reinterpret_cast<OpenCL::OCLBuffer*>(new int(2)),
                                             [](OpenCL::OCLBuffer* p) { delete reinterpret_cast<int*>(p); });
    settings.setSrcOCLBuffers({a, b, a});
    EXPECT_EQ(settings.srcOCLBuffer(-1), b);
    settings.setDstOCLBuffer(b, -1);
    EXPECT_EQ(settings.dstOCLBuffers().size(), 1u);
    // At -1 both lists give their centre, which is b. At 0 the source gives a and the destination
    // b. Index 5 lies outside both lists and counts as not equal.
    EXPECT_TRUE(settings.isOCLSrcEqualDst(-1));
    EXPECT_FALSE(settings.isOCLSrcEqualDst(0));
    EXPECT_FALSE(settings.isOCLSrcEqualDst(5));
    int x = 0, y = 0;
    settings.srcBuffers = {&x, &y};
    // With an even count the centre is the later of the two middle entries, index 2 / 2 = 1.
    EXPECT_EQ(settings.srcBuffer(-1), &y);
    EXPECT_EQ(settings.dstBuffer(-1), nullptr);
}

TEST(EffectMemoryPoolTest, HooksAndTheAutoReleasingBlock)
{
    Effect::MemoryPool pool;
    EXPECT_EQ(pool.memsize(nullptr), 0u);
    EXPECT_FALSE(pool.memused(nullptr));
    // Without hooks the two queries answer 0 and false, but releasing or allocating calls an empty
    // boost::function, which throws.
    EXPECT_THROW(pool.release(nullptr), boost::bad_function_call);
    EXPECT_THROW(pool.getAutoSSE<float>(4, 3), boost::bad_function_call);
    std::uint64_t askedBytes = 0, askedAlignment = 0;
    int released = 0;
    alignas(16) static float storage[64];
    pool.setup(
        [&](std::uint64_t bytes, std::uint64_t alignment) -> void* {
            askedBytes = bytes;
            askedAlignment = alignment;
            return storage;
        },
        [&](void*) { ++released; }, [](void*) -> std::uint64_t { return 256; },
        [](void*) -> std::uint64_t { return 16; }, [](void*) { return true; });
    {
        auto block = pool.getAutoSSE<float>(10, 3);
        EXPECT_EQ(block.get(), storage);
        // The last group of three starts at (30 - 3) * 4 = 108 bytes, and 16 more allow a full
        // four float access there: 124 in total.
        EXPECT_EQ(askedBytes, (10u * 3 - 3) * 4 + 16);
        EXPECT_EQ(askedAlignment, 16u);
    }
    EXPECT_EQ(released, 1);
    EXPECT_EQ(pool.memsize(storage), 256u);
}
