// Runs the one-node source graphs of the clip kinds without pictures and keeps the image they hand on.
#pragma once

#include "imaging/core/GraphImageProcessor.h"
#include "imaging/core/GraphNode.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/ComponentSupport.h"

#include <boost/make_shared.hpp>

#include <cstdint>
#include <vector>

namespace pellix::test {

class CaptureSourceImage : public ZarnImageProcessing::ImageProcessingComponent
{
public:
    using ImageProcessingComponent::ImageProcessingComponent;
    bool process() override
    {
        if (!parameterSets.empty())
            image = ZarnImageProcessing::ComponentSupport::lastHostImage(parameterSets.front());
        return ImageProcessingComponent::process();
    }
    boost::shared_ptr<ZarnImageProcessing::HostImageParameter> image;
};

// The image the root's source made; empty when the graph failed.
inline boost::shared_ptr<ZarnImageProcessing::HostImageParameter>
runSourceGraph(boost::shared_ptr<ZarnImageProcessing::GraphNode> const& root,
               ZarnImageProcessing::Context* processing)
{
    auto capture = boost::make_shared<CaptureSourceImage>(processing);
    auto child = boost::make_shared<ZarnImageProcessing::GraphNode>();
    child->addComponent(capture);
    root->addChild(child);
    ZarnImageProcessing::GraphImageProcessor processor(false, nullptr);
    if (!processor.processGraph(root, "source graph"))
        return {};
    return capture->image;
}

// The image's pixel bytes, row after row without padding.
inline std::vector<std::uint8_t> pixelBytes(ZarnImageProcessing::HostImageParameter const& image)
{
    auto const* data = static_cast<std::uint8_t const*>(image.buffer.get());
    std::uint64_t const stride = image.stride ? image.stride : image.width * image.pixelSize;
    std::vector<std::uint8_t> out;
    for (std::uint64_t y = 0; y < image.height; ++y)
        out.insert(out.end(), data + y * stride, data + y * stride + image.width * image.pixelSize);
    return out;
}

} // namespace pellix::test
