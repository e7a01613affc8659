/*
 * Works out how a source frame is fitted into a destination and runs the CPU resize on the buffers
 * of a context. applyCPU goes through setup, which picks the scaler and computes the fit, then
 * checks the buffers and the geometry, and hands over to the bilinear or the filter scaler. The
 * fit results stay in the Resize object, where the size queries and details read them. A refused
 * resize is logged and returns 1 before a pixel is written.
 */
#include "imaging/core/EffectResize.h"

#include "core/Logger.h"
#include "imaging/core/EffectContext.h"

#include <Imath/half.h>
#include <cmath>
#include <sstream>

namespace Effect {

namespace {

const char* trueFalse(bool value)
{
    return value ? "True" : "False";
}

template <typename T> constexpr bool isHalf = std::is_same_v<T, Imath::half>;
template <typename T> constexpr bool isPacked = std::is_same_v<T, unsigned int>;

// Swaps the two bytes of each sample in place over the whole destination frame, borders included.
// Strides count samples of T, not bytes.
template <typename T> void swapSixteenBitValues(const ImageBufferSettings& b, T* dst)
{
    // Any channel count other than 4 is handled as three channels.
    const int channels = b.dstChannels == 4 ? 4 : 3;
    for (int x = 0; x < b.dstWidth; ++x) {
        for (int y = 0; y < b.dstHeight; ++y) {
            // The offset is computed in 64 bits so that a large frame cannot overflow an int.
            T* pixel =
                dst + (static_cast<long long>(x) + static_cast<long long>(y) * b.dstWidth) * b.dstPixelStride;
            for (int k = 0; k < channels; ++k) {
                T& value = pixel[k * b.dstChannelStride];
                if constexpr (isHalf<T>) {
                    // A half is swapped as its bit pattern, not as a number.
                    const unsigned short bits = value.bits();
                    // 1.0 has the bits 0x3C00 and becomes the pattern 0x003C.
                    value.setBits(static_cast<unsigned short>((bits << 8) | (bits >> 8)));
                } else {
                    const auto v = static_cast<unsigned short>(value);
                    // The value 0x1234 becomes 0x3412.
                    value = static_cast<T>(static_cast<unsigned short>((v << 8) | (v >> 8)));
                }
            }
        }
    }
}

} // namespace

// Mostly the mode is the type plus one, but types 4 to 7 give 7, 8, 5 and 6. A type outside the
// table gives 0.
int fitModeForFitType(int fitType)
{
    static const int modes[16] = {1, 2, 3, 4, 7, 8, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16};
    return fitType >= 0 && fitType < 16 ? modes[fitType] : 0;
}

// Fit type 0 is replaced by type 1 when the source is taller in proportion than the target. The
// ratios are compared by cross-multiplying, which avoids rounding: 1080x1920 into 1920x1080
// compares 1920 * 1920 with 1080 * 1080 and gives mode 2. Equal ratios or an unknown size keep the
// mode of the given type.
int fitModeShowingWhole(int fitType, std::int64_t sourceWidth, std::int64_t sourceHeight,
                        std::int64_t targetWidth, std::int64_t targetHeight)
{
    bool const sized = sourceWidth > 0 && sourceHeight > 0 && targetWidth > 0 && targetHeight > 0;
    if (fitType == 0 && sized && sourceHeight * targetWidth > targetHeight * sourceWidth)
        return fitModeForFitType(1);
    return fitModeForFitType(fitType);
}

Resize::Resize()
{
    effectName = "Resize";
}

void Resize::setup(const Context& context)
{
    // Has to be set before the fit, which passes it on as filterScaler. It overwrites any earlier
    // choice: filter type 0 means bilinear, all others the filter scaler.
    ScalarType = FilterType == 0 ? 1 : 0;
    computeFitParameters(context);
}

bool Resize::computeFitParameters(const Context& context)
{
    const ImageBufferSettings& b = context.bufferSettings;
    ResizeFitRequest request;
    request.srcWidth = b.srcWidth;
    request.srcHeight = b.srcHeight;
    request.clipSourceWidth = b.clipSourceWidth;
    request.clipSourceHeight = b.clipSourceHeight;
    request.cropX = b.cropX;
    request.cropY = b.cropY;
    request.cropWidth = b.cropWidth;
    request.cropHeight = b.cropHeight;
    request.dstWidth = b.dstWidth;
    request.dstHeight = b.dstHeight;
    request.fitMode = FitMode;
    request.filter = FilterType;
    request.filterScaler = ScalarType != 1;
    // The object itself is passed to receive the fit, and fitValid remembers the outcome for
    // applyCPU.
    fitValid = computeResizeFit(request, *this);
    return fitValid;
}

// Recomputes the fit without going through setup, so it uses ScalarType as it stands rather than
// deriving it from FilterType.
void Resize::getBorderlessResizeWidthAndHeight(const Context& context, int& width, int& height)
{
    computeFitParameters(context);
    width = ScaledWidth;
    height = ScaledHeight;
}

// The unnamed flag is left untouched. The crop size is scaled from clip to output pixels and
// rounded down: a crop width of 801 in a 1920 wide clip scaled to 960 gives floor(400.5) = 400. A
// clip size of 0 gives 0 instead of a division by zero.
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

// Prints the fields as they stand, so the fit has to be computed first for the numbers to describe
// the current context.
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

// The buffers are untyped, so the caller must choose the T that matches their samples.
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
    // The scalers read source samples while they write, so an in-place run would read pixels
    // already overwritten.
    if (src == dst) {
        logger.log(Logger::LevelWarning,
                   "*** ResizeEffect src and dst buffers are identical. Ignoring effect.");
        return 1;
    }
    // These sizes are checked after setup because the frame crop and the scaled size come from the
    // fit.
    if (FrameWidthCrop <= 0 || FrameHeightCrop <= 0 || ScaledWidth <= 0 || ScaledHeight <= 0 ||
        b.dstWidth <= 0 || b.dstHeight <= 0 || b.srcPixelStride <= 0 || b.dstPixelStride <= 0) {
        logger.log(Logger::LevelWarning,
                   "*** ResizeEffect has an empty source or destination (%dx%d to %dx%d). "
                   "Ignoring effect.",
                   FrameWidthCrop, FrameHeightCrop, b.dstWidth, b.dstHeight);
        return 1;
    }
    // The sums are widened to 64 bits so they cannot wrap past the test. A crop starting at 100
    // and 1900 wide is refused for a 1920 wide source, as it would end at 2000.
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
    // The swap comes last and just after a successful pass, since the scalers need samples in
    // native order. Unsigned int pixels are left out of it.
    if (result == 0 && SixteenBitSwapped && !isPacked<T>)
        swapSixteenBitValues(b, static_cast<T*>(dst));
    return result;
}

// The template body lives in this source file, so other files can link to just these sample types;
// a new one needs its own line here.
template int Resize::applyCPU<float>(const Context&);
template int Resize::applyCPU<Imath::half>(const Context&);
template int Resize::applyCPU<unsigned char>(const Context&);
template int Resize::applyCPU<unsigned short>(const Context&);
template int Resize::applyCPU<unsigned int>(const Context&);

} // namespace Effect
