#pragma once

#include "imaging/core/PixelType.h"
#include "imaging/core/ResizeFit.h"

#include <cstdint>
#include <string>

namespace ZarnImageProcessing {

// The resize settings, fit and per-pixel-type levels that the CPU, OpenCL and Metal resizers share.
// The fit is the CPU resize effect's (Effect::computeResizeFit) with the divisor precision and tap rounding
// of the resizers; the filter kernels are EffectsUtilities'.
class Resize_Component_NEW : public Effect::ResizeFitResults
{
public:
    enum ScalerType : std::int32_t
    {
        Filter = 0,
        Bilinear = 1,
        Nearest = 2
    };
    using FilterType = Effect::ResizeFilter::Type;

    struct Settings
    {
        ScalerType scaler = Filter;
        std::int32_t filter = 0;
        std::uint64_t width = 0;
        std::uint64_t height = 0;
        std::int32_t sourceWidth = 0, sourceHeight = 0;
        std::int32_t clipSourceWidth = 0, clipSourceHeight = 0;
        std::int32_t cropX = 0, cropY = 0;
        std::int32_t cropWidth = 0, cropHeight = 0;
        std::int32_t fitMode = 0;
        void* filterParam = nullptr;
        bool smpteRestricted = false;
        bool PPPEnabled = false;
        bool borderlessResize = false;
    };

    Resize_Component_NEW() = default;
    virtual ~Resize_Component_NEW() = default;

    virtual void setup(const Settings& settings);
    // False, with the fit results untouched, for a fit mode outside 1 to 16.
    bool computeFitParameters(const Settings& settings);

    // Whether the fitted geometry has pixels and its crop lies inside a source of the given size.
    bool fitsSource(std::uint64_t sourceWidth, std::uint64_t sourceHeight) const;

    static double filterValue(FilterType type, double x, void* param);
    static double filterRadius(FilterType type);
    static const char* filterName(FilterType type);
    static const char* scalarName(ScalerType type);

    static double bellFlt(double x);
    static double lanczosFlt3(double x, double a);
    static double quadraticFlt(double x);
    static double gaussFlt(double x);
    static double gaussFlt2(double x);
    static double biCubicFlt(double x, double b, double c);
    static double mitchellFlt(double x);
    static double cubicBsplineFlt(double x);
    static double catromFlt(double x);
    static double keysFlt(double x);
    static double sincFlt(double x);
    static double thrummFlt(double x);
    static double filmlookUpscaleFlt(double x, double scale);
    static double filmlookDownscaleFlt(double x, double scale);

    std::string _details() const;

    static float blackPoint(PixelType type, bool restricted);
    static float minPoint(PixelType type, bool restricted);
    static float whitePoint(PixelType type, bool restricted);
    static float alphaPoint(PixelType type);

    Settings m_settings;
    // The GPU resizers' own scaler kind; not read here.
    std::int32_t gpuScalerKind = 0;
};

} // namespace ZarnImageProcessing
