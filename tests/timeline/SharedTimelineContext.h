#pragma once
// The process-wide timeline context as the main window starts it, on the CPU with small caches, once per
// test program.

#include "decode/Context.h"
#include "decode/sdk/Sdk.h"
#include "frames/TimelineContext.h"
#include "imaging/core/ContextOptions.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace pellix::test {

struct SharedTimelineContextOptions
{
    uint64_t maxMemory = 256ull << 20;
    uint64_t maxGpuMemory = 0;
    bool openCLDecode = false;
    // The first device of the Metal layer's list, as a first run of the program chooses it; or the
    // OpenCL device.
    bool metal = false;
    bool openCL = false;
};

// The first call of a test program starts the context with its options; later calls find it running.
inline void startSharedTimelineContext(SharedTimelineContextOptions const& options = {})
{
    static bool const started = [&options] {
        char const* folder = std::getenv("K7QSDKPATH");
        EXPECT_EQ(K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions), 0);
        ZarnImageProcessing::ContextOptions processing;
        processing.simultaneousRenders = 2;
        processing.maxMemory = options.maxMemory;
        processing.maxGpuMemory = options.maxGpuMemory;
        K7Q::ContextOptions decode;
        decode.asyncDecodeCount = 2;
        decode.openCLEnabled = options.openCLDecode;
        OpenCL::ContextOptions openCL;
        Metal::ContextOptions metal;
        std::vector<OpenCLDeviceInfo> openCLSelection;
        std::vector<MetalDeviceInfo> metalSelection;
        if (options.openCL) {
            openCL.queueCount = 2;
            openCLSelection.push_back(OpenCLDeviceInfo());
        }
        if (options.metal) {
            decode.metalEnabled = true;
            metal.numberOfCommandQueues = 2;
            auto const& context = TimelineContext::shared()->metalContext;
            if (context && context->initPreContextInfo(false) && !context->deviceList().empty()) {
                MetalDeviceInfo chosen;
                chosen.deviceName = context->deviceList().front().name;
                metalSelection.push_back(chosen);
            }
        }
        TimelineContext::shared()->init(&processing, &decode, &openCL, openCLSelection, &metal,
                                        metalSelection);
        return true;
    }();
    (void)started;
}

} // namespace pellix::test
