/*
 * Builds the OpenCL context for an effect context: picks a device, initialises the context on it
 * with one queue, then connects the host memory functions and records the stream id.
 * installEffectContextSetup registers this routine as a hook, so it has to run before the effect
 * context asks for its OpenCL set-up.
 */
#include "imaging/opencl/OpenCLSetup.h"

#include "core/Logger.h"
#include "imaging/core/EffectCaches.h"
#include "imaging/core/EffectContext.h"
#include "imaging/opencl/Context.h"

namespace OpenCL {

bool setupEffectContext(Effect::Context& effect)
{
    Logger& log = Logger::Instance();
    // Lives for the rest of the process, as the effect context does not own it.
    auto* context = new Context();
    // Assigned before the checks below, so the pointer is set even when the result is false.
    effect.oclContext = context;
    // -1 asks for an automatic choice, which is written back so that the effect context shows the
    // device in use.
    if (effect.oclDeviceChoice == -1) {
        const int choice = context->getGPUChoiceWithMaxComputeUnits();
        if (choice < 0) {
            log.log(3, "Error: Unable to create OCL context in setupOCL()!");
            return false;
        }
        effect.oclDeviceChoice = choice;
    }
    if (!context->isDeviceListReady())
        context->initPreContextInfo(false);
    const auto& devices = context->devices();
    // Guards the indexing below: with two devices, 0 and 1 pass, while 2 or -2 fails.
    if (effect.oclDeviceChoice < 0 || static_cast<std::size_t>(effect.oclDeviceChoice) >= devices.size()) {
        log.log(3, "Error: Unable to create OCL context in setupOCL()!");
        return false;
    }
    const Context::CL_DEVICE_ID_NAME device = devices[effect.oclDeviceChoice];
    ContextOptions options;
    options.platformId = device.platformId;
    options.deviceId = device.deviceId;
    options.queueCount = 1;
    if (effect.oclSourceDir.empty())
        effect.oclSourceDir = "./CL";
    options.kernelFolders.push_back(effect.oclSourceDir);
    if (!context->initialize(options))
        return false;
    if (Effect::Caches* caches = effect.caches) {
        // The functions are captured by value, so the lambdas do not refer back to the caches
        // object.
        auto get = caches->getFunction;
        auto release = caches->releaseFunction;
        context->hostAlloc = [get](std::uint64_t size, std::uint64_t alignment) {
            return get(size, alignment);
        };
        context->hostFree = [release](void* block) { release(block); };
    }
    effect.oclStreamId = static_cast<std::int64_t>(context->streamIds().getStreamIdForThisThread());
    log.log(11, "Using OCL Device %d: %s", effect.oclDeviceChoice, device.name.c_str());
    log.log(11, "Using streamID %d", static_cast<int>(effect.oclStreamId));
    return true;
}

void installEffectContextSetup()
{
    Effect::Context::setOpenCLSetupHook(&setupEffectContext);
}

} // namespace OpenCL
