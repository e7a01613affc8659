#pragma once
// What the viewer panel's suites share: the shared timeline context, started once per test program with
// small caches and stopped before the statics go, as the programs do when they quit.

#include "decode/Context.h"
#include "decode/sdk/Sdk.h"
#include "imaging/core/ContextOptions.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"
#include "timeline/TimelineContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

inline void startSharedContext()
{
    static bool const started = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
        ZarnImageProcessing::ContextOptions processing;
        processing.simultaneousRenders = 2;
        processing.maxMemory = 256ull << 20;
        K7Q::ContextOptions decode;
        decode.asyncDecodeCount = 2;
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

class SharedContextShutdown : public ::testing::Environment
{
public:
    void TearDown() override { TimelineContext::shared()->shutdown(); }
};

inline ::testing::Environment* const sharedContextShutdown =
    ::testing::AddGlobalTestEnvironment(new SharedContextShutdown);
