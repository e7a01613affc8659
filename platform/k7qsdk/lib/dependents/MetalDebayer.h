// The Metal debayer behind ZARNMetal.so. It develops the raw hand-off (RW6P) on the CPU, as the OpenCL
// debayer does, and writes the image straight into the caller's output buffer, synchronously: our Metal
// buffers share host memory and start with a C view of their bytes (platform/metal/MetalBufferView.h).
#pragma once

#include "HandoffDeveloper.h"
#include "decode/sdk/k7qsdk_abi.h"

#include <memory>

namespace k7qmetal {

class MetalDebayer
{
public:
    // Null without a table.
    static std::unique_ptr<MetalDebayer> create(const K7QSDK::EXT_METAL_API* api);

    // (W >> r)(H >> r) * 6 bytes; 0 when the raw frame is neither in host memory nor in a readable buffer,
    // or is not a hand-off.
    static unsigned long resultFrameSize(const K7QSDK::DebayerMetalJob& job);

    K7QSDK::DebayerMetalJob* createJob() const;
    static void releaseJob(K7QSDK::DebayerMetalJob* job);

    // Develops the job's raw frame (from host memory, else from the raw device buffer) into its output
    // buffer before returning; answers a decode status.
    int process(K7QSDK::MetalCommandQueue queue, K7QSDK::DebayerMetalJob& job);

    static void stopAllThreads() { k7qgpu::HandoffDeveloper::stopAllThreads(); }

private:
    MetalDebayer() : developer_(std::string()) {}

    k7qgpu::HandoffDeveloper developer_;
};

} // namespace k7qmetal
