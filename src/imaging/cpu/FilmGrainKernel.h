#pragma once

#include "imaging/cpu/GradingFormulas.h"
#include "imaging/cpu/SampleConversion.h"

#include <cstdint>
#include <type_traits>

namespace ZarnImageProcessing {

// The film-grain field generator shared by the CPU film-grain component (as its nested Kernel) and the
// OpenCL one: a rule-30 step over 16-bit words, seeded per row.
struct FilmGrainKernel
{
    // The next value after `value`: one rule-30 step of the 16 bits, plus one.
    static std::uint16_t randomizeFast(std::uint16_t value);

    // Fills rows part, part + parts, ... below height of a width × height field of three floats per pixel.
    // Monochrome (chroma 0 or colour off) gives three equal samples around 0.5, unclamped; colour mode adds
    // a chroma noise per channel from the second seed and clamps each sample to 0..1.
    static void makeGrainRGB(int part, int parts, int width, int height, float* field, float amplitude,
                             float chroma, bool colour, std::uint16_t seedA, std::uint16_t seedB);

    // One sample with its grain value laid over, with roll-offs about the two centres; integers are
    // truncated into 0..fullScale, halves kept within the half range.
    template <typename T>
    static T overlaySample(T source, float grain, float fullScale, float shadowCentre, float highlightCentre,
                           float shadowSteepness, float highlightSteepness)
    {
        const float r = formulas::grainOverlay(sample::toFloat(source), grain, fullScale, shadowCentre,
                                               highlightCentre, shadowSteepness, highlightSteepness);
        if constexpr (std::is_same_v<T, Imath::half>)
            return sample::halfClampedSymmetric(r);
        else
            return sample::truncateClamped<T>(r, fullScale);
    }
};

} // namespace ZarnImageProcessing
