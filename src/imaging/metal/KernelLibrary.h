#pragma once

#include "imaging/metal/Context.h"

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>

namespace Metal {

// The kernels of one device, each made once and kept for the life of the process.
class KernelLibrary
{
public:
    explicit KernelLibrary(MTL::DevicePtr device);

    // The device's library, made on first use.
    static std::shared_ptr<KernelLibrary> getLibrary(const MTL::DevicePtr& device);

    // The cached kernel of that name. A name the library lacks yields a kernel without a pipeline (logged
    // once), with error 0.
    Context::KERNEL* createKernel(const std::string& name, int& error);

private:
    Context::KERNEL* internalCreateKernel(const std::string& name);

    std::map<std::string, std::shared_ptr<Context::KERNEL>> m_kernels;
    std::shared_mutex m_mutex;
    MTL::DevicePtr m_device;
    MTL::LibraryPtr m_library;
};

} // namespace Metal
