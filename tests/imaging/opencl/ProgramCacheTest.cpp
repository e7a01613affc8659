// Program building, the binary cache and the kernel table on the real CPU device.
#include "OpenCLTestContext.h"

#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/CompileException.h"
#include "imaging/opencl/OCLNameHash.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace {

using OpenCL::Context;

// The index is checked before the access, so a global size above n leaves the rest of the buffer
// alone. The tests store this text under the name of its kernel function.
const char* const doubler = "kernel void doubler(global float* data, const int n)\n"
                            "{ const int i = get_global_id(0); if (i < n) data[i] *= 2.0f; }\n";

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, so callers that compare contents must first know that the file exists.
std::string readAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Opens a separate context on the device of the shared one. The version text is the same on each
// call, because it is part of the cache key: two contexts made here find each other's files in one
// folder, yet share no programs in memory.
std::unique_ptr<Context> contextWithCache(Context& shared, const std::string& folder)
{
    auto context = std::make_unique<Context>("test version");
    OpenCL::ContextOptions options;
    options.platformId = shared.device().platformId;
    options.deviceId = shared.device().deviceId;
    options.cacheFolder = folder;
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and so cannot be
    // used in a function that returns one.
    EXPECT_TRUE(context->enable(options));
    return context;
}

TEST(ProgramCacheKeyTest, HashOfKnownTexts)
{
    // Fixed numbers, not just comparisons, so that a changed hash shows even when it still agrees
    // with itself.
    EXPECT_EQ(Context::hashKeyText("abc"), 11093821970193ull);
    EXPECT_EQ(Context::hashKeyText("a"), 2654435866ull);
    EXPECT_EQ(Context::hashKeyText(""), 0ull);
    // Bytes from 0x80 count as negative values.
    EXPECT_NE(Context::hashKeyText("\xC8"), Context::hashKeyText("\x48"));
}

TEST(ProgramCacheKeyTest, KeyCoversSourceAndOptions)
{
    // The context is never enabled, so computing a key needs no device.
    Context context("v1");
    const std::uint64_t base = context.programCacheKey("p", "src", "opts");
    EXPECT_NE(base, context.programCacheKey("p", "src2", "opts"));
    EXPECT_NE(base, context.programCacheKey("p", "src", "opts2"));
    // The version text given to the constructor is part of the key, so a binary stored under one
    // version is not picked up by another.
    EXPECT_NE(base, Context("v2").programCacheKey("p", "src", "opts"));
    EXPECT_EQ(base, context.programCacheKey("p", "src", "opts"));
}

TEST(ProgramCacheKeyTest, BuildOptions)
{
    Context context;
    // The leading space stays when there is no optimisation flag in front of it. The options are
    // part of the cache key, so even a changed space would lead to a different file.
    EXPECT_EQ(context.buildOptions("anything", Context::OptimizationNormal),
              " -DOPENCL_KERNEL -DCOMPILE_KERNEL");
    EXPECT_EQ(context.buildOptions("anything", Context::OptimizationDisabled),
              "-cl-opt-disable -DOPENCL_KERNEL -DCOMPILE_KERNEL");
    // A value outside the known settings gives the same options as the normal one.
    EXPECT_EQ(context.buildOptions("anything", static_cast<Context::OpenCLOptimization>(7)),
              " -DOPENCL_KERNEL -DCOMPILE_KERNEL");
}

TEST(ProgramCacheTest, RoundTripThroughTheCacheFolder)
{
    REQUIRE_OPENCL(shared);
    pellix::test::TempDir cache;
    const char* sources[] = {doubler};
    std::string cachedPath;
    {
        // Lives only in this block, so the second context below can take nothing from its memory
        // and has just the folder to go by.
        auto first = contextWithCache(*shared, cache.path());
        ASSERT_NE(first->getProgram("doubler", sources, Context::OptimizationNormal), nullptr);
        // Has to repeat the name, source and options of the request above exactly; any difference
        // gives the path of a file that does not exist.
        const std::uint64_t key = first->programCacheKey(
            "doubler", doubler, first->buildOptions("doubler", Context::OptimizationNormal));
        cachedPath = first->binaryCachePath(key);
        EXPECT_EQ(cachedPath, cache.path() + "/" + std::to_string(key) + ".bin");
        // A second request returns the first program whatever it passes.
        const char* other[] = {"kernel void other() {}"};
        // Programs are looked up by name alone, so neither the other source nor the other
        // optimisation setting leads to a new build.
        EXPECT_EQ(first->getProgram("doubler", other, Context::OptimizationDisabled),
                  first->getProgram("doubler", sources, Context::OptimizationNormal));
    }
    ASSERT_TRUE(std::filesystem::exists(cachedPath));
    const std::string stored = readAll(cachedPath);
    // Without this check, two empty reads would pass the comparison at the end of the test.
    ASSERT_FALSE(stored.empty());
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cache.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u); // no temporary file left behind

    // The next run loads the binary, builds no new file and the kernel works.
    auto second = contextWithCache(*shared, cache.path());
    // Each context has its own store, so the source is added again. The same text gives the same
    // key and with it the stored file.
    second->store()->add("doubler", doubler, true);
    std::int32_t status = -1;
    Context::KERNEL* kernel = second->createKernel("doubler", 0, status);
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readAll(cachedPath), stored);
}

TEST(ProgramCacheTest, JunkBinaryFallsBackToSourceAndIsNotRewritten)
{
    REQUIRE_OPENCL(shared);
    pellix::test::TempDir cache;
    auto context = contextWithCache(*shared, cache.path());
    const std::uint64_t key = context->programCacheKey(
        "doubler", doubler, context->buildOptions("doubler", Context::OptimizationNormal));
    // The stream is a temporary that closes at the end of the statement, so the junk is on disk
    // before the program is requested.
    std::ofstream(context->binaryCachePath(key), std::ios::binary) << "definitely not a program binary";
    const char* sources[] = {doubler};
    EXPECT_NE(context->getProgram("doubler", sources, Context::OptimizationNormal), nullptr);
    EXPECT_EQ(readAll(context->binaryCachePath(key)), "definitely not a program binary");
}

TEST(ProgramCacheTest, DeferredCompletionEntersTheProgramAndSavesItsBinary)
{
    REQUIRE_OPENCL(shared);
    pellix::test::TempDir cache;
    auto context = contextWithCache(*shared, cache.path());
    // The added comment line changes the text but not the kernel, so this program has a key of its
    // own.
    const std::string text = std::string(doubler) + "// deferred\n";
    context->getProgramAsync("deferred", text, Context::OptimizationNormal);
    const std::uint64_t key = context->programCacheKey(
        "deferred", text, context->buildOptions("deferred", Context::OptimizationNormal));
    // Checked straight after the call with no wait, so the build and the save must both be
    // finished by then.
    EXPECT_TRUE(std::filesystem::exists(context->binaryCachePath(key)));
    const char* other[] = {"not even OpenCL C"};
    // This text could not be built, so a program can only come from the record the deferred build
    // left under that name.
    EXPECT_NE(context->getProgram("deferred", other, Context::OptimizationNormal), nullptr);
}

TEST(ProgramCacheTest, EmptyCacheFolderReadsAndWritesNothing)
{
    Context context;
    // Starts at 7 so that the zero checked below must have been written by the call.
    std::uint64_t size = 7;
    EXPECT_EQ(context.getBinaryProgram(1, size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(ProgramCacheTest, BuildFailureReturnsNullOrThrowsTheLog)
{
    REQUIRE_OPENCL(ctx);
    const char* broken[] = {"kernel void broken( { this is not OpenCL C"};
    EXPECT_EQ(ctx->getProgram("broken_program", broken, Context::OptimizationNormal), nullptr);
    try {
        // Asks for the same name again: the failure above must not have left a record that would
        // be returned here instead of a new build error.
        ctx->getProgramWithException("broken_program", broken, Context::OptimizationNormal);
        FAIL() << "no exception";
    } catch (const OpenCL::CompileException& e) {
        EXPECT_EQ(e.status, CL_BUILD_PROGRAM_FAILURE);
        // The wording of a build log depends on the driver, so the text only has to be there.
        EXPECT_FALSE(std::string(e.what()).empty());
    }
}

TEST(KernelTableTest, RecordsPerNameAndStream)
{
    REQUIRE_OPENCL(ctx);
    ctx->store()->add("doubler", doubler, true);
    std::int32_t status = -1;
    Context::KERNEL* a = ctx->createKernel("doubler", 0, status);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ctx->createKernel("doubler", 0, status), a);
    // Each stream gets a kernel object of its own. Arguments set with clSetKernelArg stay in the
    // object, so streams sharing one would overwrite each other's.
    Context::KERNEL* b = ctx->createKernel("doubler", 1, status);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a->kernel, b->kernel);
    EXPECT_EQ(ctx->createKernel("doubler", 0), a);
    EXPECT_GT(ctx->device().kernelWorkGroupSize, 0u);
}

// The work-group query answers 256, then fails once when asked to.
std::atomic<bool> failWorkGroupQuery{false};
// Called through a pointer that went through void*, so its signature and calling convention must
// match clGetKernelWorkGroupInfo exactly; the compiler cannot check this.
cl_int CL_API_CALL workGroupOf256(cl_kernel, cl_device_id, cl_kernel_work_group_info, size_t, void* value,
                                  size_t* written)
{
    // The exchange reads and clears the flag in one step, so one request to fail gives exactly one
    // failure.
    if (failWorkGroupQuery.exchange(false))
        return CL_INVALID_KERNEL;
    *static_cast<size_t*>(value) = 256;
    if (written)
        *written = sizeof(size_t);
    return CL_SUCCESS;
}

TEST(KernelTableTest, WorkGroupLimitOfTheLastKernelAndAFailedQuery)
{
    REQUIRE_OPENCL(shared);
    // Replaces a single entry point and takes the rest from the linked library, so programs and
    // kernels are still built for real.
    Context context("test version", [](const char* name) -> void* {
        if (std::string(name) == "clGetKernelWorkGroupInfo")
            return reinterpret_cast<void*>(&workGroupOf256);
        return OpenCL::OCLAPI::linkedEntry(name);
    });
    OpenCL::ContextOptions options;
    options.platformId = shared->device().platformId;
    options.deviceId = shared->device().deviceId;
    ASSERT_TRUE(context.enable(options));
    // Before the first kernel the limit is still above 256, so the 256 seen afterwards must come
    // from the replaced query.
    EXPECT_GT(context.device().kernelWorkGroupSize, 256u);
    context.store()->add("doubler", doubler, true);
    std::int32_t status = -1;
    ASSERT_NE(context.createKernel("doubler", 0, status), nullptr);
    EXPECT_EQ(context.device().kernelWorkGroupSize, 256u);

    // Set just before a request for a new stream, because the stream 0 record already exists and
    // the failure has to hit the query for a new one.
    failWorkGroupQuery = true;
    EXPECT_EQ(context.createKernel("doubler", 1, status), nullptr);
    EXPECT_EQ(status, CL_INVALID_KERNEL);
    // The record stays, and a later request returns it.
    EXPECT_NE(context.createKernel("doubler", 1, status), nullptr);
    EXPECT_EQ(status, 0);
}

TEST(KernelTableTest, StorageNamesKeepNameAndStreamApart)
{
    // Plain joining would turn both pairs into "k12", and two different kernels would then share
    // one record.
    EXPECT_NE(Context::getKernelStorageName("k1", 2), Context::getKernelStorageName("k", 12));
    EXPECT_EQ(Context::getKernelStorageName("k", 3), Context::getKernelStorageName("k", 3));
    EXPECT_EQ(ZarnImageProcessing::oclNameHash("any name"), "any name");
}

TEST(KernelTableTest, ListFormsJoinSourcesAndReportMissingOnes)
{
    REQUIRE_OPENCL(ctx);
    // Defines the function that the second text calls, so the list below must name this part
    // first.
    ctx->store()->add("part_a", "float twice(float x) { return 2.0f * x; }\n", true);
    ctx->store()->add("part_b_kernel", "kernel void part_b_kernel(global float* d) { d[0] = twice(d[0]); }\n",
                      true);
    std::int32_t status = -1;
    Context::KERNEL* joined =
        ctx->createKernel(std::vector<std::string>{"part_a", "part_b_kernel"}, 0, status);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->name, "part_a_part_b_kernel");

    // The ways to ask report a missing source differently: a list returns null with status 1, a
    // single name without a status argument throws with -2, and a file path returns null with -30.
    // A caller cannot test for one number.
    EXPECT_EQ(ctx->createKernel(std::vector<std::string>{"part_a", "missing_source"}, 0, status), nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ctx->createKernel(std::vector<std::string>{}, 0, status), nullptr);
    EXPECT_EQ(status, 1);
    try {
        ctx->createKernel("missing_source", 0);
        FAIL() << "no exception";
    } catch (const OpenCL::CompileException& e) {
        EXPECT_EQ(e.status, -2);
        EXPECT_STREQ(e.what(), "Error: Failed to find OCL source file missing_source");
    }
    EXPECT_EQ(ctx->loadKernel("doubler", "/no/such/file.cl", 0, status), nullptr);
    EXPECT_EQ(status, -30);
}

} // namespace
