/*
 * Turns resize settings into fitted geometry and supplies the level limits of each pixel type.
 * computeFitParameters writes its results into the inherited fit fields, which fitsSource and
 * _details then read together with m_settings, so the fit has to be computed from those same
 * settings first. The filter functions hold no maths of their own and forward to EffectsUtilities.
 * The level functions sort the pixel type into a depth class and answer from that, without using
 * any object state.
 */
#include "imaging/cpu/Resize_Component_NEW.h"

#include "imaging/core/EffectsUtilities.h"

#include <limits>
#include <sstream>

namespace ZarnImageProcessing {

namespace {

// The cast keeps the number, so both enumerations must give each filter the same value.
EffectsUtilities::Type utilities(Resize_Component_NEW::FilterType type)
{
    return static_cast<EffectsUtilities::Type>(type);
}

// Groups pixel types that share their sample levels, whatever their channel order or count. A type
// that depthOf does not list becomes Other, which the level functions treat as a 0 to 1 range.
enum class Depth
{
    Eight,
    Sixteen,
    Half,
    Float,
    Other
};

Depth depthOf(PixelType type)
{
    switch (type) {
    case PixelType_BGR8:
    case PixelType_BRA8:
        return Depth::Eight;
    case PixelType_RB6I:
    case PixelType_RB6P:
        return Depth::Sixteen;
    case PixelType_RBHA:
    case PixelType_RBHF:
        return Depth::Half;
    case PixelType_BRAF:
    case PixelType_RGBF:
        return Depth::Float;
    default:
        return Depth::Other;
    }
}

} // namespace

// Only stores the settings; the fit fields keep their old values until computeFitParameters is
// called.
void Resize_Component_NEW::setup(const Settings& settings)
{
    m_settings = settings;
}

// Reads the settings passed in, not m_settings, and writes the results into this object through
// its base class.
bool Resize_Component_NEW::computeFitParameters(const Settings& s)
{
    Effect::ResizeFitRequest request;
    request.srcWidth = s.sourceWidth;
    request.srcHeight = s.sourceHeight;
    request.clipSourceWidth = s.clipSourceWidth;
    request.clipSourceHeight = s.clipSourceHeight;
    request.cropX = s.cropX;
    request.cropY = s.cropY;
    request.cropWidth = s.cropWidth;
    request.cropHeight = s.cropHeight;
    // The destination size is taken from the low 32 bits.
    request.dstWidth = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.width));
    // A width of 4294969216 (2^32 + 1920) is fitted as 1920. fitsSource compares the full 64-bit
    // value and so still refuses such a size.
    request.dstHeight = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.height));
    request.fitMode = s.fitMode;
    request.filter = static_cast<FilterType>(s.filter);
    // Bilinear and nearest sampling use no filter kernel. The two flags differ only for a scaler
    // value outside the enumeration, which counts as a filter scaler but gets no crop phase.
    request.filterScaler = s.scaler != Bilinear && s.scaler != Nearest;
    request.cropPhase = s.scaler == Filter;
    request.singlePrecisionDivisors = true;
    request.doubleTapCount = true;
    return Effect::computeResizeFit(request, *this);
}

double Resize_Component_NEW::filterValue(FilterType type, double x, void* param)
{
    return EffectsUtilities::filterValue(utilities(type), x, param);
}

double Resize_Component_NEW::filterRadius(FilterType type)
{
    return EffectsUtilities::filterRadius(utilities(type));
}

const char* Resize_Component_NEW::filterName(FilterType type)
{
    return EffectsUtilities::filterName(utilities(type));
}

const char* Resize_Component_NEW::scalarName(ScalerType type)
{
    switch (type) {
    case Filter:
        return "Filter";
    case Bilinear:
        return "Bilinear";
    case Nearest:
        return "Nearest";
    }
    // Reached for a number that is not an enumerator, which the fixed 32-bit underlying type
    // allows.
    return "Unknown scalar";
}

// From here to filmlookDownscaleFlt the caller names the kernel directly and passes its parameters
// as plain doubles, where filterValue selects by type and takes them through a pointer.
double Resize_Component_NEW::bellFlt(double x)
{
    return EffectsUtilities::bellFlt(x);
}
double Resize_Component_NEW::lanczosFlt3(double x, double a)
{
    return EffectsUtilities::lanczosFlt3(x, a);
}
double Resize_Component_NEW::quadraticFlt(double x)
{
    return EffectsUtilities::quadraticFlt(x);
}
double Resize_Component_NEW::gaussFlt(double x)
{
    return EffectsUtilities::gaussFlt(x);
}
double Resize_Component_NEW::gaussFlt2(double x)
{
    return EffectsUtilities::gaussFlt2(x);
}
double Resize_Component_NEW::biCubicFlt(double x, double b, double c)
{
    return EffectsUtilities::biCubicFlt(x, b, c);
}
double Resize_Component_NEW::mitchellFlt(double x)
{
    return EffectsUtilities::mitchellFlt(x);
}
double Resize_Component_NEW::cubicBsplineFlt(double x)
{
    return EffectsUtilities::cubicBsplineFlt(x);
}
double Resize_Component_NEW::catromFlt(double x)
{
    return EffectsUtilities::catromFlt(x);
}
double Resize_Component_NEW::keysFlt(double x)
{
    return EffectsUtilities::keysFlt(x);
}
double Resize_Component_NEW::sincFlt(double x)
{
    return EffectsUtilities::sincFlt(x);
}
double Resize_Component_NEW::thrummFlt(double x)
{
    return EffectsUtilities::thrummFlt(x);
}
double Resize_Component_NEW::filmlookUpscaleFlt(double x, double scale)
{
    return EffectsUtilities::filmlookUpscaleFlt(x, scale);
}
double Resize_Component_NEW::filmlookDownscaleFlt(double x, double scale)
{
    return EffectsUtilities::filmlookDownscaleFlt(x, scale);
}

// Shows the geometry of the last successful fit beside the current settings. After a refused fit
// mode the two can therefore belong to different requests.
std::string Resize_Component_NEW::_details() const
{
    std::ostringstream text;
    text << " PPPEnabled:" << (m_settings.PPPEnabled ? "True" : "False")
         << " ScalarType:" << scalarName(m_settings.scaler)
         << " FilterType:" << filterName(static_cast<FilterType>(m_settings.filter))
         << " FitMode:" << m_settings.fitMode << " m_settings.width:" << m_settings.width
         << " m_settings.height:" << m_settings.height << " FrameWidthCrop:" << FrameWidthCrop
         << " FrameHeightCrop:" << FrameHeightCrop << " ScaledWidth:" << ScaledWidth
         << " ScaledHeight:" << ScaledHeight << " PadX:" << PadX << " PadY:" << PadY << " OffsetX:" << OffsetX
         << " OffsetY:" << OffsetY << " CropWOffsetX:" << CropWOffsetX << " CropWOffsetY:" << CropWOffsetY
         << " ScaleX:" << ScaleX << " ScaleY:" << ScaleY << " WOffsetX:" << WOffsetX
         << " WOffsetY:" << WOffsetY << " NoOfWeightsPerPixelX:" << NoOfWeightsPerPixelX
         << " NoOfWeightsPerPixelY:" << NoOfWeightsPerPixelY;
    return text.str();
}

// The sign tests come before the casts, because a negative number cast to unsigned would turn into
// a huge one. With a source width of 1920, cropX 100 and a cropped width of 1820 just fit; cropX
// 101 ends at 1921 and fails. Limiting the output size to 32 bits lets later code hold it in an
// int.
bool Resize_Component_NEW::fitsSource(std::uint64_t sourceWidth, std::uint64_t sourceHeight) const
{
    const std::uint64_t width = m_settings.width, height = m_settings.height;
    return FrameWidthCrop > 0 && FrameHeightCrop > 0 && ScaledWidth > 0 && ScaledHeight > 0 && width > 0 &&
           height > 0 && width <= std::numeric_limits<std::int32_t>::max() &&
           height <= std::numeric_limits<std::int32_t>::max() && m_settings.cropX >= 0 &&
           m_settings.cropY >= 0 &&
           static_cast<std::uint64_t>(m_settings.cropX) + static_cast<std::uint64_t>(FrameWidthCrop) <=
               sourceWidth &&
           static_cast<std::uint64_t>(m_settings.cropY) + static_cast<std::uint64_t>(FrameHeightCrop) <=
               sourceHeight;
}

// The restricted 16-bit levels are the 8-bit ones times 257, the factor that maps 255 to 65535: 16
// becomes 4112 here and 235 becomes 60395 in whitePoint. Floating-point types ignore the flag.
float Resize_Component_NEW::blackPoint(PixelType type, bool restricted)
{
    switch (depthOf(type)) {
    case Depth::Eight:
        return restricted ? 16.0f : 0.0f;
    case Depth::Sixteen:
        return restricted ? 4112.0f : 0.0f;
    default:
        return 0.0f;
    }
}

// Floating-point types may hold values below black, so their minimum is the most negative finite
// value (65504 is the largest finite half). For integer types the minimum is the black point.
float Resize_Component_NEW::minPoint(PixelType type, bool restricted)
{
    switch (depthOf(type)) {
    case Depth::Half:
        return -65504.0f;
    case Depth::Float:
        return std::numeric_limits<float>::lowest();
    default:
        return blackPoint(type, restricted);
    }
}

float Resize_Component_NEW::whitePoint(PixelType type, bool restricted)
{
    switch (depthOf(type)) {
    case Depth::Eight:
        return restricted ? 235.0f : 255.0f;
    case Depth::Sixteen:
        return restricted ? 60395.0f : 65535.0f;
    case Depth::Half:
        return 65504.0f;
    case Depth::Float:
        return std::numeric_limits<float>::max();
    default:
        return 1.0f;
    }
}

// Opaque alpha is full scale even when the colour range is restricted, and 1.0 for floating-point
// types, not their white point.
float Resize_Component_NEW::alphaPoint(PixelType type)
{
    switch (depthOf(type)) {
    case Depth::Eight:
        return 255.0f;
    case Depth::Sixteen:
        return 65535.0f;
    default:
        return 1.0f;
    }
}

} // namespace ZarnImageProcessing
