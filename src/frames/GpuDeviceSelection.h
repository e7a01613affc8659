#pragma once

#include <cstdint>
#include <string>

// One selected GPU device of the image-processing preferences. The three kinds share one layout; two
// records are the same device when index, device name and platform name match.
struct GpuDeviceInfo
{
    std::uint64_t deviceId = 0;   // read from the store when present, never written
    std::int64_t deviceIndex = 0; // position in the list the GPU layer enumerates
    std::uint64_t memorySize = 0; // MiB, filled by the image-processing page; not stored
    std::string deviceName;
    std::string platformName;
    bool openGLDevice = false; // stored for Metal devices only

    bool sameDevice(GpuDeviceInfo const& other) const
    {
        return deviceIndex == other.deviceIndex && deviceName == other.deviceName &&
               platformName == other.platformName;
    }
};

struct OpenCLDeviceInfo : GpuDeviceInfo
{
};

struct MetalDeviceInfo : GpuDeviceInfo
{
};

struct CudaDeviceInfo : GpuDeviceInfo
{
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
