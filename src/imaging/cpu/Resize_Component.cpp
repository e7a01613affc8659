/*
 * Scales one host image with the CPU resize effect and publishes the result as a new image. The
 * size queries and process() each build a temporary effect and context and fill them through
 * setupResizeEffect, so a query and a real run work from the same crop, fit mode and filter.
 * process() tries to pass the input through first, then refuses depths and sizes out of range, may
 * shrink the target for borderless output, and only then allocates and scales. setup() has to come
 * first, since all of this reads the stored settings.
 */
#include "imaging/cpu/Resize_Component.h"

#include "imaging/core/EffectResize.h"
#include "imaging/core/ImageProcCS.h"
#include "imaging/cpu/ComponentSupport.h"
#include "imaging/cpu/OutputImage.h"

#include <Imath/half.h>
#include <limits>

namespace ZarnImageProcessing {

std::string Resize_Component_Settings::toString() const
{
    return std::to_string(width) + "x" + std::to_string(height);
}

Resize_Component::Resize_Component(Context* context) : ImageProcessingComponent(context)
{
    requiredInputs = 1;
}

Resize_Component::~Resize_Component() = default;

void Resize_Component::setup(const Resize_Component_Settings& resizeSettings)
{
    settings = resizeSettings;
}

// Leaves the source size, pixel strides and buffers to the caller. The 64-bit target size is
// narrowed to 32 bits here, so process() checks its range before calling.
void Resize_Component::setupResizeEffect(Effect::Resize* effect, Effect::Context* effectContext) const
{
    Effect::ImageBufferSettings& b = effectContext->bufferSettings;
    b.clipSourceWidth = settings.effectContext.bufferSettings.clipSourceWidth;
    b.clipSourceHeight = settings.effectContext.bufferSettings.clipSourceHeight;
    b.dstWidth = static_cast<std::int32_t>(settings.width);
    b.dstHeight = static_cast<std::int32_t>(settings.height);
    b.setCropWindow(settings.cropX, settings.cropY, settings.cropWidth, settings.cropHeight);
    // Strides count samples. With a channel stride of 1 and the pixel stride that process() sets
    // to the channel count, channel c of pixel x in a three-channel row is element 3x + c.
    b.srcChannelStride = b.dstChannelStride = 1;
    effectContext->isSMPTERestricted = settings.smpteRestricted;
    effectContext->setNoOfThreads(settings.noOfThreads);
    effect->FilterType = static_cast<Effect::ResizeFilter::Type>(settings.filterType);
    effect->FitMode = settings.fitMode;
    effect->PPPEnabled = settings.pppEnabled;
}

// Works on a temporary effect, so the stored settings stay as they are. The context must be filled
// before effect.setup(), and that must run before the query.
void Resize_Component::getBorderlessResizeWidthAndHeight(int& width, int& height)
{
    Effect::Resize effect;
    Effect::Context effectContext(settings.effectContext);
    setupResizeEffect(&effect, &effectContext);
    effect.setup(effectContext);
    effect.getBorderlessResizeWidthAndHeight(effectContext, width, height);
}

void Resize_Component::getBorderlessResizeWidthAndHeightWithCropInfo(int& width, int& height, bool& unused,
                                                                     int& cropWidth, int& cropHeight)
{
    Effect::Resize effect;
    Effect::Context effectContext(settings.effectContext);
    setupResizeEffect(&effect, &effectContext);
    effect.setup(effectContext);
    effect.getBorderlessResizeWidthAndHeightWithCropInfo(effectContext, width, height, unused, cropWidth,
                                                         cropHeight);
}

bool Resize_Component::process()
{
    if (!isReady() || parameterSets.size() != 1)
        return false;
    auto input = ComponentSupport::lastHostImage(parameterSets.front());
    if (!input || !input->buffer)
        return false;

    const Resize_Component_Settings& s = settings;
    // Without a crop, a size change or a fit mode outside 1 to 3 there is nothing to scale. The
    // result is then the input object itself, sharing its buffer, not a copy.
    if (s.cropX == 0 && s.cropY == 0 && s.cropWidth == s.fullWidth && s.cropHeight == s.fullHeight &&
        s.width == input->width && s.height == input->height && s.fitMode >= 1 && s.fitMode <= 3) {
        results.push_back(input);
        ImageProcessingComponent::process();
        return true;
    }

    // A bit depth without a scaler is refused before anything is made.
    const bool half = input->pixelType == PixelType_RBHF || input->pixelType == PixelType_RBHA;
    if (input->bitDepth != 8 && input->bitDepth != 16 && input->bitDepth != 32) {
        setStatusMajor(ImageProcCS_UnsupportedPixelType);
        return false;
    }
    // The effect takes its sizes as 32-bit signed integers, so larger values have to be refused
    // before the casts below would change them.
    constexpr std::uint64_t kLimit = std::numeric_limits<std::int32_t>::max();
    if (input->width > kLimit || input->height > kLimit || s.width > kLimit || s.height > kLimit ||
        !OutputImage::holdsPixels(*input)) {
        setStatusMajor(ImageProcCS_InvalidImage);
        return false;
    }

    Effect::Resize effect;
    Effect::Context effectContext(settings.effectContext);
    Effect::ImageBufferSettings& b = effectContext.bufferSettings;
    b.srcBuffers = {input->buffer.get()};
    b.srcWidth = static_cast<std::int32_t>(input->width);
    b.srcHeight = static_cast<std::int32_t>(input->height);
    b.srcChannels = b.dstChannels = b.srcPixelStride = b.dstPixelStride =
        static_cast<std::int32_t>(input->numChannels);
    setupResizeEffect(&effect, &effectContext);

    if (s.borderless) {
        int borderlessWidth = 0, borderlessHeight = 0;
        effect.setup(effectContext);
        effect.getBorderlessResizeWidthAndHeight(effectContext, borderlessWidth, borderlessHeight);
        // Borderless output can only shrink. For a requested width of 1920, a computed 1440 gives
        // 1440, while 0 or 2000 leaves 1920. The settings and the effect's destination size change
        // together, because the first sizes the buffer and the second steers the writing.
        if (borderlessWidth > 0 && static_cast<std::uint64_t>(borderlessWidth) < settings.width) {
            settings.width = static_cast<std::uint64_t>(borderlessWidth);
            b.dstWidth = borderlessWidth;
        }
        if (borderlessHeight > 0 && static_cast<std::uint64_t>(borderlessHeight) < settings.height) {
            settings.height = static_cast<std::uint64_t>(borderlessHeight);
            b.dstHeight = borderlessHeight;
        }
    }

    std::uint64_t bytes = 0;
    // Computed after the borderless step so that the buffer matches the final size. 1920 x 1080 at
    // 6 bytes per pixel gives 12,441,600 bytes; a product beyond 64 bits is reported as lack of
    // memory.
    if (__builtin_mul_overflow(settings.width, input->pixelSize, &bytes) ||
        __builtin_mul_overflow(bytes, settings.height, &bytes)) {
        setStatusMajor(ImageProcCS_OutOfMemory);
        return false;
    }
    auto output = OutputImage::create(*this, *input, "Resized Image", bytes);
    if (!output)
        return false;
    output->width = settings.width;
    output->height = settings.height;
    output->bufferSize = bytes;
    b.dstBuffers = {output->buffer.get()};
    effect.SixteenBitSwapped = false;

    // Zero means success, so starting at 1 makes a depth that no case handles count as a failure.
    int status = 1;
    switch (input->bitDepth) {
    case 8:
        status = effect.applyCPU<unsigned char>(effectContext);
        break;
    case 16:
        // Sixteen bits can be half floats or integers, which the bit depth alone does not tell
        // apart; the pixel type decides.
        status = half ? effect.applyCPU<Imath::half>(effectContext)
                      : effect.applyCPU<unsigned short>(effectContext);
        break;
    case 32:
        status = effect.applyCPU<float>(effectContext);
        break;
    }
    if (status != 0)
        return false;

    results.push_back(output);
    ImageProcessingComponent::process();
    return true;
}

} // namespace ZarnImageProcessing
