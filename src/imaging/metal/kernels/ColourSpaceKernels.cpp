// The colour-space conversion and restricted-range kernels. The conversion builds its curves and matrix
// with the generators the CPU component's tables come from, and applies them with the same formulas.
#include "imaging/core/ColorSpaceEnums.h"
#include "imaging/core/GamutMatrices.h"
#include "imaging/core/TransferCurves.h"
#include "imaging/cpu/GradingFormulas.h"
#include "imaging/metal/kernels/KernelSupport.h"
#include "imaging/metal/kernels/MetalKernels.h"
#include "platform/metal/DefaultLibrary.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace Metal {

namespace {

using namespace ZarnImageProcessing;
using MTL::ThreadgroupContext;
using pixel::ColorSpaceGamma;
using pixel::ColorSpaceGamut;

// The curves and matrix of one conversion at one sample size, made once per process.
struct ConversionTables
{
    // decode goes from the source curve to linear, encode from linear to the target curve, and
    // direct does both in one lookup. Each has one entry per sample value.
    std::vector<std::uint16_t> decode, encode, direct;
    // Three rows of four floats are read, starting at 0, 4 and 8.
    float matrix[20] = {};
    // gammaHeld vouches for direct alone, gamutHeld for decode, encode and matrix together; a
    // kernel must check its own flag before it uses the tables.
    bool gammaHeld = false, gamutHeld = false;
};

// Builds the tables on first use and returns the same object afterwards. The lock covers the build
// as well as the lookup, so two threads asking for one conversion cannot both fill it. The
// reference stays valid after the lock is released because entries are never erased and the map
// holds pointers. A conversion the generators refuse is kept too, with its flag false, so later
// calls do not try it again.
const ConversionTables& conversionTables(ColorSpaceGamut fromGamut, ColorSpaceGamma fromGamma,
                                         ColorSpaceGamut toGamut, ColorSpaceGamma toGamma, int bits)
{
    using Key = std::tuple<int, int, int, int, int>;
    static std::mutex mutex;
    static std::map<Key, std::unique_ptr<ConversionTables>> tables;
    const Key key{int(fromGamut), int(fromGamma), int(toGamut), int(toGamma), bits};
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<ConversionTables>& held = tables[key];
    if (!held) {
        held = std::make_unique<ConversionTables>();
        // 8 bits give 256 entries and a full scale of 255; 16 bits give 65536 and 65535.
        const std::size_t entries = std::size_t(1) << bits;
        held->decode.resize(entries);
        held->encode.resize(entries);
        held->direct.resize(entries);
        const float fullScale = float(entries - 1);
        held->gammaHeld = colorspace::getGammaConversionLUT(held->direct.data(), fromGamma, toGamma, bits);
        // The chain stops at the first generator that fails, so the flag is true only when both
        // curves and the matrix were filled.
        held->gamutHeld =
            colorspace::getGammaConversionLUT(held->decode.data(), fromGamma, ColorSpaceGamma::LINEAR,
                                              bits) &&
            colorspace::getGammaConversionLUT(held->encode.data(), ColorSpaceGamma::LINEAR, toGamma, bits) &&
            colorspace::getColorSpaceConversionMatrix(held->matrix, fromGamut, toGamut, fullScale);
    }
    return *held;
}

// 0 input, 1 result, 2 width, 3 height, 4 and 5 samples per pixel (3), 6 maximum (255 for 8-bit BGR,
// 65535 for 16-bit RGB), 7 to 10 source gamut and gamma, target gamut and gamma.
template <bool WithGamut> void colourSpaceConversion(const ThreadgroupContext& g)
{
    const std::uint64_t w = kernels::intArgument(g, 2), h = kernels::intArgument(g, 3);
    // The pixel step and the matrix lookup below are written for three samples, so other layouts
    // are refused.
    if (kernels::intArgument(g, 4) != 3 || kernels::intArgument(g, 5) != 3)
        throw MTL::KernelError("colour-space conversion takes three samples per pixel");
    const float maximum = g.value<float>(6);
    // Comparing floats for equality is exact here, since 255 and 65535 are both representable.
    const bool eightBit = maximum == 255.0f;
    if (!eightBit && maximum != 65535.0f)
        throw MTL::KernelError("colour-space conversion takes 8- or 16-bit samples");
    const std::uint64_t sampleBytes = eightBit ? 1 : 2;
    // Rows are taken as packed, with no stride: 1920 x 1080 needs 6,220,800 bytes at 8 bits and
    // twice that at 16.
    kernels::requireBytes(g, 0, w * h * 3 * sampleBytes);
    kernels::requireBytes(g, 1, w * h * 3 * sampleBytes);
    const ConversionTables& t =
        conversionTables(ColorSpaceGamut(g.value<std::int32_t>(7)), ColorSpaceGamma(g.value<std::int32_t>(8)),
                         ColorSpaceGamut(g.value<std::int32_t>(9)),
                         ColorSpaceGamma(g.value<std::int32_t>(10)), eightBit ? 8 : 16);
    if (!(WithGamut ? t.gamutHeld : t.gammaHeld))
        throw MTL::KernelError("no conversion between these colour spaces");
    // r and b are the offsets of red and blue within a pixel; green is at 1 in both layouts. The
    // gamma-only path ignores them, as it treats all three samples alike.
    auto run = [&](auto* in, auto* out, int r, int b) {
        kernels::forEachPixel(g, w, h, [&](std::uint64_t x, std::uint64_t y) {
            const std::uint64_t p = (y * w + x) * 3;
            using T = std::remove_reference_t<decltype(*out)>;
            if constexpr (!WithGamut) {
                for (int c = 0; c < 3; ++c)
                    out[p + c] = static_cast<T>(t.direct[in[p + c]]);
            } else {
                // The matrix needs linear light in R, G, B order, and each output depends on all
                // three inputs, so they are gathered before anything is written.
                const float linear[3] = {float(t.decode[in[p + r]]), float(t.decode[in[p + 1]]),
                                         float(t.decode[in[p + b]])};
                const int at[3] = {r, 1, b};
                for (int k = 0; k < 3; ++k) {
                    const float v = formulas::gamutRow(t.matrix + 4 * k, linear[0], linear[1], linear[2]);
                    // Row k yields red, green or blue in turn, and at[k] puts it back in memory
                    // order: for BGR, row 0 is written at offset 2. The encode table has maximum +
                    // 1 entries, so the index must lie between 0 and maximum.
                    out[p + at[k]] = static_cast<T>(t.encode[formulas::conversionIndex(v, maximum)]);
                }
            }
        });
    };
    if (eightBit)
        run(g.buffer<const std::uint8_t>(0), g.buffer<std::uint8_t>(1), 2, 0);
    else
        run(g.buffer<const std::uint16_t>(0), g.buffer<std::uint16_t>(1), 0, 2);
}

// 0 input, 1 result, 2 width, 3 height, 4 black, 5 scale, 6 samples per pixel.
template <typename T> void restrictedRange(const ThreadgroupContext& g)
{
    const std::uint64_t w = kernels::intArgument(g, 2), h = kernels::intArgument(g, 3);
    const std::uint64_t samples = kernels::intArgument(g, 6);
    // The sample count comes from the caller's table row, and both buffers are checked against it
    // before the first access.
    kernels::requireBytes(g, 0, w * h * samples * sizeof(T));
    kernels::requireBytes(g, 1, w * h * samples * sizeof(T));
    const T* in = g.buffer<const T>(0);
    T* out = g.buffer<T>(1);
    const float black = g.value<float>(4), scale = g.value<float>(5);
    kernels::forEachPixel(g, w, h, [&](std::uint64_t x, std::uint64_t y) {
        const std::uint64_t p = (y * w + x) * samples;
        for (std::uint64_t c = 0; c < samples; ++c)
            out[p + c] = static_cast<T>(formulas::legalRange(float(in[p + c]), scale, black));
    });
}

// Assembles the word byte by byte, so the result does not depend on the host's byte order: 12 34
// 56 78 in hex reads as 0x12345678. Widening first keeps the shift by 24 out of the sign bit of an
// int.
std::uint32_t loadWord(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The inverse of loadWord, most significant byte first.
void storeWord(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24), p[1] = std::uint8_t(v >> 16), p[2] = std::uint8_t(v >> 8),
    p[3] = std::uint8_t(v);
}

// Ten-bit R, G and B in one big-endian word, R's field `shift` bits up (r210 20, DPX method B 22); the
// bits outside the fields are kept.
template <int Shift> void restrictedRangePacked(const ThreadgroupContext& g)
{
    const std::uint64_t w = kernels::intArgument(g, 2), h = kernels::intArgument(g, 3);
    kernels::requireBytes(g, 0, w * h * 4);
    kernels::requireBytes(g, 1, w * h * 4);
    const std::uint8_t* in = g.buffer<const std::uint8_t>(0);
    std::uint8_t* out = g.buffer<std::uint8_t>(1);
    const float black = g.value<float>(4), scale = g.value<float>(5);
    kernels::forEachPixel(g, w, h, [&](std::uint64_t x, std::uint64_t y) {
        const std::uint64_t p = (y * w + x) * 4;
        std::uint32_t word = loadWord(in + p);
        for (int field = 0; field < 3; ++field) {
            // Fields are ten bits apart, going down from R: 20, 10 and 0 for r210, 22, 12 and 2
            // for DPX. That leaves the top two bits of an r210 word and the bottom two of a DPX
            // word untouched.
            const int at = Shift - 10 * field;
            const std::uint32_t v = word >> at & 0x3FF;
            const auto mapped =
                static_cast<std::uint32_t>(formulas::legalRange(float(v), scale, black)) & 0x3FF;
            // The old field is cleared before the new value is merged in, and the mask on mapped
            // keeps it from spilling into a neighbouring field.
            word = (word & ~(0x3FFu << at)) | mapped << at;
        }
        storeWord(out + p, word);
    });
}

} // namespace

// Kernels are looked up by these strings, so the restricted-range names must match the component's
// table letter for letter.
void registerColourSpaceKernels()
{
    MTL::DefaultLibrary::registerKernel("gamma_conversion_kernel", colourSpaceConversion<false>);
    MTL::DefaultLibrary::registerKernel("gamut_conversion_kernel", colourSpaceConversion<true>);
    // Shares the function of the gamut-only kernel, because decoding, matrix and encoding already
    // cover a change of curve; the gamma arguments alone make the difference.
    MTL::DefaultLibrary::registerKernel("gamma_and_gamut_conversion_kernel", colourSpaceConversion<true>);
    MTL::DefaultLibrary::registerKernel("restricted_range_kernel_uchar", restrictedRange<std::uint8_t>);
    MTL::DefaultLibrary::registerKernel("restricted_range_kernel_ushort", restrictedRange<std::uint16_t>);
    MTL::DefaultLibrary::registerKernel("restricted_range_kernel_r210", restrictedRangePacked<20>);
    MTL::DefaultLibrary::registerKernel("restricted_range_kernel_dpx_10", restrictedRangePacked<22>);
}

} // namespace Metal
