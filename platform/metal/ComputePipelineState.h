/*
 * Pairs a device with a kernel function and answers queries about them, with fixed values for the
 * threadgroup limits.
 */
#pragma once

#include "platform/metal/Function.h"
#include "platform/metal/Types.h"

namespace MTL {

// A kernel made ready to dispatch (Device::newComputePipelineState).
class ComputePipelineState
{
public:
    // The function must not be null, since functionName() and kernel() dereference it unchecked;
    // Device::newComputePipelineState refuses null before constructing.
    ComputePipelineState(DevicePtr device, FunctionPtr function)
        : m_device(std::move(device)), m_function(std::move(function))
    {
    }

    const DevicePtr& device() const { return m_device; }
    const std::string& functionName() const { return m_function->name(); }
    const KernelFunction& kernel() const { return m_function->kernel(); }
    uint64_t maxTotalThreadsPerThreadgroup() const { return 1024; }
    uint64_t threadExecutionWidth() const { return 32; }
    uint64_t staticThreadgroupMemoryLength() const { return 0; }

private:
    DevicePtr m_device;
    FunctionPtr m_function;
};

} // namespace MTL
