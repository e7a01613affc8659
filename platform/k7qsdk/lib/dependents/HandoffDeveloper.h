// What the GPU debayer libraries share: developing the raw hand-off (RW6P) of the asynchronous decoders
// on the CPU, with the same code and settings record as a frame decode of ZARNK7Q.so, so the bits equal
// the CPU path. The libraries differ only in how the raw frame arrives and the image leaves.
#pragma once

#include "decode/sdk/k7qsdk_abi.h"
#include "k7q/ColourPipeline.h"
#include "k7q/CubeLut.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace k7q {
class WorkerPool;
}

namespace k7qgpu {

class HandoffDeveloper
{
public:
    // `folder` is where ZARNK7Q.so was loaded from (empty: found by its name).
    explicit HandoffDeveloper(std::string folder);
    ~HandoffDeveloper();
    HandoffDeveloper(const HandoffDeveloper&) = delete;
    HandoffDeveloper& operator=(const HandoffDeveloper&) = delete;

    // The output types of a debayer: six bytes a pixel.
    static bool isDebayerType(uint32_t pixelType);
    // (W >> r)(H >> r) * 6 bytes for the hand-off of `rawSize` bytes at `raw`; 0 when it is none or is
    // shorter than its header says.
    static unsigned long resultFrameSize(const void* raw, uint64_t rawSize, uint32_t mode);

    // Develops the hand-off of `rawSize` bytes into `out`, rows packed; answers a decode status (1 when
    // `out` is null or shorter than `outputBytes`, the size written).
    int develop(const void* raw, uint64_t rawSize, uint32_t mode,
                const K7QSDK::ImageProcessingSettings* settings, uint32_t pixelType, void* out,
                uint64_t outSize, uint64_t& outputBytes);

    // Joins the worker threads of every developer (the library's finalisation); they come back on use.
    static void stopAllThreads();

private:
    std::shared_ptr<k7q::WorkerPool> pool();
    void stopThreads();
    const k7q::CubeLut* creativeLutOf(const K7QSDK::ImageProcessingSettings& s);

    std::string folder_;
    k7q::ColourLutCache looks_;
    std::mutex mutex_;
    std::shared_ptr<k7q::WorkerPool> pool_;
};

} // namespace k7qgpu
