/*
 * Prepares a frame for an overlay to be blended in. stamp() first calls frameLayout() to map the
 * pixel type to a compositor layout and check the buffer size, then drawableFrame() for an image
 * whose pixels may be overwritten. If either fails, the run ends before a result is added.
 */
#include "imaging/cpu/OverlayStamp.h"

namespace ZarnImageProcessing::OverlayStamp {

bool frameLayout(const HostImageParameter& input, const char* overlayName, Blit::BlitPixelType& layout)
{
    using ComponentSupport::codeChar;
    std::size_t pixelBytes = 0;
    switch (input.pixelType) {
    case PixelType_BRA8:
        layout = Blit::BGRA8;
        pixelBytes = 4;
        break;
    case PixelType_RB6I:
        layout = Blit::RGB16;
        pixelBytes = 6;
        break;
    case PixelType_RBHA:
    case PixelType_RBHF:
        layout = Blit::HALF;
        pixelBytes = 6;
        break;
    default: {
        const PixelType t = input.pixelType;
        ComponentSupport::report(ComponentSupport::Report::StandardError,
                                 "Pixel type %c%c%c%c not supported by the %s component.", codeChar(t, 0),
                                 codeChar(t, 1), codeChar(t, 2), codeChar(t, 3), overlayName);
        return false;
    }
    }
    // The compositors address packed rows: a buffer too short for them is refused, not overrun.
    std::size_t bytes = 0;
    // drawableFrame() copies bufferSize bytes, so a frame with pixels needs a real size here; 0 is
    // not accepted as it is in OutputImage::holdsPixels().
    if (!ComponentSupport::imageBytes(input.width, input.height, pixelBytes, bytes) ||
        input.bufferSize < bytes) {
        ComponentSupport::report(ComponentSupport::Report::StandardError, "%s",
                                 ComponentSupport::kStandardErrorTexts.badImage);
        return false;
    }
    return true;
}

boost::shared_ptr<HostImageParameter> drawableFrame(const ImageProcessingComponent& component,
                                                    const boost::shared_ptr<HostImageParameter>& input,
                                                    const char* resultName)
{
    // This copy shares the input's pixel block and counts as a holder, so buffer.use_count() is 2
    // below when the input was the only one. The test relies on the copy being made first.
    auto frame = boost::make_shared<HostImageParameter>(*input);
    frame->name = resultName;
    // Held only by the component's parameter list and the caller's handle, and the pixels by this image.
    const bool exclusive = input.use_count() <= 2 && input->buffer.use_count() == 2;
    if (exclusive)
        return frame;
    boost::shared_ptr<void> copy =
        ComponentSupport::takeBlock(component, static_cast<std::size_t>(input->bufferSize));
    if (!copy)
        return {};
    std::memcpy(copy.get(), input->buffer.get(), static_cast<std::size_t>(input->bufferSize));
    // Drops the frame's share of the input's block, so drawing leaves the input's pixels alone.
    frame->buffer = std::move(copy);
    return frame;
}

} // namespace ZarnImageProcessing::OverlayStamp
