/*
 * Keeps one kernel library per device and builds compute pipelines by name on demand. getLibrary
 * finds or makes the device's entry under a process-wide lock; createKernel looks a name up under
 * a shared lock and builds a missing one under an exclusive lock. The raw pointers it returns stay
 * owned by m_kernels, which drops no entry while the library lives.
 */
#include "imaging/metal/KernelLibrary.h"

#include "imaging/metal/kernels/MetalKernels.h"
#include "platform/metal/Device.h"
#include "platform/metal/Library.h"
#include "platform/metal/SystemLog.h"

#include <mutex>

namespace Metal {

namespace {

// Never deleted, like the map below, so both remain usable during static destruction.
std::mutex& librariesMutex()
{
    static std::mutex* m = new std::mutex();
    return *m;
}

std::map<const MTL::Device*, std::shared_ptr<KernelLibrary>>& libraries()
{
    static auto* map = new std::map<const MTL::Device*, std::shared_ptr<KernelLibrary>>();
    return *map;
}

} // namespace

KernelLibrary::KernelLibrary(MTL::DevicePtr device) : m_device(std::move(device))
{
    registerMetalKernels();
    m_library = m_device->newDefaultLibrary();
}

std::shared_ptr<KernelLibrary> KernelLibrary::getLibrary(const MTL::DevicePtr& device)
{
    std::lock_guard lock(librariesMutex());
    std::shared_ptr<KernelLibrary>& library = libraries()[device.get()];
    if (!library)
        library = std::make_shared<KernelLibrary>(device);
    return library;
}

Context::KERNEL* KernelLibrary::createKernel(const std::string& name, int& error)
{
    error = 0;
    {
        std::shared_lock lock(m_mutex);
        const auto it = m_kernels.find(name);
        if (it != m_kernels.end())
            return it->second.get();
    }
    // Another thread may have built the kernel between the two locks, so the name is looked up
    // again.
    std::unique_lock lock(m_mutex);
    const auto it = m_kernels.find(name);
    if (it != m_kernels.end())
        return it->second.get();
    return internalCreateKernel(name);
}

// The caller must hold m_mutex exclusively.
Context::KERNEL* KernelLibrary::internalCreateKernel(const std::string& name)
{
    auto kernel = std::make_shared<Context::KERNEL>();
    kernel->name = name;
    MTL::FunctionPtr function = m_library ? m_library->newFunction(name) : nullptr;
    MTL::Error error;
    if (function)
        kernel->pipeline = m_device->newComputePipelineState(function, &error);
    else
        error.description = "no function of that name in the library";
    if (!kernel->pipeline)
        MTL::systemLog("Error creating pipeline state for '%s': %s", name.c_str(), error.description.c_str());
    Context::KERNEL* result = kernel.get();
    // Stored even without a pipeline, so later calls do not try the build again.
    m_kernels[name] = std::move(kernel);
    return result;
}

} // namespace Metal
