// The burn-in and watermark blends: each overlay texel over its frame pixel with the host blitter's own
// per-pixel blend.
#include "imaging/cpu/blit/BlitRaster.h"
#include "imaging/metal/kernels/KernelSupport.h"
#include "imaging/metal/kernels/MetalKernels.h"
#include "platform/metal/DefaultLibrary.h"
#include "platform/metal/Texture.h"

namespace Metal {

namespace {

using MTL::ThreadgroupContext;

// Buffer 0 the frame, texture 0 the overlay (four 16-bit samples a texel), 1 overlay x, 2 overlay y,
// 3 frame width, 4 frame height; the grid covers the overlay.
template <typename Sample, std::uint64_t Samples, void (*Blend)(const unsigned short*, Sample*)>
void overlayBlit(const ThreadgroupContext& g)
{
    const MTL::Texture& overlay = g.texture(0);
    if (overlay.bytesPerPixel() != 8)
        throw MTL::KernelError("the overlay texture needs four 16-bit samples a texel");
    const std::int64_t ox = g.value<std::int32_t>(1), oy = g.value<std::int32_t>(2);
    const std::uint64_t w = kernels::intArgument(g, 3), h = kernels::intArgument(g, 4);
    kernels::requireBytes(g, 0, w * h * Samples * sizeof(Sample));
    Sample* frame = g.buffer<Sample>(0);
    kernels::forEachPixel(g, overlay.width(), overlay.height(), [&](std::uint64_t i, std::uint64_t j) {
        const std::int64_t x = ox + std::int64_t(i), y = oy + std::int64_t(j);
        if (x < 0 || y < 0 || x >= std::int64_t(w) || y >= std::int64_t(h))
            return;
        const auto* texel = static_cast<const unsigned short*>(overlay.texel(i, j));
        Blend(texel, frame + (std::uint64_t(y) * w + std::uint64_t(x)) * Samples);
    });
}

} // namespace

void registerOverlayKernels()
{
    MTL::DefaultLibrary::registerKernel("blitBGRA8_kernel",
                                        overlayBlit<unsigned char, 4, Blit::blendARGB16IntoBGRA8>);
    MTL::DefaultLibrary::registerKernel("blitRGB16_kernel",
                                        overlayBlit<unsigned short, 3, Blit::blendARGB16IntoRGB16>);
    MTL::DefaultLibrary::registerKernel("blitHalf_kernel",
                                        overlayBlit<unsigned short, 3, Blit::blendARGB16IntoHALF>);
}

} // namespace Metal
