#pragma once

#include "platform/metal/MetalBufferView.h"
#include "platform/metal/TextureDescriptor.h"
#include "platform/metal/Types.h"

#include <functional>
#include <mutex>
#include <string>

namespace MTL {

// A block of device memory. The CPU device shares system memory, so every storage mode is backed by host
// bytes; private storage only hides them from contents(), as on a GPU. The object starts with its C view
// (MetalBufferView.h), so a Buffer* handed out as an opaque pointer can be read from C.
class Buffer final : public PellixMetalBufferView, public std::enable_shared_from_this<Buffer>
{
public:
    // Called when a no-copy buffer goes, with the pointer and length it was made with.
    using Deallocator = std::function<void(void* pointer, uint64_t length)>;

    // Made by Device::newBuffer; storage is either owned (allocated here) or borrowed (no-copy).
    struct Storage
    {
        void* bytes = nullptr;
        bool owned = true;
        Deallocator deallocator;
    };
    Buffer(DevicePtr device, uint64_t length, ResourceOptions options, Storage storage);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // Zeroed memory of at least the length, aligned to 64 bytes (whole pages for large blocks); null when
    // the system has none. Release with freeStorage.
    static void* allocateStorage(uint64_t length);
    static void freeStorage(void* bytes, uint64_t length);

    const DevicePtr& device() const { return m_device; }
    uint64_t length() const { return PellixMetalBufferView::length; }
    ResourceOptions resourceOptions() const { return m_options; }
    StorageMode storageMode() const { return storageModeOf(m_options); }
    // The CPU-visible bytes; null for private storage.
    void* contents() const { return PellixMetalBufferView::contents; }
    // CPU and device share memory, so a modified range needs no copy; kept for the managed-storage protocol.
    void didModifyRange(Range) {}
    bool isNoCopy() const { return !m_storage.owned; }

    // A 2D texture over this buffer's bytes, rows bytesPerRow apart from the offset; it keeps the buffer
    // alive. Null when the rows do not fit in the buffer, are shorter than a row of texels, or the
    // descriptor is not a single-level 2D texture of a supported format.
    TexturePtr newTexture(const TextureDescriptor& descriptor, uint64_t offset, uint64_t bytesPerRow);

    std::string label() const;
    void setLabel(const std::string& label);

    // The bytes kernels and blits work on, whatever the storage mode.
    unsigned char* storage() const { return static_cast<unsigned char*>(m_storage.bytes); }
    const PellixMetalBufferView* cView() const { return this; }

private:
    DevicePtr m_device;
    ResourceOptions m_options;
    Storage m_storage;
    mutable std::mutex m_labelMutex;
    std::string m_label;
};

} // namespace MTL
