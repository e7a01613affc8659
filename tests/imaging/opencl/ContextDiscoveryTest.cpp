// Device discovery and acceptance against a fake driver described by a table.
#include "LogCapture.h"

#include "imaging/opencl/Context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The defaults describe a device that passes every check: a GPU with 4 GiB, OpenCL 1.2 and image
// support. A test changes just the property it is about.
struct FakeDevice
{
    cl_device_type type = CL_DEVICE_TYPE_GPU;
    std::string name = "Fake GPU";
    std::string vendor = "Fake Vendor";
    std::string version = "OpenCL 1.2 fake";
    std::string driver = "1.0";
    std::string cVersion = "OpenCL C 1.2";
    cl_ulong globalMem = 4ull << 30;
    cl_uint computeUnits = 8;
    cl_bool images = CL_TRUE;
};

// All that the fake entry points answer from. contextCreated works the other way:
// fakeCreateContext sets it to tell the test how far enabling got.
struct FakeDriver
{
    cl_uint platforms = 1;
    std::string platformName = "Fake Platform";
    std::string platformVersion = "OpenCL 1.2";
    std::vector<FakeDevice> devices;
    bool contextCreated = false;
};

// Global because the entry points are plain C functions with no argument through which a test
// could pass its own table.
FakeDriver driver;
cl_platform_id const fakePlatform = reinterpret_cast<cl_platform_id>(0x100);

// One is added so that the first device does not get a null handle; deviceOf takes it off again.
cl_device_id handleOf(std::size_t index)
{
    return reinterpret_cast<cl_device_id>(index + 1);
}

const FakeDevice* deviceOf(cl_device_id id)
{
    // A null handle wraps round to the largest size_t, fails the bound check and gives null like
    // any other unknown handle.
    const std::size_t index = reinterpret_cast<std::size_t>(id) - 1;
    return index < driver.devices.size() ? &driver.devices[index] : nullptr;
}

// Serves both steps of an OpenCL info query: with out null it only reports the size, and with a
// buffer it copies the data. The size is reported even when the buffer proves too small.
cl_int put(const void* data, std::size_t size, std::size_t room, void* out, std::size_t* written)
{
    if (written)
        *written = size;
    if (out) {
        if (room < size)
            return CL_INVALID_VALUE;
        std::memcpy(out, data, size);
    }
    return CL_SUCCESS;
}

// The terminating zero counts, as OpenCL requires, so "1.0" is 4 bytes long.
cl_int putText(const std::string& text, std::size_t room, void* out, std::size_t* written)
{
    return put(text.c_str(), text.size() + 1, room, out, written);
}

// Callers name T explicitly, because its size is what the query reports and copies: the literal 3
// must go out as a cl_uint, a memory size as a cl_ulong.
template <typename T> cl_int putValue(T value, std::size_t room, void* out, std::size_t* written)
{
    return put(&value, sizeof(value), room, out, written);
}

// Reports the configured count but fills only the first slot, so the table supports no more than
// one platform.
cl_int CL_API_CALL fakePlatformIDs(cl_uint count, cl_platform_id* out, cl_uint* number)
{
    if (number)
        *number = driver.platforms;
    if (out && count > 0 && driver.platforms > 0)
        out[0] = fakePlatform;
    return CL_SUCCESS;
}

cl_int CL_API_CALL fakePlatformInfo(cl_platform_id, cl_platform_info what, size_t room, void* out,
                                    size_t* written)
{
    if (what == CL_PLATFORM_NAME)
        return putText(driver.platformName, room, out, written);
    if (what == CL_PLATFORM_VERSION)
        return putText(driver.platformVersion, room, out, written);
    return putText("", room, out, written);
}

// The type is a bit mask, so one query may match several kinds of device. n counts matches beyond
// the room as well, since the caller uses the total to size its array. No match is an error code,
// as in OpenCL.
cl_int CL_API_CALL fakeDeviceIDs(cl_platform_id, cl_device_type type, cl_uint room, cl_device_id* out,
                                 cl_uint* number)
{
    cl_uint n = 0;
    for (std::size_t i = 0; i < driver.devices.size(); ++i)
        if (driver.devices[i].type & type) {
            // Matches are packed from slot 0 while each handle keeps its table position: with a
            // CPU at 0 and a GPU at 1, a GPU query returns one handle, that of index 1.
            if (out && n < room)
                out[n] = handleOf(i);
            ++n;
        }
    if (number)
        *number = n;
    return n == 0 ? CL_DEVICE_NOT_FOUND : CL_SUCCESS;
}

cl_int CL_API_CALL fakeDeviceInfo(cl_device_id id, cl_device_info what, size_t room, void* out,
                                  size_t* written)
{
    const FakeDevice* d = deviceOf(id);
    if (!d)
        return CL_INVALID_DEVICE;
    switch (what) {
    case CL_DEVICE_NAME:
        return putText(d->name, room, out, written);
    case CL_DEVICE_VENDOR:
        return putText(d->vendor, room, out, written);
    case CL_DEVICE_VERSION:
        return putText(d->version, room, out, written);
    case CL_DRIVER_VERSION:
        return putText(d->driver, room, out, written);
    case CL_DEVICE_OPENCL_C_VERSION:
        return putText(d->cVersion, room, out, written);
    case CL_DEVICE_MAX_COMPUTE_UNITS:
        return putValue<cl_uint>(d->computeUnits, room, out, written);
    case CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS:
        return putValue<cl_uint>(3, room, out, written);
    // An array with one size_t per dimension, so its length has to agree with the 3 answered for
    // the dimension count.
    case CL_DEVICE_MAX_WORK_ITEM_SIZES: {
        const size_t sizes[3] = {1024, 512, 64};
        return put(sizes, sizeof(sizes), room, out, written);
    }
    case CL_DEVICE_GLOBAL_MEM_SIZE:
        return putValue<cl_ulong>(d->globalMem, room, out, written);
    case CL_DEVICE_IMAGE_SUPPORT:
        return putValue<cl_bool>(d->images, room, out, written);
    // These properties are of type size_t and the next group is cl_ulong; they are kept apart so
    // that each answer has the width the caller expects.
    case CL_DEVICE_MAX_WORK_GROUP_SIZE:
    case CL_DEVICE_IMAGE2D_MAX_WIDTH:
    case CL_DEVICE_IMAGE2D_MAX_HEIGHT:
    case CL_DEVICE_IMAGE3D_MAX_WIDTH:
    case CL_DEVICE_IMAGE3D_MAX_HEIGHT:
    case CL_DEVICE_IMAGE3D_MAX_DEPTH:
        return putValue<size_t>(1024, room, out, written);
    case CL_DEVICE_LOCAL_MEM_SIZE:
    case CL_DEVICE_MAX_MEM_ALLOC_SIZE:
    case CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE:
        return putValue<cl_ulong>(65536, room, out, written);
    // A property not listed above is answered with a 4-byte 1 and not with an error.
    default:
        return putValue<cl_uint>(1, room, out, written);
    }
}

// Context creation is as far as an acceptance test needs to go: it answers no context.
cl_context CL_API_CALL fakeCreateContext(const cl_context_properties*, cl_uint, const cl_device_id*,
                                         void(CL_CALLBACK*)(const char*, const void*, size_t, void*), void*,
                                         cl_int* status)
{
    driver.contextCreated = true;
    if (status)
        *status = CL_DEVICE_NOT_AVAILABLE;
    return nullptr;
}

// Replaces only discovery and context creation; other names resolve to the linked OpenCL library.
void* fakeEntry(const char* name)
{
    const std::string n(name);
    if (n == "clGetPlatformIDs")
        return reinterpret_cast<void*>(&fakePlatformIDs);
    if (n == "clGetPlatformInfo")
        return reinterpret_cast<void*>(&fakePlatformInfo);
    if (n == "clGetDeviceIDs")
        return reinterpret_cast<void*>(&fakeDeviceIDs);
    if (n == "clGetDeviceInfo")
        return reinterpret_cast<void*>(&fakeDeviceInfo);
    if (n == "clCreateContext")
        return reinterpret_cast<void*>(&fakeCreateContext);
    return OpenCL::OCLAPI::linkedEntry(name);
}

class ContextDiscoveryTest : public ::testing::Test
{
protected:
    // The table is global, so each test has to start from a fresh one.
    void SetUp() override { driver = FakeDriver(); }

    std::vector<std::string> listedNames()
    {
        OpenCL::Context context("", &fakeEntry);
        context.initPreContextInfo(false);
        std::vector<std::string> names;
        for (const auto& d : context.devices())
            names.push_back(d.name);
        return names;
    }

    // Whether enabling gets past the acceptance checks (to the fake context creation).
    bool accepted(OpenCL::ContextOptions& options)
    {
        // enable fails either way, because the fake never returns a context. What separates the
        // two outcomes is whether creation was attempted. The options are passed by reference
        // since enable writes to them, and the driver version test reads that back.
        OpenCL::Context context("", &fakeEntry);
        context.initPreContextInfo(false);
        EXPECT_EQ(context.devices().size(), 1u);
        options.platformId = fakePlatform;
        options.deviceId = handleOf(0);
        // Cleared right before enabling, so an attempt from an earlier call in the same test is
        // not counted.
        driver.contextCreated = false;
        EXPECT_FALSE(context.enable(options));
        return driver.contextCreated;
    }
};

TEST_F(ContextDiscoveryTest, NoPlatformGivesAnEmptyList)
{
    driver.platforms = 0;
    OpenCL::Context context("", &fakeEntry);
    pellix::test::LogCapture log;
    EXPECT_FALSE(context.initPreContextInfo(false));
    EXPECT_TRUE(log.contains("There are no OpenCL platforms."));
    EXPECT_TRUE(context.devices().empty());
    EXPECT_FALSE(context.isDeviceListReady());
}

// Each device differs from an acceptable one in a single respect, and the expected list keeps the
// order in which the driver reports them.
TEST_F(ContextDiscoveryTest, MemoryVendorAndVersionFilters)
{
    auto gpu = [](std::string name, cl_ulong memory) {
        FakeDevice d;
        d.name = std::move(name);
        d.globalMem = memory;
        return d;
    };
    // The limit is inclusive: 2147483648 bytes are enough, one byte less is not.
    driver.devices.push_back(gpu("exactly 2 GiB", 2147483648ull));
    driver.devices.push_back(gpu("one byte short", 2147483647ull));
    FakeDevice hd = gpu("Intel(R) HD Graphics 4000", 8ull << 30);
    hd.vendor = "Intel";
    driver.devices.push_back(hd);
    FakeDevice iris = gpu("Intel Iris Pro Graphics", 8ull << 30);
    iris.vendor = "Intel";
    driver.devices.push_back(iris);
    // "UHD Graphics" contains "HD Graphics", so a plain search for the latter would wrongly drop
    // this device.
    FakeDevice uhd = gpu("Intel(R) UHD Graphics 630", 8ull << 30);
    uhd.vendor = "Intel";
    driver.devices.push_back(uhd);
    FakeDevice intelNoGraphics = gpu("Intel accelerator", 8ull << 30);
    intelNoGraphics.vendor = "Intel";
    driver.devices.push_back(intelNoGraphics);
    FakeDevice old = gpu("old device", 8ull << 30);
    old.version = "OpenCL 1.0 fake";
    driver.devices.push_back(old);
    // Its device version is still 1.2, so only the C version string can exclude it.
    FakeDevice oldC = gpu("old compiler", 8ull << 30);
    oldC.cVersion = "OpenCL 1.0";
    driver.devices.push_back(oldC);

    const std::vector<std::string> expected = {"exactly 2 GiB", "Intel Iris Pro Graphics",
                                               "Intel(R) UHD Graphics 630", "Intel accelerator"};
    pellix::test::LogCapture log;
    EXPECT_EQ(listedNames(), expected);
    EXPECT_TRUE(log.contains("Found an Intel HD Graphics GPU, but not a supported model."));
    EXPECT_TRUE(log.contains("one byte short platform: Fake Platform.  Does not have enough RAM."));
    EXPECT_TRUE(
        log.contains("old device platform: Fake Platform.  Does not support OpenCL V1.1 (or later)."));
    // The detailed device report.
    EXPECT_TRUE(log.contains("CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS = 3"));
    EXPECT_TRUE(log.contains("CL_DEVICE_MAX_WORK_ITEM_SIZES = 1024 512 64\n"));
}

// The driver reports the CPU first but the list puts GPUs first, so both choices are positions in
// the context's list and not in the driver's.
TEST_F(ContextDiscoveryTest, CpuDevicesJoinTheListUnlessTurnedOff)
{
    FakeDevice cpu;
    cpu.type = CL_DEVICE_TYPE_CPU;
    cpu.name = "cpu";
    FakeDevice gpu;
    gpu.name = "gpu";
    driver.devices = {cpu, gpu};

    OpenCL::Context context("", &fakeEntry);
    EXPECT_TRUE(context.includesCPUDevices());
    ASSERT_TRUE(context.initPreContextInfo(false));
    ASSERT_EQ(context.devices().size(), 2u);
    EXPECT_EQ(context.devices()[0].name, "gpu"); // GPUs first
    EXPECT_EQ(context.getCPUChoice(), 1);
    EXPECT_EQ(context.getGPUChoiceWithMaxComputeUnits(), 0);

    // Takes effect at the next discovery, which rebuilds the list: one device is left and the CPU
    // choice becomes -1.
    context.setIncludeCPUDevices(false);
    ASSERT_TRUE(context.initPreContextInfo(false));
    EXPECT_EQ(context.devices().size(), 1u);
    EXPECT_EQ(context.getCPUChoice(), -1);
}

TEST_F(ContextDiscoveryTest, MaxComputeUnitsTakesTheFirstOfEqualsAndNeedsAGatheredList)
{
    FakeDevice a, b, c;
    // Whole strings, not literals: GCC 12 warns wrongly at a short literal assigned over longer text.
    a.name = std::string("a");
    a.computeUnits = 4;
    b.name = std::string("b");
    b.computeUnits = 16;
    c.name = std::string("c");
    c.computeUnits = 16;
    driver.devices = {a, b, c};
    OpenCL::Context context("", &fakeEntry);
    // Before discovery there is nothing to choose from, which gives -1. Afterwards b and c tie at
    // 16 units and the earlier one, index 1, is taken.
    EXPECT_EQ(context.getGPUChoiceWithMaxComputeUnits(), -1);
    context.initPreContextInfo(false);
    EXPECT_EQ(context.getGPUChoiceWithMaxComputeUnits(), 1);
}

TEST_F(ContextDiscoveryTest, AcceptanceNeedsImages)
{
    FakeDevice d;
    d.globalMem = 2147483648ull;
    driver.devices = {d};
    OpenCL::ContextOptions options;
    EXPECT_TRUE(accepted(options));

    // The device still appears in the list, as accepted checks, and is turned down only when it is
    // enabled.
    driver.devices[0].images = CL_FALSE;
    EXPECT_FALSE(accepted(options));
}

// The rule needs the exact name and a driver older than 1348.5, so "Tahiti XT" is left alone.
// "junk" reads as 0.0 and so counts as old. The device is accepted in each case; only optimization
// is switched off.
TEST_F(ContextDiscoveryTest, OldDriverRuleForOneDeviceName)
{
    struct Case
    {
        std::string name;
        std::string driverVersion;
        bool disabled;
    };
    const Case cases[] = {{"Tahiti", "1348.4 (VM)", true},
                          {"Tahiti", "1348.5", false},
                          {"Tahiti", "junk", true},
                          {"Tahiti XT", "1348.4", false}};
    for (const Case& c : cases) {
        FakeDevice d;
        d.name = c.name;
        d.driver = c.driverVersion;
        driver.devices = {d};
        driver.platformName = "AMD Accelerated Parallel Processing";
        // New options for each case, so a flag set by the previous one cannot carry over.
        OpenCL::ContextOptions options;
        EXPECT_TRUE(accepted(options)) << c.name;
        EXPECT_EQ(options.optimizationDisabled, c.disabled) << c.name << " " << c.driverVersion;
    }
}

TEST_F(ContextDiscoveryTest, DeviceNotInTheListIsRefusedSilently)
{
    driver.devices = {FakeDevice()};
    OpenCL::Context context("", &fakeEntry);
    OpenCL::ContextOptions options;
    options.platformId = fakePlatform;
    // Index 7 is not in the one-device table, so the handle matches no listed device.
    options.deviceId = handleOf(7);
    context.initPreContextInfo(false);
    // Starts after discovery, whose own report would otherwise be counted.
    pellix::test::LogCapture log;
    EXPECT_FALSE(context.enable(options));
    EXPECT_FALSE(driver.contextCreated);
    EXPECT_EQ(log.count(), 0u);
}

// The enqueue entry records what it was given and fails.
struct Enqueued
{
    cl_uint dimensions = 0;
    // Only whether the pointers were given is recorded, not the values behind them.
    bool offsets = false, locals = false;
    size_t globals[3] = {0, 0, 0};
} enqueued;

cl_int CL_API_CALL fakeEnqueue(cl_command_queue, cl_kernel, cl_uint dimensions, const size_t* offsets,
                               const size_t* globals, const size_t* locals, cl_uint, const cl_event*,
                               cl_event*)
{
    enqueued.dimensions = dimensions;
    enqueued.offsets = offsets != nullptr;
    enqueued.locals = locals != nullptr;
    for (cl_uint i = 0; i < dimensions; ++i)
        enqueued.globals[i] = globals[i];
    return CL_INVALID_KERNEL;
}

TEST(ContextExecuteTest, FailedEnqueueLogsTheRoundedRange)
{
    // Only the enqueue is replaced. The context is never enabled, and the null kernel does no harm
    // because the fake ignores both queue and kernel.
    OpenCL::Context context("", [](const char* name) -> void* {
        if (std::string(name) == "clEnqueueNDRangeKernel")
            return reinterpret_cast<void*>(&fakeEnqueue);
        return OpenCL::OCLAPI::linkedEntry(name);
    });
    pellix::test::LogCapture log;
    // Without local sizes the global size goes through unrounded and a null pointer is passed for
    // the locals. CL_INVALID_KERNEL is the -48 in the message.
    EXPECT_EQ(context.execute_async(nullptr, {1000}, 0), CL_INVALID_KERNEL);
    EXPECT_EQ(enqueued.dimensions, 1u);
    EXPECT_FALSE(enqueued.offsets);
    EXPECT_FALSE(enqueued.locals);
    EXPECT_EQ(enqueued.globals[0], 1000u);
    EXPECT_TRUE(log.contains("Error (-48): Failed to execute kernel across range 1000x!"));
    EXPECT_TRUE(log.contains("Error: Invalid kernel!"));
    // execute does not wait after a failed enqueue.
    EXPECT_EQ(context.execute(nullptr, {0, 4}, {64, 32}, 0), CL_INVALID_KERNEL);
    EXPECT_TRUE(enqueued.offsets);
    EXPECT_TRUE(log.contains("range 64x32!"));
}

TEST(ContextDriverNumbers, ReadsUpToTheFirstSpace)
{
    int major = -1, minor = -1;
    OpenCL::Context::readDriverNumbers("1411.3 (VM)", major, minor);
    EXPECT_EQ(major, 1411);
    EXPECT_EQ(minor, 3);
    // Text with no number sets both values to 0 and does not leave the 1411 and 3 from the call
    // before.
    OpenCL::Context::readDriverNumbers("abc", major, minor);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);
}

} // namespace
