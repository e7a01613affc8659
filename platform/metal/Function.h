#pragma once

#include "platform/metal/KernelContext.h"
#include "platform/metal/Types.h"

#include <string>

namespace MTL {

enum class FunctionType : uint64_t
{
    Vertex = 1,
    Fragment = 2,
    Kernel = 3,
};

// A named function of a library; a compute kernel carries the C++ callable that runs its threadgroups.
class Function
{
public:
    Function(DevicePtr device, std::string name, FunctionType type, KernelFunction kernel)
        : m_device(std::move(device)), m_name(std::move(name)), m_type(type), m_kernel(std::move(kernel))
    {
    }

    const DevicePtr& device() const { return m_device; }
    const std::string& name() const { return m_name; }
    FunctionType functionType() const { return m_type; }
    const KernelFunction& kernel() const { return m_kernel; }

private:
    DevicePtr m_device;
    std::string m_name;
    FunctionType m_type;
    KernelFunction m_kernel;
};

} // namespace MTL
