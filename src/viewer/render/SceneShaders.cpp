#include "viewer/render/SceneShaders.h"

#include "platform/metal/DefaultLibrary.h"
#include "platform/metal/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SCENE {

namespace {

struct TileBlock
{
    int32_t tileWidth;
    int32_t tileHeight;
    int32_t tilesPerRow;
    int32_t tile;
};

// (x, y, z, 1) by the matrix of vertex buffer 1 (column by column); texture coordinate and attribute
// passed on in varyings 0-1 and 2-5.
MTL::VertexOut transformVertex(MTL::VertexContext const& v)
{
    MetalVertex const& in = v.buffer<MetalVertex>(0)[v.vertexID()];
    float const* m = v.buffer<float>(1);
    float const p[4] = {in.position[0], in.position[1], in.position[2], 1.0f};
    MTL::VertexOut out;
    for (int r = 0; r < 4; ++r)
        out.position[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r] * p[3];
    out.varyings[0] = in.texCoord[0];
    out.varyings[1] = in.texCoord[1];
    for (int i = 0; i < 4; ++i)
        out.varyings[2 + i] = in.attribute[i];
    return out;
}

// Channel modes 1, 2 and 3 show one colour channel as grey.
MTL::Float4 applyChannelMode(MTL::Float4 c, int32_t mode)
{
    if (mode >= 1 && mode <= 3)
        return {c[mode - 1], c[mode - 1], c[mode - 1], c[3]};
    return c;
}

// One pixel of a host image by its pixel type: 8-bit BGRA and BGR; other types read as black.
MTL::Float4 imagePixel(unsigned char const* bytes, uint64_t length, int32_t pixelType, int64_t width,
                       int64_t height, int64_t x, int64_t y)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {0, 0, 0, 0};
    int const size = pixelType == 9 ? 3 : 4;
    uint64_t const offset = uint64_t(y * width + x) * uint64_t(size);
    if (offset + uint64_t(size) > length || (pixelType != 2 && pixelType != 9))
        return {0, 0, 0, 1};
    unsigned char const* p = bytes + offset;
    return {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, size == 4 ? p[3] / 255.0f : 1.0f};
}

// The column (or row) of the texel nearest to texture coordinate t across `size` texels, kept inside them;
// -1 for a coordinate that is not a number, which finds no texel. Small, so that a loop of it vectorises.
inline int32_t nearestTexel(float t, float size, float last)
{
    float const at = std::clamp(t * size, 0.0f, last);
    return at == at ? int32_t(at) : -1;
}

// The frame's texel nearest to texture coordinate (u, v), shown in the block's channel mode, opaque.
inline MTL::Float4 videoQuadColour(MTL::Texture const& texture, ImageBlock const& block, float u, float v)
{
    // Outside the texture (-1) reads as black.
    auto const x = nearestTexel(u, float(texture.width()), float(texture.width() - 1));
    auto const y = nearestTexel(v, float(texture.height()), float(texture.height() - 1));
    MTL::Float4 c =
        applyChannelMode(texture.read(uint64_t(int64_t(x)), uint64_t(int64_t(y))), block.channelMode);
    c[3] = 1.0f;
    return c;
}

MTL::Float4 videoQuadFragment(MTL::FragmentContext const& f)
{
    return videoQuadColour(f.texture(0), f.value<ImageBlock>(1), f.varyings()[0], f.varyings()[1]);
}

void videoQuadFragmentRun(MTL::FragmentRun const& run, MTL::Float4* colours)
{
    auto const block = run.value<ImageBlock>(1);
    MTL::Texture const& texture = run.texture(0);
    float const* u = run.varying(0);
    float const* v = run.varying(1);
    size_t const n = run.count();
    // Every pixel of a run shows all channels in the common case: the channel choice is made once.
    if (block.channelMode < 1 || block.channelMode > 3) {
        for (size_t i = 0; i < n; ++i)
            colours[i] = videoQuadColour(texture, ImageBlock{}, u[i], v[i]);
        return;
    }
    for (size_t i = 0; i < n; ++i)
        colours[i] = videoQuadColour(texture, block, u[i], v[i]);
}

// A frame shown with all its channels on a target of its own 8-bit format: each pixel is its nearest
// texel's bytes, made opaque, which is what the colours encode back to.
bool videoQuadTexelRun(MTL::FragmentRun const& run, MTL::PixelFormatInfo const& target, void* texels)
{
    auto const block = run.value<ImageBlock>(1);
    MTL::Texture const& texture = run.texture(0);
    MTL::PixelFormatInfo const source = MTL::pixelFormatInfo(texture.pixelFormat());
    bool const copies = source.channels == 4 && source.bytesPerChannel == 1 &&
                        source.component == MTL::PixelComponent::Unorm && target.channels == 4 &&
                        target.bytesPerChannel == 1 && target.component == MTL::PixelComponent::Unorm &&
                        source.bgra == target.bgra;
    if (!copies || (block.channelMode >= 1 && block.channelMode <= 3) || texture.width() == 0 ||
        texture.height() == 0)
        return false;
    // The texels nearest the coordinates, a stretch at a time: worked out in a loop of their own, the
    // coordinates vectorise. No texel (-1) reads as black.
    constexpr size_t kStretch = 64;
    float const* u = run.varying(0);
    float const* v = run.varying(1);
    auto const* first = static_cast<unsigned char const*>(texture.texel(0, 0));
    uint64_t const rowBytes = texture.bytesPerRow();
    float const width = float(texture.width()), height = float(texture.height());
    float const lastX = float(texture.width() - 1), lastY = float(texture.height() - 1);
    auto* out = static_cast<unsigned char*>(texels);
    for (size_t start = 0; start < run.count(); start += kStretch) {
        size_t const count = std::min(kStretch, run.count() - start);
        int32_t xs[kStretch], ys[kStretch];
        for (size_t k = 0; k < count; ++k) {
            xs[k] = nearestTexel(u[start + k], width, lastX);
            ys[k] = nearestTexel(v[start + k], height, lastY);
        }
        for (size_t k = 0; k < count; ++k, out += 4) {
            if ((xs[k] | ys[k]) >= 0)
                std::memcpy(out, first + size_t(ys[k]) * rowBytes + size_t(xs[k]) * 4, 4);
            else
                std::memset(out, 0, 4);
            out[3] = 255; // alpha is the fourth byte in both orders
        }
    }
    return true;
}

MTL::Float4 tileFragment(MTL::FragmentContext const& f)
{
    auto const block = f.value<TileBlock>(1);
    if (block.tileWidth <= 0 || block.tileHeight <= 0 || block.tilesPerRow <= 0)
        return {0, 0, 0, 0};
    // The coordinates come swapped: varying 0 runs up the tile, varying 1 across it.
    auto const across = std::clamp(int64_t(f.varyings()[1] * float(block.tileWidth)), int64_t(0),
                                   int64_t(block.tileWidth - 1));
    auto const down = std::clamp(int64_t((1.0f - f.varyings()[0]) * float(block.tileHeight)), int64_t(0),
                                 int64_t(block.tileHeight - 1));
    int64_t const rowWidth = int64_t(block.tilesPerRow) * block.tileWidth;
    int64_t const x = int64_t(block.tile % block.tilesPerRow) * block.tileWidth + across;
    int64_t const y = int64_t(block.tile / block.tilesPerRow) * block.tileHeight + down;
    uint64_t const length = f.bufferLength(0);
    int64_t const rows = int64_t(length / uint64_t(rowWidth * 4));
    return imagePixel(f.buffer<unsigned char>(0), length, 2, rowWidth, rows, x, y);
}

MTL::Float4 pixelMaskFragment(MTL::FragmentContext const& f)
{
    auto const block = f.value<ImageBlock>(1);
    // Whole image pixels: the magnifier enlarges them without filtering.
    auto const x = int64_t(std::floor(f.varyings()[0]));
    auto const y = int64_t(std::floor(f.varyings()[1]));
    MTL::Float4 c = imagePixel(f.buffer<unsigned char>(0), f.bufferLength(0), block.pixelType,
                               int64_t(block.width), int64_t(block.height), x, y);
    return applyChannelMode(c, block.channelMode);
}

MTL::Float4 simpleFragment(MTL::FragmentContext const& f)
{
    auto const& v = f.varyings();
    return {v[2], v[3], v[4], v[5]};
}

} // namespace

void registerSceneShaders()
{
    static bool const registered = [] {
        for (char const* name : {"videoQuad_vertexShader", "tileTexture_vertexShader", "simple_vertexShader",
                                 "pixelMask_vertexShader"})
            MTL::DefaultLibrary::registerVertexFunction(name, transformVertex);
        MTL::DefaultLibrary::registerFragmentFunction("videoQuad_fragmentShader", videoQuadFragment,
                                                      videoQuadFragmentRun, 2, videoQuadTexelRun);
        MTL::DefaultLibrary::registerFragmentFunction("tileTexture_fragmentShader", tileFragment);
        MTL::DefaultLibrary::registerFragmentFunction("simple_fragmentShader", simpleFragment);
        MTL::DefaultLibrary::registerFragmentFunction("pixelMask_fragmentShader", pixelMaskFragment);
        return true;
    }();
    (void)registered;
}

} // namespace SCENE
