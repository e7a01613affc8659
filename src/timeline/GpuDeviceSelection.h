#pragma once

#include <cstdint>
#include <string>

// One numbered device entry of the image-processing preferences: which OpenCL device the user chose.
struct OpenCLDeviceInfo
{
    std::string id;
    std::int32_t index = 0;
    std::string deviceName;
    std::string platformName;
};

// One numbered Metal device entry of the image-processing preferences.
struct MetalDeviceInfo
{
    std::string id;
    std::int32_t index = 0;
    std::string deviceName;
    std::string platformName;
};

namespace GpuDeviceSetup {

// Device memory kept back before command queues are counted.
constexpr std::uint64_t kReservedDeviceMemory = 805306368ull;
// A device set is GPU-decode capable when its smallest memory exceeds this.
constexpr std::uint64_t kGpuDecodeMemoryThreshold = 3210739711ull;

// Queues for a device of `memory` bytes: one per `memoryPerQueue` above the reserve, at most `limit`,
// clamped to [1, upper]. A device below the reserve gets one queue; a memory per queue of 0 sets no
// memory bound, so the limit decides.
std::uint64_t queueCount(std::uint64_t memory, std::uint64_t memoryPerQueue, std::uint64_t limit,
                         std::uint64_t upper);

} // namespace GpuDeviceSetup
