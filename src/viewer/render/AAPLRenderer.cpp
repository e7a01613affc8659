/*
 * Draws one Metal pass per frame into the layer's drawable. beginRenderPass takes a drawable and
 * opens an encoder, callers encode through getRenderEncoder, and endRenderPass commits the buffer.
 * When the GPU has finished, a completed handler presents the drawable and raises two counters it
 * shares with the renderer. Pipeline states are built separately and kept by label under a mutex.
 */
#include "viewer/render/AAPLRenderer.h"

#include <cstring>

namespace SCENE {

std::shared_ptr<AAPLRenderer> AAPLRenderer::initWithMetalDevice(MTL::DevicePtr device,
                                                                MTL::LibraryPtr shaderLib,
                                                                MTL::PixelFormat drawablePixelFormat)
{
    if (!device || !shaderLib)
        return nullptr;
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<AAPLRenderer> r(new AAPLRenderer);
    r->m_device = std::move(device);
    r->m_shaderLib = std::move(shaderLib);
    r->m_drawablePixelFormat = drawablePixelFormat;
    r->m_commandQueue = r->m_device->newCommandQueue();
    auto& attachment = r->m_drawableRenderDescriptor.colorAttachments[0];
    attachment.loadAction = MTL::LoadAction::Clear;
    attachment.storeAction = MTL::StoreAction::Store;
    attachment.clearColor = {0.5, 0.5, 0.5, 1.0};
    return r;
}

AAPLRenderer::~AAPLRenderer()
{
    waitUntilIdle();
}

// Shows from the next beginRenderPass on, because the encoder is made from this descriptor. Alpha
// stays 1.
void AAPLRenderer::setClearColor(float r, float g, float b)
{
    m_drawableRenderDescriptor.colorAttachments[0].clearColor = {r, g, b, 1.0};
}

void AAPLRenderer::beginRenderPass(CA::MetalLayer& layer)
{
    m_commandBuffer = m_commandQueue->commandBuffer();
    // If no drawable comes, the pass goes on with a null encoder, which endRenderPass tests for.
    m_renderEncoder.reset();
    m_currentDrawable = layer.nextDrawable();
    if (!m_currentDrawable)
        return;
    m_drawableRenderDescriptor.colorAttachments[0].texture = m_currentDrawable->texture();
    m_renderEncoder = m_commandBuffer->renderCommandEncoder(m_drawableRenderDescriptor);
    // The descriptor is a member that outlives the pass, so the texture is dropped at once;
    // otherwise it would be held until the next pass.
    m_drawableRenderDescriptor.colorAttachments[0].texture.reset();
    // The handler captures the drawable and the counters by value and not the renderer, so nothing
    // it touches depends on the renderer's lifetime.
    m_commandBuffer->addCompletedHandler([drawable = m_currentDrawable, displayed = m_displayedFrames,
                                          fps = m_fpsFrames](MTL::CommandBuffer&) {
        drawable->present();
        ++*displayed;
        ++*fps;
    });
}

void AAPLRenderer::endRenderPass()
{
    // Metal requires encoding to end before the buffer is committed, so this order is fixed.
    if (m_renderEncoder)
        m_renderEncoder->endEncoding();
    if (m_commandBuffer)
        m_commandBuffer->commit();
    m_renderEncoder.reset();
    m_currentDrawable.reset();
    m_lastCommitted = std::move(m_commandBuffer);
}

void AAPLRenderer::waitUntilIdle()
{
    // The queue runs its buffers in order, so the last one done means all are.
    if (MTL::CommandBufferPtr const last = std::move(m_lastCommitted))
        last->waitUntilCompleted();
}

// The descriptor is taken by value, so the format and blending set here do not reach the caller's
// copy. Blending is plain alpha: white at alpha 0.25 over black gives 0.25 * 1 + 0.75 * 0 = 0.25.
void AAPLRenderer::addPipelineStateWithDescriptor(MTL::RenderPipelineDescriptor descriptor)
{
    auto& a = descriptor.colorAttachments[0];
    a.pixelFormat = m_drawablePixelFormat;
    a.blendingEnabled = true;
    a.rgbBlendOperation = a.alphaBlendOperation = MTL::BlendOperation::Add;
    a.sourceRGBBlendFactor = a.sourceAlphaBlendFactor = MTL::BlendFactor::SourceAlpha;
    a.destinationRGBBlendFactor = a.destinationAlphaBlendFactor = MTL::BlendFactor::OneMinusSourceAlpha;
    MTL::RenderPipelineStatePtr state = m_device->newRenderPipelineState(descriptor);
    // On failure the map is left alone, and a state stored earlier under this label stays in use.
    if (!state)
        return;
    // The state is built before the lock is taken, so a slow build does not hold up
    // getPipelineState.
    std::lock_guard<std::mutex> lock(m_pipelineMutex);
    m_pipelineStates[descriptor.label] = std::move(state);
}

MTL::RenderPipelineStatePtr AAPLRenderer::getPipelineState(std::string const& label) const
{
    std::lock_guard<std::mutex> lock(m_pipelineMutex);
    auto const found = m_pipelineStates.find(label);
    return found == m_pipelineStates.end() ? nullptr : found->second;
}

MTL::FunctionPtr AAPLRenderer::getFunction(std::string const& name) const
{
    return m_shaderLib->newFunction(name);
}

// Passes still in flight are counted after the reset, when their handlers run.
void AAPLRenderer::resetRenderStats()
{
    m_fps = 0.0f;
    *m_displayedFrames = 0;
    m_droppedFrames = 0;
    *m_fpsFrames = 0;
    m_fpsTimer = 0.0;
}

void AAPLRenderer::getRenderStats(float* fps, uint64_t* droppedFrames, uint64_t* displayedFrames) const
{
    if (fps)
        *fps = m_fps;
    if (droppedFrames)
        *droppedFrames = m_droppedFrames;
    if (displayedFrames)
        *displayedFrames = m_displayedFrames->load();
}

void AAPLRenderer::drawableResize(double width, double height)
{
    // The fraction is cut off: 1919.6 becomes 1919.
    m_viewportSize[0] = uint32_t(width);
    m_viewportSize[1] = uint32_t(height);
}

// Fills 8 strips of 4 vertices, 12 floats each: position in floats 0 and 1, colour in 8 to 11,
// zeros between. Strips are 0.225 high at a pitch of 0.25, so strip 0 spans 0.9875 to 0.7625 and
// strip 7 ends at -0.9875.
void AAPLRenderer::generateStripData(float)
{
    m_stripLength = 1.975f;
    float data[32][12] = {};
    // Two neighbouring strips share a row: strips 0 and 1 use row 0, strips 6 and 7 row 3.
    float const rightColours[4][4] = {{1, 1, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (int strip = 0; strip < 8; ++strip) {
        float const top = 0.9875f - 0.25f * float(strip), bottom = 0.7625f - 0.25f * float(strip);
        bool const odd = strip % 2 == 1;
        float const xs[4] = {-0.9875f, 0.9875f, -0.9875f, 0.9875f};
        float const ys[4] = {top, top, bottom, bottom};
        for (int k = 0; k < 4; ++k) {
            float* v = data[strip * 4 + k];
            v[0] = xs[k];
            v[1] = ys[k];
            float* colour = v + 8;
            // Odd k is the right edge. Even strips run from 0 to the row's colour; odd ones scale
            // it by 0.9875 and add the offsets, so red with zero offsets ends at 0.9875.
            bool const right = k % 2 == 1;
            for (int c = 0; c < 4; ++c) {
                if (!right)
                    colour[c] = odd ? m_dynamicMinColourOffset[c] : 0.0f;
                else
                    colour[c] = odd ? rightColours[strip / 2][c] * xs[k] + m_dynamicMaxColourOffset[c]
                                    : rightColours[strip / 2][c];
            }
        }
    }
    // 32 vertices * 12 floats * 4 bytes; a change of layout stops the build here.
    static_assert(sizeof data == 1536);
    m_vertices = m_device->newBufferWithBytes(data, sizeof data, MTL::ResourceStorageModeShared);
    if (m_vertices)
        m_vertices->setLabel("Strip Vertices");
}

} // namespace SCENE
