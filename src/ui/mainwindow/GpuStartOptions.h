#pragma once
// The option blocks the GPU start-up hands to the processing context, made from the preferences.
#include "decode/Context.h"
#include "frames/GpuDeviceSelection.h"
#include "imaging/core/ContextOptions.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"

#include <cstdint>

class ImageProcessingSettings;

enum class GpuBackend
{
    None,
    OpenCL,
    Cuda,
    Metal,
};

struct GpuStartOptions
{
    // Strictly above these, the memory counts as enough for GPU decode and for display interop.
    static constexpr std::int64_t GpuDecodeThreshold = std::int64_t(GpuDeviceSetup::kGpuDecodeMemoryThreshold);
    static constexpr std::int64_t InteropThreshold = 0xFF5FFFFF;
    static constexpr std::uint64_t MetalMemoryPerFrame = 1342177280ull;

    ZarnImageProcessing::ContextOptions processing;
    K7Q::ContextOptions decode;
    OpenCL::ContextOptions openCL;
    Metal::ContextOptions metal;
    GpuBackend backend = GpuBackend::None;
};

// At most one back end is chosen: enabled, the competing one off, and devices selected. The kernel cache
// folder is left to the caller.
GpuStartOptions makeGpuStartOptions(ImageProcessingSettings const& processing, int cpuUsagePercent,
                                    std::uint64_t gpuMemoryPerFrame);
