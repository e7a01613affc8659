// The read-back kernels. Each runs, per threadgroup, the CPU converters' own routines over the pixels of
// its tile, so the GPU path gives the CPU path's bits.
#include "imaging/cpu/RgbOutputConverter.h"
#include "imaging/cpu/YuvOutputConverter.h"
#include "imaging/metal/MetalPixelConversion.h"
#include "imaging/metal/kernels/KernelSupport.h"
#include "imaging/metal/kernels/MetalKernels.h"
#include "platform/metal/DefaultLibrary.h"
#include "platform/metal/KernelContext.h"

#include <Imath/half.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace Metal {

namespace {

using namespace ZarnImageProcessing;
using MTL::ThreadgroupContext;

using kernels::intArgument;
using kernels::requireBytes;
using kernels::span;
using kernels::Span;

// Arguments 0 source, 1 destination, 2 width, 3 height: the converter over each row of the tile.
MTL::KernelFunction rowKernel(RgbOutput::RowConverter convert, std::size_t inSize, std::size_t outSize)
{
    // The lambda holds the converter and both pixel sizes by value, because the registered kernel
    // outlives this call. Both buffers are checked against the whole image, not the tile. A group
    // past the image gets empty spans and converts no pixels.
    return [convert, inSize, outSize](const ThreadgroupContext& g) {
        const std::uint64_t w = intArgument(g, 2);
        const std::uint64_t h = intArgument(g, 3);
        requireBytes(g, 0, w * h * inSize);
        requireBytes(g, 1, w * h * outSize);
        const auto* in = g.buffer<std::uint8_t>(0);
        auto* out = g.buffer<std::uint8_t>(1);
        const Span xs = span(g.threadgroupPositionInGrid().width, g.threadsPerThreadgroup().width, w);
        const Span ys = span(g.threadgroupPositionInGrid().height, g.threadsPerThreadgroup().height, h);
        for (std::uint64_t y = ys.first; y < ys.last; ++y) {
            // Index of the tile's first pixel in this row; each buffer scales it by its own pixel
            // size. With w = 10, groups of 4 threads and group 2, xs is [8, 10), so row 3 starts
            // at pixel 38 and converts 2 pixels.
            const std::uint64_t first = y * w + xs.first;
            convert(in + first * inSize, out + first * outSize, xs.last - xs.first);
        }
    };
}

// Goes through memcpy because a byte pointer need not be aligned for a 16-bit read; the host's
// byte order is kept.
std::uint16_t load16(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void store16(std::uint8_t* p, std::uint16_t v)
{
    std::memcpy(p, &v, 2);
}

// 16-bit samples with only their top ten bits kept.
void rgb16To10bitRgb16(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels)
{
    // Counts samples, three to a pixel. The shift puts the ten-bit code back at the top of the
    // word and leaves the low six bits 0, so code 1023 is stored as 65472.
    for (std::size_t i = 0; i < 3 * pixels; ++i)
        store16(out + 2 * i, static_cast<std::uint16_t>(RgbOutputSamples::c10(load16(in + 2 * i)) << 6));
}

// Full scale 65535 to 1.0, rounded to the nearest half.
void rgb16ToHalf(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels)
{
    for (std::size_t i = 0; i < 3 * pixels; ++i)
        store16(out + 2 * i, Imath::half(static_cast<float>(load16(in + 2 * i)) / 65535.0f).bits());
}

// Three planes of 16-bit samples: all R, then all G, then all B.
void rgb16ToPlanar(const ThreadgroupContext& g)
{
    const std::uint64_t w = intArgument(g, 2);
    const std::uint64_t h = intArgument(g, 3);
    const std::uint64_t pixels = w * h;
    requireBytes(g, 0, pixels * 6);
    requireBytes(g, 1, pixels * 6);
    const auto* in = g.buffer<std::uint8_t>(0);
    auto* out = g.buffer<std::uint8_t>(1);
    const Span xs = span(g.threadgroupPositionInGrid().width, g.threadsPerThreadgroup().width, w);
    const Span ys = span(g.threadgroupPositionInGrid().height, g.threadsPerThreadgroup().height, h);
    for (std::uint64_t y = ys.first; y < ys.last; ++y)
        for (std::uint64_t x = xs.first; x < xs.last; ++x) {
            // Pixel i of plane c sits at sample c * pixels + i. In a 4 x 2 image pixel (1, 1) has
            // i = 5, so its G sample moves from byte 32 to byte 26.
            const std::uint64_t i = y * w + x;
            for (std::uint64_t c = 0; c < 3; ++c)
                store16(out + 2 * (c * pixels + i), load16(in + 6 * i + 2 * c));
        }
}

// Writes three interleaved 16-bit samples a pixel, the layout that yuvToUyvy, yuvToV210 and
// yuvTo420 read from buffer 0. Its pointers are 16-bit, so offsets are 3 * first samples rather
// than 6 * first bytes.
void rgb16ToYuv444(const ThreadgroupContext& g)
{
    const std::uint64_t w = intArgument(g, 2);
    const std::uint64_t h = intArgument(g, 3);
    requireBytes(g, 0, w * h * 6);
    requireBytes(g, 1, w * h * 6);
    const auto* rgb = g.buffer<std::uint16_t>(0);
    auto* ycc = g.buffer<std::uint16_t>(1);
    const Span xs = span(g.threadgroupPositionInGrid().width, g.threadsPerThreadgroup().width, w);
    const Span ys = span(g.threadgroupPositionInGrid().height, g.threadsPerThreadgroup().height, h);
    for (std::uint64_t y = ys.first; y < ys.last; ++y) {
        const std::uint64_t first = y * w + xs.first;
        YuvOutput::matrixPass(rgb + 3 * first, ycc + 3 * first, xs.last - xs.first, false);
    }
}

// Arguments 0 Y'CbCr, 1 output, 2 pixel count; one thread per pair of pixels.
void yuvToUyvy(const ThreadgroupContext& g)
{
    // Treats the image as one run of pixels, so tiles ignore row ends and an odd last pixel is not
    // packed. With 7 pixels there are 3 pairs, giving 12 packed bytes; the group that holds pair 2
    // also clears from byte 12 to the end of the stride. With no pairs the clearing covers the
    // whole stride.
    const std::uint64_t pixels = intArgument(g, 2);
    const std::uint64_t pairs = pixels / 2;
    requireBytes(g, 0, pixels * 6);
    requireBytes(g, 1, YuvOutput::uyvyStride(pixels));
    const auto* ycc = g.buffer<std::uint16_t>(0);
    auto* out = g.buffer<std::uint8_t>(1);
    const Span ks = span(g.threadgroupPositionInGrid().width, g.threadsPerThreadgroup().width, pairs);
    if (ks.last > ks.first)
        YuvOutput::packUyvy(ycc + 6 * ks.first, out + 4 * ks.first, 2 * (ks.last - ks.first), 1,
                            4 * (ks.last - ks.first));
    // The group holding the last pair leaves the bytes after it defined.
    if (ks.last == pairs && (ks.last > ks.first || pairs == 0))
        std::memset(out + 4 * pairs, 0, YuvOutput::uyvyStride(pixels) - 4 * pairs);
}

// Arguments 0 Y'CbCr, 1 output, 2 width, 3 height, 4 row bytes; one thread per 16-byte block of 6 pixels.
void yuvToV210(const ThreadgroupContext& g)
{
    const std::uint64_t w = intArgument(g, 2);
    const std::uint64_t h = intArgument(g, 3);
    const std::uint64_t rowBytes = intArgument(g, 4);
    requireBytes(g, 0, w * h * 6);
    requireBytes(g, 1, rowBytes * h);
    const auto* ycc = g.buffer<std::uint16_t>(0);
    auto* out = g.buffer<std::uint8_t>(1);
    const Span bs = span(g.threadgroupPositionInGrid().width, g.threadsPerThreadgroup().width, rowBytes / 16);
    const Span ys = span(g.threadgroupPositionInGrid().height, g.threadsPerThreadgroup().height, h);
    if (bs.last == bs.first)
        return;
    // A padding block can start past the picture, so the start is held at w. With w = 1280 and
    // 3456 row bytes there are 216 blocks; a group starting at block 214 would begin at pixel 1284
    // and is given 1280, with 0 pixels left. The packer gets all pixels left in the row, but the
    // byte count of this group's blocks.
    const std::uint64_t x0 = std::min(6 * bs.first, w);
    for (std::uint64_t y = ys.first; y < ys.last; ++y)
        YuvOutput::packV210(ycc + 3 * (y * w + x0), out + y * rowBytes + 16 * bs.first, w - x0, 1,
                            16 * (bs.last - bs.first));
}

// Arguments 0 Y'CbCr, 1 output, 2 width, 3 height, 4 pixel count; one thread per 2 × 2 block. The last
// column and row of threads also take an odd last column or row of luma.
void yuvTo420(const ThreadgroupContext& g)
{
    // The output is planar: w * h luma bytes, then cw * ch bytes for u, then as many for v, then
    // zeros up to stride * h. The chroma size rounds down, so an odd last column or row adds no
    // chroma.
    const std::uint64_t w = intArgument(g, 2);
    const std::uint64_t h = intArgument(g, 3);
    const std::uint64_t pixels = w * h;
    const std::uint64_t stride = YuvOutput::y420Stride(w);
    const std::uint64_t cw = w / 2, ch = h / 2;
    // At least one thread per axis remains even when w or h is 1, since the luma still has to be
    // written although there is no chroma block.
    const std::uint64_t lastI = std::max<std::uint64_t>(cw, 1) - 1,
                        lastJ = std::max<std::uint64_t>(ch, 1) - 1;
    requireBytes(g, 0, pixels * 6);
    requireBytes(g, 1, stride * h);
    const auto* ycc = g.buffer<std::uint16_t>(0);
    auto* out = g.buffer<std::uint8_t>(1);
    std::uint8_t* u = out + pixels;
    std::uint8_t* v = u + cw * ch;
    const Span is = span(g.threadgroupPositionInGrid().width, g.threadsPerThreadgroup().width, lastI + 1);
    const Span js = span(g.threadgroupPositionInGrid().height, g.threadsPerThreadgroup().height, lastJ + 1);
    for (std::uint64_t j = js.first; j < js.last; ++j)
        for (std::uint64_t i = is.first; i < is.last; ++i) {
            if (i < cw && j < ch) {
                // Here a is the block's top-left pixel and c the one below it; indices 4 and 5
                // reach the right-hand neighbour, three samples on. The four second samples make
                // one u byte and the four third samples one v byte.
                const std::uint16_t* a = ycc + 3 * (2 * j * w + 2 * i);
                const std::uint16_t* c = a + 3 * w;
                u[j * cw + i] = YuvOutput::chroma420(a[1], a[4], c[1], c[4]);
                v[j * cw + i] = YuvOutput::chroma420(a[2], a[5], c[2], c[5]);
            }
            // In a 5 x 3 image cw = 2 and ch = 1, so thread (1, 0) is last on both axes and writes
            // luma for x 2 to 4 and y 0 to 2.
            const std::uint64_t xEnd = i == lastI ? w : std::min(2 * i + 2, w);
            const std::uint64_t yEnd = j == lastJ ? h : std::min(2 * j + 2, h);
            for (std::uint64_t y = 2 * j; y < yEnd; ++y)
                for (std::uint64_t x = 2 * i; x < xEnd; ++x)
                    out[y * w + x] = YuvOutput::luma420(ycc[3 * (y * w + x)]);
            // Just one thread of the grid clears the tail, so no two groups write it. The
            // subtraction relies on stride * h being no less than used; in the 5 x 3 case used is
            // 19.
            if (i == lastI && j == lastJ) {
                const std::uint64_t used = pixels + 2 * cw * ch;
                std::memset(out + used, 0, stride * h - used);
            }
        }
}

struct SourceType
{
    PixelType type;
    std::size_t pixelSize;
};

} // namespace

void registerReadbackKernels()
{
    using namespace MetalPixelConversion;
    const SourceType sources[] = {{PixelType_BGR8, 3},
                                  {PixelType_BRA8, 4},
                                  {PixelType_DP0B, 4},
                                  {PixelType_RB6I, 6},
                                  {PixelType_RGBA, 8}};
    const PixelType targets[] = {PixelType_BGR8, PixelType_BGRA, PixelType_BRA8, PixelType_DP0B,
                                 PixelType_r210, PixelType_RB6I, PixelType_RGBA, PixelType_ARGB};
    for (const SourceType& source : sources)
        for (PixelType type : targets) {
            // Filled in by rowConverter with the byte size of a source pixel. A pair without a
            // converter or without a target entry registers no kernel.
            std::size_t inSize = 0;
            const RgbOutput::RowConverter convert = RgbOutput::rowConverter(type, source.type, inSize);
            const Target* t = target(type);
            if (convert && t)
                MTL::DefaultLibrary::registerKernel(kernelName(source.type, *t),
                                                    rowKernel(convert, inSize, outputPixelSize(*t)));
        }
    MTL::DefaultLibrary::registerKernel("RGB16_To_10bit_RGB16", rowKernel(rgb16To10bitRgb16, 6, 6));
    MTL::DefaultLibrary::registerKernel("RGB16_To_RGBHalfFloat", rowKernel(rgb16ToHalf, 6, 6));
    MTL::DefaultLibrary::registerKernel("RGB16_To_RGB16P", rgb16ToPlanar);
    MTL::DefaultLibrary::registerKernel("RGB16_To_YUV444", rgb16ToYuv444);
    MTL::DefaultLibrary::registerKernel("YUV444_16Bit_Interleaved_To_UYUV422_8Bit_Interleaved", yuvToUyvy);
    MTL::DefaultLibrary::registerKernel("YUV444_16Bit_Interleaved_To_v210422_10Bit_Interleaved", yuvToV210);
    MTL::DefaultLibrary::registerKernel("YUV444_16Bit_Interleaved_To_y420_8Bit_Planar", yuvTo420);
}

} // namespace Metal
