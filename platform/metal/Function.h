#pragma once

#include "platform/metal/KernelContext.h"
#include "platform/metal/RenderContext.h"
#include "platform/metal/Types.h"

#include <string>

namespace MTL {

enum class FunctionType : uint64_t
{
    Vertex = 1,
    Fragment = 2,
    Kernel = 3,
};

// The C++ callables behind a function; the one its type names is set.
struct FunctionBody
{
    FunctionType type = FunctionType::Kernel;
    KernelFunction kernel;
    VertexFunction vertex;
    FragmentFunction fragment;
    FragmentRunFunction fragmentRun; // optional, beside fragment
    size_t fragmentRunVaryings = MaxVaryings; // the varyings the run form reads, from the first
    FragmentTexelRunFunction fragmentTexelRun{}; // optional, beside fragmentRun
};

// A named function of a library: a compute kernel, or a vertex or fragment function of a render pipeline.
class Function
{
public:
    Function(DevicePtr device, std::string name, FunctionBody body)
        : m_device(std::move(device)), m_name(std::move(name)), m_body(std::move(body))
    {
    }

    const DevicePtr& device() const { return m_device; }
    const std::string& name() const { return m_name; }
    FunctionType functionType() const { return m_body.type; }
    const KernelFunction& kernel() const { return m_body.kernel; }
    const VertexFunction& vertex() const { return m_body.vertex; }
    const FragmentFunction& fragment() const { return m_body.fragment; }
    const FragmentRunFunction& fragmentRun() const { return m_body.fragmentRun; }
    size_t fragmentRunVaryings() const { return m_body.fragmentRunVaryings; }
    const FragmentTexelRunFunction& fragmentTexelRun() const { return m_body.fragmentTexelRun; }

private:
    DevicePtr m_device;
    std::string m_name;
    FunctionBody m_body;
};

} // namespace MTL
