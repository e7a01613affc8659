#pragma once

#include "imaging/core/EffectsUtilities.h"

#include <cstdint>

namespace Effect {

// The resize filters of the effect family; the formulas are those of EffectsUtilities.
struct ResizeFilter
{
    enum Type : std::int32_t
    {
        Bell = 1,
        Lanczos = 2,
        Quadratic = 3,
        CubicBSpline = 4,
        CatmullRom = 5,
        Mitchell = 6,
        Gauss = 7,
        WideGauss = 8,
        Sinc = 9,
        Keys = 10,
        Thrumm = 11,
        FilmGrainUpscale = 42,
        FilmGrainDownscale = 43
    };

    // One axis of a CPU resize: per output sample, taps source indices (times the stride) and weights.
    // Header and rows live in one block.
    struct WEIGHTS
    {
        std::int32_t count;
        std::int32_t taps;
        std::int32_t** indexRows;
        float** weightRows;
    };

    // The GPU form: per output sample its first source sample and taps weights.
    struct gpuWEIGHTS
    {
        std::int32_t count;
        std::int32_t taps;
        std::int16_t* first;
        float** weightRows;
    };

    static ZarnImageProcessing::EffectsUtilities::Type utilitiesType(Type type)
    {
        return static_cast<ZarnImageProcessing::EffectsUtilities::Type>(type);
    }
    static double filterValue(Type type, double x, void* params)
    {
        return ZarnImageProcessing::EffectsUtilities::filterValue(utilitiesType(type), x, params);
    }
    static double filterRadius(Type type)
    {
        return ZarnImageProcessing::EffectsUtilities::filterRadius(utilitiesType(type));
    }
    static const char* filterName(Type type)
    {
        return ZarnImageProcessing::EffectsUtilities::filterName(utilitiesType(type));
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
