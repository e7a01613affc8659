// A device stage for the tests that hands the device image it is given on unchanged, so that what stands
// around it (the upload, the read-back) is what a test sees.
#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace pellix::test {

class OpenCLPassThrough : public ZarnImageProcessing::OpenCLComponent
{
public:
    using OpenCLComponent::OpenCLComponent;
    bool processOpenCL() override
    {
        auto input = getOneImageParameter();
        if (!input)
            return false;
        results.push_back(input);
        return true;
    }
};

} // namespace pellix::test
