// Exit is clean whatever the order of static destruction: an OpenCL context, its pool and a CPU pool kept by
// a holder made before the logger are destroyed after the logger has gone.
#include "core/Logger.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/opencl/Context.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// A namespace-scope object, made while the program starts and so before the logger, which is made on first
// use: static destruction takes the logger down first, then this holder with what it keeps.
struct LateHolder
{
    std::unique_ptr<pellix::test::TempDir> folder;
    std::unique_ptr<ZarnImageProcessing::CpuMemoryPool> pool;
    std::unique_ptr<OpenCL::Context> context;
    OpenCL::Context::BufferRef buffer;
};

LateHolder lateHolder;

// Runs in a fresh copy of the test program, so that nothing made the logger before the holder.
void keepUntilExit()
{
    Logger::Instance().setLogLevel(11);
    lateHolder.folder = std::make_unique<pellix::test::TempDir>();
    lateHolder.pool = std::make_unique<ZarnImageProcessing::CpuMemoryPool>(1ul << 20);
    lateHolder.pool->get(4096, 16); // still handed out at exit
    auto context = std::make_unique<OpenCL::Context>("exit test");
    if (context->initPreContextInfo(false) && !context->devices().empty()) {
        OpenCL::ContextOptions options;
        options.platformId = context->devices()[0].platformId;
        options.deviceId = context->devices()[0].deviceId;
        options.queueCount = 1;
        options.cacheFolder = lateHolder.folder->path();
        if (context->enable(options)) {
            cl_int status = CL_SUCCESS;
            lateHolder.buffer = context->createBuffer(CL_MEM_READ_WRITE, 4096, nullptr, 0, status);
        }
    }
    lateHolder.context = std::move(context);
    std::exit(0);
}

TEST(ShutDownOrderDeathTest, ContextAndPoolsDestroyedAfterTheLogger)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(keepUntilExit(), ::testing::ExitedWithCode(0), "");
}

} // namespace
