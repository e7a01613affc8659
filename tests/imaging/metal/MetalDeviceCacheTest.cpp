// The device cache keeps the newest ten tables per kind and caches no failed upload.
#include "imaging/metal/MetalDeviceCache.h"
#include "MetalTestSupport.h"
#include "decode/DecodeTestSupport.h"
#include "imaging/core/DemosaicCache.h"

namespace {

using namespace metaltest;

// A weight table of `rows` × `taps` whose key is its number.
struct Table
{
    Table(int number, int rows, int taps)
        : weights(std::size_t(rows) * taps), indices(std::size_t(rows) * taps)
    {
        table = boost::make_shared<gpuWEIGHTS>();
        table->key.fill(0);
        std::memcpy(table->key.data(), &number, sizeof number);
        table->count = rows;
        table->taps = taps;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            weights[i] = float(number) + float(i) / 8.0f;
            indices[i] = number + std::int32_t(i);
        }
        weightRow = weights.data();
        indexRow = indices.data();
        table->weightRows = &weightRow;
        table->indexRows = &indexRow;
    }
    boost::shared_ptr<gpuWEIGHTS> table;
    std::vector<float> weights;
    std::vector<std::int32_t> indices;
    float* weightRow;
    std::int32_t* indexRow;
};

TEST(MetalDeviceCacheTest, ElevenTablesLeaveTheLastTenAndAHitDoesNotProtect)
{
    EnabledContext e;
    ASSERT_TRUE(e.enabled);
    Metal::MetalDeviceCache& cache = *e.metal.deviceCache();
    EXPECT_EQ(cache.capacity(), 10u);
    std::vector<std::unique_ptr<Table>> tables;
    std::vector<boost::shared_ptr<Metal::ScalarWeightsStore>> stores;
    for (int i = 0; i < 11; ++i) {
        tables.push_back(std::make_unique<Table>(i, 3, 4));
        stores.push_back(cache.get(tables.back()->table, 0));
        ASSERT_TRUE(stores.back());
    }
    EXPECT_EQ(cache.size(6), 10u);
    // The uploaded buffers hold the tables.
    EXPECT_EQ(std::memcmp(stores[10]->image1->ptr(), tables[10]->weights.data(), 48), 0);
    EXPECT_EQ(std::memcmp(stores[10]->image2->ptr(), tables[10]->indices.data(), 48), 0);
    // Tables 1 to 10 are found again; 0 was evicted and comes back as a new upload.
    EXPECT_EQ(cache.get(tables[5]->table, 0), stores[5]);
    const auto again = cache.get(tables[0]->table, 0);
    EXPECT_NE(again, stores[0]);
    // That evicted table 1, the oldest, although table 5 was just asked for.
    EXPECT_NE(cache.get(tables[1]->table, 0), stores[1]);
    // Equal keys are one table, whatever the contents.
    Table twin(10, 3, 4);
    twin.weights[0] = -1.0f;
    EXPECT_EQ(cache.get(twin.table, 0), stores[10]);
    cache.clear();
    EXPECT_EQ(cache.size(6), 0u);
    EXPECT_TRUE(stores[10]->image1) << "handed-out stores outlive the cache";
}

TEST(MetalDeviceCacheTest, AFailedUploadIsLoggedAndNotCached)
{
    EnabledContext e;
    ASSERT_TRUE(e.enabled);
    Metal::MetalDeviceCache& cache = *e.metal.deviceCache();
    decodetest::LogCapture log;
    // Far beyond what the device can hold; the rows are never read.
    Table huge(77, 1, 1);
    huge.table->count = 1 << 30;
    huge.table->taps = 1 << 30;
    EXPECT_FALSE(cache.get(huge.table, 0));
    EXPECT_TRUE(log.contains("=== Scalar Weights Store: Failed to create image 1. -1"));
    EXPECT_EQ(log.levelOf("=== Scalar Weights Store"), 3);
    EXPECT_EQ(cache.size(6), 0u);

    auto gauss = boost::make_shared<Gauss1DKernelNormalized>();
    gauss->count = 3;
    gauss->sigma = 1.5f;
    gauss->taps = boost::shared_ptr<float>(new float[3]{0.25f, 0.5f, 0.25f}, [](float* p) { delete[] p; });
    auto store = cache.get(gauss, 0);
    ASSERT_TRUE(store && store->taps);
    EXPECT_EQ(static_cast<float*>(store->taps->ptr())[1], 0.5f);
    EXPECT_EQ(cache.get(gauss, 0), store);
}

} // namespace
