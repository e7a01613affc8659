#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// The single device input of the output-stage components: the first device image of the first parameter
// set holding one. Empty when the component is not ready, when it lacks parameter sets (logged "Not enough
// parameters to OCL effect", level 4) or when that image has no buffer.
struct OCLComponentInput
{
    static boost::shared_ptr<CLMemImageParameter> take(OpenCLComponent& component);
    // The first device image of the first set holding one, without any test.
    static boost::shared_ptr<CLMemImageParameter> first(const std::vector<ParameterSet>& sets);
};

} // namespace ZarnImageProcessing
