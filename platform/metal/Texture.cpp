/*
 * Stores texels either in memory the texture owns or inside a buffer it keeps a pointer to. Both
 * constructors settle the same base pointer and row and image pitches, so the copies and texel
 * access need not know which kind they work on. Host copies pass through checkCopy first and then
 * move one row at a time.
 */
#include "platform/metal/Texture.h"

#include "platform/metal/Buffer.h"
#include "platform/metal/SystemLog.h"

#include <cstring>

namespace MTL {

Texture::Texture(DevicePtr device, const TextureDescriptor& descriptor)
    : m_device(std::move(device)), m_descriptor(descriptor)
{
    // Anything but a 3D texture gets one slice, whatever depth was asked for, so the length and
    // the bounds checks agree.
    if (m_descriptor.textureType != TextureType::Type3D)
        m_descriptor.depth = 1;
    m_formatInfo = pixelFormatInfo(m_descriptor.pixelFormat);
    m_bytesPerPixel = m_formatInfo.bytesPerPixel;
    // The rows have no padding: 100 x 50 texels of 4 bytes give 400 bytes a row and 20000 an
    // image.
    m_bytesPerRow = m_descriptor.width * m_bytesPerPixel;
    m_bytesPerImage = m_bytesPerRow * m_descriptor.height;
    m_length = m_bytesPerImage * m_descriptor.depth;
    m_bytes = static_cast<unsigned char*>(Buffer::allocateStorage(m_length));
}

// Members are initialised in declaration order, so the device is read through the buffer before
// the pointer is moved. Declaring m_buffer ahead of m_device would read through a moved-from
// pointer.
Texture::Texture(BufferPtr buffer, const TextureDescriptor& descriptor, uint64_t offset, uint64_t bytesPerRow)
    : m_device(buffer->device()), m_buffer(std::move(buffer)), m_descriptor(descriptor)
{
    m_descriptor.depth = 1;
    m_descriptor.resourceOptions = m_buffer->resourceOptions();
    m_formatInfo = pixelFormatInfo(m_descriptor.pixelFormat);
    m_bytesPerPixel = m_formatInfo.bytesPerPixel;
    m_bytesPerRow = bytesPerRow;
    m_bytesPerImage = bytesPerRow * m_descriptor.height;
    m_bufferOffset = offset;
    m_bytes = m_buffer->storage() + offset;
}

Texture::~Texture()
{
    // With a buffer, m_bytes points into the buffer's storage, which is not the texture's to free.
    if (!m_buffer)
        Buffer::freeStorage(m_bytes, m_length);
}

std::string Texture::label() const
{
    // The returned copy is made before the lock is released.
    std::lock_guard lock(m_labelMutex);
    return m_label;
}

void Texture::setLabel(const std::string& label)
{
    std::lock_guard lock(m_labelMutex);
    m_label = label;
}

bool Texture::checkCopy(const Region& region, uint64_t level, uint64_t slice, uint64_t bytesPerRow,
                        uint64_t bytesPerImage, const char* what) const
{
    const Size& s = region.size;
    const Origin& o = region.origin;
    // The first failing test supplies the reason. Bounds are tested by subtraction because origin
    // plus size could wrap: at width 64 and x 60, a width of 4 passes and 5 is refused.
    const char* fault = nullptr;
    if (storageMode() == StorageMode::Private)
        fault = "the texture has private storage";
    else if (level != 0 || slice != 0)
        fault = "only level 0, slice 0 exists";
    else if (o.x > width() || s.width > width() - o.x || o.y > height() || s.height > height() - o.y ||
             o.z > depth() || s.depth > depth() - o.z)
        fault = "the region lies outside the texture";
    else if (s.height > 0 && bytesPerRow < s.width * m_bytesPerPixel)
        fault = "bytesPerRow is shorter than a row of the region";
    else if (s.depth > 1 && bytesPerImage < bytesPerRow * s.height)
        fault = "bytesPerImage is shorter than a slice of the region";
    if (fault)
        systemLog("%s on a %llux%llux%llu texture refused: %s", what, (unsigned long long)width(),
                  (unsigned long long)height(), (unsigned long long)depth(), fault);
    return fault == nullptr;
}

void Texture::replaceRegion(const Region& region, uint64_t level, uint64_t slice, const void* bytes,
                            uint64_t bytesPerRow, uint64_t bytesPerImage)
{
    // Empty regions must stop here: one with x equal to the texture's width passes checkCopy, yet
    // texel() returns null for it.
    if (!bytes || !checkCopy(region, level, slice, bytesPerRow, bytesPerImage, "replaceRegion") ||
        region.size.volume() == 0)
        return;
    const auto* source = static_cast<const unsigned char*>(bytes);
    // Only the region's own bytes are copied from a row; with 2 texels of 4 bytes and a pitch of
    // 16, the last 8 are skipped.
    const uint64_t rowBytes = region.size.width * m_bytesPerPixel;
    for (uint64_t z = 0; z < region.size.depth; ++z)
        for (uint64_t y = 0; y < region.size.height; ++y)
            std::memcpy(texel(region.origin.x, region.origin.y + y, region.origin.z + z),
                        source + z * bytesPerImage + y * bytesPerRow, rowBytes);
}

void Texture::getBytes(void* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage, const Region& region,
                       uint64_t level, uint64_t slice) const
{
    if (!bytes || !checkCopy(region, level, slice, bytesPerRow, bytesPerImage, "getBytes") ||
        region.size.volume() == 0)
        return;
    auto* target = static_cast<unsigned char*>(bytes);
    const uint64_t rowBytes = region.size.width * m_bytesPerPixel;
    // Padding between the target's rows is left untouched.
    for (uint64_t z = 0; z < region.size.depth; ++z)
        for (uint64_t y = 0; y < region.size.height; ++y)
            std::memcpy(target + z * bytesPerImage + y * bytesPerRow,
                        texel(region.origin.x, region.origin.y + y, region.origin.z + z), rowBytes);
}

void Texture::write(const Float4& value, uint64_t x, uint64_t y, uint64_t z)
{
    // Coordinates are unsigned, so a negative value converted by the caller becomes huge and the
    // write is dropped.
    if (void* p = texel(x, y, z))
        encodeTexel(m_formatInfo, value, p);
}

} // namespace MTL
