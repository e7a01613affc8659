/*
 * Checks how a Context shares, owns and gives up its effect caches, how it derives its thread
 * count and how it reaches OpenCL through a static hook. A new Context owns its caches; copying or
 * assigning hands on the bare pointer without ownership, so the owner has to outlive the users of
 * that pointer. The last test covers Effect::Base, whose chosen implementation decides the name it
 * reports.
 */
#include "imaging/core/EffectContext.h"

#include "LogCapture.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/EffectBase.h"
#include "imaging/core/EffectCaches.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

using Effect::Context;

TEST(EffectContextTest, CopiesShareCachesWithoutOwningThem)
{
    Context owner;
    owner.frameNumber = 12;
    owner.setNoOfThreads(3);
    owner.bufferSettings.srcWidth = 640;
    owner.bufferSettings.srcOCLBufferList.resize(2);

    Context copy(owner);
    EXPECT_EQ(copy.caches, owner.caches);
    EXPECT_FALSE(copy.ownsCaches);
    EXPECT_EQ(copy.frameNumber, 12);
    EXPECT_EQ(copy.noOfThreads(), 3);
    EXPECT_EQ(copy.bufferSettings.srcOCLBufferList.size(), 2u);
    copy.deleteCaches();
    EXPECT_EQ(copy.caches, owner.caches);

    Context assigned;
    assigned.bufferSettings.dstOCLBufferList.resize(1);
    // Assignment differs from copying: settings and the caches pointer come over, but the OpenCL
    // buffer lists on the left side stay as they were.
    assigned = owner;
    EXPECT_EQ(assigned.caches, owner.caches);
    EXPECT_FALSE(assigned.ownsCaches);
    EXPECT_EQ(assigned.bufferSettings.srcWidth, 640);
    EXPECT_TRUE(assigned.bufferSettings.srcOCLBufferList.empty()); // kept its own lists
    EXPECT_EQ(assigned.bufferSettings.dstOCLBufferList.size(), 1u);

    Effect::Caches* own = owner.caches;
    Context& self = owner;
    // Assigning to itself must not clear ownsCaches, or no context would be left to free the
    // caches.
    owner = self;
    EXPECT_EQ(owner.caches, own);
    EXPECT_TRUE(owner.ownsCaches);
    // copy and assigned keep the old pointer from here on and must not use it.
    owner.deleteCaches();
    EXPECT_EQ(owner.caches, nullptr);
    EXPECT_FALSE(owner.ownsCaches);
}

TEST(EffectContextTest, ThreadCountNeverFallsBelowOne)
{
    Context context;
    struct Case
    {
        float fraction;
        unsigned cores;
        int threads;
    };
    // 0.25 and 0.5 of 8 cores give the plain products 2 and 4, but 1.0 of 8 gives 7 and 0.75 of 16
    // gives 11, one below the product. Zero, negative and coreless cases end at 1.
    const Case cases[] = {{0.25f, 8, 2}, {0.5f, 8, 4}, {1.0f, 8, 7}, {1.0f, 1, 1},
                          {0.0f, 8, 1},  {-2.f, 8, 1}, {0.5f, 0, 1}, {0.75f, 16, 11}};
    for (const Case& c : cases) {
        context.setThreadThrottle(c.fraction, c.cores);
        EXPECT_EQ(context.noOfThreads(), c.threads) << c.fraction << " of " << c.cores;
    }
    context.setThreadThrottle(1.0f);
    EXPECT_GE(context.noOfThreads(), 1);
    context.setNoOfThreads(0);
    EXPECT_EQ(context.noOfThreads(), 1);
    context.setNoOfThreads(-3);
    EXPECT_EQ(context.noOfThreads(), 1);
}

TEST(EffectContextTest, BoundCachesDrawFromThePool)
{
    ZarnImageProcessing::CpuMemoryPool pool(1ul << 30);
    {
        // The inner scope ends the context first, so its caches return the mask before the pool's
        // count is read.
        Context context;
        context.bindCpuMemoryPool(pool);
        float* mask = context.caches->getAverageFilterMask(16);
        EXPECT_TRUE(pool.memused(mask));
        EXPECT_EQ(context.caches->memsize(mask), 64u);
        EXPECT_EQ(context.caches->memalign(mask), 16u);
    }
    EXPECT_EQ(pool.bytesInUse(), 0u);
    Context withoutCaches;
    withoutCaches.deleteCaches();
    withoutCaches.bindCpuMemoryPool(pool); // nothing to bind
}

TEST(EffectContextTest, OpenCLSetupWithoutAModuleIsNotAvailable)
{
    LogCapture log;
    Context context;
    EXPECT_FALSE(context.setupOCL("/tmp/kernels"));
    // The directory is stored even when setup fails.
    EXPECT_EQ(context.oclSourceDir, "/tmp/kernels");
    EXPECT_EQ(context.oclContext, nullptr);
    EXPECT_EQ(log.count("Unable to create OCL context"), 1);

    Context::setOpenCLSetupHook([](Context& c) {
        c.oclStreamId = 7;
        return true;
    });
    EXPECT_TRUE(context.setupOCL());
    EXPECT_EQ(context.oclStreamId, 7);
    // The hook is static and would otherwise stay in place for later tests in the process.
    Context::setOpenCLSetupHook({});
}

TEST(EffectContextTest, DisplayValues)
{
    LogCapture log;
    Context context;
    context.isBGR = true;
    context.displayValues();
    EXPECT_EQ(log.count("Is BGR = true "), 1);
    EXPECT_EQ(log.count("Is SMPTERestricted = false "), 1);
    EXPECT_EQ(log.count("No of Threads = 1 "), 1);
}

namespace {

struct TestEffect : Effect::Base
{
    TestEffect() { effectName = "Resize"; }
    bool hasValidSettings() const override { return true; }
    bool hasCPUImplementation() const override { return true; }
    bool hasSSEImplementation() const override { return true; }
    bool hasOCLImplementation() const override { return false; }
};

} // namespace

TEST(EffectBaseTest, DefaultsAndNames)
{
    TestEffect effect;
    EXPECT_EQ(effect.useImplementation(), Effect::Implementation_SSE);
    EXPECT_EQ(effect.getVersion(), 1);
    EXPECT_EQ(effect.gpuTileSize(), 256);
    EXPECT_EQ(effect.unrollSize(), 0);
    EXPECT_FALSE(effect.supportsThumbnails());
    EXPECT_TRUE(effect.details().empty());
    EXPECT_EQ(effect.name(), "Resize SSE");
    // The choice is not checked against hasOCLImplementation, which is false here.
    effect.setImplementation(Effect::Implementation_OCL);
    EXPECT_TRUE(effect.useOCL());
    EXPECT_FALSE(effect.useSSE());
    EXPECT_EQ(effect.name(), "Resize OCL:");
    effect.setImplementation(Effect::Implementation_CPU);
    EXPECT_EQ(effect.name(), "Resize CPU");
    // A value that matches no implementation leaves the name without a suffix.
    effect.setImplementation(static_cast<Effect::Implementation>(7));
    EXPECT_EQ(effect.name(), "Resize");
}
