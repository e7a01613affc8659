#pragma once

#include "platform/metal/PixelFormat.h"
#include "platform/metal/Types.h"

namespace MTL {

// What a texture is made of. Defaults follow Metal on a desktop GPU: 2D, managed storage, shader read.
struct TextureDescriptor
{
    TextureType textureType = TextureType::Type2D;
    PixelFormat pixelFormat = PixelFormat::RGBA8Unorm;
    uint64_t width = 1;
    uint64_t height = 1;
    uint64_t depth = 1;
    uint64_t mipmapLevelCount = 1;
    uint64_t arrayLength = 1;
    uint64_t sampleCount = 1;
    TextureUsage usage = TextureUsageShaderRead;
    ResourceOptions resourceOptions = ResourceStorageModeManaged;

    StorageMode storageMode() const { return storageModeOf(resourceOptions); }

    // The device makes single-level textures only.
    static TextureDescriptor texture2DDescriptor(PixelFormat format, uint64_t width, uint64_t height)
    {
        TextureDescriptor d;
        d.pixelFormat = format;
        d.width = width;
        d.height = height;
        return d;
    }
    static TextureDescriptor texture3DDescriptor(PixelFormat format, uint64_t width, uint64_t height,
                                                 uint64_t depth)
    {
        TextureDescriptor d;
        d.textureType = TextureType::Type3D;
        d.pixelFormat = format;
        d.width = width;
        d.height = height;
        d.depth = depth;
        return d;
    }
};

} // namespace MTL
