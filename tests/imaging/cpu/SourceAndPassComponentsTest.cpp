/*
 * Checks the components that create or pass on images: black and static sources, a cache stage and
 * a plain forwarder. The sources build an image through a bound allocator and store it in the
 * context's hostCache under the key from setup(); a second black source with the same key and
 * context gets the same image back. The cache stage sorts its collected inputs into image,
 * histogram and metadata before it stores and forwards them, and the forwarder joins its input
 * sets into one result list.
 */
#include "CpuComponentFixture.h"

#include "imaging/core/ImageProcCS.h"
#include "imaging/cpu/BlackImage_Component.h"
#include "imaging/cpu/Cache_Component.h"
#include "imaging/cpu/HostMetadataParameter.h"
#include "imaging/cpu/StaticImage_Component.h"
#include "imaging/cpu/Transfer_Component.h"

#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>

using namespace ZarnImageProcessing;
using namespace CpuComponentFixture;

namespace {

// Binds a component's allocator to the pool and counts the allocations.
struct CountingAllocator
{
    Context* context;
    // Held as a pointer so that the functors given to several components add to one counter; the
    // test's variable must outlive them.
    int* calls;
    boost::shared_ptr<void> operator()(unsigned long size, unsigned long alignment) const
    {
        ++*calls;
        return context->memoryPool->getAuto(size, alignment);
    }
};

} // namespace

TEST(BlackImageComponentTest, LayoutsZeroBytesAndCacheHit)
{
    struct Case
    {
        PixelType type;
        std::uint64_t channels, bits, pixelSize;
    };
    // The half-float types are what a linear or ACES output's frames are decoded as: its gaps too.
    const Case cases[] = {{PixelType_RB6I, 4, 16, 8}, {PixelType_BRA8, 4, 8, 4}, {PixelType_BGR8, 3, 8, 3},
                          {PixelType_RBHF, 3, 16, 6}, {PixelType_RBHA, 3, 16, 6}};
    for (const Case& c : cases) {
        // A fresh context for each case: all of them use the same key, and a shared hostCache
        // could hand back the previous type's image.
        Context context(0);
        primePool(context, 2 * 2 * c.pixelSize);
        int calls = 0;
        auto black = boost::make_shared<BlackImage_Component>(&context);
        black->allocator = CountingAllocator{&context, &calls};
        ASSERT_TRUE(black->setup(c.type, "black", 2, 2));
        ASSERT_TRUE(black->process());
        auto image = boost::dynamic_pointer_cast<HostImageParameter>(black->results.at(0));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->name, "Black Image");
        EXPECT_EQ(image->numChannels, c.channels);
        EXPECT_EQ(image->bitDepth, c.bits);
        EXPECT_EQ(image->pixelSize, c.pixelSize);
        // Four pixels: 32 bytes for RB6I at 8 bytes each, 12 for BGR8 at 3.
        EXPECT_EQ(image->bufferSize, 4 * c.pixelSize);
        EXPECT_EQ(image->stride, 0u);
        EXPECT_EQ(sampleVector(*image), std::vector<std::uint8_t>(4 * c.pixelSize, 0));

        // A second graph with the same key shares the image and allocates nothing.
        auto again = boost::make_shared<BlackImage_Component>(&context);
        again->allocator = CountingAllocator{&context, &calls};
        again->setup(c.type, "black", 2, 2);
        ASSERT_TRUE(again->process());
        EXPECT_EQ(again->results.at(0), image);
        EXPECT_EQ(calls, 1);
    }
}

TEST(BlackImageComponentTest, RefusalsAndDetails)
{
    Context context(0);
    auto black = boost::make_shared<BlackImage_Component>(&context);
    int calls = 0;
    black->allocator = CountingAllocator{&context, &calls};
    // An allocator is bound here, so the refusal comes from the pixel type and not from a lack of
    // memory.
    black->setup(PixelType_v210, "k", 2, 2);
    EXPECT_FALSE(black->process());
    EXPECT_EQ(context.hostCache.get("k"), nullptr);

    // No allocator bound: out of memory, nothing cached, no result.
    auto unbound = boost::make_shared<BlackImage_Component>(&context);
    unbound->setup(PixelType_BGR8, "k1", 1920, 1080);
    EXPECT_FALSE(unbound->process());
    EXPECT_EQ(unbound->getStatusMajor(), ImageProcCS_OutOfMemory);
    EXPECT_TRUE(unbound->results.empty());
    EXPECT_EQ(unbound->details(), "Black Image: 1920 x 1080key: k1\n");
    EXPECT_EQ(unbound->friendlyName(), "Black Image component");
}

TEST(StaticImageComponentTest, CopiesExactlyTheCallersPixels)
{
    Context context(0);
    primePool(context, 12);
    // 4 × 1 BGR8 pixels take 12 bytes; the 13th value, 99, is a marker past the end that must not
    // reach the image.
    const std::uint8_t pixels[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 99};
    auto source = boost::make_shared<StaticImage_Component>(&context);
    int calls = 0;
    source->allocator = CountingAllocator{&context, &calls};
    source->setup(pixels, 4, 1, "static");
    ASSERT_TRUE(source->process());
    auto image = boost::dynamic_pointer_cast<HostImageParameter>(source->results.at(0));
    EXPECT_EQ(image->name, "Static Image");
    EXPECT_EQ(image->pixelType, PixelType_BGR8);
    EXPECT_EQ(image->bufferSize, 12u);
    EXPECT_EQ(sampleVector(*image), std::vector<std::uint8_t>(pixels, pixels + 12));
    EXPECT_EQ(context.hostCache.get("static")->image, image);
    EXPECT_EQ(source->details(), "Static Image: 4 x 1key: static\n");
}

TEST(CacheComponentTest, ClassifiesCachesAndForwards)
{
    Context context(0);
    auto image1 = makeImage(PixelType_BGR8, 2, 2, 3, 1, countingByte, "first");
    auto image2 = makeImage(PixelType_BGR8, 4, 2, 3, 1, countingByte, "frame");
    auto histogram = makeImage(PixelType_BGR8, 8, 1, 3, 1, countingByte, "Histogram");
    auto metadata = boost::make_shared<HostMetadataParameter>();
    // A plain Parameter with a metadata-like name. It must not be taken for metadata, since the
    // third result has to be the HostMetadataParameter.
    auto notMetadata = boost::make_shared<Parameter>("K7Q Metadata");

    for (const std::string key : {"frame-1", ""}) {
        auto cache = boost::make_shared<Cache_Component>(&context);
        cache->setup(key);
        cache->addParameters({image1});
        cache->addParameters({notMetadata, image2});
        // The failed call keeps the sets it has: image2 arrived before it and still appears in the
        // results once the third set is added.
        EXPECT_FALSE(cache->process()) << "no histogram, no metadata";
        cache->addParameters({histogram, metadata});
        ASSERT_TRUE(cache->process());
        // The result order is image, histogram, metadata; image1 and the plain parameter are
        // dropped.
        ASSERT_EQ(cache->results.size(), 3u);
        EXPECT_EQ(cache->results[0], image2) << "the later image wins";
        EXPECT_EQ(cache->results[1], histogram);
        EXPECT_EQ(cache->results[2], metadata);
        EXPECT_TRUE(cache->parameterSets.empty());
    }
    // The cached entry points to the same objects that were forwarded, so a later change to a
    // result would show in the cache as well.
    auto item = context.hostCache.get("frame-1");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->image, image2);
    EXPECT_EQ(item->histogram, histogram);
    EXPECT_EQ(item->metadata, metadata);
    EXPECT_EQ(context.hostCache.get(""), nullptr);
}

TEST(CacheComponentTest, MissingPartsAndTooFewSetsCacheNothing)
{
    Context context(0);
    auto cache = boost::make_shared<Cache_Component>(&context);
    cache->setup("k");
    auto image = makeImage(PixelType_BGR8, 2, 2, 3, 1, countingByte, "frame");
    cache->addParameters({image});
    cache->addParameters({boost::make_shared<HostMetadataParameter>()});
    EXPECT_FALSE(cache->process()) << "two sets of three";
    // This completes the three sets, so the second refusal comes from the histogram having no
    // buffer and not from the number of sets.
    cache->addParameters({boost::make_shared<HostImageParameter>("Histogram")});
    EXPECT_FALSE(cache->process()) << "histogram without data";
    EXPECT_TRUE(cache->results.empty());
    EXPECT_EQ(context.hostCache.get("k"), nullptr);
}

TEST(TransferComponentTest, ForwardsEveryParameterInOrder)
{
    Context context(0);
    auto transfer = boost::make_shared<Transfer_Component>(&context);
    // With no inputs there is nothing to forward and the call fails.
    EXPECT_FALSE(transfer->process());
    auto a = boost::make_shared<Parameter>("a"), b = boost::make_shared<Parameter>("b"),
         c = boost::make_shared<Parameter>("c");
    transfer->addParameters({a, b});
    transfer->addParameters({c});
    ASSERT_TRUE(transfer->process());
    // Sets are flattened in arrival order: {a, b} then {c} becomes {a, b, c}.
    EXPECT_EQ(transfer->results, (ParameterSet{a, b, c}));
    EXPECT_EQ(transfer->friendlyName(), "Transfer Component");
}
