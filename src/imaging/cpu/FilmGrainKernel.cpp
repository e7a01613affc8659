/*
 * Generates a repeatable noise field from two 16-bit seeds. Each row starts its own sequences from
 * seed plus row number, so its content does not depend on how the rows are split into parts.
 * Within a row each value feeds the next, so columns must be produced from left to right.
 */
#include "imaging/cpu/FilmGrainKernel.h"

#include <algorithm>
#include <cstddef>

namespace ZarnImageProcessing {

namespace {

// Indexed by 4 × higher neighbour + 2 × the bit itself + lower neighbour.
constexpr int kRule30[8] = {0, 1, 1, 1, 1, 0, 0, 0};

inline int bit(std::uint16_t v, int k)
{
    return (v >> k) & 1;
}

inline float unit(std::uint16_t v)
{
    return static_cast<float>(v) / 65535.0f - 0.5f;
}

} // namespace

std::uint16_t FilmGrainKernel::randomizeFast(std::uint16_t s)
{
    // Bit 0 takes bit 15 as its lower neighbour.
    unsigned word = static_cast<unsigned>(kRule30[4 * bit(s, 1) + 2 * bit(s, 0) + bit(s, 15)]);
    for (int k = 1; k <= 14; ++k)
        word |= static_cast<unsigned>(kRule30[4 * bit(s, k + 1) + 2 * bit(s, k) + bit(s, k - 1)]) << k;
    // Only indices 4 and 0 occur here, so the top bit copies bit 0 of s.
    word |= static_cast<unsigned>(kRule30[4 * bit(s, 0)]) << 15;
    // The added one moves 0 on to 1 instead of leaving it stuck. An input of 1 gives the word
    // 0x8003 and returns 0x8004.
    return static_cast<std::uint16_t>(word + 1);
}

void FilmGrainKernel::makeGrainRGB(int part, int parts, int width, int height, float* field, float amplitude,
                                   float chroma, bool colour, std::uint16_t seedA, std::uint16_t seedB)
{
    if (parts < 1 || part < 0 || width < 1)
        return;
    const bool monochrome = chroma == 0.0f || !colour;
    for (int y = part; y < height; y += parts) {
        float* row = field + static_cast<std::size_t>(y) * width * 3;
        std::uint16_t u = randomizeFast(static_cast<std::uint16_t>(seedA + y));
        std::uint16_t v = randomizeFast(static_cast<std::uint16_t>(seedB + y));
        for (int x = 0; x < width; ++x) {
            const auto xi = static_cast<std::uint16_t>(x);
            // The first sequence advances the same way in both modes, so colour only adds to the
            // same base grain.
            u = randomizeFast(static_cast<std::uint16_t>(u ^ xi));
            const float base = unit(static_cast<std::uint16_t>(u ^ xi)) * amplitude + 0.5f;
            float* out = row + static_cast<std::size_t>(x) * 3;
            if (monochrome) {
                out[0] = out[1] = out[2] = base;
                continue;
            }
            // The second sequence steps three times a pixel, for channels 2, 1 and 0. Changing
            // that order changes the pattern.
            v = randomizeFast(static_cast<std::uint16_t>(v ^ 3));
            out[2] = std::clamp(unit(static_cast<std::uint16_t>(v ^ 3)) * chroma + base, 0.0f, 1.0f);
            v = randomizeFast(static_cast<std::uint16_t>(v ^ 2));
            out[1] = std::clamp(unit(static_cast<std::uint16_t>(v ^ 2)) * chroma + base, 0.0f, 1.0f);
            v = randomizeFast(static_cast<std::uint16_t>(v ^ 1));
            out[0] = std::clamp(base + unit(static_cast<std::uint16_t>(v ^ 1)) * chroma, 0.0f, 1.0f);
        }
    }
}

} // namespace ZarnImageProcessing
