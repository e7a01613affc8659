#include "k7q/PixelPacker.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace k7q {

namespace {

// Branch-free: clamped outputs sit at 0 and 1 often enough for branches to mispredict. NaN gives 0, and
// 1 gives max since max + 0.5 truncates to max.
[[gnu::always_inline]] inline uint32_t quantise(float v, uint32_t max)
{
    const float c = std::min(v > 0.0f ? v : 0.0f, 1.0f);
    // Through a signed conversion, which has a vector instruction; the value is never negative.
    return uint32_t(int32_t(c * float(max) + 0.5f));
}

// Pixels packed at a time: their converted channels stay in L1.
constexpr size_t kRunPixels = 256;

// Kept at 32 bits whatever the output: quantised straight to 8 or 16 bits, the vector loop narrows the
// clamp's masks too, which costs about twice as much.
using RunChannels = uint32_t[3][kRunPixels];

// The three channels of n <= kRunPixels pixels through convert, one channel at a time: each loop reads one
// stream of values and writes a local array, so it vectorises, and so do the loops that lay the channels
// out in the row, whose bytes cannot alias them.
template <typename Pixels, typename Convert>
[[gnu::always_inline]] inline void convertChannels(RunChannels& to, Pixels px, size_t n, Convert convert)
{
    for (int c = 0; c < 3; ++c)
        for (size_t k = 0; k < n; ++k)
            to[c][k] = convert(px(c, k));
}

template <typename Pixels>
[[gnu::always_inline]] inline void quantiseChannels(RunChannels& to, Pixels px, size_t n, uint32_t max)
{
    convertChannels(to, px, n, [max](float v) { return quantise(v, max); });
}

// A 16- or 32-bit value little-endian, in one store: the loop of three 16-bit channels vectorises so,
// and not with their bytes stored one by one.
template <typename Word> [[gnu::always_inline]] inline void putLe(uint8_t* dst, uint32_t v)
{
    Word w = Word(v);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof(Word) == 2)
            w = __builtin_bswap16(w);
        else
            w = __builtin_bswap32(w);
    }
    std::memcpy(dst, &w, sizeof w);
}

[[gnu::always_inline]] inline void putLe16Triples(uint8_t* dst, const RunChannels& v, size_t n)
{
    for (size_t k = 0; k < n; ++k)
        for (int c = 0; c < 3; ++c)
            putLe<uint16_t>(dst + 6 * k + 2 * c, v[c][k]);
}

// 12-bit values as an MSB-first bit stream from bit 36 * x0 of the row: nine bytes a pair of pixels, so a run
// from an odd column starts with the low half of a byte whose high half is the pixel before.
[[gnu::always_inline]] inline void putBits12(uint8_t* row, size_t x0, const RunChannels& v, size_t n,
                                             bool rowEnd)
{
    uint8_t* p = row + 36 * x0 / 8;
    uint64_t bits = 0;
    int pending = 0;
    if (x0 & 1) {
        bits = *p >> 4;
        pending = 4;
    }
    for (size_t k = 0; k < n; ++k)
        for (int c = 0; c < 3; ++c) {
            bits = (bits << 12) | v[c][k];
            for (pending += 12; pending >= 8;) {
                pending -= 8;
                *p++ = uint8_t(bits >> pending);
            }
        }
    // The low half of the last byte is the next pixel's, or padding that a packed row leaves at 0.
    if (pending)
        *p = uint8_t(uint8_t(bits << 4) | (rowEnd ? 0 : (*p & 0x0F)));
}

// The pixels a packer reads: channel c of the run's pixel k.
struct InterleavedPixels
{
    const float* rgb;
    float operator()(int c, size_t k) const { return rgb[3 * k + c]; }
    InterleavedPixels from(size_t k) const { return {rgb + 3 * k}; }
};

// The plane pointers are copies: read through the caller's array, which the row's bytes may alias, they
// would be loaded again for every pixel.
struct PlanarPixels
{
    const float* plane[3];
    float operator()(int c, size_t k) const { return plane[c][k]; }
    PlanarPixels from(size_t k) const { return {{plane[0] + k, plane[1] + k, plane[2] + k}}; }
};

// Pixels [x0, x0 + n) of `row`, n <= kRunPixels; rowEnd when they end the row.
template <typename Pixels>
[[gnu::always_inline]] inline void packRun(const OutputBuffer& out, uint8_t* row, size_t x0, size_t n,
                                           bool rowEnd, Pixels px)
{
    RunChannels v;
    switch (out.pixelType) {
    case pixel::RB6I:
        quantiseChannels(v, px, n, 65535);
        putLe16Triples(row + 6 * x0, v, n);
        break;
    case pixel::RB6P: {
        quantiseChannels(v, px, n, 65535);
        const uint64_t plane = uint64_t(out.height) * out.bytesPerRow;
        for (int c = 0; c < 3; ++c) {
            uint8_t* p = row + c * plane + 2 * x0;
            for (size_t k = 0; k < n; ++k)
                putLe<uint16_t>(p + 2 * k, v[c][k]);
        }
        break;
    }
    case pixel::BRA8: {
        quantiseChannels(v, px, n, 255);
        uint8_t* p = row + 4 * x0;
        for (size_t k = 0; k < n; ++k)
            putLe<uint32_t>(p + 4 * k, v[2][k] | (v[1][k] << 8) | (v[0][k] << 16) | 0xFF000000u);
        break;
    }
    case pixel::BGR8: {
        quantiseChannels(v, px, n, 255);
        uint8_t* p = row + 3 * x0;
        for (size_t k = 0; k < n; ++k) {
            p[3 * k + 0] = uint8_t(v[2][k]);
            p[3 * k + 1] = uint8_t(v[1][k]);
            p[3 * k + 2] = uint8_t(v[0][k]);
        }
        break;
    }
    case pixel::DP0B: {
        quantiseChannels(v, px, n, 1023);
        uint8_t* p = row + 4 * x0;
        for (size_t k = 0; k < n; ++k) {
            const uint32_t word = (v[0][k] << 22) | (v[1][k] << 12) | (v[2][k] << 2);
            p[4 * k + 0] = uint8_t(word >> 24);
            p[4 * k + 1] = uint8_t(word >> 16);
            p[4 * k + 2] = uint8_t(word >> 8);
            p[4 * k + 3] = uint8_t(word);
        }
        break;
    }
    case pixel::BR12:
        quantiseChannels(v, px, n, 4095);
        putBits12(row, x0, v, n, rowEnd);
        break;
    case pixel::RBHF:
    case pixel::RBHA:
        convertChannels(v, px, n, [](float f) { return uint32_t(PixelPacker::floatToHalf(f)); });
        putLe16Triples(row + 6 * x0, v, n);
        break;
    default:
        break;
    }
}

// Writes pixels [x0, x0 + n) of output row y from px, a run at a time. Always inlined, like the helpers
// above, so that it takes the instructions of the packer's variant.
template <typename Pixels>
[[gnu::always_inline]] inline void packPixels(const OutputBuffer& out, int y, size_t x0, size_t n, Pixels px)
{
    uint8_t* row = out.data + uint64_t(y) * out.bytesPerRow;
    const bool rowEnd = x0 + n == size_t(out.width);
    for (size_t start = 0; start < n; start += kRunPixels) {
        const size_t count = std::min(kRunPixels, n - start);
        packRun(out, row, x0 + start, count, rowEnd && start + count == n, px.from(start));
    }
}

} // namespace

bool PixelPacker::isDevelopedType(uint32_t t)
{
    using namespace pixel;
    return t == RB6I || t == RB6P || t == BRA8 || t == BGR8 || t == DP0B || t == BR12 || t == RBHF ||
           t == RBHA;
}

uint64_t PixelPacker::minimumBytesPerRow(uint32_t t, int width)
{
    const uint64_t w = uint64_t(std::max(width, 0));
    switch (t) {
    case pixel::RB6I:
    case pixel::RBHF:
    case pixel::RBHA:
        return w * 6;
    case pixel::RB6P:
        return w * 2;
    case pixel::BRA8:
    case pixel::DP0B:
        return w * 4;
    case pixel::BGR8:
        return w * 3;
    case pixel::BR12:
        return (w * 36 + 7) / 8;
    default:
        return 0;
    }
}

uint64_t PixelPacker::rowCount(uint32_t t, int height)
{
    return uint64_t(std::max(height, 0)) * (t == pixel::RB6P ? 3 : 1);
}

DecodeStatus PixelPacker::check(const OutputBuffer& out)
{
    if (!isDevelopedType(out.pixelType))
        return DecodeStatus::InvalidPixelType;
    if (!out.data)
        return DecodeStatus::InvalidBuffer;
    if (out.bytesPerRow < minimumBytesPerRow(out.pixelType, out.width))
        return DecodeStatus::InvalidBytesPerRow;
    const uint64_t rows = rowCount(out.pixelType, out.height);
    if (rows && out.bytesPerRow > ~uint64_t(0) / rows)
        return DecodeStatus::InvalidBytesPerRow;
    if (out.size < rows * out.bytesPerRow)
        return DecodeStatus::InvalidBuffer;
    return DecodeStatus::Ok;
}

OutputEncoding PixelPacker::encodingOf(uint32_t t)
{
    if (t == pixel::RBHF)
        return OutputEncoding::DisplayUnclamped;
    if (t == pixel::RBHA)
        return OutputEncoding::LinearAp0;
    return OutputEncoding::Display;
}

namespace {

// Built for plain x86-64 and for AVX2, picked when the library loads. Free functions: clang does not emit
// the dispatcher of a cloned class member defined out of line.
[[gnu::target_clones("avx2", "default")]] void packRowCloned(const OutputBuffer& out, int y, const float* rgb)
{
    packPixels(out, y, 0, size_t(std::max(out.width, 0)), InterleavedPixels{rgb});
}

[[gnu::target_clones("avx2", "default")]] void packPlanesCloned(const OutputBuffer& out, int y, int x0,
                                                                const PlanarRow& rgb, int n)
{
    packPixels(out, y, size_t(x0), size_t(std::max(n, 0)),
               PlanarPixels{{rgb.plane[0], rgb.plane[1], rgb.plane[2]}});
}

} // namespace

void PixelPacker::packRow(const OutputBuffer& out, int y, const float* rgb)
{
    packRowCloned(out, y, rgb);
}

void PixelPacker::packPlanes(const OutputBuffer& out, int y, int x0, const PlanarRow& rgb, int n)
{
    packPlanesCloned(out, y, x0, rgb, n);
}

uint16_t PixelPacker::floatToHalf(float f)
{
    uint32_t x;
    std::memcpy(&x, &f, 4);
    const uint32_t sign = (x >> 16) & 0x8000;
    const uint32_t absx = x & 0x7FFFFFFF;
    if (absx >= 0x7F800000) // inf or nan
        return uint16_t(sign | 0x7C00 | (absx > 0x7F800000 ? 0x200 : 0));
    if (absx >= 0x477FF000) // rounds to beyond the largest half
        return uint16_t(sign | 0x7C00);
    if (absx < 0x38800000) { // subnormal half or zero
        if (absx < 0x33000000)
            return uint16_t(sign);
        const uint32_t mant = (absx & 0x7FFFFF) | 0x800000;
        const int shift = 126 - int(absx >> 23); // 14..24
        uint32_t h = mant >> (shift);
        const uint32_t rem = mant & ((1u << shift) - 1);
        const uint32_t half = 1u << (shift - 1);
        if (rem > half || (rem == half && (h & 1)))
            ++h;
        return uint16_t(sign | h);
    }
    uint32_t h = ((absx >> 13) - (112u << 10));
    const uint32_t rem = absx & 0x1FFF;
    if (rem > 0x1000 || (rem == 0x1000 && (h & 1)))
        ++h;
    return uint16_t(sign | h);
}

float PixelPacker::halfToFloat(uint16_t h)
{
    const uint32_t sign = uint32_t(h & 0x8000) << 16;
    uint32_t exp = (h >> 10) & 0x1F;
    uint32_t mant = h & 0x3FF;
    uint32_t bits;
    if (exp == 0) {
        if (mant == 0) {
            bits = sign;
        } else {
            exp = 113;
            while (!(mant & 0x400)) {
                mant <<= 1;
                --exp;
            }
            bits = sign | (exp << 23) | ((mant & 0x3FF) << 13);
        }
    } else if (exp == 31) {
        bits = sign | 0x7F800000 | (mant << 13);
    } else {
        bits = sign | ((exp + 112) << 23) | (mant << 13);
    }
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

} // namespace k7q
