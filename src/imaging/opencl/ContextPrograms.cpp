#include "imaging/opencl/Context.h"
#include "imaging/opencl/KernelCacheLock.h"

#include "core/Logger.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/CompileException.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace OpenCL {

namespace {

const char* const normalOptions = " -DOPENCL_KERNEL -DCOMPILE_KERNEL";

// Waits until a record entered by the deferred path has been completed.
cl_program waitForBuilt(const boost::shared_ptr<Context::PROGRAM>& record)
{
    while (!record->built.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return record->program;
}

} // namespace

std::uint64_t Context::hashKeyText(const std::string& text)
{
    std::uint64_t h = 0;
    for (char c : text) {
        const std::uint64_t byte =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(c)));
        h ^= byte + 0x9E3779B9ull + (h << 6) + (h >> 2);
    }
    return h;
}

std::uint64_t Context::programCacheKey(const std::string& name, const std::string& source,
                                       const std::string& buildOptions) const
{
    // An edited source or new options must not load the binary of the old ones.
    return hashKeyText(name + chosenDevice.platformName + chosenDevice.name + chosenDevice.deviceVersion +
                       chosenDevice.driverVersion + versionText + source + buildOptions);
}

std::string Context::binaryCachePath(std::uint64_t key) const
{
    return options.cacheFolder + "/" + std::to_string(key) + ".bin";
}

std::string Context::buildOptions(const std::string& programName, OpenCLOptimization optimization) const
{
    int choice = options.optimizationDisabled ? OptimizationDisabled : optimization;
    if (programName.find("gaussian") != std::string::npos && chosenDevice.name == "Tahiti") {
        int major = 0, minor = 0;
        readDriverNumbers(chosenDevice.driverVersion, major, minor);
        if (major < 1411 || (major == 1411 && minor < 4))
            choice = OptimizationDisabled;
    }
    return std::string(choice == OptimizationDisabled ? "-cl-opt-disable" : "") + normalOptions;
}

char* Context::getBinaryProgram(std::uint64_t key, std::uint64_t& size)
{
    size = 0;
    if (options.cacheFolder.empty())
        return nullptr;
    std::ifstream file(binaryCachePath(key), std::ios::binary | std::ios::ate);
    if (!file)
        return nullptr;
    const std::streamoff length = file.tellg();
    if (length <= 0)
        return nullptr;
    file.seekg(0);
    char* buffer = new char[static_cast<std::size_t>(length)];
    if (!file.read(buffer, length)) {
        delete[] buffer;
        return nullptr;
    }
    size = static_cast<std::uint64_t>(length);
    return buffer;
}

cl_program Context::createProgram(const std::string& name, const char* source, std::uint64_t key,
                                  std::uint64_t& binarySize, cl_int& error)
{
    cl_program program = nullptr;
    error = CL_SUCCESS;
    std::unique_ptr<char[]> binary(getBinaryProgram(key, binarySize));
    if (binary && binarySize > 0) {
        for (std::uint64_t i = 0; i < binarySize; ++i)
            binary[i] = static_cast<char>(static_cast<std::uint8_t>(binary[i]) ^ storeKey);
        const std::size_t length = binarySize;
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(binary.get());
        cl_int binaryStatus = CL_SUCCESS;
        cl_device_id device = chosenDevice.deviceId;
        program =
            oclApi.clCreateProgramWithBinary(clContext, 1, &device, &length, &bytes, &binaryStatus, &error);
        if (error != CL_SUCCESS || binaryStatus != CL_SUCCESS) {
            if (program)
                oclApi.clReleaseProgram(program);
            program = nullptr;
        }
    }
    if (!program) {
        const char* sources[] = {source ? source : ""};
        program = oclApi.clCreateProgramWithSource(clContext, 1, sources, nullptr, &error);
    }
    if (!program)
        Logger::Instance().log(4, "Error: Failed to create compute program '%s'!\n", name.c_str());
    return program;
}

void Context::saveBinary(cl_program program, std::uint64_t key)
{
    Logger& log = Logger::Instance();
    cl_uint devices = 0;
    if (oclApi.clGetProgramInfo(program, CL_PROGRAM_NUM_DEVICES, sizeof(devices), &devices, nullptr) !=
            CL_SUCCESS ||
        devices != 1) {
        log.log(
            4,
            "Invalid number of devices on context when saving binaries. Only a single device per context is "
            "supported.");
        return;
    }
    std::size_t size = 0;
    cl_int status = oclApi.clGetProgramInfo(program, CL_PROGRAM_BINARY_SIZES, sizeof(size), &size, nullptr);
    if (status != CL_SUCCESS) {
        log.log(4, "Failed to get binary size: %s", print_err(status));
        return;
    }
    std::vector<unsigned char> binary(size);
    unsigned char* pointers[] = {binary.data()};
    status = oclApi.clGetProgramInfo(program, CL_PROGRAM_BINARIES, sizeof(pointers), pointers, nullptr);
    if (status != CL_SUCCESS) {
        log.log(4, "Error retrieving binary: %s", print_err(status));
        return;
    }
    for (unsigned char& byte : binary)
        byte ^= storeKey;
    // Written beside the final name and renamed, so a reader never sees half a file.
    std::random_device random;
    const std::string target = binaryCachePath(key);
    const std::string temporary = target + "." + std::to_string(random()) + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file)
            return;
        file.write(reinterpret_cast<const char*>(binary.data()), static_cast<std::streamsize>(binary.size()));
        // The buffered tail reaches the disk only here: a flush cut short must not be renamed into place.
        file.flush();
        if (!file) {
            file.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error)
        std::filesystem::remove(temporary, error);
}

Context::NewProgram Context::buildNewProgram(const std::string& name, const std::string& text,
                                             OpenCLOptimization optimization, bool wantLog)
{
    NewProgram result;
    const std::string buildText = buildOptions(name, optimization);
    result.key = programCacheKey(name, text, buildText);
    KernelCacheLock const cacheLock;
    result.program = createProgram(name, text.c_str(), result.key, result.binarySize, result.status);
    if (!result.program)
        return result;
    result.built = oclApi.clBuildProgram(result.program, 0, nullptr, buildText.c_str(), nullptr, nullptr);
    if (result.built == CL_SUCCESS)
        return result;
    cl_device_id device = chosenDevice.deviceId;
    std::size_t size = 0;
    if (wantLog &&
        oclApi.clGetProgramBuildInfo(result.program, device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size) ==
            CL_SUCCESS &&
        size > 0) {
        std::vector<char> buffer(size + 1, '\0');
        oclApi.clGetProgramBuildInfo(result.program, device, CL_PROGRAM_BUILD_LOG, size, buffer.data(),
                                     nullptr);
        result.log = buffer.data();
    }
    oclApi.clReleaseProgram(result.program);
    result.program = nullptr;
    return result;
}

cl_program Context::enterBuiltProgram(const std::string& name, const NewProgram& built)
{
    if (!options.cacheFolder.empty() && built.binarySize == 0)
        saveBinary(built.program, built.key);
    auto* record = new PROGRAM();
    record->name = name;
    record->program = built.program;
    record->context = this;
    record->built = true;
    programDictionary.addProgram(name, record);
    return built.program;
}

cl_program Context::getProgram(const char* name, const char* const* source, OpenCLOptimization optimization)
{
    if (auto existing = programDictionary.find(name))
        return waitForBuilt(existing);
    const NewProgram built = buildNewProgram(name, source && *source ? *source : "", optimization, false);
    return built.program ? enterBuiltProgram(name, built) : nullptr;
}

cl_program Context::getProgramWithException(const char* name, const char* const* source,
                                            OpenCLOptimization optimization)
{
    if (auto existing = programDictionary.find(name))
        return waitForBuilt(existing);
    const NewProgram built = buildNewProgram(name, source && *source ? *source : "", optimization, true);
    if (built.program)
        return enterBuiltProgram(name, built);
    if (built.built == CL_SUCCESS)
        throw CompileException(std::string("Error: Failed to create compute program ") + name, built.status);
    throw CompileException(built.log, built.built);
}

void Context::getProgramAsync(const std::string& name, const std::string& source,
                              OpenCLOptimization optimization)
{
    if (programDictionary.find(name))
        return;
    const NewProgram built = buildNewProgram(name, source, optimization, false);
    if (!built.program)
        return;
    auto* record = new PROGRAM();
    record->name = name;
    record->program = built.program;
    record->context = this;
    record->cacheKey = built.key;
    record->binarySize = built.binarySize;
    programDictionary.addProgram(name, record);
    buildProgramCallback(built.program, record);
    Logger::Instance().log(11, "Check: OpenCLJOB::getProgram() built %s\n", name.c_str());
}

void Context::buildProgramCallback(cl_program program, void* user)
{
    auto* record = static_cast<PROGRAM*>(user);
    if (!record)
        return;
    record->built = true;
    if (record->binarySize == 0 && !options.cacheFolder.empty())
        saveBinary(program, record->cacheKey);
}

} // namespace OpenCL
