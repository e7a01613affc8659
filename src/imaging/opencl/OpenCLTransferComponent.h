#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// Closes a chain of OpenCL components: hands the device images on (read back to host images of the set-up
// pixel type when set up to), and host images through untouched. It only joins the frame's stream.
class OpenCLTransferComponent : public OpenCLComponent
{
public:
    OpenCLTransferComponent(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "OpenCL Transfer Component"; }
    bool process(const ResourceList& available, ResourceList& produced) override;
    bool process() override;
    bool processOpenCL() override;
};

} // namespace ZarnImageProcessing
