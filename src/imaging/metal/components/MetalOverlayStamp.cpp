/*
 * Holds the steps that the stamp() template runs around the host renderer: find the input frame,
 * decide whether its pixel type is stamped, and blend the drawn overlay into a copy on the device.
 * Failures come back as null, false or an empty name, and stamp() turns them into a failed run.
 */
#include "imaging/metal/components/MetalOverlayStamp.h"

namespace ZarnImageProcessing::MetalOverlayStamp {

std::string blitKernelName(PixelType type, const char* prefix)
{
    switch (type) {
    case PixelType_BRA8:
        return "blitBGRA8_kernel";
    case PixelType_RB6I:
        return "blitRGB16_kernel";
    // Both half float layouts share one kernel.
    case PixelType_RBHF:
    case PixelType_RBHA:
        return "blitHalf_kernel";
    // stamp() hands BGR8 frames on before it blends, so this name is not reached from there.
    case PixelType_BGR8:
        return "blitBGR8_kernel";
    default:
        Logger::Instance().log(3, "%sUnsupported output pixel type!", prefix);
        return {};
    }
}

boost::shared_ptr<MetalMemImageParameter> input(MetalComponent& component, const char* prefix)
{
    Logger& log = Logger::Instance();
    if (component.parameterSets.size() != 1) {
        log.log(3, "%sBad number of parameters\n", prefix);
        return {};
    }
    boost::shared_ptr<MetalMemImageParameter> frame;
    // The first parameter that is a Metal image wins. The cast result is assigned inside the
    // condition, so the pointer is null again if none matches.
    for (const auto& parameter : component.parameterSets.front())
        if ((frame = boost::dynamic_pointer_cast<MetalMemImageParameter>(parameter)))
            break;
    if (!frame) {
        log.log(3, "%sBad image parameter\n", prefix);
        return {};
    }
    if (!frame->buffer) {
        log.log(3, "%sBad image\n", prefix);
        return {};
    }
    return frame;
}

// There are three outcomes: true to stamp, false with handOn set to pass the frame on unchanged,
// and false with handOn clear for a logged refusal.
bool stampedType(PixelType type, const char* prefix, bool& handOn)
{
    handOn = false;
    switch (type) {
    case PixelType_RB6I:
    case PixelType_RBHF:
    case PixelType_RBHA:
    case PixelType_BRA8:
        return true;
    case PixelType_BGR8:
        handOn = true;
        return false;
    default: {
        // The type's value is printed as four characters, highest byte first: 0x41424344 would
        // read ABCD.
        const auto code = static_cast<std::uint32_t>(type);
        Logger::Instance().log(3, "%sPixel type %c%c%c%c not supported by this BGR8 conversion component.\n",
                               prefix, char(code >> 24), char(code >> 16), char(code >> 8), char(code));
        return false;
    }
    }
}

boost::shared_ptr<MetalMemImageParameter>
blend(MetalComponent& component, const boost::shared_ptr<MetalMemImageParameter>& frame,
      const unsigned short* overlay, const Blit::BlitSize& size, const Blit::BlitPoint& position,
      const Texts& texts, Metal::Context::BufferRef& keptBuffer, Metal::Context::ImageRef& keptOverlay)
{
    // An unsupported type has been logged by now; a missing or empty overlay returns null without
    // a message.
    const std::string kernel = blitKernelName(frame->pixelType, texts.prefix);
    if (kernel.empty() || !overlay || size.width < 1 || size.height < 1)
        return {};
    auto result = component.makeResultLike(*frame, texts.resultName);
    // Host pixels could not contain a stamp that is blended on the device, so the result keeps
    // none.
    result->hostBuffer.reset();
    keptBuffer = result->buffer;
    // Each texel takes four unsigned shorts, so a 100 by 20 overlay needs 8000 of them behind the
    // pointer.
    keptOverlay = component.allocateImage(MTL::PixelFormat::RGBA16Uint,
                                          MTL::TextureUsageShaderRead | MTL::TextureUsageShaderWrite,
                                          std::uint64_t(size.width), std::uint64_t(size.height), 1, overlay);
    ScopedCommandBuffer commands(
        component.metalContext->createCommandBuffer(component.streamIndex, texts.label));
    // The copy must be encoded before the kernel, which covers just the overlay's area; the pixels
    // around it come from this copy.
    component.copyBuffers(result->buffer, 0, frame->buffer, 0, frame->bufferSize, commands.get());
    MetalComponent::KernelHelper(component, commands.get(), kernel)
        .arg(result->buffer)
        .texture(0, keptOverlay)
        .arg(std::int32_t(position.x))
        .arg(std::int32_t(position.y))
        .arg(static_cast<std::int32_t>(frame->width))
        .arg(static_cast<std::int32_t>(frame->height))
        .setGlobalSize(std::uint32_t(size.width), std::uint32_t(size.height))
        .enqueue();
    commands.commit();
    return result;
}

} // namespace ZarnImageProcessing::MetalOverlayStamp
