#include "platform/metal/Rasteriser.h"

#include "platform/metal/Buffer.h"
#include "platform/metal/Texture.h"
#include "platform/metal/ThreadPool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace MTL {

namespace {

constexpr int64_t kSubpixel = 256;
constexpr uint64_t kBandRows = 16;

struct ScreenVertex
{
    int64_t x = 0; // 1/256 pixel
    int64_t y = 0;
    float invW = 1.0f;
    Varyings varyingsOverW{};
};

struct Triangle
{
    ScreenVertex v[3];
    int64_t area = 0;
    bool topLeft[3] = {};
    size_t varyingCount = 0; // varyings past this are zero at every vertex, so everywhere
    int64_t minX = 0, maxX = -1, minY = 0, maxY = -1; // pixel indices, inclusive
    bool edgesExactInDouble = false; // every edge value over the bounds is an integer below 2^52
};

int64_t floorDiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Edge k runs from v[k] to v[k+1]; positive inside once the triangle is oriented.
int64_t edge(const ScreenVertex& a, const ScreenVertex& b, int64_t px, int64_t py)
{
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

bool toScreen(const VertexOut& out, uint64_t width, uint64_t height, ScreenVertex& v)
{
    const float w = out.position[3];
    if (!(w > 0.0f)) // no clipping against the near plane: such triangles are dropped
        return false;
    const double sx = (double(out.position[0]) / w + 1.0) * 0.5 * double(width);
    const double sy = (1.0 - double(out.position[1]) / w) * 0.5 * double(height);
    constexpr double kLimit = double(1 << 24);
    if (!(std::fabs(sx) < kLimit && std::fabs(sy) < kLimit))
        return false;
    v.x = std::llround(sx * kSubpixel);
    v.y = std::llround(sy * kSubpixel);
    v.invW = 1.0f / w;
    for (size_t i = 0; i < MaxVaryings; ++i)
        v.varyingsOverW[i] = out.varyings[i] * v.invW;
    return true;
}

bool setUp(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, uint64_t width,
           uint64_t height, Triangle& t)
{
    t.v[0] = a;
    t.v[1] = b;
    t.v[2] = c;
    t.area = edge(t.v[0], t.v[1], t.v[2].x, t.v[2].y);
    if (t.area == 0)
        return false;
    if (t.area < 0) {
        std::swap(t.v[1], t.v[2]);
        t.area = -t.area;
    }
    for (int k = 0; k < 3; ++k) {
        const ScreenVertex& p = t.v[k];
        const ScreenVertex& q = t.v[(k + 1) % 3];
        const int64_t dx = q.x - p.x;
        const int64_t dy = q.y - p.y;
        // In this orientation (y down) a left edge runs upwards, a top edge runs to the right.
        t.topLeft[k] = dy < 0 || (dy == 0 && dx > 0);
    }
    for (size_t i = 0; i < MaxVaryings; ++i)
        if (t.v[0].varyingsOverW[i] != 0.0f || t.v[1].varyingsOverW[i] != 0.0f ||
            t.v[2].varyingsOverW[i] != 0.0f)
            t.varyingCount = i + 1;
    const int64_t minX = std::min({t.v[0].x, t.v[1].x, t.v[2].x});
    const int64_t maxX = std::max({t.v[0].x, t.v[1].x, t.v[2].x});
    const int64_t minY = std::min({t.v[0].y, t.v[1].y, t.v[2].y});
    const int64_t maxY = std::max({t.v[0].y, t.v[1].y, t.v[2].y});
    // An edge value is at most 2·W·H for the vertices' bounds W × H, a step times a pixel count W·H.
    constexpr int64_t kExactSide = int64_t(1) << 25;
    t.edgesExactInDouble = maxX - minX < kExactSide && maxY - minY < kExactSide;
    // Pixel i has its centre at 256·i + 128.
    t.minX = std::max<int64_t>(0, -floorDiv(-(minX - kSubpixel / 2), kSubpixel));
    t.maxX = std::min<int64_t>(int64_t(width) - 1, floorDiv(maxX - kSubpixel / 2, kSubpixel));
    t.minY = std::max<int64_t>(0, -floorDiv(-(minY - kSubpixel / 2), kSubpixel));
    t.maxY = std::min<int64_t>(int64_t(height) - 1, floorDiv(maxY - kSubpixel / 2, kSubpixel));
    return t.minX <= t.maxX && t.minY <= t.maxY;
}

float blendFactor(BlendFactor f, const Float4& src, const Float4& dst, int c)
{
    const int a = 3;
    switch (f) {
    case BlendFactor::Zero:
        return 0.0f;
    case BlendFactor::One:
        return 1.0f;
    case BlendFactor::SourceColor:
        return src[c];
    case BlendFactor::OneMinusSourceColor:
        return 1.0f - src[c];
    case BlendFactor::SourceAlpha:
        return src[a];
    case BlendFactor::OneMinusSourceAlpha:
        return 1.0f - src[a];
    case BlendFactor::DestinationColor:
        return dst[c];
    case BlendFactor::OneMinusDestinationColor:
        return 1.0f - dst[c];
    case BlendFactor::DestinationAlpha:
        return dst[a];
    case BlendFactor::OneMinusDestinationAlpha:
        return 1.0f - dst[a];
    }
    return 0.0f;
}

float blendChannel(BlendOperation op, BlendFactor sf, BlendFactor df, const Float4& src, const Float4& dst,
                   int c)
{
    const float s = src[c] * blendFactor(sf, src, dst, c);
    const float d = dst[c] * blendFactor(df, src, dst, c);
    switch (op) {
    case BlendOperation::Add:
        return s + d;
    case BlendOperation::Subtract:
        return s - d;
    case BlendOperation::ReverseSubtract:
        return d - s;
    case BlendOperation::Min:
        return std::min(src[c], dst[c]);
    case BlendOperation::Max:
        return std::max(src[c], dst[c]);
    }
    return s;
}

Float4 blend(const RenderPipelineColorAttachmentDescriptor& a, Float4 src, const PixelFormatInfo& target,
             const void* texel)
{
    if (target.component == PixelComponent::Unorm)
        for (float& c : src)
            c = std::clamp(c, 0.0f, 1.0f);
    if (!a.blendingEnabled)
        return src;
    const Float4 dst = decodeTexel(target, texel);
    Float4 out;
    for (int c = 0; c < 3; ++c)
        out[c] = blendChannel(a.rgbBlendOperation, a.sourceRGBBlendFactor, a.destinationRGBBlendFactor, src,
                              dst, c);
    out[3] = blendChannel(a.alphaBlendOperation, a.sourceAlphaBlendFactor, a.destinationAlphaBlendFactor, src,
                          dst, 3);
    return out;
}

// Source over destination by the source's alpha, for colour and alpha alike: what the viewer's pipelines
// blend with, worked out without blendChannel's dispatch in the same operations.
bool blendsOver(const RenderPipelineColorAttachmentDescriptor& a)
{
    return a.blendingEnabled && a.rgbBlendOperation == BlendOperation::Add &&
           a.alphaBlendOperation == BlendOperation::Add && a.sourceRGBBlendFactor == BlendFactor::SourceAlpha &&
           a.sourceAlphaBlendFactor == BlendFactor::SourceAlpha &&
           a.destinationRGBBlendFactor == BlendFactor::OneMinusSourceAlpha &&
           a.destinationAlphaBlendFactor == BlendFactor::OneMinusSourceAlpha;
}

struct PreparedDraw
{
    const DrawCommand* draw = nullptr;
    std::vector<Triangle> triangles;
};

std::vector<uint64_t> vertexIds(const DrawCommand& draw)
{
    std::vector<uint64_t> ids(draw.vertexCount);
    if (!draw.indexBuffer) {
        for (uint64_t i = 0; i < draw.vertexCount; ++i)
            ids[i] = draw.vertexStart + i;
        return ids;
    }
    const uint64_t size = draw.indexType == IndexType::UInt16 ? 2 : 4;
    const Buffer& buffer = *draw.indexBuffer;
    if (draw.indexBufferOffset > buffer.length() ||
        draw.vertexCount > (buffer.length() - draw.indexBufferOffset) / size)
        throw KernelError("the indices lie outside the index buffer");
    const unsigned char* p = buffer.storage() + draw.indexBufferOffset;
    for (uint64_t i = 0; i < draw.vertexCount; ++i) {
        if (size == 2) {
            uint16_t v;
            std::memcpy(&v, p + 2 * i, 2);
            ids[i] = v;
        } else {
            uint32_t v;
            std::memcpy(&v, p + 4 * i, 4);
            ids[i] = v;
        }
    }
    return ids;
}

PreparedDraw prepare(const DrawCommand& draw, const Texture& target)
{
    PreparedDraw prepared{&draw, {}};
    if (!draw.pipeline)
        throw KernelError("draw without a render pipeline state");
    if (draw.pipeline->colorAttachment().pixelFormat != target.pixelFormat())
        throw KernelError("the pipeline's pixel format differs from the attachment's");
    const std::vector<uint64_t> ids = vertexIds(draw);
    std::vector<ScreenVertex> screen(ids.size());
    std::vector<bool> usable(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        usable[i] = toScreen(draw.pipeline->vertexFunction()(VertexContext(draw.vertexArguments, ids[i])),
                             target.width(), target.height(), screen[i]);
    auto add = [&](size_t a, size_t b, size_t c) {
        Triangle t;
        if (usable[a] && usable[b] && usable[c] &&
            setUp(screen[a], screen[b], screen[c], target.width(), target.height(), t))
            prepared.triangles.push_back(t);
    };
    if (draw.primitiveType == PrimitiveType::TriangleStrip)
        for (size_t i = 2; i < ids.size(); ++i)
            add(i - 2, i - 1, i);
    else
        for (size_t i = 2; i < ids.size(); i += 3)
            add(i - 2, i - 1, i);
    return prepared;
}

// The longest run handed to a run fragment function at once.
constexpr size_t kRunPixels = 256;

// Varyings of the pixel whose edge values are e, perspective-correct.
template <class Store> inline void interpolate(const Triangle& t, const int64_t e[3], Store&& store)
{
    // Edge k is the barycentric weight of the vertex opposite it.
    const double l[3] = {double(e[1]) / double(t.area), double(e[2]) / double(t.area),
                         double(e[0]) / double(t.area)};
    const double w = 1.0 / (l[0] * t.v[0].invW + l[1] * t.v[1].invW + l[2] * t.v[2].invW);
    for (size_t i = 0; i < t.varyingCount; ++i)
        store(i, float((l[0] * t.v[0].varyingsOverW[i] + l[1] * t.v[1].varyingsOverW[i] +
                        l[2] * t.v[2].varyingsOverW[i]) *
                       w));
}

// Doubles 0, 1, 2, ...: an index a vector loop converts without a 64-bit integer conversion.
constexpr auto kRunIndex = [] {
    std::array<double, kRunPixels> index{};
    for (size_t i = 0; i < kRunPixels; ++i)
        index[i] = double(i);
    return index;
}();

// The first `varyings` varyings of n <= kRunPixels neighbouring pixels of a row, the first with edge values
// e, each step pixels on: what interpolate() gives each pixel, in its operations and order. The edge
// values stay exact integers in double (edgesExactInDouble), and the AVX2 build has no fused multiply-add
// to contract them into, so every value is the same to the bit; the loops run over the pixels at once.
[[gnu::target_clones("avx2", "default")]] void interpolateRun(const Triangle& t, const int64_t e[3],
                                                              const int64_t step[3], size_t n,
                                                              size_t varyings, float* const* out)
{
    alignas(32) double l[3][kRunPixels];
    alignas(32) double w[kRunPixels];
    const double area = double(t.area);
    for (int k = 0; k < 3; ++k) {
        // Edge k is the barycentric weight of the vertex opposite it.
        const int of = (k + 1) % 3;
        const double first = double(e[of]), by = double(step[of]);
        for (size_t i = 0; i < n; ++i)
            l[k][i] = (first + kRunIndex[i] * by) / area;
    }
    const double w0 = t.v[0].invW, w1 = t.v[1].invW, w2 = t.v[2].invW;
    for (size_t i = 0; i < n; ++i)
        w[i] = 1.0 / (l[0][i] * w0 + l[1][i] * w1 + l[2][i] * w2);
    for (size_t v = 0; v < varyings; ++v) {
        const double a = t.v[0].varyingsOverW[v], b = t.v[1].varyingsOverW[v], c = t.v[2].varyingsOverW[v];
        float* values = out[v];
        for (size_t i = 0; i < n; ++i)
            values[i] = float((l[0][i] * a + l[1][i] * b + l[2][i] * c) * w[i]);
    }
}

inline bool covers(const Triangle& t, const int64_t e[3])
{
    for (int k = 0; k < 3; ++k)
        if (!(e[k] > 0 || (e[k] == 0 && t.topLeft[k])))
            return false;
    return true;
}

const FragmentTexelRunFunction kNoTexelRun;

// Colours of a run written through the blend into the target.
class RunWriter
{
public:
    RunWriter(const DrawCommand& draw, Texture& target)
        : m_draw(draw), m_target(target), m_format(pixelFormatInfo(target.pixelFormat())),
          m_attachment(draw.pipeline->colorAttachment()), m_over(blendsOver(m_attachment)),
          m_fragment(draw.pipeline->fragmentRunFunction()),
          // Opaque colours are written as they are without blending, and laid over a unorm target too.
          m_texels(!m_attachment.blendingEnabled || (m_over && m_format.component == PixelComponent::Unorm)
                       ? draw.pipeline->fragmentTexelRunFunction()
                       : kNoTexelRun)
    {
        for (size_t i = 0; i < MaxVaryings; ++i)
            m_pointers[i] = m_varyings[i];
    }

    // Varyings at or past count stay zero, as the per-pixel form's.
    void begin(size_t varyingCount)
    {
        for (size_t i = varyingCount; i < m_varyingCount; ++i)
            std::fill_n(m_varyings[i], kRunPixels, 0.0f);
        m_varyingCount = varyingCount;
    }
    float* slot(size_t varying) { return m_varyings[varying]; }
    float* const* slots() { return m_pointers; }

    void flush(int64_t x0, int64_t y, size_t count)
    {
        if (count == 0)
            return;
        auto* texel = static_cast<unsigned char*>(m_target.texel(uint64_t(x0), uint64_t(y)));
        const FragmentRun run(m_draw.fragmentArguments, m_pointers, count, x0, y);
        if (m_texels && m_texels(run, m_format, texel))
            return;
        m_fragment(run, m_colours);
        if (!m_attachment.blendingEnabled || m_over) {
            // What blend gives: unorm colours clamped, then laid over the target's.
            if (m_format.component == PixelComponent::Unorm)
                for (size_t i = 0; i < count; ++i)
                    for (float& c : m_colours[i])
                        c = std::clamp(c, 0.0f, 1.0f);
            if (m_over) {
                const uint32_t size = m_format.bytesPerPixel;
                const unsigned char* under = texel;
                // Over a unorm target an opaque colour gives itself (its own value plus 0 times what lies
                // under it), so the target is not read for it.
                const bool unorm = m_format.component == PixelComponent::Unorm;
                for (size_t i = 0; i < count; ++i, under += size) {
                    if (unorm && m_colours[i][3] == 1.0f)
                        continue;
                    const Float4 dst = decodeTexel(m_format, under);
                    Float4& src = m_colours[i];
                    const float alpha = src[3];
                    const float rest = 1.0f - alpha;
                    for (int c = 0; c < 4; ++c)
                        src[c] = src[c] * alpha + dst[c] * rest;
                }
            }
            encodeTexels(m_format, m_colours, count, texel);
            return;
        }
        const uint32_t size = m_format.bytesPerPixel;
        for (size_t i = 0; i < count; ++i, texel += size)
            encodeTexel(m_format, blend(m_attachment, m_colours[i], m_format, texel), texel);
    }

private:
    const DrawCommand& m_draw;
    Texture& m_target;
    const PixelFormatInfo m_format;
    const RenderPipelineColorAttachmentDescriptor& m_attachment;
    const bool m_over;
    const FragmentRunFunction& m_fragment;
    const FragmentTexelRunFunction& m_texels;
    size_t m_varyingCount = 0; // the arrays from this one on hold zeros
    float m_varyings[MaxVaryings][kRunPixels] = {};
    float* m_pointers[MaxVaryings];
    Float4 m_colours[kRunPixels];
};

// Calls covered(x, y, e) for every pixel of rows [rowBegin, rowEnd) the triangle covers, with its edge
// values, and rowDone(y) after each of those rows.
template <class Covered, class RowDone>
void forEachCovered(const Triangle& t, int64_t rowBegin, int64_t rowEnd, Covered&& covered, RowDone&& rowDone)
{
    const int64_t y0 = std::max(rowBegin, t.minY);
    const int64_t y1 = std::min(rowEnd - 1, t.maxY);
    // Along a row each edge value changes by a constant step, so it is added rather than worked out again;
    // the sums are exact, so the coverage is the same.
    int64_t step[3];
    for (int k = 0; k < 3; ++k)
        step[k] = -(t.v[(k + 1) % 3].y - t.v[k].y) * kSubpixel;
    for (int64_t y = y0; y <= y1; ++y) {
        const int64_t py = y * kSubpixel + kSubpixel / 2;
        const int64_t px0 = t.minX * kSubpixel + kSubpixel / 2;
        int64_t rowEdge[3];
        for (int k = 0; k < 3; ++k)
            rowEdge[k] = edge(t.v[k], t.v[(k + 1) % 3], px0, py);
        bool entered = false;
        for (int64_t x = t.minX; x <= t.maxX; ++x) {
            const int64_t e[3] = {rowEdge[0], rowEdge[1], rowEdge[2]};
            for (int k = 0; k < 3; ++k)
                rowEdge[k] += step[k];
            if (!covers(t, e)) {
                // A triangle covers one stretch of a row: past it nothing more comes.
                if (entered)
                    break;
                continue;
            }
            entered = true;
            covered(x, y, e);
        }
        rowDone(y);
    }
}

int64_t ceilDiv(int64_t a, int64_t b) // b > 0
{
    return -floorDiv(-a, b);
}

// Calls span(x0, y, e, count) for every row of [rowBegin, rowEnd) the triangle covers: the pixels
// x0 .. x0 + count - 1, the first with edge values e; step gives the change of the edge values from one
// pixel to the next. The stretch is worked out from the edges directly, the same pixels forEachCovered
// finds one by one.
template <class Span>
void forEachCoveredSpan(const Triangle& t, int64_t rowBegin, int64_t rowEnd, const int64_t step[3], Span&& span)
{
    const int64_t y0 = std::max(rowBegin, t.minY);
    const int64_t y1 = std::min(rowEnd - 1, t.maxY);
    const int64_t last = t.maxX - t.minX;
    for (int64_t y = y0; y <= y1; ++y) {
        const int64_t py = y * kSubpixel + kSubpixel / 2;
        const int64_t px0 = t.minX * kSubpixel + kSubpixel / 2;
        int64_t e[3];
        int64_t from = 0, to = last;
        for (int k = 0; k < 3; ++k) {
            e[k] = edge(t.v[k], t.v[(k + 1) % 3], px0, py);
            // Pixel i is covered by edge k when e + i·step > threshold (>= 0 on a top or left edge).
            const int64_t rest = (t.topLeft[k] ? -1 : 0) - e[k];
            if (step[k] == 0) {
                if (!(0 > rest))
                    to = -1;
            } else if (step[k] > 0) {
                from = std::max(from, floorDiv(rest, step[k]) + 1);
            } else {
                to = std::min(to, ceilDiv(-rest, -step[k]) - 1);
            }
        }
        if (from > to)
            continue;
        for (int k = 0; k < 3; ++k)
            e[k] += from * step[k];
        span(t.minX + from, y, e, size_t(to - from + 1));
    }
}

void drawBandInRuns(const PreparedDraw& prepared, Texture& target, int64_t rowBegin, int64_t rowEnd)
{
    auto writer = std::make_unique<RunWriter>(*prepared.draw, target);
    const size_t reads = prepared.draw->pipeline->fragmentRunVaryings();
    for (const Triangle& t : prepared.triangles) {
        const size_t varyings = std::min(t.varyingCount, reads);
        writer->begin(varyings);
        int64_t step[3];
        for (int k = 0; k < 3; ++k)
            step[k] = -(t.v[(k + 1) % 3].y - t.v[k].y) * kSubpixel;
        forEachCoveredSpan(t, rowBegin, rowEnd, step, [&](int64_t x0, int64_t y, int64_t e[3], size_t count) {
            for (size_t done = 0; done < count; done += kRunPixels) {
                const size_t n = std::min(kRunPixels, count - done);
                if (t.edgesExactInDouble) {
                    interpolateRun(t, e, step, n, varyings, writer->slots());
                } else {
                    int64_t at[3] = {e[0], e[1], e[2]};
                    for (size_t i = 0; i < n; ++i) {
                        interpolate(t, at, [&](size_t v, float value) {
                            if (v < varyings)
                                writer->slot(v)[i] = value;
                        });
                        for (int k = 0; k < 3; ++k)
                            at[k] += step[k];
                    }
                }
                writer->flush(x0 + int64_t(done), y, n);
                for (int k = 0; k < 3; ++k)
                    e[k] += int64_t(n) * step[k];
            }
        });
    }
}

void drawBand(const PreparedDraw& prepared, Texture& target, int64_t rowBegin, int64_t rowEnd)
{
    const DrawCommand& draw = *prepared.draw;
    if (draw.pipeline->fragmentRunFunction()) {
        drawBandInRuns(prepared, target, rowBegin, rowEnd);
        return;
    }
    const RenderPipelineColorAttachmentDescriptor& attachment = draw.pipeline->colorAttachment();
    const FragmentFunction& fragment = draw.pipeline->fragmentFunction();
    const PixelFormatInfo format = pixelFormatInfo(target.pixelFormat());
    Varyings varyings{};
    for (const Triangle& t : prepared.triangles) {
        varyings.fill(0.0f); // those past the triangle's count stay zero
        forEachCovered(
            t, rowBegin, rowEnd,
            [&](int64_t x, int64_t y, const int64_t e[3]) {
                interpolate(t, e, [&](size_t i, float value) { varyings[i] = value; });
                const Float4 colour = fragment(
                    FragmentContext(draw.fragmentArguments, varyings, float(x) + 0.5f, float(y) + 0.5f));
                void* texel = target.texel(uint64_t(x), uint64_t(y));
                encodeTexel(format, blend(attachment, colour, format, texel), texel);
            },
            [](int64_t) {});
    }
}

void clear(Texture& target, const ClearColor& c)
{
    if (target.width() == 0 || target.height() == 0)
        return;
    unsigned char texel[16];
    encodeTexel(target.pixelFormat(), {float(c.red), float(c.green), float(c.blue), float(c.alpha)}, texel);
    const uint32_t size = target.bytesPerPixel();
    auto* first = static_cast<unsigned char*>(target.texel(0, 0));
    for (uint64_t x = 0; x < target.width(); ++x)
        std::memcpy(first + x * size, texel, size);
    const uint64_t rowBytes = target.width() * size;
    for (uint64_t y = 1; y < target.height(); ++y)
        std::memcpy(target.texel(0, y), first, rowBytes);
}

} // namespace

void Rasteriser::run(const RenderPassCommand& pass, bool synchronous)
{
    const RenderPassColorAttachmentDescriptor& attachment = pass.descriptor.colorAttachments[0];
    if (!attachment.texture)
        throw KernelError("render pass without a colour attachment texture");
    Texture& target = *attachment.texture;
    if (target.storageMode() == StorageMode::Memoryless || target.textureType() != TextureType::Type2D)
        throw KernelError("the colour attachment is not a 2D texture in memory");
    if (attachment.loadAction == LoadAction::Clear)
        clear(target, attachment.clearColor);
    if (!pass.draws)
        return;
    for (const DrawCommand& draw : *pass.draws) {
        const PreparedDraw prepared = prepare(draw, target);
        if (prepared.triangles.empty())
            continue;
        const uint64_t bands = (target.height() + kBandRows - 1) / kBandRows;
        auto band = [&](uint64_t b) {
            drawBand(prepared, target, int64_t(b * kBandRows),
                     int64_t(std::min<uint64_t>((b + 1) * kBandRows, target.height())));
        };
        if (synchronous)
            for (uint64_t b = 0; b < bands; ++b)
                band(b);
        else
            ThreadPool::instance().parallelFor(bands, band);
    }
}

} // namespace MTL
