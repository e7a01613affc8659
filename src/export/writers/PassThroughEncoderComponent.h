#pragma once

#include "imaging/core/ImageProcessingComponent.h"

#include <boost/shared_ptr.hpp>

class ExportContext;

namespace ZarnImageProcessing {

// Stand-in for an encoder until the frame exporters are built: keeps its export context and hands the
// image it receives on unchanged.
class PassThroughEncoderComponent : public ImageProcessingComponent
{
public:
    PassThroughEncoderComponent(Context* context, boost::shared_ptr<ExportContext> const& exportContext)
        : ImageProcessingComponent(context), exportContext(exportContext)
    {
    }
    bool process() override
    {
        if (!isReady())
            return false;
        for (auto const& set : parameterSets)
            results.insert(results.end(), set.begin(), set.end());
        return ImageProcessingComponent::process();
    }

    boost::shared_ptr<ExportContext> exportContext;
};

} // namespace ZarnImageProcessing
