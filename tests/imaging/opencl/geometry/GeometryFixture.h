// Runs an OpenCL component the way the graph does and reads its device results back while the frame's
// stream is still held.
#pragma once

#include "OpenCLTestContext.h"
#include "imaging/cpu/GradingTestImages.h"

#include "imaging/core/Context.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/opencl/OCLResource.h"
#include "imaging/opencl/OpenCLComponent.h"
#include "imaging/opencl/OpenCLException.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace geometrytest {

using namespace ZarnImageProcessing;

// gradingtest::image with the channel count before the samples.
template <typename T>
boost::shared_ptr<HostImageParameter> image(PixelType type, std::uint64_t width, std::uint64_t height,
                                            std::uint64_t channels, const std::vector<T>& samples)
{
    return gradingtest::image(type, width, height, samples, channels);
}

// Repeatable noise, not a rising ramp: the same seed, count and modulo give the same samples.
// Values run from 0 to modulo - 1, so modulo must not be 0 and has to fit T, or the cast changes
// them.
template <typename T> std::vector<T> ramp(std::size_t n, unsigned seed, unsigned modulo)
{
    std::vector<T> samples(n);
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& s : samples) {
        state = state * 1664525u + 1013904223u;
        // The low eight bits of the state are dropped because in a generator of this kind they
        // repeat with short periods. With seed 0 the state goes from 1 to 1015568748, which
        // shifted is 3967065, and modulo 256 makes the first sample 89.
        s = static_cast<T>((state >> 8) % modulo);
    }
    return samples;
}

// Entries of results and bytes match by index. After a failure both stay empty, so check ok before
// asking for samples or a device image.
struct Outcome
{
    bool ok = false;
    ParameterSet results;
    // The bytes of each device result (empty for host results).
    std::vector<std::vector<std::uint8_t>> bytes;

    template <typename T> std::vector<T> samples(std::size_t index = 0) const
    {
        std::vector<T> out(bytes.at(index).size() / sizeof(T));
        std::memcpy(out.data(), bytes.at(index).data(), out.size() * sizeof(T));
        return out;
    }
    // Null when the result at that index is a host image; an index past the end throws.
    boost::shared_ptr<CLMemImageParameter> device(std::size_t index = 0) const
    {
        return boost::dynamic_pointer_cast<CLMemImageParameter>(results.at(index));
    }
};

// A processing failure (false or the base's exception) gives ok = false.
inline Outcome run(OpenCLComponent& component, OpenCL::Context& cl, const std::vector<ParameterSet>& sets)
{
    component.clearResults();
    component.clearParameters();
    for (const ParameterSet& set : sets)
        component.addParameters(set);
    ResourceList available, produced;
    Outcome outcome;
    try {
        outcome.ok = component.process(available, produced);
    } catch (const OpenCLException&) {
        outcome.ok = false;
    }
    if (outcome.ok) {
        outcome.results = component.results;
        for (const auto& result : outcome.results) {
            std::vector<std::uint8_t> bytes;
            if (auto device = boost::dynamic_pointer_cast<CLMemImageParameter>(result)) {
                bytes.resize(device->bufferSize);
                // Read on the component's own stream and ahead of the release loop below, which
                // ends the frame's hold on it.
                cl.readBuffer(device->buffer, bytes.data(), bytes.size(), component.streamId);
            }
            // Host results push an empty entry too, so that bytes[i] keeps belonging to
            // results[i].
            outcome.bytes.push_back(std::move(bytes));
        }
    }
    for (auto& r : produced)
        r->release();
    return outcome;
}

inline Outcome run(OpenCLComponent& component, OpenCL::Context& cl,
                   const boost::shared_ptr<HostImageParameter>& in)
{
    return run(component, cl, std::vector<ParameterSet>{ParameterSet{in}});
}

template <typename T> std::vector<T> hostSamples(const HostImageParameter& host)
{
    // The count comes from bufferSize, not from the picture's size, so a larger pooled block
    // yields extra samples at the end that the caller has to cut off.
    std::vector<T> out(host.bufferSize / sizeof(T));
    std::memcpy(out.data(), host.buffer.get(), out.size() * sizeof(T));
    return out;
}

} // namespace geometrytest
