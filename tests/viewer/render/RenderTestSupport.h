/*
 * Gives render tests a Metal layer without a window and a renderer that draws to it, plus helpers
 * to read back what was presented and compare colours.
 */
#pragma once

#include "viewer/render/AAPLRenderer.h"
#include "viewer/render/SceneShaders.h"

#include "core/ZarnResources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace scenetest {

// A window-less layer, its device and the viewer's renderer with the shaders registered.
class RenderFixture : public ::testing::Test
{
protected:
    // The layer needs the device before it can hand out drawables, and the renderer is built last
    // from the device and its library. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ZarnResourcesInit();
        SCENE::registerSceneShaders();
        device = MTL::createSystemDefaultDevice();
        layer = std::make_shared<CA::MetalLayer>();
        layer->setDevice(device);
        layer->setDrawableSize(width, height);
        renderer = SCENE::AAPLRenderer::initWithMetalDevice(device, device->newDefaultLibrary(),
                                                            MTL::PixelFormat::BGRA8Unorm);
        ASSERT_TRUE(renderer);
    }

    // Waits until the renderer has presented `frames` frames in all, then reads the layer's image.
    std::vector<MTL::Float4> presented(uint64_t frames)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        uint64_t shown = 0;
        // The comma expression refreshes the count before each comparison. On a time-out the check
        // below fails but the function goes on and reads whatever image there is.
        while ((renderer->getRenderStats(nullptr, nullptr, &shown), shown < frames) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_GE(shown, frames);
        std::vector<MTL::Float4> pixels;
        // Without a presented image the result is empty. Otherwise it is row by row, with pixel
        // (x, y) at y × width + x.
        MTL::TexturePtr const texture = layer->lastPresentedTexture();
        if (!texture)
            return pixels;
        for (uint64_t y = 0; y < texture->height(); ++y)
            for (uint64_t x = 0; x < texture->width(); ++x)
                pixels.push_back(texture->read(x, y));
        return pixels;
    }

    static void expectColour(MTL::Float4 const& got, MTL::Float4 const& want, char const* what, int x, int y)
    {
        // The tolerance accepts a channel two 8-bit steps off, but not three.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[size_t(i)], want[size_t(i)], 2.5f / 255.0f)
                << what << " at " << x << "," << y << " channel " << i;
    }

    uint64_t width = 400;
    uint64_t height = 200;
    MTL::DevicePtr device;
    CA::MetalLayerPtr layer;
    std::shared_ptr<SCENE::AAPLRenderer> renderer;
};

} // namespace scenetest
