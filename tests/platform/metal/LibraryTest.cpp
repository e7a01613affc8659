/*
 * Exercises kernel registration and pipeline creation, the properties of the default device, and
 * the capture manager's start and stop pairing. Kernels go from a process-wide registry through a
 * library and a function to a pipeline state, and refusals along that path are checked as well as
 * successes. The device's name is compared with what the operating system and OpenCL report for
 * the processor, so those checks depend on the host and are skipped or pass over what it does not
 * offer.
 */
#include "MetalTestSupport.h"

#include <CL/cl.h>

#include <algorithm>
#include <atomic>
#include <fstream>

using namespace metaltest;

namespace {

// Registration runs in a static initialiser, so the name is already known when the tests start.
// The first assertion of the test below checks its result.
const bool libraryKernelRegistered =
    MTL::DefaultLibrary::registerKernel("test_library_kernel", [](const MTL::ThreadgroupContext&) {});

TEST(LibraryTest, RegisteredKernelsBecomePipelinesAndMissingOnesGiveNone)
{
    ASSERT_TRUE(libraryKernelRegistered);
    MTL::DevicePtr device = MTL::createSystemDefaultDevice();
    MTL::LibraryPtr library = device->newDefaultLibrary();
    EXPECT_EQ(library->device(), device);
    const auto names = library->functionNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "test_library_kernel"), names.end());

    MTL::FunctionPtr function = library->newFunction("test_library_kernel");
    ASSERT_TRUE(function);
    EXPECT_EQ(function->name(), "test_library_kernel");
    EXPECT_EQ(function->functionType(), MTL::FunctionType::Kernel);
    // The error starts out non-zero so that the check for code 0 proves a successful call clears
    // it, rather than leaving it untouched.
    MTL::Error error{7, "stale"};
    MTL::ComputePipelineStatePtr state = device->newComputePipelineState(function, &error);
    ASSERT_TRUE(state);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(state->functionName(), "test_library_kernel");
    EXPECT_EQ(state->maxTotalThreadsPerThreadgroup(), 1024u);

    EXPECT_EQ(library->newFunction("no_such_kernel"), nullptr);
    EXPECT_EQ(library->newFunction("no_such_kernel"), nullptr); // logged the first time only
    // The same error object was just seen to be 0, so a non-zero code here must come from this
    // failing call.
    EXPECT_EQ(device->newComputePipelineState(nullptr, &error), nullptr);
    EXPECT_NE(error.code, 0);
    EXPECT_FALSE(error.description.empty());
}

TEST(LibraryTest, ANameIsRegisteredOnce)
{
    // The library lives as long as the process, so its kernels capture nothing shorter-lived.
    static std::atomic<int> which{0};
    // Being static, the registration runs once per process. With a plain local, repeating the test
    // in the same process would register the name again, get false and fail.
    static const bool first =
        MTL::DefaultLibrary::registerKernel("test_once", [](const MTL::ThreadgroupContext&) { which = 1; });
    EXPECT_TRUE(first);
    EXPECT_FALSE(
        MTL::DefaultLibrary::registerKernel("test_once", [](const MTL::ThreadgroupContext&) { which = 2; }));
    EXPECT_FALSE(MTL::DefaultLibrary::registerKernel("", [](const MTL::ThreadgroupContext&) {}));
    EXPECT_FALSE(MTL::DefaultLibrary::registerKernel("test_empty", nullptr));
    MTL::DevicePtr device = MTL::createSystemDefaultDevice();
    MTL::CommandQueuePtr queue = device->newCommandQueue();
    // One threadgroup of one thread runs the kernel body. A value of 1 afterwards shows that the
    // refused second registration did not replace the first; 2 would mean it had.
    dispatchAndWait(device, queue, "test_once", {}, {1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(which, 1);
}

TEST(DeviceTest, TheDeviceIsNamedAfterTheProcessorAndStaysTheSame)
{
    const auto devices = MTL::copyAllDevices();
    ASSERT_EQ(devices.size(), 1u); // PELLIX_METAL_DEVICES is not set for this program
    EXPECT_EQ(MTL::copyAllDevices()[0], devices[0]);
    EXPECT_EQ(MTL::createSystemDefaultDevice(), devices[0]);
    const MTL::DevicePtr& device = devices[0];
    EXPECT_FALSE(device->name().empty());
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    // Only the first line starting with "model name" is compared, and the device's name may be
    // just a part of it. On a system whose cpuinfo has no such line the loop ends without checking
    // anything.
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0) {
            EXPECT_NE(line.find(device->name()), std::string::npos) << line;
            break;
        }
    EXPECT_TRUE(device->supportsFeatureSet(MTL::FeatureSet_macOS_GPUFamily1_v1));
    EXPECT_FALSE(device->supportsFeatureSet(1));
    EXPECT_TRUE(device->hasUnifiedMemory());
    EXPECT_EQ(device->maxThreadgroupMemoryLength(), 32768u);
    // The limit must exceed 2^28 bytes, which is 256 MiB.
    EXPECT_GT(device->maxBufferLength(), uint64_t(1) << 28);
}

TEST(DeviceTest, TheCpuOpenClDeviceCarriesTheDevicesName)
{
    // The Metal context matches its devices to OpenCL devices by name: PoCL's CPU device must contain ours.
    cl_uint platformCount = 0;
    // OpenCL lists are read in two calls: the first asks only for the count, the second fills a
    // vector of that size. The devices below are read the same way.
    if (clGetPlatformIDs(0, nullptr, &platformCount) != CL_SUCCESS || platformCount == 0)
        GTEST_SKIP() << "no OpenCL platform";
    std::vector<cl_platform_id> platforms(platformCount);
    clGetPlatformIDs(platformCount, platforms.data(), nullptr);
    std::vector<std::string> names;
    for (cl_platform_id platform : platforms) {
        cl_uint count = 0;
        // A platform without a CPU device reports an error here, not a count of zero, so it is
        // passed over and the others are still searched.
        if (clGetDeviceIDs(platform, CL_DEVICE_TYPE_CPU, 0, nullptr, &count) != CL_SUCCESS)
            continue;
        std::vector<cl_device_id> devices(count);
        clGetDeviceIDs(platform, CL_DEVICE_TYPE_CPU, count, devices.data(), nullptr);
        for (cl_device_id device : devices) {
            char name[512] = {};
            // Passing one byte less than the array keeps the last zero in place, so the name is
            // terminated whatever is written.
            clGetDeviceInfo(device, CL_DEVICE_NAME, sizeof name - 1, name, nullptr);
            names.push_back(name);
        }
    }
    if (names.empty())
        GTEST_SKIP() << "no CPU OpenCL device";
    const std::string metalName = MTL::createSystemDefaultDevice()->name();
    EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                            [&](const std::string& n) { return n.find(metalName) != std::string::npos; }))
        << metalName << " is in none of the OpenCL names, the first being " << names.front();
}

TEST(CaptureManagerTest, CapturesPairUp)
{
    MTL::CaptureManager& manager = MTL::CaptureManager::sharedCaptureManager();
    MTL::CommandQueuePtr queue = MTL::createSystemDefaultDevice()->newCommandQueue();
    EXPECT_FALSE(manager.isCapturing());
    EXPECT_TRUE(manager.startCapture(queue));
    // A second start is refused while one is running, and the capture already begun goes on.
    EXPECT_FALSE(manager.startCapture(queue));
    EXPECT_TRUE(manager.isCapturing());
    // The manager is shared by the whole process, so a capture left running would break the first
    // expectation of this test when repeated.
    manager.stopCapture();
    EXPECT_FALSE(manager.isCapturing());
}

} // namespace
