// Runs OpenCL components the way the graph does, and random images for comparing them with their CPU twins.
#pragma once

#include "../../cpu/GradingTestImages.h"
#include "../../cpu/TwinImages.h"
#include "OpenCLTestContext.h"

#include "imaging/core/Context.h"
#include "imaging/opencl/OCLResource.h"
#include "imaging/opencl/OpenCLComponent.h"

#include <gtest/gtest.h>

#include <random>

namespace ocltest {

using namespace ZarnImageProcessing;

// Hands the sets to the component, runs it with a fresh frame resource and releases that resource; the
// results, or empty when process returned false.
inline ParameterSet run(OpenCLComponent& component, const std::vector<ParameterSet>& sets)
{
    component.clearResults();
    component.clearParameters();
    for (const ParameterSet& set : sets)
        component.addParameters(set);
    ResourceList available, produced;
    bool ok = false;
    try {
        ok = component.process(available, produced);
    } catch (...) {
        for (auto& r : produced)
            r->release();
        throw;
    }
    for (auto& r : produced)
        r->release();
    return ok ? component.results : ParameterSet();
}

inline boost::shared_ptr<HostImageParameter> firstHost(const ParameterSet& results)
{
    for (const auto& p : results)
        if (auto host = boost::dynamic_pointer_cast<HostImageParameter>(p))
            return host;
    return {};
}

using gradingtest::randomImage;
using gradingtest::samplesAgree;

} // namespace ocltest
