// The flip and rotate kernels. Which input pixel lands where is the CPU components' own mapping
// (Flip_Component::sourcePixel, the Rotate_Component index maps), so the back ends cannot drift apart.
#include "imaging/cpu/Flip_Component.h"
#include "imaging/cpu/Rotate_Component.h"
#include "imaging/metal/kernels/KernelSupport.h"
#include "imaging/metal/kernels/MetalKernels.h"
#include "platform/metal/DefaultLibrary.h"

#include <Imath/half.h>

#include <cstring>
#include <string>

namespace Metal {

namespace geometrykernels {

using MTL::ThreadgroupContext;
using ZarnImageProcessing::Flip_Component;
using ZarnImageProcessing::Rotate_Component;

// The frame of the arguments every geometry kernel takes: 0 source, 1 result, 2 width, 3 height,
// 4 channel count. Calls move(x, y, w, h) for every grid position inside the input, which returns the
// source pixel index of result pixel index y * w + x (both frames hold w x h pixels).
template <typename T, typename Move> void movePixels(const ThreadgroupContext& g, Move move)
{
    const std::uint64_t w = kernels::intArgument(g, 2), h = kernels::intArgument(g, 3);
    const std::uint64_t pixel = kernels::intArgument(g, 4) * sizeof(T);
    kernels::requireBytes(g, 0, w * h * pixel);
    kernels::requireBytes(g, 1, w * h * pixel);
    const auto* in = g.buffer<unsigned char>(0);
    auto* out = g.buffer<unsigned char>(1);
    kernels::forEachPixel(g, w, h, [&](std::uint64_t x, std::uint64_t y) {
        std::memcpy(out + (y * w + x) * pixel, in + move(x, y, w, h) * pixel, pixel);
    });
}

template <typename T, bool Horizontal, bool Vertical> void flip(const ThreadgroupContext& g)
{
    movePixels<T>(g, [](std::uint64_t x, std::uint64_t y, std::uint64_t w, std::uint64_t h) {
        return Flip_Component::sourcePixel(x, y, w, h, Horizontal, Vertical);
    });
}

// The result is h wide and w high for the quarter turns; grid position (x, y) stands for result pixel
// y * w + x of the packed result.
template <typename T, int Degrees> void rotate(const ThreadgroupContext& g)
{
    movePixels<T>(g, [](std::uint64_t x, std::uint64_t y, std::uint64_t w, std::uint64_t h) {
        const auto i = static_cast<std::int64_t>(y * w + x);
        const auto wi = static_cast<std::int64_t>(w), hi = static_cast<std::int64_t>(h);
        if constexpr (Degrees == 90)
            return static_cast<std::uint64_t>(Rotate_Component::indexMapClockwise90(i, hi, wi));
        else if constexpr (Degrees == 270)
            return static_cast<std::uint64_t>(Rotate_Component::indexMapCounterClockwise90(i, hi, wi));
        else
            return static_cast<std::uint64_t>(Rotate_Component::indexMapClockwise180(i, wi * hi));
    });
}

template <typename T> void registerElement(const std::string& suffix)
{
    MTL::DefaultLibrary::registerKernel("flip_both_" + suffix, flip<T, true, true>);
    MTL::DefaultLibrary::registerKernel("flip_horizontal_" + suffix, flip<T, true, false>);
    MTL::DefaultLibrary::registerKernel("flip_vertical_" + suffix, flip<T, false, true>);
    MTL::DefaultLibrary::registerKernel("rotate_90_" + suffix, rotate<T, 90>);
    MTL::DefaultLibrary::registerKernel("rotate_180_" + suffix, rotate<T, 180>);
    MTL::DefaultLibrary::registerKernel("rotate_270_" + suffix, rotate<T, 270>);
}

} // namespace geometrykernels

void registerGeometryKernels()
{
    geometrykernels::registerElement<unsigned char>("unsigned_char");
    geometrykernels::registerElement<unsigned short>("unsigned_short");
    geometrykernels::registerElement<Imath::half>("half");
    geometrykernels::registerElement<float>("float");
}

} // namespace Metal
