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

[[maybe_unused]] inline void putLe16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Writes n 16-bit values from convert(i) little-endian. The values are made in a small local array
// first: stored byte by byte into the row, whose bytes may alias the source, the loop would not vectorise.
// Always inlined, so that it takes the instructions of the packer's variant.
template <typename Convert>
[[gnu::always_inline]] inline void putLe16Run(uint8_t* dst, size_t n, Convert convert)
{
    constexpr size_t kChunk = 256;
    uint16_t values[kChunk];
    for (size_t start = 0; start < n; start += kChunk) {
        const size_t count = std::min(kChunk, n - start);
        for (size_t i = 0; i < count; ++i)
            values[i] = convert(start + i);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(dst + 2 * start, values, 2 * count);
        } else {
            for (size_t i = 0; i < count; ++i)
                putLe16(dst + 2 * (start + i), values[i]);
        }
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

// Built for plain x86-64 and for AVX2, picked when the library loads. A free function: clang does not
// emit the dispatcher of a cloned class member defined out of line.
[[gnu::target_clones("avx2", "default")]] void packRowCloned(const OutputBuffer& out, int y, const float* rgb)
{
    uint8_t* row = out.data + uint64_t(y) * out.bytesPerRow;
    const int w = out.width;
    switch (out.pixelType) {
    case pixel::RB6I:
        putLe16Run(row, size_t(3 * w), [rgb](size_t i) { return uint16_t(quantise(rgb[i], 65535)); });
        break;
    case pixel::RB6P: {
        const uint64_t plane = uint64_t(out.height) * out.bytesPerRow;
        for (int c = 0; c < 3; ++c) {
            uint8_t* p = row + c * plane;
            putLe16Run(p, size_t(w),
                       [rgb, c](size_t x) { return uint16_t(quantise(rgb[3 * x + c], 65535)); });
        }
        break;
    }
    case pixel::BRA8:
        for (int x = 0; x < w; ++x) {
            row[4 * x + 0] = uint8_t(quantise(rgb[3 * x + 2], 255));
            row[4 * x + 1] = uint8_t(quantise(rgb[3 * x + 1], 255));
            row[4 * x + 2] = uint8_t(quantise(rgb[3 * x + 0], 255));
            row[4 * x + 3] = 255;
        }
        break;
    case pixel::BGR8:
        for (int x = 0; x < w; ++x) {
            row[3 * x + 0] = uint8_t(quantise(rgb[3 * x + 2], 255));
            row[3 * x + 1] = uint8_t(quantise(rgb[3 * x + 1], 255));
            row[3 * x + 2] = uint8_t(quantise(rgb[3 * x + 0], 255));
        }
        break;
    case pixel::DP0B:
        for (int x = 0; x < w; ++x) {
            const uint32_t word = (quantise(rgb[3 * x], 1023) << 22) |
                                  (quantise(rgb[3 * x + 1], 1023) << 12) |
                                  (quantise(rgb[3 * x + 2], 1023) << 2);
            row[4 * x + 0] = uint8_t(word >> 24);
            row[4 * x + 1] = uint8_t(word >> 16);
            row[4 * x + 2] = uint8_t(word >> 8);
            row[4 * x + 3] = uint8_t(word);
        }
        break;
    case pixel::BR12: {
        std::memset(row, 0, PixelPacker::minimumBytesPerRow(pixel::BR12, w));
        uint64_t bit = 0;
        for (int x = 0; x < 3 * w; ++x) {
            const uint32_t v = quantise(rgb[x], 4095);
            for (int b = 11; b >= 0; --b, ++bit)
                if ((v >> b) & 1)
                    row[bit >> 3] |= uint8_t(0x80 >> (bit & 7));
        }
        break;
    }
    case pixel::RBHF:
    case pixel::RBHA:
        putLe16Run(row, size_t(3 * w), [rgb](size_t i) { return PixelPacker::floatToHalf(rgb[i]); });
        break;
    default:
        break;
    }
}

} // namespace

void PixelPacker::packRow(const OutputBuffer& out, int y, const float* rgb)
{
    packRowCloned(out, y, rgb);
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
