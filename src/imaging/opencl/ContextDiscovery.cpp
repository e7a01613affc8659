/*
 * Finds the OpenCL devices of the machine, describes them and decides which may be used. Discovery
 * checks the address space, asks the driver for its platforms, then reads a record for each GPU
 * and, if enabled, each CPU, and keeps those that pass the version, model and memory tests in the
 * shared device list. The choice helpers return indexes into that list, so an index is good only
 * until the list is gathered again. A last test examines the device already chosen and may change
 * the optimization setting of the request. The driver entry points must be loaded before these
 * queries run.
 */
#include "imaging/opencl/Context.h"

#include "platform/os/AddressSpace.h"
#include "platform/os/UsableCpuCount.h"

#include "core/Logger.h"

#include <boost/algorithm/string/find.hpp>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace OpenCL {

namespace {

// Capacity in bytes for one text answer. Buffers are made one byte longer and filled with zeros,
// so the text stays terminated even if the driver fills the whole capacity.
constexpr std::size_t textBufferSize = 10240;

// True when the needle occurs anywhere in the haystack, ignoring case. An empty needle yields an
// empty match range and so counts as not found.
bool containsNoCase(const std::string& haystack, const std::string& needle)
{
    return !boost::algorithm::ifind_first(haystack, needle).empty();
}

// A CPU driver maps its compiler and starts a thread, with its stack and heap, per core when first asked
// for its devices, and ends the process when one cannot start. In an address space held ("ulimit -v")
// too tight for that, OpenCL is left unused and frames are processed without it.
bool roomForDriver()
{
    // Without a figure for the remaining space there is nothing to compare, and the driver may be
    // tried.
    std::optional<std::size_t> const left = zarn::os::addressSpaceLeft();
    if (!left)
        return true;
    // The 8 MiB here stand in only when the default thread attributes cannot be read; otherwise
    // the stack size that new threads really get replaces them.
    std::size_t stack = std::size_t(8) << 20;
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
    }
    std::size_t const cores = zarn::os::usableCpuCount();
    // A base of 256 MiB plus, for each usable core, one stack and 64 MiB. With 8 cores and 8 MiB
    // stacks that is 256 + 8 * 72 = 832 MiB.
    std::size_t const needed = (std::size_t(256) << 20) + cores * (stack + (std::size_t(64) << 20));
    return *left >= needed;
}

} // namespace

void Context::readDriverNumbers(const std::string& driverVersion, int& major, int& minor)
{
    // sscanf leaves a number it cannot match untouched, so both are zeroed first. "1348.5 (VM)" is
    // cut to "1348.5" and gives 1348 and 5; "1348" gives 1348 and 0. Without a space, find returns
    // npos and the whole text is kept.
    major = 0;
    minor = 0;
    const std::string head = driverVersion.substr(0, driverVersion.find(' '));
    std::sscanf(head.c_str(), "%d.%d", &major, &minor);
}

namespace {

void logQueryFailure(cl_int status)
{
    Logger::Instance().log(1, "OpenCL Error: '%s' returned %d!", Context::print_err(status), status);
}

} // namespace

// Reads a platform text of at most limit bytes, terminator included. A longer text makes the query
// fail, and a failed query reads as an empty string, so callers cannot tell it from an empty
// answer.
std::string Context::platformText(cl_platform_id platform, cl_platform_info what, std::size_t limit) const
{
    std::vector<char> buffer(limit + 1, '\0');
    if (oclApi.clGetPlatformInfo(platform, what, limit, buffer.data(), nullptr) != CL_SUCCESS)
        return std::string();
    return std::string(buffer.data());
}

// The device counterpart of platformText, with the same limit and the same empty result on
// failure.
std::string Context::deviceText(cl_device_id device, cl_device_info what, std::size_t limit) const
{
    std::vector<char> buffer(limit + 1, '\0');
    if (oclApi.clGetDeviceInfo(device, what, limit, buffer.data(), nullptr) != CL_SUCCESS)
        return std::string();
    return std::string(buffer.data());
}

// Appends the usable devices of one type on one platform to the device list. False means the
// platform has none of that type or would not list them; true means only that they were examined,
// even if each was turned away.
bool Context::gatherDevicesOfType(cl_platform_id platform, cl_device_type type)
{
    cl_uint count = 0;
    // OpenCL reports a platform without such devices as an error (CL_DEVICE_NOT_FOUND), so this is
    // an ordinary outcome and is not logged.
    if (oclApi.clGetDeviceIDs(platform, type, 0, nullptr, &count) != CL_SUCCESS || count == 0)
        return false;
    std::vector<cl_device_id> devices(count);
    if (oclApi.clGetDeviceIDs(platform, type, count, devices.data(), nullptr) != CL_SUCCESS)
        return false;
    const char* kind = type == CL_DEVICE_TYPE_CPU ? "CPU" : "GPU";
    for (cl_device_id device : devices) {
        CL_DEVICE_ID_NAME record;
        // The type is the one asked for, not one read back from the device. The CPU and GPU
        // choices later test this field.
        record.deviceType = type;
        record.deviceId = device;
        record.platformId = platform;
        // The first call asks only for the length, terminator included, and the second fetches the
        // text with exactly that limit. If the length query fails the platform name stays empty.
        std::size_t size = 0;
        if (oclApi.clGetPlatformInfo(platform, CL_PLATFORM_NAME, 0, nullptr, &size) == CL_SUCCESS)
            record.platformName = platformText(platform, CL_PLATFORM_NAME, size);
        // The status is not tested here. A query failing before the memory size is reached leaves
        // globalMemSize at 0, and the memory test below then turns the device away.
        getDeviceInfo(record, device);
        printDeviceInfo(device, true);
        // Shortened to 32 bits for the log text only; the record keeps the full handle.
        const unsigned handle = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(device));
        const char* name = record.name.c_str();
        const char* platformName = record.platformName.c_str();
        Logger& log = Logger::Instance();
        if (isOpenCLPlatform1_0(record)) {
            log.log(8,
                    "%s CLDEVICE: Ignoring incompatible 0x%08X %s platform: %s.  Does not support OpenCL "
                    "V1.1 (or "
                    "later).",
                    kind, handle, name, platformName);
        } else if (!isCompatibleOpenCLGpu(record)) {
            log.log(
                8,
                "%s CLDEVICE: Ignoring incompatible 0x%08X %s platform: %s.  Intel OpenCL is not supported.",
                kind, handle, name, platformName);
        } else if (record.globalMemSize > 2147483647ull) {
            // More than 2147483647 bytes means at least 2 GiB exactly. A device reporting
            // 2147483648 is added, one reporting a byte less is ignored.
            log.log(8, "%s CLDEVICE: Adding 0x%08X %s platform: %s", kind, handle, name, platformName);
            deviceList.push_back(record);
        } else {
            log.log(8,
                    "%s CLDEVICE: Ignoring incompatible 0x%08X %s platform: %s.  Does not have enough RAM.  "
                    "2GB of "
                    "ram is the minimum required.",
                    kind, handle, name, platformName);
        }
    }
    return true;
}

// Rebuilds the device list from nothing. False means discovery stopped early with an empty list;
// true means the platforms were walked, which can still leave the list empty. Callers must
// therefore check the list as well as the result.
bool Context::initPreContextInfo(bool report)
{
    Logger& log = Logger::Instance();
    if (!apiReady) {
        log.log(4, "Error: OpenCL API not setup!\n");
        return false;
    }
    deviceList.clear();
    // Must come before the first driver call, since it is that call which may start the driver's
    // threads.
    if (!roomForDriver()) {
        log.log(2, "The address space left is too small for the OpenCL driver: OpenCL is not used.");
        return false;
    }
    log.log(8, "Entering first CL initialization.");
    cl_platform_id first = nullptr;
    cl_uint count = 0;
    cl_int status = CL_SUCCESS;
    try {
        // Although there is room for only one handle, count receives the number of platforms
        // available, which sizes the full query below. The catch turns a C++ exception thrown by
        // the driver into a plain failure.
        status = oclApi.clGetPlatformIDs(1, &first, &count);
    } catch (...) {
        log.log(1, "Error: The OpenCL driver on this machine is not working! \n");
        return false;
    }
    if (status != CL_SUCCESS) {
        log.log(4, "Error: Failed to get a CL platform!\n");
        return false;
    }
    log.log(8, "Exiting first CL initialization.");
    if (count == 0) {
        log.log(4, "There are no OpenCL platforms.");
        return false;
    }
    std::vector<cl_platform_id> platforms(count);
    if (oclApi.clGetPlatformIDs(count, platforms.data(), nullptr) != CL_SUCCESS) {
        log.log(4, "Error: Failed to get a CL platform IDs!\n");
        return false;
    }
    for (cl_platform_id platform : platforms) {
        // The result is ignored on purpose of the walk: a platform without GPUs may still offer
        // CPUs, and the next platform is examined either way. GPUs of a platform come before its
        // CPUs in the list.
        gatherDevicesOfType(platform, CL_DEVICE_TYPE_GPU);
        if (includeCPUDevices)
            gatherDevicesOfType(platform, CL_DEVICE_TYPE_CPU);
    }
    if (report)
        display_info();
    // Set only after the whole walk, so the name list and the CPU choice do not gather again, even
    // when no device was accepted.
    deviceListReady = true;
    return true;
}

// Fills the record field by field and stops at the first query that fails, logging it and
// returning its status. Fields read before that keep their values and later ones keep what the
// caller's record held. The device type, handle and platform fields are left to the caller.
cl_int Context::getDeviceInfo(CL_DEVICE_ID_NAME& record, cl_device_id device)
{
    auto text = [&](cl_device_info what, std::string& out) {
        std::vector<char> buffer(textBufferSize + 1, '\0');
        cl_int status = oclApi.clGetDeviceInfo(device, what, textBufferSize, buffer.data(), nullptr);
        if (status == CL_SUCCESS)
            out = buffer.data();
        return status;
    };
    // The size passed is that of the variable, so its type must match what OpenCL returns for the
    // query: cl_uint, cl_ulong, size_t or cl_bool.
    auto value = [&](cl_device_info what, auto& out) {
        return oclApi.clGetDeviceInfo(device, what, sizeof(out), &out, nullptr);
    };
    cl_int status = CL_SUCCESS;
    // Remembers the status as a side effect, so that the bare "return status" after a failed test
    // returns the right code. Chained with ||, it also keeps the remaining queries from running.
    auto failed = [&](cl_int s) {
        status = s;
        if (s != CL_SUCCESS)
            logQueryFailure(s);
        return s != CL_SUCCESS;
    };
    cl_uint u32 = 0;
    cl_ulong u64 = 0;
    std::size_t sz = 0;
    if (failed(text(CL_DEVICE_NAME, record.name)) || failed(text(CL_DEVICE_VENDOR, record.vendor)) ||
        failed(text(CL_DEVICE_VERSION, record.deviceVersion)) ||
        failed(text(CL_DRIVER_VERSION, record.driverVersion)))
        return status;
    if (failed(value(CL_DEVICE_MAX_COMPUTE_UNITS, u32)))
        return status;
    record.computeUnits = u32;
    if (failed(value(CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS, u32)))
        return status;
    record.maxWorkItemDimensions = u32;
    if (failed(value(CL_DEVICE_MAX_WORK_GROUP_SIZE, sz)))
        return status;
    record.maxWorkGroupSize = sz;
    // Starts at the device's own limit, so the field has a usable value before a kernel has been
    // created.
    record.kernelWorkGroupSize = sz;
    {
        // The driver writes one size per dimension and rejects a smaller buffer, so the vector
        // follows the reported dimension count, with at least one element. The record holds three:
        // a device with 2 dimensions gives its two sizes and then 0, and sizes beyond the third
        // are dropped.
        std::vector<std::size_t> sizes(record.maxWorkItemDimensions > 0 ? record.maxWorkItemDimensions : 1,
                                       0);
        if (failed(oclApi.clGetDeviceInfo(device, CL_DEVICE_MAX_WORK_ITEM_SIZES,
                                          sizes.size() * sizeof(std::size_t), sizes.data(), nullptr)))
            return status;
        for (std::size_t i = 0; i < 3; ++i)
            record.maxWorkItemSizes[i] = i < sizes.size() && i < record.maxWorkItemDimensions ? sizes[i] : 0;
    }
    if (failed(value(CL_DEVICE_MAX_CLOCK_FREQUENCY, u32)))
        return status;
    record.maxClockFrequency = u32;
    if (failed(value(CL_DEVICE_LOCAL_MEM_SIZE, u64)))
        return status;
    record.localMemSize = u64;
    if (failed(value(CL_DEVICE_GLOBAL_MEM_SIZE, u64)))
        return status;
    record.globalMemSize = u64;
    if (failed(value(CL_DEVICE_MAX_MEM_ALLOC_SIZE, u64)))
        return status;
    record.maxMemAllocSize = u64;
    if (failed(value(CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE, u64)))
        return status;
    record.maxConstantBufferSize = u64;
    if (failed(value(CL_DEVICE_MEM_BASE_ADDR_ALIGN, u32)))
        return status;
    record.memBaseAddrAlign = u32;
    cl_bool images = CL_FALSE;
    if (failed(value(CL_DEVICE_IMAGE_SUPPORT, images)))
        return status;
    record.imageSupport = images;
    // A device without images is a success, not an error. Its image limits are set to 0 and the
    // image queries are skipped.
    if (!images) {
        record.image2dMaxWidth = record.image2dMaxHeight = 0;
        record.image3dMaxWidth = record.image3dMaxHeight = record.image3dMaxDepth = 0;
        return CL_SUCCESS;
    }
    if (failed(value(CL_DEVICE_IMAGE2D_MAX_WIDTH, record.image2dMaxWidth)) ||
        failed(value(CL_DEVICE_IMAGE2D_MAX_HEIGHT, record.image2dMaxHeight)) ||
        failed(value(CL_DEVICE_IMAGE3D_MAX_WIDTH, record.image3dMaxWidth)) ||
        failed(value(CL_DEVICE_IMAGE3D_MAX_HEIGHT, record.image3dMaxHeight)) ||
        failed(value(CL_DEVICE_IMAGE3D_MAX_DEPTH, record.image3dMaxDepth)))
        return status;
    return CL_SUCCESS;
}

// Logs a device from a fresh query rather than from a list record, so it also works for devices
// that were never accepted. The identifying texts go out at level 8; the limits go there only when
// detailed, otherwise at level 11.
cl_int Context::printDeviceInfo(cl_device_id device, bool detailed)
{
    Logger& log = Logger::Instance();
    log.log(8, "  -- CL_DEVICE ID: %p --", static_cast<void*>(device));
    CL_DEVICE_ID_NAME r;
    const cl_int status = getDeviceInfo(r, device);
    if (status != CL_SUCCESS)
        return status;
    const std::string first = "  CL_DEVICE_NAME = " + r.name + "\n  CL_DEVICE_VENDOR = " + r.vendor +
                              "\n  CL_DEVICE_VERSION = " + r.deviceVersion +
                              "\n  CL_DRIVER_VERSION = " + r.driverVersion;
    log.log(8, "%s", first.c_str());
    std::ostringstream second;
    second << "  CL_DEVICE_MAX_COMPUTE_UNITS = " << r.computeUnits
           << "\n  CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS = " << r.maxWorkItemDimensions
           << "\n  CL_DEVICE_MAX_WORK_GROUP_SIZE = " << r.maxWorkGroupSize
           << "\n  CL_DEVICE_MAX_WORK_ITEM_SIZES = " << r.maxWorkItemSizes[0];
    if (r.maxWorkItemDimensions == 2)
        second << " " << r.maxWorkItemSizes[1];
    else if (r.maxWorkItemDimensions == 3)
        second << " " << r.maxWorkItemSizes[1] << " " << r.maxWorkItemSizes[2];
    second << "\n  CL_DEVICE_MAX_CLOCK_FREQUENCY = " << r.maxClockFrequency
           << "\n  CL_DEVICE_LOCAL_MEM_SIZE = " << r.localMemSize
           << "\n  CL_DEVICE_GLOBAL_MEM_SIZE = " << r.globalMemSize
           << "\n  CL_DEVICE_MAX_MEM_ALLOC_SIZE = " << r.maxMemAllocSize
           << "\n  CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE = " << r.maxConstantBufferSize
           << "\n  CL_DEVICE_MEM_BASE_ADDR_ALIGN = " << r.memBaseAddrAlign
           << "\n  CL_DEVICE_IMAGE_SUPPORT = " << r.imageSupport;
    if (r.imageSupport)
        second << "\n  CL_DEVICE_IMAGE2D_MAX_WIDTH = " << r.image2dMaxWidth
               << "\n  CL_DEVICE_IMAGE2D_MAX_HEIGHT = " << r.image2dMaxHeight
               << "\n  CL_DEVICE_IMAGE3D_MAX_WIDTH = " << r.image3dMaxWidth
               << "\n  CL_DEVICE_IMAGE3D_MAX_HEIGHT = " << r.image3dMaxHeight
               << "\n  CL_DEVICE_IMAGE3D_MAX_DEPTH = " << r.image3dMaxDepth;
    log.log(detailed ? 8 : 11, "%s", second.str().c_str());
    return CL_SUCCESS;
}

// Logs the platforms and their devices without touching the device list. A failed platform query
// ends the report with its status, while a platform whose devices cannot be listed is shown with
// none.
cl_int Context::display_info()
{
    Logger& log = Logger::Instance();
    cl_uint count = 0;
    cl_int status = oclApi.clGetPlatformIDs(0, nullptr, &count);
    if (status != CL_SUCCESS) {
        log.log(2, "Warning: Failed to get a CL platform!");
        return status;
    }
    std::vector<cl_platform_id> platforms(count);
    status = oclApi.clGetPlatformIDs(count, platforms.data(), nullptr);
    if (status != CL_SUCCESS) {
        log.log(2, "Warning: Failed to get a CL platform IDs!");
        return status;
    }
    log.log(8, "=== %d OpenCL platform(s) found: ===", static_cast<int>(count));
    for (cl_uint i = 0; i < count; ++i) {
        log.log(8, "  -- %d --", static_cast<int>(i));
        const std::pair<cl_platform_info, const char*> fields[] = {
            {CL_PLATFORM_PROFILE, "  PROFILE = %s"},
            {CL_PLATFORM_VERSION, "  VERSION = %s"},
            {CL_PLATFORM_NAME, "  NAME = %s"},
            {CL_PLATFORM_VENDOR, "  VENDOR = %s"},
            {CL_PLATFORM_EXTENSIONS, "  EXTENSIONS = %s"}};
        for (const auto& field : fields) {
            std::vector<char> buffer(textBufferSize + 1, '\0');
            status =
                oclApi.clGetPlatformInfo(platforms[i], field.first, textBufferSize, buffer.data(), nullptr);
            if (status != CL_SUCCESS) {
                logQueryFailure(status);
                return status;
            }
            log.log(8, field.second, buffer.data());
        }
        log.log(8, " \n");
        cl_device_id devices[128];
        cl_uint found = 0;
        const cl_device_type types = CL_DEVICE_TYPE_GPU | (includeCPUDevices ? CL_DEVICE_TYPE_CPU : 0);
        if (oclApi.clGetDeviceIDs(platforms[i], types, 128, devices, &found) != CL_SUCCESS)
            found = 0;
        log.log(8, "=== %d OpenCL device(s) found on platform:", static_cast<int>(found));
        // The driver sets found to the number of devices available, which may exceed the 128
        // handles the array holds, hence the second bound.
        for (cl_uint k = 0; k < found && k < 128; ++k)
            printDeviceInfo(devices[k], false);
    }
    return CL_SUCCESS;
}

// Asks the driver again through the handles in the record instead of using its stored texts. One
// match among the three answers is enough; a query that fails reads as empty and so does not count
// as version 1.0.
bool Context::isOpenCLPlatform1_0(CL_DEVICE_ID_NAME record) const
{
    // The operating-system special case of another platform never applies here.
    return platformText(record.platformId, CL_PLATFORM_VERSION, 256).find("OpenCL 1.0") !=
               std::string::npos ||
           deviceText(record.deviceId, CL_DEVICE_VERSION, 256).find("OpenCL 1.0") != std::string::npos ||
           deviceText(record.deviceId, CL_DEVICE_OPENCL_C_VERSION, 256).find("OpenCL 1.0") !=
               std::string::npos;
}

bool Context::isOpenCLPlatform1_0() const
{
    return isOpenCLPlatform1_0(chosenDevice);
}

// Looks in the name, vendor, platform name and device version, ignoring case. The driver version
// is not searched.
bool Context::existsInOpenCLDeviceInfo(CL_DEVICE_ID_NAME record, std::string text) const
{
    return containsNoCase(record.name, text) || containsNoCase(record.vendor, text) ||
           containsNoCase(record.platformName, text) || containsNoCase(record.deviceVersion, text);
}

// Turns away Intel graphics outside the accepted families. "Intel(R) UHD Graphics 630" passes,
// while "Intel(R) HD Graphics 530" reaches the end and is refused.
bool Context::isCompatibleOpenCLGpu(CL_DEVICE_ID_NAME record) const
{
    // The two words may sit in different fields, such as the vendor and the name. A device lacking
    // either one, like a GPU of another maker, is accepted at once.
    if (!existsInOpenCLDeviceInfo(record, "intel") || !existsInOpenCLDeviceInfo(record, "Graphics"))
        return true;
    // This test and the one for UHD look only at the device name and respect case, unlike the
    // searches through existsInOpenCLDeviceInfo.
    if (record.name.find("Iris") != std::string::npos)
        return true;
    if (existsInOpenCLDeviceInfo(record, "Xe Graphics") ||
        existsInOpenCLDeviceInfo(record, "Xe MAX Graphics") || existsInOpenCLDeviceInfo(record, "Arc"))
        return true;
    if (record.name.find("UHD Graphics") != std::string::npos)
        return true;
    Logger::Instance().log(8, "Found an Intel HD Graphics GPU, but not a supported model.");
    return false;
}

// Gathers the devices first if that has not been done. The names keep the order of the device
// list, so a position here is also an index there.
std::vector<std::string> Context::getListOfDeviceNames()
{
    if (!deviceListReady)
        initPreContextInfo(false);
    std::vector<std::string> names;
    for (const CL_DEVICE_ID_NAME& r : deviceList)
        names.push_back(r.name);
    return names;
}

// Index of the first CPU in the device list, or -1 when there is none; gathers the devices first
// if needed.
int Context::getCPUChoice()
{
    if (!deviceListReady)
        initPreContextInfo(false);
    for (std::size_t i = 0; i < deviceList.size(); ++i)
        if (deviceList[i].deviceType & CL_DEVICE_TYPE_CPU)
            return static_cast<int>(i);
    return -1;
}

// Works on the list as it stands and does not gather it, so discovery must have run before; an
// empty list gives -1.
int Context::getGPUChoiceWithMaxComputeUnits()
{
    int best = -1;
    std::uint32_t most = 0;
    for (std::size_t i = 0; i < deviceList.size(); ++i) {
        const CL_DEVICE_ID_NAME& r = deviceList[i];
        // The strict comparison lets the earlier device win a tie: units of 16, 32 and 32 give
        // index 1. A GPU reporting 0 units is never chosen.
        if ((r.deviceType & CL_DEVICE_TYPE_GPU) && r.computeUnits > most) {
            most = r.computeUnits;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Asks the driver about the chosen device each time instead of reading its record; a failed query
// counts as no support.
bool Context::supportsCLImage() const
{
    cl_bool support = CL_FALSE;
    if (oclApi.clGetDeviceInfo(chosenDevice.deviceId, CL_DEVICE_IMAGE_SUPPORT, sizeof(support), &support,
                               nullptr) != CL_SUCCESS)
        return false;
    return support != CL_FALSE;
}

// Last test before the chosen device is put to work, so chosenDevice must already be filled in.
// Each refusal is logged with its reason. On success the request may come back with its
// optimization setting changed.
bool Context::acceptChosenDevice(ContextOptions& requested)
{
    Logger& log = Logger::Instance();
    const std::string label = " (" + chosenDevice.name + ")";
    if (chosenDevice.imageSupport == 0) {
        log.log(1, "This%s does not support OpenCL.", label.c_str());
        return false;
    }
    if (!isCompatibleOpenCLGpu(chosenDevice)) {
        log.log(1, "This software does not support Intel devices for OpenCL%s.", label.c_str());
        return false;
    }
    if (isOpenCLPlatform1_0()) {
        log.log(1,
                "OpenCL 1.1 or higher is required to use OpenCL Features.  Your card%s is reporting that it "
                "is only "
                "OpenCL 1.0 compatible.",
                label.c_str());
        return false;
    }
    // This limit is 2038 MiB, 10 MiB below the 2 GiB asked for when the list is gathered, so a
    // device that passed there with the same figure passes here too.
    if (chosenDevice.globalMemSize < 2136997888ull) {
        log.log(1, "Card selected%s for OCL does not have enough RAM.  2GB of ram is the minimum required.",
                label.c_str());
        return false;
    }
    if (chosenDevice.platformName == "AMD Accelerated Parallel Processing" && chosenDevice.name == "Tahiti") {
        int major = 0, minor = 0;
        readDriverNumbers(chosenDevice.driverVersion, major, minor);
        // Driver 1348.4 still disables optimization and 1348.5 does not. A version text without
        // readable numbers gives 0.0 and so disables it as well.
        if (major < 1348 || (major == 1348 && minor <= 4)) {
            log.log(1,
                    "OpenCL Optimization Disabled.  Please update to AMD Catalyst 13.12 or Better for Radeon "
                    "cards, or AMD FirePro Control Center 13.251 or greater for FirePro cards.");
            requested.optimizationDisabled = true;
        } else {
            // For this device the driver version alone decides, overwriting what the caller asked
            // for. For other devices the caller's setting is left as it was.
            requested.optimizationDisabled = false;
        }
    }
    return true;
}

} // namespace OpenCL
