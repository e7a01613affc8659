#include "imaging/core/EffectResize.h"

#include "core/Logger.h"
#include "imaging/core/EffectContext.h"

#include <Imath/half.h>
#include <cmath>
#include <sstream>

namespace Effect {

namespace {

enum class FitKind
{
    Width,
    Height,
    Stretch
};

// Scaled size along the fitted axis's partner for each fit mode, as the modes define it.
bool fitGeometry(int mode, double fw, double fh, double dw, double dh, FitKind& kind, double& scaled)
{
    switch (mode) {
    case 1:
        kind = FitKind::Width;
        scaled = dw * fh / fw;
        return true;
    case 2:
        kind = FitKind::Height;
        scaled = dh * fw / fh;
        return true;
    case 3:
        kind = FitKind::Stretch;
        scaled = 0;
        return true;
    case 4:
        kind = FitKind::Width;
        scaled = dw * (fh * 0.5) / fw;
        return true;
    case 5:
        kind = FitKind::Width;
        scaled = dw * (fh * 0.89) / fw;
        return true;
    case 6:
        kind = FitKind::Height;
        scaled = dh * fw / (fh * 0.9);
        return true;
    case 7:
        kind = FitKind::Width;
        scaled = dw * (fh / 1.4567) / fw;
        return true;
    case 8:
        kind = FitKind::Width;
        scaled = dw * (fh * 0.9153318077803203) / fw;
        return true;
    case 9:
        kind = FitKind::Width;
        scaled = fh * (dw / fw) * 2;
        return true;
    case 10:
        kind = FitKind::Height;
        scaled = fw * (dh / fh) * 2;
        return true;
    case 11:
        kind = FitKind::Width;
        scaled = dw * (fh / 1.3) / fw;
        return true;
    case 12:
        kind = FitKind::Height;
        scaled = dh * (fw * 0.7692307829856873) / fh;
        return true;
    case 13:
        kind = FitKind::Width;
        scaled = dw * (fh / 1.25) / fw;
        return true;
    case 14:
        kind = FitKind::Width;
        scaled = dw * (fh / 1.6) / fw;
        return true;
    case 15:
        kind = FitKind::Width;
        scaled = dw * (fh / 1.8) / fw;
        return true;
    case 16:
        kind = FitKind::Width;
        scaled = dw * (fh / 1.5) / fw;
        return true;
    default:
        return false;
    }
}

// Centres a scaled length in the destination: the offset before it and the border after it.
void place(int destination, int scaled, int& offset, int& pad)
{
    const int diff = destination - scaled;
    offset = diff / 2;
    pad = diff >= 0 ? diff - offset : 0;
}

int taps(float radius, float scale, bool shrinking)
{
    return shrinking ? static_cast<int>(std::floor(2.0f * radius / scale))
                     : static_cast<int>(2.0f * radius + 1.0f);
}

const char* trueFalse(bool value)
{
    return value ? "True" : "False";
}

template <typename T> constexpr bool isHalf = std::is_same_v<T, Imath::half>;
template <typename T> constexpr bool isPacked = std::is_same_v<T, unsigned int>;

template <typename T> void swapSixteenBitValues(const ImageBufferSettings& b, T* dst)
{
    const int channels = b.dstChannels == 4 ? 4 : 3;
    for (int x = 0; x < b.dstWidth; ++x) {
        for (int y = 0; y < b.dstHeight; ++y) {
            T* pixel =
                dst + (static_cast<long long>(x) + static_cast<long long>(y) * b.dstWidth) * b.dstPixelStride;
            for (int k = 0; k < channels; ++k) {
                T& value = pixel[k * b.dstChannelStride];
                if constexpr (isHalf<T>) {
                    // A half is swapped as its bit pattern, not as a number.
                    const unsigned short bits = value.bits();
                    value.setBits(static_cast<unsigned short>((bits << 8) | (bits >> 8)));
                } else {
                    const auto v = static_cast<unsigned short>(value);
                    value = static_cast<T>(static_cast<unsigned short>((v << 8) | (v >> 8)));
                }
            }
        }
    }
}

} // namespace

int fitModeForFitType(int fitType)
{
    static const int modes[16] = {1, 2, 3, 4, 7, 8, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16};
    return fitType >= 0 && fitType < 16 ? modes[fitType] : 0;
}

Resize::Resize()
{
    effectName = "Resize";
}

void Resize::setup(const Context& context)
{
    ScalarType = FilterType == 0 ? 1 : 0;
    computeFitParameters(context);
}

bool Resize::computeFitParameters(const Context& context)
{
    const ImageBufferSettings& b = context.bufferSettings;
    const bool wholeSource =
        b.cropX == 0 && b.cropY == 0 && b.cropWidth == b.srcWidth && b.cropHeight == b.srcHeight;
    // Crop sizes are in clip-frame units; a missing clip size leaves them as they are.
    const double ratioX = b.clipSourceWidth != 0 ? static_cast<double>(b.srcWidth) / b.clipSourceWidth : 1.0;
    const double ratioY =
        b.clipSourceHeight != 0 ? static_cast<double>(b.srcHeight) / b.clipSourceHeight : 1.0;
    const int fw = wholeSource ? b.srcWidth : static_cast<int>(std::floor(b.cropWidth * ratioX));
    const int fh = wholeSource ? b.srcHeight : static_cast<int>(std::floor(b.cropHeight * ratioY));
    const int dw = b.dstWidth;
    const int dh = b.dstHeight;

    FitKind kind;
    double scaled;
    fitValid = fitGeometry(FitMode, fw, fh, dw, dh, kind, scaled);
    if (!fitValid)
        return false;

    FrameWidthCrop = fw;
    FrameHeightCrop = fh;
    switch (kind) {
    case FitKind::Width:
        ScaledWidth = dw;
        ScaledHeight = static_cast<int>(std::floor(scaled));
        place(dh, ScaledHeight, OffsetY, PadY);
        OffsetX = PadX = 0;
        break;
    case FitKind::Height:
        ScaledHeight = dh;
        ScaledWidth = static_cast<int>(std::floor(scaled));
        place(dw, ScaledWidth, OffsetX, PadX);
        OffsetY = PadY = 0;
        break;
    case FitKind::Stretch:
        ScaledWidth = dw;
        ScaledHeight = dh;
        OffsetX = OffsetY = PadX = PadY = 0;
        break;
    }
    const int sw = ScaledWidth;
    const int sh = ScaledHeight;

    CropWOffsetX = CropWOffsetY = 0;
    if (ScalarType == 0 && b.cropX >= 0 && b.cropY >= 0 && b.cropWidth > 0 && b.cropHeight > 0) {
        const float sx = static_cast<float>(sw) / static_cast<float>(fw);
        if (sx < 1.0f && std::floor(b.clipSourceWidth / (b.cropWidth / static_cast<float>(sw))) <= 4096.0f) {
            const float sy = static_cast<float>(sh) / static_cast<float>(fh);
            if (sy < 1.0f) {
                CropWOffsetX = b.cropX - std::floor(sx * b.cropX) / sx;
                CropWOffsetY = b.cropY - std::floor(sy * b.cropY) / sy;
            }
        }
    }

    FilterRadius = static_cast<float>(ResizeFilter::filterRadius(FilterType));
    DownscaleX = sw < fw;
    DownscaleY = sh < fh;
    if (ScalarType == 1) {
        ScaleX = static_cast<float>(static_cast<double>(fw) / sw);
        ScaleY = static_cast<float>(static_cast<double>(fh) / sh);
        WOffsetX = 0.5f - 0.5f / ScaleX - OffsetX;
        WOffsetY = 0.5f - 0.5f / ScaleY - OffsetY;
    } else {
        ScaleX = static_cast<float>(sw) / static_cast<float>(fw);
        ScaleY = static_cast<float>(sh) / static_cast<float>(fh);
        WOffsetX = 0.5f - 0.5f / ScaleX + CropWOffsetX;
        WOffsetY = 0.5f - 0.5f / ScaleY + CropWOffsetY;
    }
    NoOfWeightsPerPixelX = taps(FilterRadius, ScaleX, sw < fw);
    NoOfWeightsPerPixelY = taps(FilterRadius, ScaleY, sh < fh);

    if (dw - sw < 0 && sw > fw) {
        OffsetX = (dw - sw) / 2;
        PadX = 0;
    }
    if (dh - sh < 0 && sh > fh) {
        OffsetY = (dh - sh) / 2;
        PadY = 0;
    }
    return true;
}

void Resize::getBorderlessResizeWidthAndHeight(const Context& context, int& width, int& height)
{
    computeFitParameters(context);
    width = ScaledWidth;
    height = ScaledHeight;
}

void Resize::getBorderlessResizeWidthAndHeightWithCropInfo(const Context& context, int& width, int& height,
                                                           bool&, int& cropWidth, int& cropHeight)
{
    getBorderlessResizeWidthAndHeight(context, width, height);
    const ImageBufferSettings& b = context.bufferSettings;
    cropWidth = b.clipSourceWidth != 0
                    ? static_cast<int>(
                          std::floor(b.cropWidth * (static_cast<double>(ScaledWidth) / b.clipSourceWidth)))
                    : 0;
    cropHeight = b.clipSourceHeight != 0
                     ? static_cast<int>(std::floor(b.cropHeight *
                                                   (static_cast<double>(ScaledHeight) / b.clipSourceHeight)))
                     : 0;
}

std::string Resize::details() const
{
    std::ostringstream text;
    text << "PPPEnabled:" << trueFalse(PPPEnabled) << " 16BitSwapped:" << trueFalse(SixteenBitSwapped)
         << " ScalarType:" << (ScalarType != 0 ? "Bilinear" : "Filter")
         << " FilterType:" << ResizeFilter::filterName(FilterType) << " FitMode:" << FitMode
         << " FrameWidthCrop:" << FrameWidthCrop << " FrameHeightCrop:" << FrameHeightCrop
         << " ScaledWidth:" << ScaledWidth << " ScaledHeight:" << ScaledHeight << " PadX:" << PadX
         << " PadY:" << PadY << " OffsetX:" << OffsetX << " OffsetY:" << OffsetY
         << " CropWOffsetX:" << CropWOffsetX << " CropWOffsetY:" << CropWOffsetY << " ScaleX:" << ScaleX
         << " ScaleY:" << ScaleY << " WOffsetX:" << WOffsetX << " WOffsetY:" << WOffsetY
         << " NoOfWeightsPerPixelX:" << NoOfWeightsPerPixelX
         << " NoOfWeightsPerPixelY:" << NoOfWeightsPerPixelY;
    return text.str();
}

template <typename T> int Resize::applyCPU(const Context& context)
{
    Logger& logger = Logger::Instance();
    setup(context);
    if (!fitValid) {
        logger.log(Logger::LevelWarning, "*** ResizeEffect fit mode %d is not supported. Ignoring effect.",
                   FitMode);
        return 1;
    }
    const ImageBufferSettings& b = context.bufferSettings;
    void* src = b.srcBuffer(-1);
    void* dst = b.dstBuffer(-1);
    if (!src || !dst) {
        logger.log(Logger::LevelWarning,
                   "*** ResizeEffect has no source or destination buffer. Ignoring effect.");
        return 1;
    }
    if (src == dst) {
        logger.log(Logger::LevelWarning,
                   "*** ResizeEffect src and dst buffers are identical. Ignoring effect.");
        return 1;
    }
    if (FrameWidthCrop <= 0 || FrameHeightCrop <= 0 || ScaledWidth <= 0 || ScaledHeight <= 0 ||
        b.dstWidth <= 0 || b.dstHeight <= 0 || b.srcPixelStride <= 0 || b.dstPixelStride <= 0) {
        logger.log(Logger::LevelWarning,
                   "*** ResizeEffect has an empty source or destination (%dx%d to %dx%d). "
                   "Ignoring effect.",
                   FrameWidthCrop, FrameHeightCrop, b.dstWidth, b.dstHeight);
        return 1;
    }
    if (b.cropX < 0 || b.cropY < 0 || static_cast<long long>(b.cropX) + FrameWidthCrop > b.srcWidth ||
        static_cast<long long>(b.cropY) + FrameHeightCrop > b.srcHeight) {
        logger.log(Logger::LevelWarning,
                   "*** ResizeEffect crop window lies outside the %dx%d source. Ignoring effect.", b.srcWidth,
                   b.srcHeight);
        return 1;
    }
    const std::string text = details();
    logger.log(Logger::LevelVerbose, "=== Doing %s Resize Effect: %s", useSSE() ? "SSE" : "CPU",
               text.c_str());

    const int result =
        ScalarType == 1 ? executeBilinearScalerCPU<T>(context) : executeFilterScalerCPU<T>(context);
    if (result == 0 && SixteenBitSwapped && !isPacked<T>)
        swapSixteenBitValues(b, static_cast<T*>(dst));
    return result;
}

template int Resize::applyCPU<float>(const Context&);
template int Resize::applyCPU<Imath::half>(const Context&);
template int Resize::applyCPU<unsigned char>(const Context&);
template int Resize::applyCPU<unsigned short>(const Context&);
template int Resize::applyCPU<unsigned int>(const Context&);

} // namespace Effect
