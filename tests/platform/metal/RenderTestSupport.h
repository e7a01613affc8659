/*
 * Gives rendering tests a small pipeline to draw with: a vertex function and two fragment
 * functions registered by name, and helpers that look them up, build the target and the pass, and
 * read the pixels back. Registration happens while the inline variables are initialised, once per
 * program however many sources include the header. A test makes a target and a pipeline of the
 * same pixel format, draws within a clearing pass and compares the bytes of the target.
 */
#pragma once

#include "MetalTestSupport.h"

#include <cstring>
#include <vector>

namespace metaltest {

// Vertex function: buffer (or bytes) 0 holds float x, y, u, v per vertex, in clip space.
inline const bool quadVertexRegistered =
    MTL::DefaultLibrary::registerVertexFunction("test_quad_vertex", [](const MTL::VertexContext& v) {
        // Four floats per vertex, so vertex 2 of kFullStrip starts at float 8 and is (-1, -1) with
        // u, v = (0, 1).
        const float* p = v.buffer<float>(0) + 4 * v.vertexID();
        MTL::VertexOut out;
        out.position = {p[0], p[1], 0.0f, 1.0f};
        // Slots 0 and 1 are the ones test_texture_fragment reads back as u and v.
        out.varyings[0] = p[2];
        out.varyings[1] = p[3];
        return out;
    });

// Fragment function: the colour in fragment bytes 0.
inline const bool solidFragmentRegistered = MTL::DefaultLibrary::registerFragmentFunction(
    "test_solid_fragment", [](const MTL::FragmentContext& f) { return f.value<MTL::Float4>(0); });

// Fragment function: the nearest texel of fragment texture 0 at the varyings' (u, v).
inline const bool textureFragmentRegistered =
    MTL::DefaultLibrary::registerFragmentFunction("test_texture_fragment", [](const MTL::FragmentContext& f) {
        MTL::Texture& texture = f.texture(0);
        // The cast cuts the fraction off: u = 0.5 on a width of 4 gives texel 2. The lower bound
        // comes first because converting a negative float to an unsigned type is undefined.
        const auto x = uint64_t(std::max(0.0f, f.varyings()[0] * float(texture.width())));
        const auto y = uint64_t(std::max(0.0f, f.varyings()[1] * float(texture.height())));
        // A coordinate of exactly 1 gives x equal to the width, one past the last texel, so it is
        // held to the last one.
        return texture.read(std::min(x, texture.width() - 1), std::min(y, texture.height() - 1));
    });

// The full target as a strip: x, y, u, v of the four corners.
inline const std::vector<float> kFullStrip{-1, 1, 0, 0, 1, 1, 1, 0, -1, -1, 0, 1, 1, -1, 1, 1};

inline MTL::RenderPipelineStatePtr renderPipeline(const MTL::DevicePtr& device, const std::string& fragment,
                                                  bool alphaBlending,
                                                  MTL::PixelFormat format = MTL::PixelFormat::BGRA8Unorm)
{
    MTL::LibraryPtr library = device->newDefaultLibrary();
    MTL::RenderPipelineDescriptor d;
    d.label = "test pipeline";
    d.vertexFunction = library->newFunction("test_quad_vertex");
    d.fragmentFunction = library->newFunction(fragment);
    auto& a = d.colorAttachments[0];
    a.pixelFormat = format;
    a.blendingEnabled = alphaBlending;
    // The factors take effect only with blending enabled. A source alpha of 0.25 then gives a
    // quarter of the source plus three quarters of the target, for alpha as for colour.
    a.sourceRGBBlendFactor = a.sourceAlphaBlendFactor = MTL::BlendFactor::SourceAlpha;
    a.destinationRGBBlendFactor = a.destinationAlphaBlendFactor = MTL::BlendFactor::OneMinusSourceAlpha;
    return device->newRenderPipelineState(d);
}

inline MTL::TexturePtr renderTarget(const MTL::DevicePtr& device, uint64_t width, uint64_t height,
                                    MTL::PixelFormat format = MTL::PixelFormat::BGRA8Unorm)
{
    auto d = MTL::TextureDescriptor::texture2DDescriptor(format, width, height);
    // Shader read is added so that a finished target can also serve as the texture of a later
    // pass.
    d.usage = MTL::TextureUsageRenderTarget | MTL::TextureUsageShaderRead;
    return device->newTexture(d);
}

inline MTL::RenderPassDescriptor clearingPass(const MTL::TexturePtr& target, MTL::ClearColor colour)
{
    MTL::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = target;
    pass.colorAttachments[0].loadAction = MTL::LoadAction::Clear;
    pass.colorAttachments[0].storeAction = MTL::StoreAction::Store;
    pass.colorAttachments[0].clearColor = colour;
    return pass;
}

inline std::vector<uint8_t> textureBytes(const MTL::Texture& texture)
{
    // Rows are packed without padding: a 4 × 2 target of four-byte pixels gives 32 bytes, 16 per
    // row.
    std::vector<uint8_t> bytes(texture.width() * texture.height() * texture.bytesPerPixel());
    texture.getBytes(bytes.data(), texture.width() * texture.bytesPerPixel(),
                     MTL::Region::make2D(0, 0, texture.width(), texture.height()), 0);
    return bytes;
}

} // namespace metaltest
