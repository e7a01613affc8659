#pragma once

// Value types, option words and object handles of the CPU Metal layer. Numbers are Metal's own, so that
// values stored or compared by the runtime (storage modes 0/16/32, usage 1/2/3, feature set 10000) mean
// what they mean there.

#include <cstdint>
#include <memory>
#include <string>

namespace MTL {

struct Size
{
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t depth = 0;

    constexpr Size() = default;
    constexpr Size(uint64_t w, uint64_t h, uint64_t d) : width(w), height(h), depth(d) {}
    constexpr uint64_t volume() const { return width * height * depth; }
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Origin
{
    uint64_t x = 0;
    uint64_t y = 0;
    uint64_t z = 0;

    constexpr Origin() = default;
    constexpr Origin(uint64_t ox, uint64_t oy, uint64_t oz) : x(ox), y(oy), z(oz) {}
    friend constexpr bool operator==(const Origin&, const Origin&) = default;
};

struct Region
{
    Origin origin;
    Size size;

    static constexpr Region make2D(uint64_t x, uint64_t y, uint64_t width, uint64_t height)
    {
        return {Origin(x, y, 0), Size(width, height, 1)};
    }
    static constexpr Region make3D(uint64_t x, uint64_t y, uint64_t z, uint64_t width, uint64_t height,
                                   uint64_t depth)
    {
        return {Origin(x, y, z), Size(width, height, depth)};
    }
};

struct Range
{
    uint64_t location = 0;
    uint64_t length = 0;
};

// Resource options: the storage mode sits in bits 4 to 7, as in Metal.
using ResourceOptions = uint64_t;
inline constexpr ResourceOptions ResourceCPUCacheModeDefaultCache = 0;
inline constexpr ResourceOptions ResourceCPUCacheModeWriteCombined = 1;
inline constexpr ResourceOptions ResourceStorageModeShared = 0;
inline constexpr ResourceOptions ResourceStorageModeManaged = 16;
inline constexpr ResourceOptions ResourceStorageModePrivate = 32;
inline constexpr ResourceOptions ResourceStorageModeMemoryless = 48;
inline constexpr ResourceOptions ResourceHazardTrackingModeUntracked = 256;

enum class StorageMode : uint64_t
{
    Shared = 0,
    Managed = 1,
    Private = 2,
    Memoryless = 3,
};

constexpr StorageMode storageModeOf(ResourceOptions options)
{
    return StorageMode((options >> 4) & 0xF);
}

enum class TextureType : uint64_t
{
    Type1D = 0,
    Type1DArray = 1,
    Type2D = 2,
    Type2DArray = 3,
    Type2DMultisample = 4,
    TypeCube = 5,
    TypeCubeArray = 6,
    Type3D = 7,
};

using TextureUsage = uint64_t;
inline constexpr TextureUsage TextureUsageUnknown = 0; // any use
inline constexpr TextureUsage TextureUsageShaderRead = 1;
inline constexpr TextureUsage TextureUsageShaderWrite = 2;
inline constexpr TextureUsage TextureUsageRenderTarget = 4;
inline constexpr TextureUsage TextureUsagePixelFormatView = 16;

// The feature sets the CPU device reports as supported.
inline constexpr uint64_t FeatureSet_macOS_GPUFamily1_v1 = 10000;
inline constexpr uint64_t FeatureSet_macOS_GPUFamily1_v2 = 10001;
inline constexpr uint64_t FeatureSet_macOS_GPUFamily1_v3 = 10003;
inline constexpr uint64_t FeatureSet_macOS_GPUFamily1_v4 = 10004;
inline constexpr uint64_t FeatureSet_macOS_GPUFamily2_v1 = 10005;

enum class CommandBufferStatus : uint64_t
{
    NotEnqueued = 0,
    Enqueued = 1,
    Committed = 2,
    Scheduled = 3,
    Completed = 4,
    Error = 5,
};

// What a failed creation or run reports.
struct Error
{
    int64_t code = 0;
    std::string description;
};

class Buffer;
class Texture;
class Device;
class CommandQueue;
class CommandBuffer;
class ComputeCommandEncoder;
class BlitCommandEncoder;
class Library;
class Function;
class ComputePipelineState;

// Objects are reference counted like their Metal counterparts: a shared pointer is a strong reference.
using BufferPtr = std::shared_ptr<Buffer>;
using TexturePtr = std::shared_ptr<Texture>;
using DevicePtr = std::shared_ptr<Device>;
using CommandQueuePtr = std::shared_ptr<CommandQueue>;
using CommandBufferPtr = std::shared_ptr<CommandBuffer>;
using ComputeCommandEncoderPtr = std::shared_ptr<ComputeCommandEncoder>;
using BlitCommandEncoderPtr = std::shared_ptr<BlitCommandEncoder>;
using LibraryPtr = std::shared_ptr<Library>;
using FunctionPtr = std::shared_ptr<Function>;
using ComputePipelineStatePtr = std::shared_ptr<ComputePipelineState>;

} // namespace MTL
