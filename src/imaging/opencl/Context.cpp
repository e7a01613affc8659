/*
 * Owns the OpenCL state of one chosen device: context, command queues, kernels, programs and
 * source store. enable matches the request against the device list and builds these in order of
 * dependence; releaseResources takes them down again, users before the things they use, and serves
 * disable, the destructor and a repeated enable. The debayer object stands apart: it is one per
 * process behind its own mutex, and does not end with a context. Programs are held by shared
 * pointers in a dictionary with its own lock.
 */
#include "imaging/opencl/Context.h"

#include "core/Logger.h"
#include "decode/sdk/ZARNCL.h"
#include "imaging/core/JobQueue.h"
#include "imaging/core/LoggerLifetime.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/OpenCLDeviceCache.h"
#include "imaging/opencl/OpenCLMemoryManager.h"

namespace OpenCL {

namespace {

// The mutex guards both the object and the function table it is created from.
struct DebayerObject
{
    std::mutex mutex;
    boost::shared_ptr<K7QSDK::ZARNCL> object;
    K7QSDK::EXT_OCLAPI_1_1 table;
};

DebayerObject& debayer()
{
    static DebayerObject instance;
    return instance;
}

// Called with the debayer mutex held.
void createDebayerLocked(DebayerObject& d, const std::string& folder)
{
    // The first creation wins: a later call with another folder keeps the existing object until
    // deleteZARNCL drops it.
    if (d.object)
        return;
    OpenCLMemoryManager::instance().getOpenCLApi(d.table);
    d.object.reset(new K7QSDK::ZARNCL(d.table, folder.c_str()));
}

const char* channelOrderName(cl_channel_order order)
{
    static const char* names[] = {"CL_R",    "CL_A",    "CL_RG",   "CL_RA",        "CL_RGB",
                                  "CL_RGBA", "CL_BGRA", "CL_ARGB", "CL_INTENSITY", "CL_LUMINANCE",
                                  "CL_Rx",   "CL_RGx",  "CL_RGBx"};
    // The names follow the consecutive values of the OpenCL header, so the distance from CL_R is
    // the index: CL_RGBA lies 5 above it and finds entry 5. Orders outside this run, such as the
    // depth formats, must be caught here or they would read past the table.
    if (order < CL_R || order > CL_RGBx)
        return "(UNKNOWN)";
    return names[order - CL_R];
}

const char* channelTypeName(cl_channel_type type)
{
    static const char* names[] = {"CL_SNORM_INT8",       "CL_SNORM_INT16",     "CL_UNORM_INT8",
                                  "CL_UNORM_INT16",      "CL_UNORM_SHORT_565", "CL_UNORM_SHORT_555",
                                  "CL_UNORM_INT_101010", "CL_SIGNED_INT8",     "CL_SIGNED_INT16",
                                  "CL_SIGNED_INT32",     "CL_UNSIGNED_INT8",   "CL_UNSIGNED_INT16",
                                  "CL_UNSIGNED_INT32",   "CL_HALF_FLOAT",      "CL_FLOAT"};
    // Same scheme as the channel orders: CL_HALF_FLOAT lies 13 above CL_SNORM_INT8 and finds entry
    // 13.
    if (type < CL_SNORM_INT8 || type > CL_FLOAT)
        return "(UNKNOWN)";
    return names[type - CL_SNORM_INT8];
}

} // namespace

const char* Context::print_err(int status)
{
    static const char* texts[63] = {
        "Invalid mip-map level",           // -62
        "Invalid buffer size",             // -61
        "Invalid OpenGL object",           // -60
        "Invalid operation",               // -59
        "Invalid event",                   // -58
        "Invalid event wait list",         // -57
        "Invalid global offset",           // -56
        "Invalid work item size",          // -55
        "Invalid work group size",         // -54
        "Invalid work dimension",          // -53
        "Invalid kernel arguments",        // -52
        "Invalid argument size",           // -51
        "Invalid argument value",          // -50
        "Invalid argument index",          // -49
        "Invalid kernel",                  // -48
        "Invalid kernel definition",       // -47
        "Invalid kernel name",             // -46
        "Invalid program executable",      // -45
        "Invalid program",                 // -44
        "Invalid build options",           // -43
        "Invalid binary",                  // -42
        "Invalid sampler",                 // -41
        "Invalid image size",              // -40
        "Invalid image format descriptor", // -39
        "Invalid memory object",           // -38
        "Invalid host pointer",            // -37
        "Invalid command queue",           // -36
        "Invalid queue properties",        // -35
        "Invalid context",                 // -34
        "Invalid device",                  // -33
        "Invalid platform",                // -32
        "Invalid device type",             // -31
        "Invalid value",                   // -30
        "Unknown",
        "Unknown",
        "Unknown",
        "Unknown",
        "Unknown",
        "Unknown",
        "Unknown",
        "Unknown",
        "Unknown",
        "Unknown",
        "Unknown",
        "Unknown",
        "Unknown",
        "Unknown",
        "Unknown",
        "Unknown",
        "Unknown",                             // -29..-13
        "Map failure",                         // -12
        "Program build failure",               // -11
        "Image format not supported",          // -10
        "Image format mismatch",               // -9
        "Memory copy overlap",                 // -8
        "Profiling information not available", // -7
        "Out of host memory",                  // -6
        "Out of resources",                    // -5
        "Memory object allocation failure",    // -4
        "Compiler not available",              // -3
        "Device not available",                // -2
        "Device not found.",                   // -1
        "Success!",                            // 0
    };
    // Shifts -62..0 onto 0..62: -5 becomes 57, "Out of resources". Positive codes and those below
    // -62, where vendor and extension errors lie, fall outside and give "Unknown".
    const int index = status + 62;
    if (index < 0 || index > 62)
        return "Unknown";
    return texts[index];
}

Context::KERNEL::~KERNEL()
{
    // The release goes through the owning Context's function table, so a KERNEL must be destroyed
    // while that Context still exists.
    if (kernel && context && context->oclApi.clReleaseKernel)
        context->oclApi.clReleaseKernel(kernel);
    kernel = nullptr;
}

Context::PROGRAM::~PROGRAM()
{
    // A program can be dropped during process exit, after the logger is gone, so the logger is
    // asked for first.
    if (!name.empty() && ZarnImageProcessing::loggerAlive())
        Logger::Instance().log(11, "Releasing CL Program %s", name.c_str());
    if (program && context && context->oclApi.clReleaseProgram)
        context->oclApi.clReleaseProgram(program);
    program = nullptr;
}

Context::CONTEXT::~CONTEXT()
{
    const bool logging = ZarnImageProcessing::loggerAlive();
    if (logging)
        Logger::Instance().log(11, "Releasing CL Context %p", static_cast<void*>(handle));
    if (!handle)
        return;
    if (logging)
        Logger::Instance().log(11, "Releasing CL Context %p", static_cast<void*>(handle));
    owner.oclApi.clReleaseContext(handle);
    handle = nullptr;
}

Context::Context(std::string version, OCLAPI::Resolver resolver)
    : oclApi(std::move(resolver)), versionText(std::move(version))
{
    ZarnImageProcessing::loggerAlive();
    // Failing to load the library does not fail construction; the outcome is just kept in
    // apiReady.
    apiReady = oclApi.loadLibrary();
}

Context::~Context()
{
    releaseResources();
}

bool Context::enable(ContextOptions& requested)
{
    // Done before anything else so that the cache folder reaches the debayer object; getZARNCL
    // would otherwise create it with an empty folder. It stays even if the rest of enable fails.
    initZARNCL(requested.cacheFolder);
    // A second enable starts from nothing: the old queues, kernels and context go before a device
    // is chosen again.
    if (enabled)
        releaseResources();
    if (!initialize(requested))
        return false;
    enabled = true;
    return true;
}

void Context::disable()
{
    enabled = false;
    releaseResources();
}

bool Context::initialize(ContextOptions& requested)
{
    // The device list is read once and reused by later calls.
    if (!deviceListReady && !initPreContextInfo(false))
        return false;
    if (deviceList.empty())
        return false;
    const CL_DEVICE_ID_NAME* match = nullptr;
    // Both ids have to match; a request for a device that is not in the list fails without
    // touching chosenDevice.
    for (const CL_DEVICE_ID_NAME& record : deviceList)
        if (record.platformId == requested.platformId && record.deviceId == requested.deviceId) {
            match = &record;
            break;
        }
    if (!match)
        return false;
    chosenDevice = *match;
    if (!acceptChosenDevice(requested))
        return false;

    clContext = getOpenCLContext(nullptr, nullptr);
    if (!clContext) {
        Logger::Instance().log(4, "Unable to acquire an OpenCL Context");
        // Wakes threads waiting on this signal, since no stream will start after this failure.
        std::lock_guard<std::mutex> lock(threadStartMutex);
        threadStartSignal.notify_all();
        return false;
    }
    printDeviceInfo(chosenDevice.deviceId, false);
    logSupportedImageFormats();
    // From here on the order matters: the pool is looked up by the context, so the context has to
    // exist already.
    memoryPool = OpenCLMemoryManager::instance().getMemoryPool(clContext);
    deviceCache = std::make_unique<OpenCLDeviceCache>(this, 10);
    // A queue count of 0 is valid and gives a context without a first stream.
    if (requested.queueCount != 0 && !startStream0())
        return false;
    kernelStore = std::make_unique<CLStore>(storeKey, requested.kernelFolders, ".cl");
    options = requested;
    return true;
}

void Context::logSupportedImageFormats()
{
    // Emptied first, so enabling again does not list the formats of the former device too.
    imageFormats.clear();
    if (!oclApi.clGetSupportedImageFormats)
        return;
    cl_image_format formats[256];
    cl_uint count = 0;
    if (oclApi.clGetSupportedImageFormats(clContext, CL_MEM_READ_WRITE, CL_MEM_OBJECT_IMAGE2D, 256, formats,
                                          &count) != CL_SUCCESS)
        return;
    Logger::Instance().log(11, "=== %d supported OpenCL image formats:", static_cast<int>(count));
    // The driver reports how many formats exist, which can exceed the 256 it was allowed to write.
    // With a count of 300 the loop stops at 256, the end of the array.
    for (cl_uint i = 0; i < count && i < 256; ++i) {
        Logger::Instance().log(11, "  order: %s, data type: %s",
                               channelOrderName(formats[i].image_channel_order),
                               channelTypeName(formats[i].image_channel_data_type));
        imageFormats.push_back(formats[i]);
    }
}

cl_image_format Context::resolveImageFormat(cl_image_format format) const
{
    // These two orders are optional for a device, so they are looked up among the formats it
    // reported; other orders pass unchecked. {CL_LUMINANCE, CL_FLOAT} becomes {CL_R, CL_FLOAT}
    // when it is not listed, and also when the list is empty.
    if (format.image_channel_order != CL_INTENSITY && format.image_channel_order != CL_LUMINANCE)
        return format;
    for (const cl_image_format& f : imageFormats)
        if (f.image_channel_order == format.image_channel_order &&
            f.image_channel_data_type == format.image_channel_data_type)
            return format;
    // One channel of the same type; kernels read it from .x.
    return cl_image_format{CL_R, format.image_channel_data_type};
}

void Context::releaseResources()
{
    // Ended first, because actions still running could use the kernels, programs and queues
    // released below.
    for (auto& queue : actionQueues)
        queue->endAndWait();
    actionQueues.clear();
    {
        std::lock_guard<std::mutex> lock(kernelTableMutex);
        // Kernels go before the programs they were created from.
        kernelTable.clear();
    }
    programDictionary.clear();
    deviceCache.reset();
    {
        std::lock_guard<std::mutex> lock(streamMutex);
        for (STREAM& s : streams) {
            if (!s.queue)
                continue;
            if (ZarnImageProcessing::loggerAlive())
                Logger::Instance().log(11, "Releasing CL command queue: %p", static_cast<void*>(s.queue));
            // Hands commands still held in the queue to the device before the reference is given
            // up; clFlush does not wait for them to finish.
            oclApi.clFlush(s.queue);
            oclApi.clReleaseCommandQueue(s.queue);
            s.queue = nullptr;
        }
    }
    kernelStore.reset();
    {
        std::lock_guard<std::mutex> lock(streamMutex);
        // The list is emptied and enabled cleared under one lock, so a thread woken by the signal
        // below sees both changes together.
        streams.clear();
        enabled = false;
    }
    streamFreed.notify_all();
    // The null test and the reset make a second call harmless, as when disable is followed by the
    // destructor.
    if (clContext) {
        if (ZarnImageProcessing::loggerAlive())
            Logger::Instance().log(11, "Releasing CL Context: %p\n", static_cast<void*>(clContext));
        oclApi.clReleaseContext(clContext);
        clContext = nullptr;
    }
}

cl_context Context::getOpenCLContext(void* a, void* b)
{
    // The arguments matter only as a switch: unless both are non-null, an existing context is
    // handed back.
    if (clContext && !(a && b))
        return clContext;
    // A list of key and value pairs that OpenCL reads up to the closing 0.
    cl_context_properties properties[] = {
        CL_CONTEXT_PLATFORM, reinterpret_cast<cl_context_properties>(chosenDevice.platformId), 0};
    cl_int status = CL_SUCCESS;
    cl_device_id device = chosenDevice.deviceId;
    cl_context handle = oclApi.clCreateContext(properties, 1, &device, nullptr, nullptr, &status);
    if (!handle) {
        Logger::Instance().log(4,
                               "Error: Failed to create an opencl context! Please check the system tab under "
                               "preferences to ensure you have the correct hardware chosen.\n");
        return nullptr;
    }
    if (status != CL_SUCCESS) {
        Logger::Instance().log(4,
                               "Error: Failed to create an opencl context! Please check the system tab under "
                               "preferences to ensure you have the correct hardware chosen. %s\n",
                               print_err(status));
        return nullptr;
    }
    Logger::Instance().log(11,
                           "OpenCL Context using device: %p\t\nVendor: %s\n\tName: %s\n\tDevice Type: "
                           "0x%.8lx\n\tDevice Version: %s\n\tPlatform: %s (%p)\n\tDriver Version: %s",
                           static_cast<void*>(chosenDevice.deviceId), chosenDevice.vendor.c_str(),
                           chosenDevice.name.c_str(), static_cast<unsigned long>(chosenDevice.deviceType),
                           chosenDevice.deviceVersion.c_str(), chosenDevice.platformName.c_str(),
                           static_cast<void*>(chosenDevice.platformId), chosenDevice.driverVersion.c_str());
    // Kept as a member, so the next call with null arguments returns this handle and
    // releaseResources can free it.
    clContext = handle;
    return handle;
}

void Context::initZARNCL(const std::string& folder)
{
    DebayerObject& d = debayer();
    std::lock_guard<std::mutex> lock(d.mutex);
    createDebayerLocked(d, folder);
}

boost::shared_ptr<K7QSDK::ZARNCL> Context::getZARNCL()
{
    DebayerObject& d = debayer();
    std::lock_guard<std::mutex> lock(d.mutex);
    createDebayerLocked(d, std::string());
    // The caller gets a share of the object, so it stays usable after deleteZARNCL until that
    // share is dropped.
    return d.object;
}

void Context::deleteZARNCL()
{
    // Declared outside the locked block on purpose: the object, if this was its last owner, is
    // destroyed after the mutex is released, and a slow destructor does not block other callers.
    boost::shared_ptr<K7QSDK::ZARNCL> dropped;
    {
        DebayerObject& d = debayer();
        std::lock_guard<std::mutex> lock(d.mutex);
        dropped.swap(d.object);
    }
}

// --- program dictionary
// ----------------------------------------------------------------------------------------

void Context::ProgramDictionary::addProgram(const std::string& name, PROGRAM* record)
{
    // Takes ownership of the record; the caller must not delete it.
    boost::shared_ptr<PROGRAM> owned(record);
    // Locals are destroyed in reverse order, so with previous declared before the lock, a replaced
    // program is released and logged after the mutex is free.
    boost::shared_ptr<PROGRAM> previous;
    std::lock_guard<std::mutex> lock(dictionaryMutex);
    auto& slot = programs[name];
    previous.swap(slot);
    slot = owned;
}

boost::shared_ptr<Context::PROGRAM> Context::ProgramDictionary::find(const std::string& name)
{
    std::lock_guard<std::mutex> lock(dictionaryMutex);
    auto it = programs.find(name);
    // Absent names give an empty pointer. A found program is shared, so it survives a replacement
    // or clear while the caller holds it.
    return it == programs.end() ? boost::shared_ptr<PROGRAM>() : it->second;
}

void Context::ProgramDictionary::clear()
{
    // Swapped out under the lock and destroyed after it, for the same reason as in addProgram.
    std::map<std::string, boost::shared_ptr<PROGRAM>> dropped;
    std::lock_guard<std::mutex> lock(dictionaryMutex);
    dropped.swap(programs);
}

std::size_t Context::ProgramDictionary::size()
{
    std::lock_guard<std::mutex> lock(dictionaryMutex);
    return programs.size();
}

} // namespace OpenCL
