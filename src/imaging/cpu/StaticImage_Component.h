#pragma once

#include "imaging/core/ImageProcessingComponent.h"
#include "imaging/cpu/HostFrameCacheAccess.h"

#include <string>

namespace ZarnImageProcessing {

// A source that copies a caller's 8-bit BGR pixels into an image and keeps it in the host frame cache
// under the caller's key. The pixels stay the caller's and must live until the component has run.
class StaticImage_Component : public ImageProcessingComponent
{
public:
    explicit StaticImage_Component(Context* context);
    ~StaticImage_Component() override;

    std::string friendlyName() override { return "Static Image component"; }
    std::string details() override;
    bool process() override;
    bool setup(const unsigned char* bgrPixels, unsigned long imageWidth, unsigned long imageHeight,
               const std::string& key);

    virtual boost::shared_ptr<Parameter> createResultImage();
    virtual boost::shared_ptr<void> _allocateBuffer(unsigned long size, unsigned long alignment);

    HostFrameCacheAccess::Allocator allocator;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::string cacheKey;
    const unsigned char* pixels = nullptr;
};

} // namespace ZarnImageProcessing
