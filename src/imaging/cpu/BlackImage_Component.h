#pragma once

#include "imaging/core/ImageProcessingComponent.h"
#include "imaging/cpu/HostFrameCacheAccess.h"

#include <string>

namespace ZarnImageProcessing {

// A source that makes a black image of a given size and pixel type (RB6I, BRA8, BGR8, RBHF, RBHA: every type
// a frame's decode asks for) and keeps it in the host frame cache under the caller's key.
class BlackImage_Component : public ImageProcessingComponent
{
public:
    explicit BlackImage_Component(Context* context);
    ~BlackImage_Component() override;

    std::string friendlyName() override { return "Black Image component"; }
    std::string details() override;
    bool process() override;
    bool setup(PixelType type, const std::string& key, unsigned long imageWidth, unsigned long imageHeight);

    virtual boost::shared_ptr<Parameter> createResultImage();
    virtual boost::shared_ptr<void> _allocateBuffer(unsigned long size, unsigned long alignment);

    HostFrameCacheAccess::Allocator allocator;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::string cacheKey;
    PixelType pixelType = PixelType(0);
};

} // namespace ZarnImageProcessing
