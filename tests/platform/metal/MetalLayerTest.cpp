#include "RenderTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace metaltest;

namespace {

class MetalLayerTest : public MetalTest
{
protected:
    CA::MetalLayerPtr layer = std::make_shared<CA::MetalLayer>();

    void SetUp() override
    {
        layer->setDevice(device);
        layer->setDrawableSize(32, 16);
    }
};

TEST_F(MetalLayerTest, DrawablesAreBgraImagesOfTheDrawableSize)
{
    CA::MetalDrawablePtr drawable = layer->nextDrawable();
    ASSERT_TRUE(drawable);
    EXPECT_EQ(drawable->texture()->pixelFormat(), MTL::PixelFormat::BGRA8Unorm);
    EXPECT_EQ(drawable->texture()->width(), 32u);
    EXPECT_EQ(drawable->texture()->height(), 16u);
    EXPECT_EQ(drawable->layer(), layer);
    drawable.reset();
    layer->setDrawableSize(8, 4);
    EXPECT_EQ(layer->nextDrawable()->texture()->width(), 8u);
    EXPECT_EQ(layer->maximumDrawableCount(), 3);
    EXPECT_EQ(std::make_shared<CA::MetalLayer>()->nextDrawable(), nullptr); // no device
}

TEST_F(MetalLayerTest, WithAllThreeHeldNextDrawableGivesNoneAfterTheTimeOutAndThePassStillCommits)
{
    layer->setNextDrawableTimeout(std::chrono::milliseconds(20));
    EXPECT_TRUE(layer->allowsNextDrawableTimeout());
    std::vector<CA::MetalDrawablePtr> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(layer->nextDrawable());
    for (const auto& d : held)
        ASSERT_TRUE(d);
    EXPECT_NE(held[0]->texture(), held[1]->texture());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(layer->nextDrawable(), nullptr);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    // A pass without a drawable has no encoder: its empty command buffer still commits and completes.
    MTL::CommandBufferPtr empty = queue->commandBuffer();
    empty->commit();
    empty->waitUntilCompleted();
    EXPECT_EQ(empty->status(), MTL::CommandBufferStatus::Completed);
    // Dropping one without presenting gives it back.
    held.pop_back();
    EXPECT_TRUE(layer->nextDrawable());
}

TEST_F(MetalLayerTest, WithoutTimeOutsNextDrawableWaitsForAReleasedImage)
{
    layer->setAllowsNextDrawableTimeout(false);
    std::vector<CA::MetalDrawablePtr> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(layer->nextDrawable());
    CA::MetalDrawablePtr fourth;
    std::thread waiter([&] { fourth = layer->nextDrawable(); });
    held[1].reset();
    waiter.join();
    ASSERT_TRUE(fourth);
}

TEST_F(MetalLayerTest, PresentedImagesWaitInTheLatestFrameSlotAndTheLastStaysReadable)
{
    int presentedCalls = 0;
    layer->setPresentedCallback([&] { ++presentedCalls; });
    const auto drawAndPresent = [&](MTL::ClearColor colour) {
        CA::MetalDrawablePtr drawable = layer->nextDrawable();
        MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
        commandBuffer->renderCommandEncoder(clearingPass(drawable->texture(), colour))->endEncoding();
        commandBuffer->addCompletedHandler([drawable](MTL::CommandBuffer&) { drawable->present(); });
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
        return drawable->texture();
    };
    drawAndPresent({1, 0, 0, 1});
    MTL::TexturePtr second = drawAndPresent({0, 0, 1, 1});
    // Completed handlers run on the queue's completion thread; a last empty buffer's handler comes after.
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    MTL::CommandBufferPtr marker = queue->commandBuffer();
    marker->addCompletedHandler([&](MTL::CommandBuffer&) {
        std::lock_guard lock(mutex);
        done = true;
        ran.notify_all();
    });
    marker->commit();
    {
        std::unique_lock lock(mutex);
        ran.wait(lock, [&] { return done; });
    }
    EXPECT_EQ(presentedCalls, 2);
    // Window-less: the last texture stays readable, blue.
    ASSERT_EQ(layer->lastPresentedTexture(), second);
    EXPECT_EQ(static_cast<const uint8_t*>(second->texel(31, 15))[0], 255);
    EXPECT_EQ(static_cast<const uint8_t*>(second->texel(31, 15))[2], 0);
    // The newer image replaced the older in the slot: taking gives the blue one, then nothing.
    CA::MetalDrawablePtr shown = layer->takePresented();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->texture(), second);
    EXPECT_EQ(layer->takePresented(), nullptr);
    // While shown it is not handed out; once given back, all three are free again.
    std::vector<CA::MetalDrawablePtr> others{layer->nextDrawable(), layer->nextDrawable()};
    layer->setNextDrawableTimeout(std::chrono::milliseconds(1));
    EXPECT_EQ(layer->nextDrawable(), nullptr);
    shown.reset();
    EXPECT_TRUE(layer->nextDrawable());
}

// A layer that keeps presented copies answers the image as it was presented, even once its slot is
// drawn into again (a render still running while a check reads the last image).
TEST_F(MetalLayerTest, APresentedCopyKeepsItsBytesWhenTheSlotIsDrawnAgain)
{
    layer->setKeepsPresentedCopy(true);
    const auto fill = [](const MTL::TexturePtr& texture, uint8_t blue) {
        std::vector<uint8_t> bytes(texture->width() * texture->height() * 4, 0);
        for (size_t i = 0; i < bytes.size(); i += 4)
            bytes[i] = blue;
        texture->replaceRegion(MTL::Region::make2D(0, 0, texture->width(), texture->height()), 0, bytes.data(),
                               texture->width() * 4);
    };
    CA::MetalDrawablePtr drawable = layer->nextDrawable();
    ASSERT_TRUE(drawable);
    fill(drawable->texture(), 200);
    drawable->present();
    drawable.reset();
    const MTL::TexturePtr copy = layer->lastPresentedTexture();
    ASSERT_TRUE(copy);
    layer->takePresented().reset(); // shown and given back: every slot is free again
    std::vector<CA::MetalDrawablePtr> all{layer->nextDrawable(), layer->nextDrawable(), layer->nextDrawable()};
    for (const auto& d : all) {
        ASSERT_TRUE(d);
        EXPECT_NE(d->texture(), copy);
        fill(d->texture(), 7);
    }
    EXPECT_EQ(static_cast<const uint8_t*>(copy->texel(3, 2))[0], 200);
}

} // namespace
