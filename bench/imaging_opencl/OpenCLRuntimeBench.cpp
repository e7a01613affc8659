// Program builds cold (no driver cache, no binary cache) and warm (from our binary cache), and a 4K RB6I
// frame written to the device staged through pinned memory against straight from the caller's memory.
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/Context.h"
#include "imaging/opencl/OpenCLMemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times getProgram with new and with already cached program text, and frame transfers through the
// context's own calls against direct enqueues on its queue. Each benchmark obtains its contexts
// from makeContext, which returns null if any step fails, and then skips. Cache folders come from
// freshFolder, which also registers them for removal when the process ends. The cold build must
// set its driver cache folder before it makes a context, and the warm build must fill its cache
// before the timed loop.
const char* const programText =
    "kernel void bench_kernel(global ushort* d, const int n)\n"
    "{ const int i = get_global_id(0); if (i < n) d[i] = (ushort)(65535 - d[i]); }\n";

// Folders made for a run, removed when the program ends (the driver may still write into its cache
// until then).
struct TemporaryFolders
{
    ~TemporaryFolders()
    {
        // With an error code remove_all reports failures instead of throwing, and an exception
        // leaving a destructor would end the program. A folder that cannot be removed stays
        // behind.
        std::error_code ignored;
        for (const std::string& folder : folders)
            std::filesystem::remove_all(folder, ignored);
    }
    std::vector<std::string> folders;
};

TemporaryFolders temporaryFolders;

std::string freshFolder(const char* tag)
{
    // The tag separates uses within a process and the process id separates processes: tag "bin" in
    // process 1234 gives pellix-bench-bin-1234.
    auto folder = std::filesystem::temp_directory_path() /
                  ("pellix-bench-" + std::string(tag) + "-" + std::to_string(::getpid()));
    // Clears what an earlier call with the same tag, or an old process with the same id, left
    // there. A repeated call registers the folder twice, which does no harm because removing a
    // missing path is not an error.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    temporaryFolders.folders.push_back(folder.string());
    return folder.string();
}

std::unique_ptr<OpenCL::Context> makeContext(const std::string& cacheFolder)
{
    auto context = std::make_unique<OpenCL::Context>("bench");
    if (!context->initPreContextInfo(false) || context->devices().empty())
        return nullptr;
    OpenCL::ContextOptions options;
    options.platformId = context->devices()[0].platformId;
    options.deviceId = context->devices()[0].deviceId;
    options.queueCount = 1;
    // Has to be set before enable, which is where the options are handed over.
    options.cacheFolder = cacheFolder;
    if (!context->enable(options))
        return nullptr;
    return context;
}

// A unique program text per iteration keeps both caches cold.
void BM_ProgramBuildCold(benchmark::State& state)
{
    // The final 1 in setenv replaces any value already in the environment. The variable stays set
    // for the rest of the process, so it also applies to the benchmarks that run later.
    const std::string driverCache = freshFolder("pocl");
    ::setenv("POCL_CACHE_DIR", driverCache.c_str(), 1);
    auto context = makeContext(std::string());
    if (!context) {
        state.SkipWithError("no OpenCL device");
        return;
    }
    int serial = 0;
    for (auto _ : state) {
        const std::string name = "cold" + std::to_string(serial);
        // The number goes into a trailing comment, so the text differs while the kernel stays the
        // same. The increment happens here, after the name was formed, so the first pass pairs
        // "cold0" with "// 0".
        const std::string text = std::string(programText) + "// " + std::to_string(serial++) + "\n";
        const char* texts[] = {text.c_str()};
        benchmark::DoNotOptimize(
            context->getProgram(name.c_str(), texts, OpenCL::Context::OptimizationNormal));
    }
}
BENCHMARK(BM_ProgramBuildCold)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same program built by a new context on each pass, loaded from the binary cache.
void BM_ProgramBuildWarm(benchmark::State& state)
{
    const std::string cache = freshFolder("bin");
    {
        // The block ends the life of this context before timing starts; its build is what puts the
        // program into the cache folder.
        auto first = makeContext(cache);
        if (!first) {
            state.SkipWithError("no OpenCL device");
            return;
        }
        const char* texts[] = {programText};
        first->getProgram("warm", texts, OpenCL::Context::OptimizationNormal);
    }
    for (auto _ : state) {
        // Creating the context is kept out of the figure, leaving getProgram as the timed call.
        state.PauseTiming();
        auto context = makeContext(cache);
        state.ResumeTiming();
        const char* texts[] = {programText};
        benchmark::DoNotOptimize(context->getProgram("warm", texts, OpenCL::Context::OptimizationNormal));
        state.PauseTiming();
        // Destroyed explicitly while the timer is paused; otherwise the destructor would run at
        // the end of the loop body with the timer on.
        context.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProgramBuildWarm)->Unit(benchmark::kMillisecond)->Iterations(10);

// 4096 x 2160 pixels of three 16-bit samples.
constexpr std::uint64_t frameBytes = 4096ull * 2160ull * 3ull * 2ull;

void BM_WriteFrame(benchmark::State& state)
{
    auto context = makeContext(std::string());
    if (!context) {
        state.SkipWithError("no OpenCL device");
        return;
    }
    const bool staged = state.range(0) != 0;
    std::vector<std::uint16_t> frame(frameBytes / 2);
    // The low 16 bits of the product are kept: index 1 gives 31153. The multiplier is odd, so all
    // 65,536 values occur before the pattern repeats.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint16_t>(i * 2654435761u);
    cl_int status = 0;
    auto buffer = context->createBuffer(CL_MEM_READ_WRITE, frameBytes, nullptr, 0, status);
    // Stream 0 is also the one passed to writeBuffer, so both variants go through the same stream.
    cl_command_queue queue = context->stream_command_queue(0);
    for (auto _ : state) {
        // The direct call passes CL_TRUE and therefore returns only when the frame memory may be
        // reused, so an iteration covers the whole hand-over.
        if (staged)
            context->writeBuffer(buffer, frame.data(), frameBytes, 0);
        else
            context->api().clEnqueueWriteBuffer(queue, buffer->clMem(), CL_TRUE, 0, frameBytes, frame.data(),
                                                0, nullptr, nullptr);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frameBytes));
}
// Argument 0 selects the direct enqueue and 1 the context's writeBuffer.
BENCHMARK(BM_WriteFrame)->Arg(0)->Arg(1)->ArgNames({"staged"})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadFrame(benchmark::State& state)
{
    auto context = makeContext(std::string());
    if (!context) {
        state.SkipWithError("no OpenCL device");
        return;
    }
    const bool staged = state.range(0) != 0;
    // The vector zeroes its memory, so the pages of the destination are touched before the first
    // timed read.
    std::vector<std::uint16_t> frame(frameBytes / 2);
    cl_int status = 0;
    auto buffer = context->createBuffer(CL_MEM_READ_WRITE, frameBytes, nullptr, 0, status);
    cl_command_queue queue = context->stream_command_queue(0);
    for (auto _ : state) {
        // As in BM_WriteFrame, the direct call blocks; here that means the samples have arrived in
        // frame when it returns.
        if (staged)
            context->readBuffer(buffer, frame.data(), frameBytes, 0);
        else
            context->api().clEnqueueReadBuffer(queue, buffer->clMem(), CL_TRUE, 0, frameBytes, frame.data(),
                                               0, nullptr, nullptr);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frameBytes));
}
BENCHMARK(BM_ReadFrame)->Arg(0)->Arg(1)->ArgNames({"staged"})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
