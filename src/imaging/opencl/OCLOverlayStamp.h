#pragma once

#include "core/Logger.h"
#include "imaging/cpu/blit/BlitTypes.h"
#include "imaging/opencl/OpenCLComponent.h"

#include <string>

namespace ZarnImageProcessing {

// The one design of the device burn-in and watermark: the host renderer draws the overlay band, the band
// goes up as a 16-bit RGBA image and a blit kernel blends it into the frame's buffer in place.
class OCLOverlayStamp
{
public:
    struct Texts
    {
        const char* prefix;        // "=== BurnIn: "
        const char* updateFailure; // with the renderer's status text
        const char* resultName;
    };

    // The blit kernel of a frame pixel type; empty (logged with the prefix) for a type without one.
    static std::string blit_kernel_name(PixelType type, const char* prefix);

    // Steps shared by both components, from the parameter checks to the result. `drawn` decides whether
    // this frame is drawn at all (the burn-in's display rule). The device objects are kept in `keepBuffer`
    // and `keepImage` until the component goes, because the blit is only enqueued.
    template <typename Renderer, typename Settings>
    static bool stamp(OpenCLComponent& component, const Settings& settings, bool drawn, const Texts& texts,
                      OpenCL::Context::BufferRef& keepBuffer, OpenCL::Context::ImageRef& keepImage);

private:
    // The first device image of the only parameter set; empty after logging what is wrong.
    static boost::shared_ptr<CLMemImageParameter> frameOf(OpenCLComponent& component, const Texts& texts);
    // Whether the frame type is drawn (false with `passThrough` for BGR8); logs a refused type.
    static bool acceptsType(PixelType type, const Texts& texts, bool& passThrough);
    static bool blit(OpenCLComponent& component, const boost::shared_ptr<CLMemImageParameter>& frame,
                     const unsigned short* overlay, const Blit::BlitSize& size,
                     const Blit::BlitPoint& position, const Texts& texts,
                     OpenCL::Context::BufferRef& keepBuffer, OpenCL::Context::ImageRef& keepImage);
};

template <typename Renderer, typename Settings>
bool OCLOverlayStamp::stamp(OpenCLComponent& component, const Settings& settings, bool drawn,
                            const Texts& texts, OpenCL::Context::BufferRef& keepBuffer,
                            OpenCL::Context::ImageRef& keepImage)
{
    if (!component.isReady())
        return false;
    const boost::shared_ptr<CLMemImageParameter> frame = frameOf(component, texts);
    if (!frame)
        return false;
    bool passThrough = !drawn;
    if (!passThrough && !acceptsType(frame->pixelType, texts, passThrough))
        return false;
    if (passThrough) {
        component.results.push_back(frame);
        return true;
    }
    Renderer renderer(frame->width, frame->height, settings);
    const Blit::BlitStatus status = renderer.updateFrame();
    if (status == Blit::SizeMismatch) {
        component.results.push_back(frame);
        return true;
    }
    if (status != Blit::Success) {
        Logger::Instance().log(3, texts.updateFailure, Blit::getStatusString(status).c_str());
        return false;
    }
    return blit(component, frame, renderer.overlay, renderer.size, renderer.position, texts, keepBuffer,
                keepImage);
}

} // namespace ZarnImageProcessing
