#pragma once

#include "imaging/core/HostImageParameter.h"
#include "imaging/core/ImageProcessingComponent.h"

#include <boost/shared_ptr.hpp>
#include <string>

namespace ZarnImageProcessing {

// Base of the components that do all their work in host memory. A concrete component implements
// process(); its per-pixel work runs as interleaved sub-tasks through parallelProcess(0, true), and each
// doMultithreadedSubtask override ends by calling SubTaskJob::doMultithreadedSubtask on every path.
// Must be owned by a boost::shared_ptr: queuing sub-tasks takes a shared reference to it.
class SoftwareComponent : public ImageProcessingComponent
{
public:
    explicit SoftwareComponent(Context* context);
    ~SoftwareComponent() override;

    std::string classId() override { return "com.zarn.SoftwareComponent"; }
    std::string friendlyName() override { return "Image Processing (CPU)"; }
    bool process(const ResourceList& available, ResourceList& produced) override;
    bool process() override;
    // Fixes the component's constants; components with typed settings add their own overloads.
    virtual void setup();

    // The one input image of the run: the first host image of the first parameter set that holds one,
    // empty when that image has no pixels or when the component is not ready.
    boost::shared_ptr<HostImageParameter> getOneImageParameter();
};

} // namespace ZarnImageProcessing
