/*
 * Forwards the filter constants, radius lookups and formulas to EffectsUtilities, so nothing is
 * computed here and callers in this namespace need only one name. It also fixes the memory layout
 * of the weight tables that a resize reads. A table belongs to one axis: its rows are output
 * samples, and the entries in a row are the taps summed for that sample. The CPU form stores an
 * offset for each tap, the GPU form one start index per row.
 */
#pragma once

#include "imaging/core/EffectsUtilities.h"

#include <cstdint>

namespace Effect {

// The resize filters of the effect family; the formulas are those of EffectsUtilities.
struct ResizeFilter
{
    using Type = ZarnImageProcessing::EffectsUtilities::Type;
    // These are aliases of the EffectsUtilities enumerators and not new values, so a Type can pass
    // between the two without conversion.
    static constexpr Type Bell = ZarnImageProcessing::EffectsUtilities::Bell;
    static constexpr Type Lanczos = ZarnImageProcessing::EffectsUtilities::Lanczos;
    static constexpr Type Quadratic = ZarnImageProcessing::EffectsUtilities::Quadratic;
    static constexpr Type CubicBSpline = ZarnImageProcessing::EffectsUtilities::CubicBSpline;
    static constexpr Type CatmullRom = ZarnImageProcessing::EffectsUtilities::CatmullRom;
    static constexpr Type Mitchell = ZarnImageProcessing::EffectsUtilities::Mitchell;
    static constexpr Type Gauss = ZarnImageProcessing::EffectsUtilities::Gauss;
    static constexpr Type WideGauss = ZarnImageProcessing::EffectsUtilities::WideGauss;
    static constexpr Type Sinc = ZarnImageProcessing::EffectsUtilities::Sinc;
    static constexpr Type Keys = ZarnImageProcessing::EffectsUtilities::Keys;
    static constexpr Type Thrumm = ZarnImageProcessing::EffectsUtilities::Thrumm;
    static constexpr Type FilmGrainUpscale = ZarnImageProcessing::EffectsUtilities::FilmGrainUpscale;
    static constexpr Type FilmGrainDownscale = ZarnImageProcessing::EffectsUtilities::FilmGrainDownscale;

    // One axis of a CPU resize: per output sample, taps source indices (times the stride) and weights.
    // Header and rows live in one block.
    struct WEIGHTS
    {
        // Number of output samples, which is the number of valid rows in both arrays; a row index
        // has to lie in 0 to count - 1.
        std::int32_t count;
        // Entries per row, the same for the whole table, so rows need no length of their own.
        std::int32_t taps;
        // indexRows[i][j] is an element offset, not a pixel number: with a stride of 4, source
        // sample 9 is stored as 36. It pairs with weightRows[i][j].
        std::int32_t** indexRows;
        float** weightRows;
    };

    // The GPU form: per output sample its first source sample and taps weights.
    struct gpuWEIGHTS
    {
        std::int32_t count;
        std::int32_t taps;
        // Signed 16-bit, so the highest source sample that can be named as a start is 32767.
        std::int16_t* first;
        float** weightRows;
    };

    // params goes through unread, so what it must point to is decided by the chosen filter type in
    // EffectsUtilities.
    static double filterValue(Type type, double x, void* params)
    {
        return ZarnImageProcessing::EffectsUtilities::filterValue(type, x, params);
    }
    static double filterRadius(Type type)
    {
        return ZarnImageProcessing::EffectsUtilities::filterRadius(type);
    }
    static const char* filterName(Type type)
    {
        return ZarnImageProcessing::EffectsUtilities::filterName(type);
    }
    static double bellFlt(double x) { return ZarnImageProcessing::EffectsUtilities::bellFlt(x); }
    static double quadraticFlt(double x) { return ZarnImageProcessing::EffectsUtilities::quadraticFlt(x); }
    static double lanczosFlt3(double x, double a)
    {
        return ZarnImageProcessing::EffectsUtilities::lanczosFlt3(x, a);
    }
    static double gaussFlt(double x) { return ZarnImageProcessing::EffectsUtilities::gaussFlt(x); }
    static double gaussFlt2(double x) { return ZarnImageProcessing::EffectsUtilities::gaussFlt2(x); }
    static double biCubicFlt(double x, double b, double c)
    {
        return ZarnImageProcessing::EffectsUtilities::biCubicFlt(x, b, c);
    }
    static double mitchellFlt(double x) { return ZarnImageProcessing::EffectsUtilities::mitchellFlt(x); }
    static double cubicBsplineFlt(double x)
    {
        return ZarnImageProcessing::EffectsUtilities::cubicBsplineFlt(x);
    }
    static double catromFlt(double x) { return ZarnImageProcessing::EffectsUtilities::catromFlt(x); }
    static double keysFlt(double x) { return ZarnImageProcessing::EffectsUtilities::keysFlt(x); }
    static double sincFlt(double x) { return ZarnImageProcessing::EffectsUtilities::sincFlt(x); }
    static double thrummFlt(double x) { return ZarnImageProcessing::EffectsUtilities::thrummFlt(x); }
    static double filmlookUpscaleFlt(double x, double scale)
    {
        return ZarnImageProcessing::EffectsUtilities::filmlookUpscaleFlt(x, scale);
    }
    static double filmlookDownscaleFlt(double x, double scale)
    {
        return ZarnImageProcessing::EffectsUtilities::filmlookDownscaleFlt(x, scale);
    }
};

} // namespace Effect
