/*
 * Carries the state an effect is applied with: buffer settings, colour flags, thread count, OpenCL
 * handles and a pointer to the table caches. The ownsCaches flag decides which context deletes
 * those caches, and the copy, the assignment, deleteCaches and the destructor keep to it. A fresh
 * context has caches without memory hooks, so bindCpuMemoryPool comes before the first table is
 * asked for. OpenCL set-up goes through one process-wide hook that another module registers and
 * setupOCL calls.
 */
#include "imaging/core/EffectContext.h"

#include "platform/os/UsableCpuCount.h"

#include "core/Logger.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/EffectCaches.h"

#include <boost/thread/thread.hpp>

#include <cmath>
#include <mutex>

namespace Effect {

namespace {

struct OpenCLSetupRegistry
{
    std::mutex mutex;
    Context::OpenCLSetupHook hook;
};

// The function-local static is built on first use, so a hook can be registered even during the
// static initialisation of another file.
OpenCLSetupRegistry& openCLSetup()
{
    static OpenCLSetupRegistry registry;
    return registry;
}

const char* yesNo(bool value)
{
    return value ? "true" : "false";
}

} // namespace

Context::Context() : caches(new Caches()) {}

// Unlike the assignment, the copy also takes the OpenCL buffer lists of its source.
Context::Context(const Context& other)
    : bufferSettings(other.bufferSettings), frameNumber(other.frameNumber), isBGR(other.isBGR),
      isSMPTERestricted(other.isSMPTERestricted), oclDeviceChoice(other.oclDeviceChoice),
      oclSourceDir(other.oclSourceDir), oclContext(other.oclContext), oclStreamId(other.oclStreamId),
      caches(other.caches), ownsCaches(false), threadCount(other.threadCount)
{
}

Context& Context::operator=(const Context& other)
{
    // Without this check a self-assignment would delete the caches and then keep the dangling
    // pointer.
    if (this == &other)
        return *this;
    // The target keeps its own OpenCL buffer lists.
    std::vector<OCLBufferRef> srcOCL = std::move(bufferSettings.srcOCLBufferList);
    // Both lists are moved out first because the assignment of the whole settings object would
    // overwrite them.
    std::vector<OCLBufferRef> dstOCL = std::move(bufferSettings.dstOCLBufferList);
    bufferSettings = other.bufferSettings;
    bufferSettings.srcOCLBufferList = std::move(srcOCL);
    bufferSettings.dstOCLBufferList = std::move(dstOCL);
    frameNumber = other.frameNumber;
    isBGR = other.isBGR;
    isSMPTERestricted = other.isSMPTERestricted;
    threadCount = other.threadCount;
    oclDeviceChoice = other.oclDeviceChoice;
    oclSourceDir = other.oclSourceDir;
    oclContext = other.oclContext;
    oclStreamId = other.oclStreamId;
    // Contexts that borrowed these caches must be done with them by now.
    if (ownsCaches)
        delete caches;
    caches = other.caches;
    ownsCaches = false;
    return *this;
}

Context::~Context()
{
    if (ownsCaches)
        delete caches;
}

// Does nothing on a borrowing context. On the owner the pointer becomes null, so a later
// bindCpuMemoryPool returns without binding.
void Context::deleteCaches()
{
    if (!ownsCaches || !caches)
        return;
    delete caches;
    caches = nullptr;
    ownsCaches = false;
}

void Context::setThreadThrottle(float fraction)
{
    setThreadThrottle(fraction, zarn::os::usableCpuCount());
}

void Context::setThreadThrottle(float fraction, unsigned hardwareThreads)
{
    // An unknown count (0) is taken as one thread.
    const unsigned cores = hardwareThreads == 0 ? 1 : hardwareThreads;
    // With 8 threads, a fraction of 1 gives 7 and 0.5 gives floor(3.5 + 0.5) = 4.
    const double n = std::floor((static_cast<double>(cores) - 1.0) * static_cast<double>(fraction) + 0.5);
    // The range is tested before the cast, as converting an out-of-range double is undefined. NaN
    // fails the test too, and both end as one thread.
    const std::int32_t count = n > 0.0 && n < 2147483647.0 ? static_cast<std::int32_t>(n) : 0;
    threadCount = count > 0 ? count : 1;
}

void Context::setNoOfThreads(int count)
{
    threadCount = count > 0 ? count : 1;
}

void Context::bindCpuMemoryPool(ZarnImageProcessing::CpuMemoryPool& pool)
{
    if (!caches)
        return;
    ZarnImageProcessing::CpuMemoryPool* target = &pool;
    caches->setupMemoryPool(
        [target](std::uint64_t size, std::uint64_t alignment) { return target->get(size, alignment); },
        [target](void* block) { target->release(block); },
        [target](void* block) -> std::uint64_t { return target->memsize(block); },
        [target](void* block) -> std::uint64_t { return target->memalign(block); },
        [target](void* block) { return target->memused(block); });
}

bool Context::setupOCL()
{
    OpenCLSetupHook hook;
    {
        // The hook is copied under the lock and called after it is released, so a hook may itself
        // register another without a deadlock.
        OpenCLSetupRegistry& registry = openCLSetup();
        std::lock_guard<std::mutex> guard(registry.mutex);
        hook = registry.hook;
    }
    if (!hook) {
        Logger::Instance().log(3,
                               "Error: Unable to create OCL context in setupOCL()! OpenCL is not available.");
        return false;
    }
    return hook(*this);
}

bool Context::setupOCL(const std::string& sourceDir)
{
    // Stored before the set-up so that the hook can read it from the context; it stays set if the
    // set-up fails.
    oclSourceDir = sourceDir;
    return setupOCL();
}

void Context::setOpenCLSetupHook(OpenCLSetupHook hook)
{
    OpenCLSetupRegistry& registry = openCLSetup();
    std::lock_guard<std::mutex> guard(registry.mutex);
    registry.hook = std::move(hook);
}

void Context::displayValues() const
{
    bufferSettings.displayValues();
    Logger& logger = Logger::Instance();
    logger.log(11, "Frame Number = %d ", frameNumber);
    logger.log(11, "Is BGR = %s ", yesNo(isBGR));
    logger.log(11, "Is SMPTERestricted = %s ", yesNo(isSMPTERestricted));
    logger.log(11, "No of Threads = %d ", threadCount);
    logger.log(11, "OCL Device Choice = %d ", oclDeviceChoice);
    logger.log(11, "Default OCL Src Dir = %s ", oclSourceDir.c_str());
}

} // namespace Effect
