#pragma once

#include "platform/metal/PixelFormat.h"
#include "platform/metal/TextureDescriptor.h"
#include "platform/metal/Types.h"

#include <mutex>
#include <string>

namespace MTL {

// A 2D or 3D image in device memory, one mipmap level, texels stored row after row and slice after slice.
class Texture final
{
public:
    // Made by Device::newTexture. The storage is owned, tightly packed rows.
    Texture(DevicePtr device, const TextureDescriptor& descriptor);
    // Made by Buffer::newTexture: the buffer's bytes from the offset, rows bytesPerRow apart.
    Texture(BufferPtr buffer, const TextureDescriptor& descriptor, uint64_t offset, uint64_t bytesPerRow);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // False when the memory could not be had; the device then returns no texture.
    bool isValid() const { return m_bytes != nullptr; }

    const DevicePtr& device() const { return m_device; }
    TextureType textureType() const { return m_descriptor.textureType; }
    PixelFormat pixelFormat() const { return m_descriptor.pixelFormat; }
    uint64_t width() const { return m_descriptor.width; }
    uint64_t height() const { return m_descriptor.height; }
    uint64_t depth() const { return m_descriptor.depth; }
    uint64_t mipmapLevelCount() const { return 1; }
    uint64_t arrayLength() const { return 1; }
    TextureUsage usage() const { return m_descriptor.usage; }
    ResourceOptions resourceOptions() const { return m_descriptor.resourceOptions; }
    StorageMode storageMode() const { return m_descriptor.storageMode(); }
    const TextureDescriptor& descriptor() const { return m_descriptor; }
    // The buffer the texture lies on, or null; its offset and row pitch are bufferOffset and bytesPerRow.
    const BufferPtr& buffer() const { return m_buffer; }
    uint64_t bufferOffset() const { return m_bufferOffset; }

    std::string label() const;
    void setLabel(const std::string& label);

    // Copies host texels into the region: row r of slice s is read at bytes + s·bytesPerImage +
    // r·bytesPerRow (bytesPerImage is ignored for a one-slice region). A region outside the texture, a
    // level other than 0, rows shorter than the region's width or a private texture change nothing; the
    // refusal is logged.
    void replaceRegion(const Region& region, uint64_t level, uint64_t slice, const void* bytes,
                       uint64_t bytesPerRow, uint64_t bytesPerImage);
    void replaceRegion(const Region& region, uint64_t level, const void* bytes, uint64_t bytesPerRow)
    {
        replaceRegion(region, level, 0, bytes, bytesPerRow, 0);
    }
    // The reverse copy, with the same rules.
    void getBytes(void* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage, const Region& region,
                  uint64_t level, uint64_t slice) const;
    void getBytes(void* bytes, uint64_t bytesPerRow, const Region& region, uint64_t level) const
    {
        getBytes(bytes, bytesPerRow, 0, region, level, 0);
    }

    // Kernel access. Texel coordinates outside the texture read as zero and ignore writes, as a GPU does.
    uint32_t bytesPerPixel() const { return m_bytesPerPixel; }
    uint64_t bytesPerRow() const { return m_bytesPerRow; }
    uint64_t bytesPerImage() const { return m_bytesPerImage; }
    // The texel's bytes, or null outside the texture.
    void* texel(uint64_t x, uint64_t y, uint64_t z = 0) const
    {
        if (x >= width() || y >= height() || z >= depth())
            return nullptr;
        return m_bytes + z * m_bytesPerImage + y * m_bytesPerRow + x * m_bytesPerPixel;
    }
    Float4 read(uint64_t x, uint64_t y, uint64_t z = 0) const
    {
        const void* p = texel(x, y, z);
        return p ? decodeTexel(m_formatInfo, p) : Float4{0.0f, 0.0f, 0.0f, 0.0f};
    }
    void write(const Float4& value, uint64_t x, uint64_t y, uint64_t z = 0);

private:
    bool checkCopy(const Region& region, uint64_t level, uint64_t slice, uint64_t bytesPerRow,
                   uint64_t bytesPerImage, const char* what) const;

    DevicePtr m_device;
    BufferPtr m_buffer; // the buffer it lies on, if any
    TextureDescriptor m_descriptor;
    uint32_t m_bytesPerPixel = 0;
    PixelFormatInfo m_formatInfo;
    uint64_t m_bytesPerRow = 0;
    uint64_t m_bytesPerImage = 0;
    uint64_t m_length = 0;
    uint64_t m_bufferOffset = 0;
    unsigned char* m_bytes = nullptr;
    mutable std::mutex m_labelMutex;
    std::string m_label;
};

} // namespace MTL
