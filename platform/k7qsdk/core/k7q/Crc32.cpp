#include "k7q/Crc32.h"

#include <algorithm>
#include <immintrin.h>
#include <zlib.h>

namespace k7q {

namespace {

// zlib takes at most 4 GiB a call.
uint32_t zlibCrc(uint32_t crc, const uint8_t* data, size_t length)
{
    uLong c = crc;
    for (size_t done = 0; done < length;) {
        const size_t n = std::min<size_t>(length - done, size_t(1) << 30);
        c = crc32(c, data + done, uInt(n));
        done += n;
    }
    return uint32_t(c);
}

// Folding constants of the bit-reflected polynomial 0xEDB88320: x^(4*128+32) and x^(4*128-32) mod P for
// the 64-byte fold, x^(128+32) and x^(128-32) for the 16-byte fold, x^64 for the last 32 bits, then P and
// the Barrett constant floor(x^64 / P), all bit-reflected.
constexpr uint64_t kFold64Low = 0x154442bd4, kFold64High = 0x1c6e41596;
constexpr uint64_t kFold16Low = 0x1751997d0, kFold16High = 0x0ccaa009e;
constexpr uint64_t kFold32 = 0x163cd6124;
constexpr uint64_t kPoly = 0x1db710641, kBarrett = 0x1f7011641;

[[gnu::target("pclmul,sse4.1")]] inline __m128i fold(__m128i x, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

// The unfinished register (zlib's value inverted) over n bytes, n >= 64 and a multiple of 16.
[[gnu::target("pclmul,sse4.1")]] uint32_t foldBlocks(uint32_t reg, const uint8_t* p, size_t n)
{
    const auto load = [](const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(reg)));
    __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
    p += 64;
    n -= 64;
    const __m128i k64 = _mm_set_epi64x(int64_t(kFold64High), int64_t(kFold64Low));
    for (; n >= 64; n -= 64, p += 64) {
        x0 = _mm_xor_si128(fold(x0, k64), load(p));
        x1 = _mm_xor_si128(fold(x1, k64), load(p + 16));
        x2 = _mm_xor_si128(fold(x2, k64), load(p + 32));
        x3 = _mm_xor_si128(fold(x3, k64), load(p + 48));
    }
    const __m128i k16 = _mm_set_epi64x(int64_t(kFold16High), int64_t(kFold16Low));
    __m128i x = _mm_xor_si128(fold(x0, k16), x1);
    x = _mm_xor_si128(fold(x, k16), x2);
    x = _mm_xor_si128(fold(x, k16), x3);
    for (; n >= 16; n -= 16, p += 16)
        x = _mm_xor_si128(fold(x, k16), load(p));
    // 128 bits to 64, 64 to 32, then the Barrett reduction to the remainder.
    x = _mm_xor_si128(_mm_clmulepi64_si128(x, k16, 0x10), _mm_srli_si128(x, 8));
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, mask32), _mm_cvtsi64_si128(int64_t(kFold32)), 0x00),
                      _mm_srli_si128(x, 4));
    const __m128i pb = _mm_set_epi64x(int64_t(kBarrett), int64_t(kPoly));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), pb, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), pb, 0x00);
    return uint32_t(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

bool hasCarryLessMultiply()
{
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}

} // namespace

uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t length)
{
    if (length < 64 || !hasCarryLessMultiply())
        return zlibCrc(crc, data, length);
    const size_t bulk = length & ~size_t(15);
    crc = ~foldBlocks(~crc, data, bulk);
    return zlibCrc(crc, data + bulk, length - bulk);
}

} // namespace k7q
