#pragma once

#include "core/Logger.h"
#include "imaging/cpu/blit/BlitTypes.h"
#include "imaging/metal/MetalComponent.h"

#include <boost/make_shared.hpp>

#include <string>

// The course the Metal burn-in and watermark share: check the frame, draw the overlay on the host, upload
// it and blend it into a copy of the frame, so that a frame another node holds is never stamped.
namespace ZarnImageProcessing::MetalOverlayStamp {

struct Texts
{
    const char* prefix;       // "=== BurnIn: "
    const char* updateFailed; // with the status text
    const char* label;        // of the command buffer
    const char* resultName;
};

// The blend kernel of the pixel type; empty, after logging "<prefix>Unsupported output pixel type!", for a
// type without one.
std::string blitKernelName(PixelType type, const char* prefix);

// The frame's input; null after logging the refusal.
boost::shared_ptr<MetalMemImageParameter> input(MetalComponent& component, const char* prefix);

// Whether the pixel type is stamped; false after logging the refusal when it is not handed on either.
bool stampedType(PixelType type, const char* prefix, bool& handOn);

// Uploads the overlay and blends it into a copy of `frame`; the result to hand on, null on failure.
boost::shared_ptr<MetalMemImageParameter>
blend(MetalComponent& component, const boost::shared_ptr<MetalMemImageParameter>& frame,
      const unsigned short* overlay, const Blit::BlitSize& size, const Blit::BlitPoint& position,
      const Texts& texts, Metal::Context::BufferRef& keptBuffer, Metal::Context::ImageRef& keptOverlay);

template <typename Renderer, typename Settings>
bool stamp(MetalComponent& component, const Settings& settings, bool showsOnFrame, const Texts& texts,
           Metal::Context::BufferRef& keptBuffer, Metal::Context::ImageRef& keptOverlay)
{
    if (!component.isReady())
        return false;
    const boost::shared_ptr<MetalMemImageParameter> frame = input(component, texts.prefix);
    if (!frame)
        return false;
    bool handOn = false;
    if (!showsOnFrame || !stampedType(frame->pixelType, texts.prefix, handOn)) {
        if (!showsOnFrame || handOn)
            component.results.push_back(frame);
        return !showsOnFrame || handOn;
    }
    Renderer renderer(static_cast<unsigned long>(frame->width), static_cast<unsigned long>(frame->height),
                      settings);
    const Blit::BlitStatus status = renderer.updateFrame();
    if (status == Blit::SizeMismatch) {
        component.results.push_back(frame);
        return true;
    }
    if (status != Blit::Success) {
        Logger::Instance().log(3, texts.updateFailed, Blit::getStatusString(status).c_str());
        return false;
    }
    auto result = blend(component, frame, renderer.overlay, renderer.size, renderer.position, texts,
                        keptBuffer, keptOverlay);
    if (!result)
        return false;
    component.results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing::MetalOverlayStamp
