#pragma once

#include "platform/metal/Metal.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace SCENE {

// Owns the command queue and the render pass of the viewer's layer, and the pipeline states by label.
// Everything runs on the render thread but the completed handler, which touches only the drawable and
// the two counters.
class AAPLRenderer
{
public:
    struct AspectRatio
    {
        double width;
        double height;
    };

    // Null without a device or a library.
    static std::shared_ptr<AAPLRenderer> initWithMetalDevice(MTL::DevicePtr device, MTL::LibraryPtr shaderLib,
                                                             MTL::PixelFormat drawablePixelFormat);
    // Waits for the passes still queued: they hold frames that must not outlive their owners.
    ~AAPLRenderer();
    AAPLRenderer(AAPLRenderer const&) = delete;
    AAPLRenderer& operator=(AAPLRenderer const&) = delete;

    void setClearColor(float r, float g, float b);
    // Without a drawable (a time-out) the pass has no encoder; endRenderPass then commits an empty buffer.
    void beginRenderPass(CA::MetalLayer& layer);
    void endRenderPass();
    // Returns once every pass committed so far has run.
    void waitUntilIdle();
    void addPipelineStateWithDescriptor(MTL::RenderPipelineDescriptor descriptor);
    MTL::RenderPipelineStatePtr getPipelineState(std::string const& label) const;
    MTL::FunctionPtr getFunction(std::string const& name) const;
    MTL::RenderCommandEncoderPtr const& getRenderEncoder() const { return m_renderEncoder; }
    MTL::CommandBufferPtr const& getCommandBuffer() const { return m_commandBuffer; }
    MTL::DevicePtr const& getDevice() const { return m_device; }
    MTL::PixelFormat drawablePixelFormat() const { return m_drawablePixelFormat; }
    void resetRenderStats();
    void getRenderStats(float* fps, uint64_t* droppedFrames, uint64_t* displayedFrames) const;
    AspectRatio getAspectRatio() const { return m_aspectRatio; }
    void drawableResize(double width, double height);
    void generateStripData(float headroom);
    MTL::BufferPtr const& stripVertices() const { return m_vertices; }

private:
    AAPLRenderer() = default;

    MTL::DevicePtr m_device;
    MTL::LibraryPtr m_shaderLib;
    MTL::CommandQueuePtr m_commandQueue;
    MTL::CommandBufferPtr m_commandBuffer;
    MTL::CommandBufferPtr m_lastCommitted;
    CA::MetalDrawablePtr m_currentDrawable;
    MTL::RenderCommandEncoderPtr m_renderEncoder;
    mutable std::mutex m_pipelineMutex;
    std::map<std::string, MTL::RenderPipelineStatePtr> m_pipelineStates;
    MTL::BufferPtr m_vertices;
    MTL::RenderPassDescriptor m_drawableRenderDescriptor;
    float m_dynamicMinColourOffset[4] = {};
    float m_dynamicMaxColourOffset[4] = {};
    MTL::PixelFormat m_drawablePixelFormat = MTL::PixelFormat::BGRA8Unorm;
    float m_stripLength = 0.0f;
    uint32_t m_viewportSize[2] = {};
    float m_fps = 0.0f;
    std::shared_ptr<std::atomic<uint64_t>> m_displayedFrames = std::make_shared<std::atomic<uint64_t>>(0);
    uint64_t m_droppedFrames = 0;
    std::shared_ptr<std::atomic<uint64_t>> m_fpsFrames = std::make_shared<std::atomic<uint64_t>>(0);
    double m_fpsTimer = 0.0;
    AspectRatio m_aspectRatio{1.85, 1.0};
    uint64_t m_frameNum = 0;
};

} // namespace SCENE
