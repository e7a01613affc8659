#pragma once

#include "imaging/core/ImageProcessingComponent.h"

#include <boost/shared_ptr.hpp>

class ExportContext;

namespace ZarnImageProcessing {

// Stand-in until the frame exporters are built: keeps its export context and hands the image it receives
// on unchanged.
class ProResEncoderComponent : public ImageProcessingComponent
{
public:
    ProResEncoderComponent(Context* context, boost::shared_ptr<ExportContext> const& exportContext)
        : ImageProcessingComponent(context), exportContext(exportContext)
    {
    }
    std::string classId() override { return "com.zarn.ProResEncoderComponent"; }
    std::string friendlyName() override { return "ProResEncoderComponent"; }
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
