#pragma once

#include "frames/TovaZarnImage.h"
#include "imaging/core/ImageProcessingComponent.h"

#include <boost/shared_ptr.hpp>

namespace ZarnImageProcessing {

// Hands a graph's side output to a frame's image: the histogram for buffer type 0, the raw decode's frame
// metadata for type 1. That parameter alone goes on, so a cache node below it receives it and not the
// decoded source image beside it.
class HostBufferOutput_Component : public ImageProcessingComponent
{
public:
    explicit HostBufferOutput_Component(Context* context);
    std::string classId() override { return "com.zarn.HostBufferOutput_Component"; }
    std::string friendlyName() override { return "Host Buffer Output"; }
    // Which side buffers the image holds.
    std::string details() override;
    void setup(boost::shared_ptr<TOVA::TovaZarnImage> const& image, TOVA::HostBufferType const& type);
    bool process() override;

    boost::shared_ptr<TOVA::TovaZarnImage> image;
    TOVA::HostBufferType bufferType;
};

} // namespace ZarnImageProcessing
