#pragma once

#include "core/Logger.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/core/ImageProcessingComponent.h"
#include "imaging/cpu/ComponentSupport.h"
#include "imaging/cpu/blit/BlitTypes.h"

#include <boost/make_shared.hpp>
#include <cstring>

// The course that the CPU burn-in and watermark components share: check the frame, take a buffer that
// may be drawn into, build the renderer's overlay and blend it in.
namespace ZarnImageProcessing::OverlayStamp {

struct Texts
{
    // "Burn In" or "Watermark", as the messages name the overlay.
    const char* overlayName;
    const char* resultName;
    // Logger text for a failed build, with the status text.
    const char* updateFailed;
};

// The frame to draw into: the input's own buffer when nothing else holds it or the image, else a copy, so
// that a frame cached or handed to another branch is never stamped. Empty when the pool gives no block.
boost::shared_ptr<HostImageParameter> drawableFrame(const ImageProcessingComponent& component,
                                                    const boost::shared_ptr<HostImageParameter>& input,
                                                    const char* resultName);

// Checks the frame's layout; false after the refusal was reported. `layout` gets the compositor's layout.
bool frameLayout(const HostImageParameter& input, const char* overlayName, Blit::BlitPixelType& layout);

template <typename Renderer, typename Settings>
bool stamp(ImageProcessingComponent& component, const boost::shared_ptr<HostImageParameter>& input,
           const Settings& settings, const Texts& texts)
{
    using ComponentSupport::Report;
    if (input->pixelType == PixelType_BGR8) {
        component.results.push_back(input);
        return true;
    }
    Blit::BlitPixelType layout = Blit::BGRA8;
    if (!frameLayout(*input, texts.overlayName, layout))
        return false;
    const boost::shared_ptr<HostImageParameter> frame = drawableFrame(component, input, texts.resultName);
    if (!frame)
        return false;
    component.results.push_back(frame);

    Renderer renderer(static_cast<unsigned long>(frame->width), static_cast<unsigned long>(frame->height),
                      settings);
    Blit::BlitStatus status = renderer.updateFrame();
    if (status == Blit::SizeMismatch)
        return true;
    if (status != Blit::Success) {
        Logger::Instance().log(Logger::LevelError, texts.updateFailed, Blit::getStatusString(status).c_str());
        return false;
    }
    status = renderer.applyToImage(frame->buffer.get(), layout, static_cast<unsigned long>(frame->width),
                                   static_cast<unsigned long>(frame->height));
    if (status != Blit::Success) {
        ComponentSupport::report(Report::StandardError, "Unable to apply to image %s frame. %lu",
                                 texts.overlayName, static_cast<unsigned long>(status));
        return false;
    }
    component.ImageProcessingComponent::process();
    return true;
}

} // namespace ZarnImageProcessing::OverlayStamp
