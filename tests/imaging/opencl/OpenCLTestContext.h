// The one PoCL context of the test binary (cold program builds cost about half a second each).
#pragma once

#include "imaging/opencl/Context.h"

#include <string>

namespace pellix::test {

// Enabled on the first CPU or GPU device with one stream; null when no OpenCL device is present.
OpenCL::Context* sharedOpenCLContext();
// The binary-cache folder of the shared context.
const std::string& sharedCacheFolder();

} // namespace pellix::test

#define REQUIRE_OPENCL(ctx)                                                                                  \
    OpenCL::Context* ctx = pellix::test::sharedOpenCLContext();                                              \
    if (!ctx)                                                                                                \
    GTEST_SKIP() << "no OpenCL device"
