/*
 * Allocates, frees and wraps the host memory behind device buffers. Size alone picks the
 * allocator: blocks of 256 KiB and more come from mmap, smaller ones from aligned_alloc. Freeing
 * repeats that test, so it must be given the length used to allocate. The constructor publishes
 * the pointer in the C view unless storage is private, and the destructor either frees owned
 * memory or calls the deallocator of borrowed memory.
 */
#include "platform/metal/Buffer.h"

#include "platform/metal/Texture.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace MTL {

namespace {
// From this size on, blocks come from mmap: page aligned and zeroed lazily by the system.
constexpr uint64_t kMappedFrom = 256 * 1024;
constexpr uint64_t kAlignment = 64;
} // namespace

void* Buffer::allocateStorage(uint64_t length)
{
    if (length == 0)
        return nullptr;
    if (length >= kMappedFrom) {
        void* bytes = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return bytes == MAP_FAILED ? nullptr : bytes;
    }
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 100 bytes become 128.
    const uint64_t rounded = (length + kAlignment - 1) / kAlignment * kAlignment;
    void* bytes = std::aligned_alloc(kAlignment, rounded);
    if (bytes)
        std::memset(bytes, 0, rounded);
    return bytes;
}

void Buffer::freeStorage(void* bytes, uint64_t length)
{
    if (!bytes)
        return;
    if (length >= kMappedFrom)
        munmap(bytes, length);
    else
        std::free(bytes);
}

Buffer::Buffer(DevicePtr device, uint64_t length, ResourceOptions options, Storage storage)
    : PellixMetalBufferView{PELLIX_METAL_BUFFER_MAGIC, PELLIX_METAL_BUFFER_VERSION, nullptr, length},
      m_device(std::move(device)), m_options(options), m_storage(std::move(storage))
{
    if (storageMode() != StorageMode::Private)
        PellixMetalBufferView::contents = m_storage.bytes;
}

Buffer::~Buffer()
{
    if (m_storage.owned)
        freeStorage(m_storage.bytes, length());
    else if (m_storage.deallocator)
        m_storage.deallocator(m_storage.bytes, length());
}

TexturePtr Buffer::newTexture(const TextureDescriptor& descriptor, uint64_t offset, uint64_t bytesPerRow)
{
    const uint64_t pixelBytes = pixelFormatInfo(descriptor.pixelFormat).bytesPerPixel;
    const uint64_t rowBytes = descriptor.width * pixelBytes;
    if (descriptor.textureType != TextureType::Type2D || pixelBytes == 0 || descriptor.width == 0 ||
        descriptor.height == 0 || descriptor.width > 16384 || descriptor.height > 16384 ||
        descriptor.mipmapLevelCount != 1 || descriptor.arrayLength != 1 || descriptor.sampleCount != 1 ||
        bytesPerRow < rowBytes)
        return nullptr;
    // The last texel's end, computed wide so that no size can wrap around.
    const unsigned __int128 end =
        (unsigned __int128)offset + (unsigned __int128)(descriptor.height - 1) * bytesPerRow + rowBytes;
    // The last row counts only its texels, not the full stride: 4 rows of 200 bytes, 256 apart
    // from offset 0, end at 3 * 256 + 200 = 968, so 968 bytes are enough.
    if (end > length())
        return nullptr;
    // shared_from_this needs a buffer owned by a shared_ptr; on any other it throws
    // std::bad_weak_ptr.
    return std::make_shared<Texture>(shared_from_this(), descriptor, offset, bytesPerRow);
}

std::string Buffer::label() const
{
    std::lock_guard lock(m_labelMutex);
    return m_label;
}

void Buffer::setLabel(const std::string& label)
{
    std::lock_guard lock(m_labelMutex);
    m_label = label;
}

} // namespace MTL
