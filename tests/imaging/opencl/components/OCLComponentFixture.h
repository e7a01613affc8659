// Runs OpenCL components the way the graph does, and random images for comparing them with their CPU twins.
#pragma once

#include "../../cpu/GradingTestImages.h"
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

// Random samples of the pixel type's sample kind; halves spread over -2..70000 with a few at the extremes.
inline boost::shared_ptr<HostImageParameter> randomImage(PixelType type, std::uint64_t width,
                                                         std::uint64_t height, unsigned seed)
{
    std::mt19937 random(seed);
    const std::size_t n = width * height * 3;
    if (type == PixelType_BGR8) {
        std::vector<std::uint8_t> s(n);
        for (auto& v : s)
            v = static_cast<std::uint8_t>(random());
        return gradingtest::image(type, width, height, s);
    }
    if (type == PixelType_RB6I) {
        std::vector<std::uint16_t> s(n);
        for (auto& v : s)
            v = static_cast<std::uint16_t>(random());
        return gradingtest::image(type, width, height, s);
    }
    std::vector<Imath::half> s(n);
    std::uniform_real_distribution<float> unit(-0.05f, 1.2f);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = Imath::half(i % 97 == 0 ? 60000.0f : unit(random));
    return gradingtest::image(type, width, height, s);
}

// Whether every sample of b is within tolerance of a: codes for integers, relative (with a small absolute
// floor) for halves. Reports the first difference.
inline ::testing::AssertionResult samplesAgree(const HostImageParameter& a, const HostImageParameter& b,
                                               int codes, float relative = 1e-3f, double floor = 1e-4)
{
    const std::uint64_t n = a.width * a.height * a.numChannels;
    if (b.width != a.width || b.height != a.height)
        return ::testing::AssertionFailure() << "sizes differ";
    for (std::uint64_t i = 0; i < n; ++i) {
        double x, y, tolerance;
        if (a.pixelType == PixelType_BGR8) {
            x = static_cast<const std::uint8_t*>(a.buffer.get())[i];
            y = static_cast<const std::uint8_t*>(b.buffer.get())[i];
            tolerance = codes;
        } else if (a.pixelType == PixelType_RB6I) {
            x = static_cast<const std::uint16_t*>(a.buffer.get())[i];
            y = static_cast<const std::uint16_t*>(b.buffer.get())[i];
            tolerance = codes;
        } else {
            x = static_cast<const Imath::half*>(a.buffer.get())[i];
            y = static_cast<const Imath::half*>(b.buffer.get())[i];
            tolerance = codes == 0 ? 0.0 : std::max(std::abs(x) * relative, floor);
        }
        if (!(std::abs(x - y) <= tolerance) && !(std::isnan(x) && std::isnan(y)))
            return ::testing::AssertionFailure() << "sample " << i << ": CPU " << x << ", OpenCL " << y;
    }
    return ::testing::AssertionSuccess();
}

} // namespace ocltest
