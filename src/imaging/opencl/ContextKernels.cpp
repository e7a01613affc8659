#include "imaging/opencl/Context.h"

#include "core/Logger.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/CompileException.h"
#include "imaging/opencl/KernelCacheLock.h"

#include <cstdio>

namespace OpenCL {

namespace {

// Kernel creation may compile into the runtime's disk cache.
cl_kernel createKernelGuarded(OCLAPI_1_2& api, cl_program program, char const* name, cl_int* error)
{
    KernelCacheLock const cacheLock;
    return api.clCreateKernel(program, name, error);
}

} // namespace

std::string Context::getKernelStorageName(const std::string& name, StreamId stream)
{
    // The separator keeps "k1" on stream 2 apart from "k" on stream 12.
    return name + "@" + std::to_string(stream);
}

std::size_t Context::kernelCount()
{
    std::lock_guard<std::mutex> lock(kernelTableMutex);
    return kernelTable.size();
}

Context::KERNEL* Context::enterKernel(const std::string& storageName, const std::string& programName,
                                      cl_kernel kernel)
{
    auto result = kernelTable.emplace(std::piecewise_construct, std::forward_as_tuple(storageName),
                                      std::forward_as_tuple(this, programName, kernel));
    return &result.first->second;
}

cl_int Context::queryKernelWorkGroup(cl_kernel kernel)
{
    std::size_t size = 0;
    const cl_int status = oclApi.clGetKernelWorkGroupInfo(
        kernel, chosenDevice.deviceId, CL_KERNEL_WORK_GROUP_SIZE, sizeof(size), &size, nullptr);
    std::atomic_ref<std::size_t>(chosenDevice.kernelWorkGroupSize).store(size);
    return status;
}

Context::KERNEL* Context::createKernel(const std::vector<std::string>& sources, const std::string& kernelName,
                                       StreamId stream, std::int32_t& status)
{
    Logger& log = Logger::Instance();
    std::lock_guard<std::mutex> lock(kernelTableMutex);
    status = 0;
    std::string programName;
    for (std::size_t i = 0; i < sources.size(); ++i)
        programName += (i ? "_" : "") + sources[i];
    const std::string storageName = getKernelStorageName(programName, stream);
    auto found = kernelTable.find(storageName);
    if (found != kernelTable.end())
        return &found->second;
    if (!kernelStore) {
        log.log(4, "Error: CL store is not created!\n");
        status = 1;
        return nullptr;
    }
    std::string text;
    for (const std::string& source : sources) {
        const std::string part = kernelStore->get(source);
        if (part.empty()) {
            log.log(4, "Error: Failed to find OCL source file %s!\n", source.c_str());
            status = 1;
            return nullptr;
        }
        text += part;
    }
    if (text.empty()) {
        log.log(4, "Error: Failed to find OCL kernel %s!\n", programName.c_str());
        status = 1;
        return nullptr;
    }
    const char* texts[] = {text.c_str()};
    cl_program program = getProgram(programName.c_str(), texts, OptimizationNormal);
    if (!program) {
        log.log(4, "Error: Failed to create compute program!\n");
        status = 1;
        return nullptr;
    }
    cl_int error = CL_SUCCESS;
    cl_kernel kernel = createKernelGuarded(oclApi, program, kernelName.c_str(), &error);
    status = error;
    if (!kernel || error != CL_SUCCESS) {
        log.log(4, "Error: Failed to create compute kernel '%s': %d!\n", programName.c_str(), error);
        if (kernel)
            oclApi.clReleaseKernel(kernel);
        if (status == 0)
            status = 1;
        return nullptr;
    }
    KERNEL* record = enterKernel(storageName, programName, kernel);
    status = queryKernelWorkGroup(kernel);
    if (status != CL_SUCCESS) {
        log.log(4, "Error: Failed to retrieve kernel work group info! %d\n", status);
        return nullptr;
    }
    return record;
}

Context::KERNEL* Context::createKernel(const std::vector<std::string>& sources, StreamId stream,
                                       std::int32_t& status)
{
    return createKernel(sources, sources.empty() ? std::string() : sources.back(), stream, status);
}

Context::KERNEL* Context::createKernel(const std::string& name, StreamId stream, std::int32_t& status)
{
    return createKernel(std::vector<std::string>{name}, name, stream, status);
}

Context::KERNEL* Context::createKernel(const std::string& name, StreamId stream)
{
    std::lock_guard<std::mutex> lock(kernelTableMutex);
    const std::string storageName = getKernelStorageName(name, stream);
    auto found = kernelTable.find(storageName);
    if (found != kernelTable.end())
        return &found->second;
    if (!kernelStore)
        throw CompileException("Error: CL store is not created!", -2);
    const std::string text = kernelStore->get(name);
    if (text.empty())
        throw CompileException("Error: Failed to find OCL source file " + name, -2);
    const char* texts[] = {text.c_str()};
    cl_program program = getProgramWithException(name.c_str(), texts, OptimizationNormal);
    cl_int error = CL_SUCCESS;
    cl_kernel kernel = createKernelGuarded(oclApi, program, name.c_str(), &error);
    if (!kernel || error != CL_SUCCESS) {
        if (kernel)
            oclApi.clReleaseKernel(kernel);
        throw CompileException("Error: Failed to create compute kernel " + name, error);
    }
    KERNEL* record = enterKernel(storageName, name, kernel);
    const cl_int status = queryKernelWorkGroup(kernel);
    if (status != CL_SUCCESS)
        throw CompileException("Error: Failed to retrieve kernel work group info!", status);
    return record;
}

Context::KERNEL* Context::createKernel(const char* name, const char* const* source, StreamId stream,
                                       std::int32_t& status)
{
    Logger& log = Logger::Instance();
    std::lock_guard<std::mutex> lock(kernelTableMutex);
    status = 0;
    const std::string storageName = getKernelStorageName(name, stream);
    auto found = kernelTable.find(storageName);
    if (found != kernelTable.end())
        return &found->second;
    cl_program program = getProgram(name, source, OptimizationNormal);
    if (!program) {
        log.log(4, "Error: Failed to create compute program!\n");
        status = 1;
        return nullptr;
    }
    cl_int error = CL_SUCCESS;
    cl_kernel kernel = createKernelGuarded(oclApi, program, name, &error);
    if (!kernel || error != CL_SUCCESS) {
        log.log(4, "Error: Failed to create compute kernel '%s'!\n", name);
        if (kernel)
            oclApi.clReleaseKernel(kernel);
        status = error != CL_SUCCESS ? error : 1;
        return nullptr;
    }
    KERNEL* record = enterKernel(storageName, name, kernel);
    status = queryKernelWorkGroup(kernel);
    if (status != CL_SUCCESS) {
        log.log(4, "Error: Failed to retrieve kernel work group info! %d\n", status);
        return nullptr;
    }
    return record;
}

Context::KERNEL* Context::loadKernel(const char* name, const char* path, StreamId stream,
                                     std::int32_t& status)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        status = CL_INVALID_VALUE;
        return nullptr;
    }
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    const std::uint64_t n = length > 0 ? static_cast<std::uint64_t>(length) : 0;
    char* text = static_cast<char*>(hostAlloc(n + 1, 1));
    const std::size_t read = text ? std::fread(text, 1, n, file) : 0;
    std::fclose(file);
    if (!text) {
        status = CL_OUT_OF_HOST_MEMORY;
        return nullptr;
    }
    text[read] = '\0';
    const char* texts[] = {text};
    KERNEL* record = createKernel(name, texts, stream, status);
    hostFree(text);
    return record;
}

} // namespace OpenCL
