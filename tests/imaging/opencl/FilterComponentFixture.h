// Runs the OpenCL filter components the way the graph does, on the shared context, and reads results back.
#pragma once

#include "LogCapture.h"
#include "OpenCLTestContext.h"
#include "imaging/cpu/DetailTestReference.h"
#include "imaging/cpu/GradingTestImages.h"

#include "imaging/core/Context.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/opencl/CLMemImageParameter.h"
#include "imaging/opencl/OpenCLComponent.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace filtertest {

using namespace ZarnImageProcessing;

struct DeviceRun
{
    bool succeeded = false;
    ParameterSet results;
    // The first result read back to the host (empty when there is none).
    boost::shared_ptr<HostImageParameter> image;
};

// Gives the component the sets, runs it on a fresh frame resource (a failure surfaces as the base's
// exception, caught here) and reads the first device result back before the resource goes.
inline DeviceRun runOnDevice(OpenCL::Context& cl, OpenCLComponent& component,
                             const std::vector<ParameterSet>& sets)
{
    DeviceRun run;
    component.clearResults();
    component.clearParameters();
    for (const ParameterSet& set : sets)
        component.addParameters(set);
    ResourceList available, produced;
    try {
        run.succeeded = component.process(available, produced);
    } catch (const OpenCLException&) {
        run.succeeded = false;
    }
    run.results = component.results;
    if (run.succeeded && !run.results.empty())
        if (auto device = boost::dynamic_pointer_cast<CLMemImageParameter>(run.results.front())) {
            auto host = boost::make_shared<HostImageParameter>(device->name);
            host->width = device->width;
            host->height = device->height;
            host->stride = device->stride;
            host->numChannels = device->numChannels;
            host->bitDepth = device->bitDepth;
            host->pixelSize = device->pixelSize;
            host->pixelType = device->pixelType;
            host->bufferSize = device->bufferSize;
            auto* raw = new std::uint8_t[device->bufferSize + 1]();
            host->buffer =
                boost::shared_ptr<void>(raw, [](void* p) { delete[] static_cast<std::uint8_t*>(p); });
            EXPECT_EQ(cl.readBuffer(device->buffer, raw, device->bufferSize, component.streamId), 0);
            run.image = host;
        }
    for (auto& resource : produced)
        resource->release();
    return run;
}

inline DeviceRun runOnDevice(OpenCL::Context& cl, OpenCLComponent& component,
                             const boost::shared_ptr<HostImageParameter>& input)
{
    return runOnDevice(cl, component, std::vector<ParameterSet>{ParameterSet{input}});
}

// Largest difference between two images of one sample type, in codes.
template <typename T> double largestDifference(const HostImageParameter& a, const HostImageParameter& b)
{
    const auto x = gradingtest::samplesOf<T>(a);
    const auto y = gradingtest::samplesOf<T>(b);
    if (x.size() != y.size())
        return 1e30;
    double worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        worst = std::max(worst, std::abs(static_cast<double>(x[i]) - static_cast<double>(y[i])));
    return worst;
}

inline boost::shared_ptr<HostImageParameter> noiseImage(PixelType type, std::uint64_t width,
                                                        std::uint64_t height, unsigned seed)
{
    if (type == PixelType_BGR8)
        return gradingtest::image(type, width, height,
                                  gradingtest::noise<unsigned char>(width * height * 3, seed, 256));
    return gradingtest::image(type, width, height,
                              gradingtest::noise<unsigned short>(width * height * 3, seed, 65536));
}

inline double largestDifference(const HostImageParameter& a, const HostImageParameter& b)
{
    return a.pixelType == PixelType_BGR8 ? largestDifference<unsigned char>(a, b)
                                         : largestDifference<unsigned short>(a, b);
}

} // namespace filtertest
