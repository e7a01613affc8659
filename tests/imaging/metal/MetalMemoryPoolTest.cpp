// The pool: exact reuse, the idle rule, the soft cap, textures, failures and the SDK's entry points.
#include "MetalTestSupport.h"
#include "core/Logger.h"
#include "decode/DecodeTestSupport.h"
#include "imaging/metal/MetalMemoryManager.h"
#include "platform/metal/Device.h"

#include <boost/date_time/posix_time/posix_time.hpp>

namespace {

using namespace metaltest;
using boost::posix_time::ptime;
using Metal::MemoryPool;

// Checks how released Metal buffers and textures are handed out again, when they are freed, and
// what a failed request answers. A block goes back to its pool when the object from getAuto is
// destroyed, so inner scopes and unnamed temporaries decide the moment of release. Results are
// read from the pool's own figures, from the log, and from counters in the shared Logger, which
// are mostly compared with a value read just before. The last test goes through the function table
// that the manager fills for the SDK.
std::uint64_t stat(std::uint64_t id)
{
    return Logger::Instance().stats().value(id);
}

// A pool on the system device whose clock the test moves by hand.
struct PoolFixture : ::testing::Test
{
    // The cap of 2^40 bytes is far above what these tests request, so blocks are freed by the idle
    // rule alone.
    PoolFixture() : pool(MTL::createSystemDefaultDevice(), 1ull << 40)
    {
        // The clock reads the member at each call, so a test advances time by adding to now.
        pool.setClock([this] { return now; });
    }
    // Declared before the pool, so it is built first and destroyed last, and the clock has a live
    // value to read for as long as the pool exists.
    ptime now = boost::posix_time::time_from_string("2026-01-01 10:00:00.000");
    MemoryPool pool;
};

TEST_F(PoolFixture, ASameSizeRequestReusesTheReleasedBufferAndKeepsItsContents)
{
    // Starts at 1 so that the later check for 0 proves the call wrote it.
    int error = 1;
    const std::vector<unsigned char> first(64, 0x11), second(64, 0x22);
    MTL::Buffer* mtl = nullptr;
    {
        auto a = pool.getAuto(64, MTL::ResourceStorageModeManaged, first.data(), error);
        ASSERT_TRUE(a);
        EXPECT_EQ(error, 0);
        // Only the address is kept, to recognise the same buffer after it has gone back to the
        // pool.
        mtl = a->mtlMem().get();
        EXPECT_EQ(static_cast<unsigned char*>(a->ptr())[0], 0x11);
    }
    const std::uint64_t served = stat(113);
    const std::uint64_t allocated = pool.allocated();
    auto b = pool.getAuto(64, MTL::ResourceStorageModeManaged, second.data(), error);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->mtlMem().get(), mtl);
    EXPECT_EQ(stat(113), served + 1);
    EXPECT_EQ(pool.allocated(), allocated);
    // A reused block is not initialised again.
    EXPECT_EQ(static_cast<unsigned char*>(b->ptr())[0], 0x11);
    // Other options make a new buffer; private storage takes no initial bytes.
    auto c = pool.getAuto(64, MTL::ResourceStorageModePrivate, second.data(), error);
    ASSERT_TRUE(c);
    EXPECT_NE(c->mtlMem().get(), mtl);
    // The CPU cannot reach private storage, so there is no pointer to give.
    EXPECT_EQ(c->ptr(), nullptr);
}

TEST_F(PoolFixture, IdleBlocksOfOtherSizesGoAfterHalfASecond)
{
    int error = 0;
    // The temporary dies at the end of its statement, so the block counts as idle from 10:00:00.
    pool.getAuto(100, MTL::ResourceStorageModeManaged, nullptr, error); // released at once
    pool.getAuto(200, MTL::ResourceStorageModePrivate, nullptr, error); // other options: never freed here
    ASSERT_EQ(pool.unusedBufferCount(), 2u);

    now += boost::posix_time::microseconds(499999);
    // No idle block has 300 bytes, so this is a miss, which is when idle blocks are looked over.
    // Holding the result keeps it from becoming an idle block itself.
    auto keep = pool.getAuto(300, MTL::ResourceStorageModeManaged, nullptr, error);
    EXPECT_EQ(pool.unusedBufferCount(), 2u) << "499.999 ms idle is kept";

    now += boost::posix_time::microseconds(1);
    const std::uint64_t live = stat(112);
    auto miss = pool.getAuto(400, MTL::ResourceStorageModeManaged, nullptr, error);
    EXPECT_EQ(pool.unusedBufferCount(), 1u) << "500 ms idle is freed";
    // The miss adds one block and the idle rule removes the 100-byte one, so the counter ends
    // where it began.
    EXPECT_EQ(stat(112), live + 1 - 1);
    // The 200-byte block stays because its storage mode differs from the managed one requested.
    EXPECT_EQ(pool.allocated(), 200u + 300u + 400u);
}

TEST(MetalMemoryPoolTest, ASmallCapFreesInReleaseOrderAndLogsWhenItCannotFit)
{
    decodetest::LogCapture log;
    MemoryPool pool(MTL::createSystemDefaultDevice(), 1000);
    int error = 0;
    pool.getAuto(400, MTL::ResourceStorageModeManaged, nullptr, error);
    pool.getAuto(500, MTL::ResourceStorageModeShared, nullptr, error);
    // 900 allocated: 300 more only fits once the first released block goes.
    auto third = pool.getAuto(300, MTL::ResourceStorageModePrivate, nullptr, error);
    ASSERT_TRUE(third);
    // 900 + 300 would pass the cap of 1000. Freeing the 400-byte block, released first, leaves
    // 500, and 500 + 300 is 800.
    EXPECT_EQ(pool.allocated(), 800u);
    EXPECT_FALSE(log.contains("Out of Metal Memory"));
    // The idle 500-byte block is freed as well, but the 300 bytes still held plus 2000 exceed the
    // cap. The request is logged and served all the same.
    auto big = pool.getAuto(2000, MTL::ResourceStorageModePrivate, nullptr, error);
    EXPECT_TRUE(big) << "the cap is soft";
    EXPECT_TRUE(log.contains("Out of Metal Memory: Allocated 300 Trying to allocate an additional 2000"));
    EXPECT_EQ(log.levelOf("Out of Metal Memory"), 4);
}

TEST(MetalMemoryPoolTest, TexturesAreReusedOnlyForTheSameDescriptor)
{
    MemoryPool pool(MTL::createSystemDefaultDevice(), 1ull << 40);
    int error = 0;
    // The first request of the pool is a texture: the in-use share is 0, not a division by zero.
    auto d = MTL::TextureDescriptor::texture2DDescriptor(MTL::PixelFormat::RGBA16Unorm, 8, 4);
    MTL::Texture* first = nullptr;
    {
        auto image = pool.getAuto(d, error);
        ASSERT_TRUE(image);
        EXPECT_EQ(Logger::Instance().stats().value(111), 0u);
        // Four channels of 16 bits make 8 bytes.
        EXPECT_EQ(image->bytesPerPixel, 8u) << "the pixel format's own size";
        first = image->mtlTex().get();
    }
    EXPECT_EQ(pool.getAuto(d, error)->mtlTex().get(), first);
    auto other = d;
    other.usage = MTL::TextureUsageShaderWrite;
    // The first texture is idle again at this point, so a new address shows that usage is part of
    // the match.
    EXPECT_NE(pool.getAuto(other, error)->mtlTex().get(), first);
}

TEST(MetalMemoryPoolTest, FailuresAnswerNullWithTheirCodes)
{
    MemoryPool pool(MTL::createSystemDefaultDevice(), 1ull << 40);
    int error = 0;
    // The device makes no buffer of length 0 and no texture of an unsupported format.
    EXPECT_FALSE(pool.getAuto(0, MTL::ResourceStorageModeManaged, nullptr, error));
    // A failed buffer request answers -1 and a failed texture request -4, each with a null object.
    EXPECT_EQ(error, -1);
    auto bad = MTL::TextureDescriptor::texture2DDescriptor(MTL::PixelFormat::Invalid, 8, 8);
    EXPECT_FALSE(pool.getAuto(bad, error));
    EXPECT_EQ(error, -4);
}

TEST(MetalMemoryManagerTest, TheSdkEntriesLendPooledBuffersAndIgnoreStrangers)
{
    MTL::DevicePtr device = MTL::createSystemDefaultDevice();
    auto& manager = Metal::MetalMemoryManager::instance();
    K7QSDK::EXT_METAL_API api;
    manager.getMetalApi(api);
    ASSERT_TRUE(api.createBuffer && api.createTexture && api.releaseBuffer && api.releaseTexture);
    EXPECT_EQ(api.version, 1u);
    EXPECT_EQ(api.size, 40u);
    // The manager is shared by the whole process, so counts are compared with this starting value.
    const std::size_t lent = manager.lentBufferCount();
    int error = 5;
    void* buffer = api.createBuffer(device.get(), 128, nullptr, MTL::ResourceStorageModeShared, error);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(manager.lentBufferCount(), lent + 1);
    // The address of a local was never lent out, so releasing it must leave the count alone.
    int token = 0;
    api.releaseBuffer(&token);
    EXPECT_EQ(manager.lentBufferCount(), lent + 1);
    api.releaseBuffer(buffer);
    EXPECT_EQ(manager.lentBufferCount(), lent);
    EXPECT_EQ(api.createBuffer(device.get(), 0, nullptr, 0, error), nullptr);
    // The pool's code for a failed buffer comes through the SDK entry unchanged.
    EXPECT_EQ(error, -1);
    // One device keeps one pool, however often it is asked for.
    EXPECT_EQ(manager.getMemoryPool(device), manager.getMemoryPool(device));
}

} // namespace
