/*
 * Opens the GPU contexts the timeline processes frames on and works out whether they can also
 * decode. The OpenCL and Metal passes each lower the queue limit in the caller's options, open the
 * selected devices or fall back to the one with the most compute units, and record a device count,
 * the enabled contexts and the smallest memory among them. The decode pass reads those results, so
 * it has to run after both. The options structs are working state, rewritten for each device just
 * before it is enabled.
 */
#include "frames/TimelineContext.h"

#include "core/Logger.h"
#include "decode/Context.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"

#include <algorithm>
#include <limits>

namespace {

// Compared for equality, so a device counts as a GPU only when its type is exactly this value.
constexpr cl_device_type kGpuDeviceType = 4;
constexpr std::uint64_t kGiBUnit = 1073741824ull;

// The device of `devices` with the most compute units (the first on equal counts), more than 0 required.
template <typename Device, typename Units>
const Device* mostComputeUnits(const std::vector<const Device*>& devices, Units units)
{
    // Stays null for an empty list or when no device reports compute units, so callers test the
    // result before using it.
    const Device* best = nullptr;
    for (const Device* device : devices)
        if (units(*device) > 0 && (!best || units(*device) > units(*best)))
            best = device;
    return best;
}

// The options struct and the live decode context each hold the switch; this helper and the three
// below write both so that they cannot disagree.
void clearOpenCL(K7Q::ContextOptions& decode, K7Q::Context& context)
{
    decode.openCLEnabled = false;
    context.setOpenCLEnabled(false);
}

void setGpuDecodeCapable(K7Q::ContextOptions& decode, K7Q::Context& context, bool capable)
{
    decode.gpuDecodeCapable = capable;
    context.setGpuDecodeCapable(capable);
}

void clearInteropCapable(K7Q::ContextOptions& decode, K7Q::Context& context)
{
    decode.openCLOpenGLInteropCapable = false;
    context.setOpenCLOpenGLInteropCapable(false);
}

void setReason(K7Q::ContextOptions& decode, K7Q::Context& context, const std::string& reason)
{
    decode.gpuDecodeCapableReason = reason;
    context.setGpuDecodeCapableReason(reason);
}

} // namespace

// With 4 GiB of memory, 1 GiB per queue, a limit of 8 and an upper bound of 4, the reserve leaves
// 3.25 GiB and the result is 3. The comparison with the reserve comes before the subtraction
// because the values are unsigned and would wrap on a smaller device.
std::uint64_t GpuDeviceSetup::queueCount(std::uint64_t memory, std::uint64_t memoryPerQueue,
                                         std::uint64_t limit, std::uint64_t upper)
{
    std::uint64_t q = limit;
    if (memoryPerQueue > 0)
        q = memory > kReservedDeviceMemory ? (memory - kReservedDeviceMemory) / memoryPerQueue : 0;
    q = std::min(q, limit);
    // A limit of 0 also becomes one queue here, so callers that want no device at all must test
    // the limit themselves.
    if (q == 0)
        q = 1;
    return std::min(q, upper);
}

// Leaves openCL describing the last device tried, including its queue count, not the limit the
// caller passed in.
void TimelineContext::initOCLDevices(ZarnImageProcessing::ContextOptions* processing,
                                     K7Q::ContextOptions* decode, OpenCL::ContextOptions* openCL,
                                     const std::vector<OpenCLDeviceInfo>& selection)
{
    using Device = OpenCL::Context::CL_DEVICE_ID_NAME;
    Logger& logger = Logger::Instance();
    if (!openCLContext->isDeviceListReady())
        openCLContext->initPreContextInfo(false);
    // The device pointers collected below point into this local copy, so it must stay unchanged
    // until the function ends.
    std::vector<Device> const devices = openCLContext->devices();
    openCLDeviceCount = static_cast<std::int32_t>(devices.size());

    // There is no return here: the empty list skips the device search, and the check for enabled
    // contexts further down ends the function.
    if (devices.empty()) {
        logger.log(
            2, "No OpenCL devices found, disabling OpenCL image processing and OpenCL GPU decode.  If OpenCL "
               "devices are installed, the video card drivers may need to be updated.");
        clearOpenCL(*decode, *decodeContext);
        setGpuDecodeCapable(*decode, *decodeContext, false);
        clearInteropCapable(*decode, *decodeContext);
        decodeContext->setGpuDecodeCapableReason(std::string());
    }

    // A negative render count is raised to 0 before the cast; as an unsigned number it would turn
    // into a huge value and lift the limit.
    std::uint64_t const limit = std::min<std::uint64_t>(
        openCL->queueCount,
        static_cast<std::uint64_t>(std::max<std::int64_t>(processing->simultaneousRenders, 0)));
    openCL->queueCount = limit;
    std::uint64_t minMemory = std::numeric_limits<std::uint64_t>::max();

    // Writes the device into the shared options that enable receives, so it must run right before
    // each enable. It counts from the captured limit rather than from queueCount, which it
    // overwrites; otherwise a small device would reduce the queues of the next one.
    auto prepare = [&](const Device& device) {
        openCL->platformId = device.platformId;
        openCL->deviceId = device.deviceId;
        std::uint64_t const queues =
            GpuDeviceSetup::queueCount(device.globalMemSize, openCL->memoryPerQueue, limit, 4);
        openCL->queueCount = queues;
        return static_cast<unsigned long>(queues);
    };
    // Called only after a successful enable, so a device that failed to open does not lower the
    // memory minimum. Enabled devices of 8 and 4 GiB leave 4 GiB.
    auto adopt = [&](OpenCL::Context* context, const Device& device) {
        openCLContexts.push_back(context);
        minMemory = std::min(minMemory, device.globalMemSize);
    };

    // A limit of 0 opens no device.
    if (!devices.empty() && limit > 0) {
        std::vector<const Device*> gpus;
        for (const Device& device : devices)
            if (device.deviceType == kGpuDeviceType)
                gpus.push_back(&device);

        bool selectionTried = false;
        // The selection matters only with at least two GPUs; a single GPU is left to the fallback
        // below, whatever the selection holds.
        if (gpus.size() >= 2) {
            int k = 0;
            for (std::size_t p = 0; p < gpus.size(); ++p) {
                const Device& device = *gpus[p];
                // The index counts GPUs only: in a list of a CPU, GPU A and GPU B, GPU B is at
                // position 1. Name and platform must match as well, so an entry whose position now
                // belongs to a different device is ignored.
                bool const selected =
                    std::any_of(selection.begin(), selection.end(), [&](const OpenCLDeviceInfo& entry) {
                        return entry.deviceIndex == static_cast<std::int64_t>(p) &&
                               entry.deviceName == device.name && entry.platformName == device.platformName;
                    });
                if (!selected)
                    continue;
                selectionTried = true;
                // The first selected device uses the timeline's own context and later ones get a
                // new context. A new context that fails to enable is destroyed at the end of the
                // pass; one that succeeds is released and lives on as a raw pointer in
                // openCLContexts.
                std::unique_ptr<OpenCL::Context> created;
                OpenCL::Context* context = openCLContext.get();
                if (k > 0) {
                    created = std::make_unique<OpenCL::Context>(openCLContext->version());
                    bindHostMemory(*created);
                    context = created.get();
                }
                unsigned long const queues = prepare(device);
                logger.log(11, "Device: %s (%d), Platform: %s, Compute Units: %lu, Queue Count: %lu",
                           device.name.c_str(), k, device.platformName.c_str(),
                           static_cast<unsigned long>(device.computeUnits), queues);
                if (context->enable(*openCL)) {
                    adopt(context, device);
                    created.release();
                }
                // Counts devices tried, not devices enabled, so a failed first device does not
                // hand the timeline's own context to the second.
                ++k;
            }
        }

        // Reached with fewer than two GPUs, with no matching selection, or when each selected
        // device failed. Devices of other types are considered only if there is no GPU.
        if (openCLContexts.empty()) {
            std::vector<const Device*> all;
            for (const Device& device : devices)
                all.push_back(&device);
            auto units = [](const Device& device) { return device.computeUnits; };
            const Device* best = mostComputeUnits(gpus.empty() ? all : gpus, units);
            bool enabled = false;
            if (best) {
                unsigned long const queues = prepare(*best);
                logger.log(11, "Device: %s, Platform: %s, Compute Units %lu, Queue Count: %lu",
                           best->name.c_str(), best->platformName.c_str(),
                           static_cast<unsigned long>(best->computeUnits), queues);
                enabled = openCLContext->enable(*openCL);
                if (enabled)
                    adopt(openCLContext.get(), *best);
            }
            // A second attempt is made only if no selected device was tried. It prefers the device
            // whose name and platform equal the two reserved option fields, and otherwise repeats
            // the first choice.
            if (best && !enabled && !selectionTried) {
                const Device* retry = nullptr;
                for (const Device& device : devices)
                    if (device.name == openCL->reserved1 && device.platformName == openCL->reserved2) {
                        retry = &device;
                        break;
                    }
                if (!retry)
                    retry = best;
                unsigned long const queues = prepare(*retry);
                logger.log(11, "Device: %s (new), Platform: %s, Compute Units %lu, Queue Count: %lu",
                           retry->name.c_str(), retry->platformName.c_str(),
                           static_cast<unsigned long>(retry->computeUnits), queues);
                if (openCLContext->enable(*openCL))
                    adopt(openCLContext.get(), *retry);
            }
        }
    }

    // Returns before the minimum is stored, since with no device adopted it still holds the
    // largest 64-bit value and would pass for a huge memory.
    if (openCLContexts.empty()) {
        logger.log(8, "No compatible OpenCL devices selected or found.  Queue Count is 0.");
        clearOpenCL(*decode, *decodeContext);
        return;
    }
    logger.log(8, "Using %d OpenCL devices", static_cast<int>(openCLContexts.size()));
    // The format takes an unsigned int, so only the low 32 bits of the device handle are logged.
    for (OpenCL::Context* context : openCLContexts)
        logger.log(8, "Using OpenCL device %X",
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(context->device().deviceId) &
                                         0xFFFFFFFFu));
    minOpenCLDeviceMemory = minMemory;
}

// Follows the OpenCL pass with some differences: the selection counts even with one device,
// entries match by position and name without the platform, devices are not filtered by type, and a
// failed fallback is not retried.
void TimelineContext::initMetalDevices(ZarnImageProcessing::ContextOptions* processing,
                                       K7Q::ContextOptions* decode, Metal::ContextOptions* metal,
                                       std::vector<MetalDeviceInfo>& selection)
{
    using Device = Metal::structMetalDeviceInfo;
    Logger& logger = Logger::Instance();
    if (metalContext->deviceList().empty())
        metalContext->initPreContextInfo(false);
    std::vector<Device> const devices = metalContext->deviceList();
    metalDeviceCount = static_cast<std::int32_t>(devices.size());

    // As with OpenCL, the function carries on and returns at the check for enabled contexts.
    if (devices.empty()) {
        logger.log(8,
                   "No Metal devices found, disabling Metal image processing and Metal GPU decode.  If Metal "
                   "devices are installed, the video card drivers may need to be updated.");
        decode->metalEnabled = false;
        decodeContext->setMetalEnabled(false);
        setGpuDecodeCapable(*decode, *decodeContext, false);
        clearInteropCapable(*decode, *decodeContext);
        decodeContext->setGpuDecodeCapableReason(std::string());
    }

    std::uint64_t const limit = std::min<std::uint64_t>(
        metal->numberOfCommandQueues,
        static_cast<std::uint64_t>(std::max<std::int64_t>(processing->simultaneousRenders, 0)));
    metal->numberOfCommandQueues = limit;
    std::uint64_t minMemory = std::numeric_limits<std::uint64_t>::max();

    // The upper bound depends on how the device was chosen. With 16 GiB, 1 GiB per frame and a
    // limit of 10, memory allows 15 queues and the limit 10, so a selected device gets 8 and a
    // fallback device 4.
    auto prepare = [&](const Device& device, std::uint64_t upper) {
        metal->deviceName = device.name;
        metal->deviceIndex = device.index;
        metal->numberOfCommandQueues =
            GpuDeviceSetup::queueCount(device.memory, metal->gpuMemoryPerFrame, limit, upper);
        return static_cast<unsigned long>(metal->numberOfCommandQueues);
    };
    auto adopt = [&](Metal::Context* context, const Device& device) {
        metalContexts.push_back(context);
        minMemory = std::min(minMemory, device.memory);
    };

    if (!devices.empty() && limit > 0) {
        int k = 0;
        for (std::size_t p = 0; p < devices.size(); ++p) {
            const Device& device = devices[p];
            bool const selected =
                std::any_of(selection.begin(), selection.end(), [&](const MetalDeviceInfo& entry) {
                    return entry.deviceIndex == static_cast<std::int64_t>(p) &&
                           entry.deviceName == device.name;
                });
            if (!selected)
                continue;
            std::unique_ptr<Metal::Context> created;
            Metal::Context* context = metalContext.get();
            // Only contexts created here are held by the unique_ptr; for the first device it is
            // empty, and its release below does nothing.
            if (k > 0) {
                created = std::make_unique<Metal::Context>();
                context = created.get();
            }
            unsigned long const queues = prepare(device, 8);
            logger.log(11, "Device: %s (%d), Compute Units: %lu, Queue Count: %lu", device.name.c_str(), k,
                       static_cast<unsigned long>(device.computeUnits), queues);
            if (context->enable(*metal)) {
                adopt(context, device);
                created.release();
            }
            ++k;
        }
        // The fallback enables the timeline's own context, even if the loop above already tried it
        // with a selected device that failed.
        if (metalContexts.empty()) {
            std::vector<const Device*> all;
            for (const Device& device : devices)
                all.push_back(&device);
            const Device* best =
                mostComputeUnits(all, [](const Device& device) { return device.computeUnits; });
            if (best) {
                unsigned long const queues = prepare(*best, 4);
                logger.log(11, "Device: %s, Compute Units %lu, Queue Count: %lu", best->name.c_str(),
                           static_cast<unsigned long>(best->computeUnits), queues);
                if (metalContext->enable(*metal))
                    adopt(metalContext.get(), *best);
            }
        }
    }

    if (metalContexts.empty()) {
        logger.log(8, "No compatible Metal devices selected or found.  Queue Count is 0.");
        decode->metalEnabled = false;
        decodeContext->setMetalEnabled(false);
        return;
    }
    logger.log(8, "Using %d Metal devices", static_cast<int>(metalContexts.size()));
    minMetalDeviceMemory = minMemory;
}

// Needs the counts, context lists and memory minimums of both device passes.
void TimelineContext::initGpuDecodeOptions(ZarnImageProcessing::ContextOptions* processing,
                                           K7Q::ContextOptions* decode)
{
    Logger& logger = Logger::Instance();
    // Starts from not capable with no reason, because the verdict below writes a reason only when
    // it is negative.
    setGpuDecodeCapable(*decode, *decodeContext, false);
    setReason(*decode, *decodeContext, std::string());

    // Lowers the GPU memory limit to the smallest device, judges GPU decode and reports the verdict.
    auto decide = [&](std::uint64_t m, const char* capableLine, const char* notCapableLine,
                      const char* reason) {
        // The limit is only ever lowered, so when both back ends are usable it ends no higher than
        // the smaller of their two minimums.
        if (m < processing->maxGpuMemory)
            processing->maxGpuMemory = m;
        // The threshold lies a little under 3 GiB, so a device reporting slightly less than the 3
        // GB named in the message can still pass.
        bool const capable = m > GpuDeviceSetup::kGpuDecodeMemoryThreshold;
        setGpuDecodeCapable(*decode, *decodeContext, capable);
        if (capable) {
            logger.log(8, "%s", capableLine);
            // Runs after the memory limit and the capable flag are updated, since it is given the
            // processing options and the decode context's resulting state.
            setFrameCache(processing, nullptr, decodeContext->isGpuDecodeEnabled(), false);
            return;
        }
        std::string required;
        std::string has;
        prettyPrintNumber(required, 3, 0);
        // Whole division rounds down, so a device with 2.5 GiB is reported with 2.
        prettyPrintNumber(has, static_cast<unsigned long>(m / kGiBUnit), 0);
        // This text is used as the format itself, so it must hold exactly two %s, the required
        // size first and the device's size second.
        logger.log(8, notCapableLine, required.c_str(), has.c_str());
        setReason(*decode, *decodeContext, reason);
    };

    // The order of the tests matters: the device is looked at only once the context is known to be
    // enabled.
    bool const openCLUsable = openCLDeviceCount != 0 && !openCLContexts.empty() &&
                              openCLContext->isEnabled() &&
                              openCLContext->device().deviceType == kGpuDeviceType;
    if (openCLUsable) {
        clearInteropCapable(*decode, *decodeContext);
        decide(minOpenCLDeviceMemory,
               "All the selected OpenCL devices are GPU Decode capable, enabled OpenCL GPU decode options.",
               "Not all selected OpenCL devices are OpenCL GPU Decode capable, disabled OpenCL GPU decode.  "
               "OpenCL "
               "GPU Decode requires %s GB and one of the selected OpenCL devices only has %s GB.",
               "GPU Decode is unavailable. Insufficient OpenCL GPU memory.");
    } else {
        // A device of another kind (a CPU driver's) processes frames but cannot decode them.
        bool const processing = !openCLContexts.empty() && openCLContext->isEnabled();
        // Here processing is the local flag, which hides the options parameter of the same name
        // within this branch.
        if (processing)
            logger.log(
                8, "OpenCL image processing runs on %s, which is not a GPU: OpenCL GPU decode is disabled.",
                openCLContext->device().name.c_str());
        else if (openCLDeviceCount == 0)
            logger.log(8, "No OpenCL devices found, disabling OpenCL image processing%s.",
                       " and OpenCL GPU decode");
        else
            logger.log(8, "No OpenCL devices selected, disabling OpenCL image processing%s.",
                       " and OpenCL GPU decode");
        // Only the decode switches are cleared; an enabled context on a device that is not a GPU
        // stays in openCLContexts for image processing.
        clearOpenCL(*decode, *decodeContext);
        clearInteropCapable(*decode, *decodeContext);
    }

    bool const metalUsable = metalDeviceCount != 0 && !metalContexts.empty() && metalContext->isEnabled();
    if (metalUsable) {
        decide(minMetalDeviceMemory,
               "All the selected Metal devices are GPU Decode capable, enabled Metal GPU decode options.",
               "Not all selected Metal devices are Metal GPU Decode capable, disabled Metal GPU decode.  "
               "Metal GPU "
               "Decode requires %s GB and one of the selected Metal devices only has %s GB.",
               "GPU Decode is unavailable. Insufficient Metal GPU memory.");
    } else {
        // A count of 0 means nothing was found; otherwise devices exist but none is in use, and
        // the message says none is selected.
        if (metalDeviceCount == 0)
            logger.log(8, "No Metal devices found, disabling Metal image processing%s.",
                       " and Metal GPU decode");
        else
            logger.log(8, "No Metal devices selected, disabling Metal image processing%s.",
                       " and Metal GPU decode");
        decode->metalEnabled = false;
        decodeContext->setMetalEnabled(false);
    }

    // Comes last because it overrides the verdicts above. It reads the decode switches, not the
    // device counts, so a capable device does not help when the caller's options had all three
    // switches off.
    if (!decode->cudaEnabled && !decode->openCLEnabled && !decode->metalEnabled) {
        setGpuDecodeCapable(*decode, *decodeContext, false);
        setReason(*decode, *decodeContext,
                  "GPU Decode is unavailable. No CUDA, Metal or OpenCL decode capable GPUs are selected.");
    }
}
