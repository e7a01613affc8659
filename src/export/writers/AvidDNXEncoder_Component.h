#pragma once

#include "imaging/core/ImageProcessingComponent.h"

#include <boost/shared_ptr.hpp>

class ExportContext;

namespace ZarnImageProcessing {

// Stand-in until the frame exporters are built: keeps its export context and hands the image it receives
// on unchanged.
class AvidDNXEncoder_Component : public ImageProcessingComponent
{
public:
    AvidDNXEncoder_Component(Context* context, boost::shared_ptr<ExportContext> const& exportContext)
        : ImageProcessingComponent(context), exportContext(exportContext)
    {
    }
    std::string classId() override { return "com.zarn.AvidDNXEncoder_Component"; }
    std::string friendlyName() override { return "AvidDNXEncoder_Component"; }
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
