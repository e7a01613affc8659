// What the CPU Metal layer costs over plain memory traffic: a trivial kernel copies a 4K frame of 16-bit
// RGB (4096 × 2160 × 6 bytes) from one buffer to another, against one memcpy of the same bytes.
#include "platform/metal/Metal.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Registers two copy kernels by name during static initialisation; runKernel later looks one up,
// binds two buffers and times a complete command buffer, from creation to completion, on each
// pass. Both kernels expect the same slots (0 source, 1 target, 2 width, 3 height), so one
// encoding sequence serves both. BM_Memcpy moves the same number of bytes without the layer and is
// the baseline for the others.
constexpr uint32_t kWidth = 4096;
constexpr uint32_t kHeight = 2160;
// The cast comes first so that the product is formed in 64 bits: 4096 × 2160 × 6 = 53,084,160.
constexpr uint64_t kBytes = uint64_t(kWidth) * kHeight * 6;

// One thread per pixel, written as a Metal kernel is.
const bool perThreadRegistered =
    MTL::DefaultLibrary::registerThreadKernel("bench_copy_pixel", [](const MTL::ThreadContext& t) {
        const uint32_t width = t.value<uint32_t>(2);
        const uint32_t height = t.value<uint32_t>(3);
        const MTL::Size& p = t.threadPositionInGrid();
        // Dispatch works in whole 16 × 16 groups, so a frame size that is not a multiple of 16
        // would put threads past the edge. 4096 × 2160 divides into exactly 256 × 135 groups, and
        // the test then rejects none.
        if (p.width >= width || p.height >= height)
            return;
        // Counted in 16-bit samples, three to a pixel: the pixel at x = 1, y = 1 starts at (4096 +
        // 1) × 3 = 12,291.
        const uint64_t i = (p.height * width + p.width) * 3;
        const uint16_t* in = t.buffer<uint16_t>(0) + i;
        uint16_t* out = t.buffer<uint16_t>(1) + i;
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    });

// The same per threadgroup: arguments are resolved once per group, each row of the group is one run.
const bool perGroupRegistered =
    MTL::DefaultLibrary::registerKernel("bench_copy_rows", [](const MTL::ThreadgroupContext& g) {
        const uint32_t width = g.value<uint32_t>(2);
        const uint32_t height = g.value<uint32_t>(3);
        const MTL::Size& t = g.threadsPerThreadgroup();
        const uint64_t x0 = g.threadgroupPositionInGrid().width * t.width;
        const uint64_t y0 = g.threadgroupPositionInGrid().height * t.height;
        // Must come before the run length: width - x0 is unsigned and would wrap to a huge count
        // for a group beyond the right edge. Rows need no such test, because the loop below does
        // not start when y0 is past the height.
        if (x0 >= width)
            return;
        // Length in bytes, cut at the right edge; a full group row is 16 × 6 = 96 bytes.
        const uint64_t run = std::min<uint64_t>(t.width, width - x0) * 6;
        const auto* in = g.buffer<unsigned char>(0);
        auto* out = g.buffer<unsigned char>(1);
        for (uint64_t y = y0; y < std::min<uint64_t>(y0 + t.height, height); ++y)
            std::memcpy(out + (y * width + x0) * 6, in + (y * width + x0) * 6, run);
    });

void runKernel(benchmark::State& state, const char* name, bool synchronous = false)
{
    MTL::DevicePtr device = MTL::createSystemDefaultDevice();
    device->setSynchronous(synchronous);
    MTL::CommandQueuePtr queue = device->newCommandQueue();
    MTL::BufferPtr source = device->newBuffer(kBytes, MTL::ResourceStorageModeManaged);
    MTL::BufferPtr target = device->newBuffer(kBytes, MTL::ResourceStorageModeManaged);
    // Writing both buffers here brings their pages into memory before the timing starts.
    std::memset(source->contents(), 0x5A, kBytes);
    std::memset(target->contents(), 0, kBytes);
    MTL::ComputePipelineStatePtr pipeline =
        device->newComputePipelineState(device->newDefaultLibrary()->newFunction(name));
    for (auto _ : state) {
        // A command buffer can be committed only once, so each pass needs a new one.
        MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
        auto encoder = commandBuffer->computeCommandEncoder();
        encoder->setComputePipelineState(pipeline);
        encoder->setBuffer(source, 0, 0);
        encoder->setBuffer(target, 0, 1);
        encoder->setBytes(&kWidth, 4, 2);
        encoder->setBytes(&kHeight, 4, 3);
        // Rounded up so that a partial group at the right or bottom edge is still dispatched; the
        // kernels cut off the excess.
        encoder->dispatchThreadgroups({(kWidth + 15) / 16, (kHeight + 15) / 16, 1}, {16, 16, 1});
        encoder->endEncoding();
        commandBuffer->commit();
        // The status is final only after this wait, which also keeps the next pass from writing
        // the target while this one still does.
        commandBuffer->waitUntilCompleted();
        if (commandBuffer->status() != MTL::CommandBufferStatus::Completed)
            state.SkipWithError(commandBuffer->error().description.c_str());
    }
    // Undoes the setting made above, so that it does not outlast this run on the device.
    device->setSynchronous(false);
    // Counts the copied bytes once, not as a read plus a write, just as BM_Memcpy does, so the
    // rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations() * kBytes));
}

void BM_KernelPerThread(benchmark::State& state)
{
    runKernel(state, "bench_copy_pixel");
}
BENCHMARK(BM_KernelPerThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KernelPerThreadgroup(benchmark::State& state)
{
    runKernel(state, "bench_copy_rows");
}
BENCHMARK(BM_KernelPerThreadgroup)->Unit(benchmark::kMillisecond)->UseRealTime();

// On one thread, group after group: the layer's cost without the pool's parallelism.
void BM_KernelPerThreadSynchronous(benchmark::State& state)
{
    runKernel(state, "bench_copy_pixel", true);
}
BENCHMARK(BM_KernelPerThreadSynchronous)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memcpy(benchmark::State& state)
{
    std::vector<unsigned char> source(kBytes, 0x5A);
    std::vector<unsigned char> target(kBytes, 0);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kBytes);
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler assume that memory is read here, so it cannot drop the repeated
        // copies as dead stores.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kBytes));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
