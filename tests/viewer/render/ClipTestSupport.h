#pragma once
// The shared decoding context of the tests that show generated raw clips in a scene window.
#include "decode/Context.h"
#include "decode/sdk/Sdk.h"
#include "imaging/core/Context.h"
#include "imaging/core/ContextOptions.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"
#include "timeline/TimelineContext.h"

#include <cstdlib>
#include <vector>

namespace pellix::test {

// Once per process: the raw-clip library from K7QSDKPATH and a small CPU decoding context.
inline void startClipDecoding()
{
    static bool const started = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
        ZarnImageProcessing::ContextOptions processing;
        processing.simultaneousRenders = 2;
        processing.maxMemory = 512ull << 20;
        processing.maxGpuMemory = 512ull << 20;
        K7Q::ContextOptions decode;
        decode.asyncDecodeCount = 2;
        decode.openCLEnabled = false;
        OpenCL::ContextOptions openCL;
        Metal::ContextOptions metal;
        std::vector<OpenCLDeviceInfo> openCLSelection;
        std::vector<MetalDeviceInfo> metalSelection;
        TimelineContext::shared()->init(&processing, &decode, &openCL, openCLSelection, &metal,
                                        metalSelection);
        return true;
    }();
    (void)started;
}

} // namespace pellix::test
