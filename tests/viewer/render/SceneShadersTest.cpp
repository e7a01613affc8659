/*
 * Checks that the video quad gives the same picture whether it is drawn to a target of the frame's
 * own pixel format or to one with another channel order. A helper renders one textured quad over a
 * cleared off-screen target and reads the bytes back. The test fills a frame with random bytes,
 * calls the helper twice for each quad and channel mode, and compares the results once both are in
 * the same byte order. The shaders have to be registered before the helper asks the device for its
 * default library.
 */
#include "viewer/render/SceneShaders.h"

#include "platform/metal/Metal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace {

// Edges beyond ±1 fall outside the target. In "past the edges" the quad runs from -1.6 to 0.45, so
// the target's left border shows the frame from 0.6 / 2.05, about 29 percent of its width,
// onwards.
struct Quad
{
    const char* what;
    uint64_t frameWidth, frameHeight;
    float left, top, right, bottom; // clip space
    float u0 = 0;                   // the left edge's texture coordinate
};

// The video quad's pipeline drawn onto a target of `format`, blending as the viewer's renderer does.
std::vector<uint8_t> drawVideoQuad(const MTL::DevicePtr& device, const MTL::TexturePtr& frame,
                                   const Quad& quad, int32_t channelMode, MTL::PixelFormat format,
                                   uint64_t width, uint64_t height)
{
    MTL::LibraryPtr library = device->newDefaultLibrary();
    MTL::RenderPipelineDescriptor d;
    d.vertexFunction = library->newFunction("videoQuad_vertexShader");
    d.fragmentFunction = library->newFunction("videoQuad_fragmentShader");
    auto& a = d.colorAttachments[0];
    a.pixelFormat = format;
    // Blending makes the alpha that the shader returns visible in the result. If it passed on a
    // texel's alpha of 0.5, the target's alpha would become 0.5 × 0.5 + 0.5 × 1 = 0.75, and the
    // test's check for 255 would fail.
    a.blendingEnabled = true;
    a.sourceRGBBlendFactor = a.sourceAlphaBlendFactor = MTL::BlendFactor::SourceAlpha;
    a.destinationRGBBlendFactor = a.destinationAlphaBlendFactor = MTL::BlendFactor::OneMinusSourceAlpha;
    MTL::RenderPipelineStatePtr pipeline = device->newRenderPipelineState(d);
    EXPECT_TRUE(pipeline);
    if (!pipeline)
        return {};
    auto descriptor = MTL::TextureDescriptor::texture2DDescriptor(format, width, height);
    descriptor.usage = MTL::TextureUsageRenderTarget | MTL::TextureUsageShaderRead;
    MTL::TexturePtr target = device->newTexture(descriptor);

    // A strip needs this zigzag order (top left, top right, bottom left, bottom right) for its two
    // triangles to cover the rectangle. The second coordinate is 0 at the top, so the frame's row
    // 0 is drawn uppermost.
    const SCENE::MetalVertex strip[4] = {{{quad.left, quad.top, 0, 0}, {quad.u0, 0, 0, 0}, {}},
                                         {{quad.right, quad.top, 0, 0}, {1, 0, 0, 0}, {}},
                                         {{quad.left, quad.bottom, 0, 0}, {quad.u0, 1, 0, 0}, {}},
                                         {{quad.right, quad.bottom, 0, 0}, {1, 1, 0, 0}, {}}};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const SCENE::ImageBlock block{float(quad.frameWidth), float(quad.frameHeight), 2, channelMode};
    MTL::RenderPassDescriptor pass;
    auto& colour = pass.colorAttachments[0];
    colour.texture = target;
    colour.loadAction = MTL::LoadAction::Clear;
    colour.clearColor = {0.1, 0.3, 0.7, 1.0};
    MTL::CommandQueuePtr queue = device->newCommandQueue();
    MTL::CommandBufferPtr commands = queue->commandBuffer();
    auto encoder = commands->renderCommandEncoder(pass);
    encoder->setRenderPipelineState(pipeline);
    encoder->setVertexBytes(strip, sizeof strip, 0);
    encoder->setVertexBytes(identity, sizeof identity, 1);
    encoder->setFragmentBytes(&block, sizeof block, 1);
    encoder->setFragmentTexture(frame, 0);
    encoder->drawPrimitives(MTL::PrimitiveType::TriangleStrip, 0, 4);
    encoder->endEncoding();
    commands->commit();
    // Committing only queues the work. Without this wait, getBytes below could read the target
    // before the GPU has drawn it.
    commands->waitUntilCompleted();
    EXPECT_EQ(commands->status(), MTL::CommandBufferStatus::Completed);
    // Both formats the test passes in take four bytes a pixel, so the size and the row stride of
    // width * 4 hold for either.
    std::vector<uint8_t> bytes(width * height * 4);
    target->getBytes(bytes.data(), width * 4, MTL::Region::make2D(0, 0, width, height), 0);
    return bytes;
}

} // namespace

// On a target of the frame's own format the quad copies texels; on another it makes colours of them. Both
// must show the same picture, whatever the frame's alpha, the scale or how far the quad reaches past the
// target.
TEST(SceneShadersTest, TheVideoQuadCopyingTexelsShowsWhatItsColoursShow)
{
    SCENE::registerSceneShaders();
    MTL::DevicePtr device = MTL::createSystemDefaultDevice();
    const Quad quads[] = {
        {"shrunk", 1031, 577, -1.0f, 1.0f, 1.0f, -1.0f},
        {"enlarged", 61, 37, -0.9f, 0.8f, 0.7f, -0.95f},
        {"past the edges", 640, 360, -1.6f, 1.3f, 0.45f, -1.4f},
        // Coordinates that are not numbers find no texel: black.
        {"no coordinates", 64, 36, -1.0f, 1.0f, 1.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Quad& quad : quads) {
        SCOPED_TRACE(quad.what);
        // The fixed seed gives the same texels on each run, so a failure can be repeated. Alpha
        // bytes are random as well, which makes the opacity check below meaningful.
        std::mt19937 random(7);
        std::vector<uint8_t> texels(quad.frameWidth * quad.frameHeight * 4);
        for (uint8_t& b : texels)
            b = uint8_t(random());
        auto descriptor = MTL::TextureDescriptor::texture2DDescriptor(MTL::PixelFormat::BGRA8Unorm,
                                                                      quad.frameWidth, quad.frameHeight);
        MTL::TexturePtr frame = device->newTexture(descriptor);
        frame->replaceRegion(MTL::Region::make2D(0, 0, quad.frameWidth, quad.frameHeight), 0, texels.data(),
                             quad.frameWidth * 4);
        for (int32_t channelMode : {0, 2}) {
            SCOPED_TRACE(channelMode);
            constexpr uint64_t width = 333, height = 187;
            const std::vector<uint8_t> copied =
                drawVideoQuad(device, frame, quad, channelMode, MTL::PixelFormat::BGRA8Unorm, width, height);
            std::vector<uint8_t> coloured =
                drawVideoQuad(device, frame, quad, channelMode, MTL::PixelFormat::RGBA8Unorm, width, height);
            ASSERT_EQ(copied.size(), coloured.size());
            // Exchanges red and blue so that the RGBA bytes line up with the BGRA ones; green and
            // alpha already share their places.
            for (size_t i = 0; i < coloured.size(); i += 4)
                std::swap(coloured[i], coloured[i + 2]);
            // The clear colour alone has at most four distinct byte values, so more than 200 can
            // only come from the frame. For the quad without coordinates the test looks at pixel
            // (166, 93), the middle of the target: its first byte is blue, which the clear leaves
            // near 0.7 × 255 = 178, so a 0 there means the quad covered it.
            EXPECT_EQ(copied, coloured);
            // The frame was drawn, opaque, not only the clear colour.
            if (!std::isnan(quad.u0))
                EXPECT_GT(std::set<uint8_t>(copied.begin(), copied.end()).size(), 200u);
            else
                EXPECT_EQ(copied[4 * (93 * width + 166)], 0);
            for (size_t i = 3; i < copied.size(); i += 4)
                ASSERT_EQ(copied[i], 255) << "pixel " << i / 4;
        }
    }
}
