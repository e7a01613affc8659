#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace shamem {

// A named shared-memory segment mapped by this process, with bounds-checked copies in and out. The
// mapping goes with the object; the segment itself stays until someone removes it by name.
class SharedMemory
{
public:
    SharedMemory();
    // An empty handle carrying the slot of the pool that makes it.
    explicit SharedMemory(long long poolSlot);
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // Creates a new segment of exactly `size` bytes, readable and writable by this user only, and maps
    // it. A name that exists is refused: the segment belongs to someone else.
    bool create(std::string const& name, std::size_t size);
    // As create with 15 bytes more, so that the usable start can lie on a 16-byte boundary.
    bool create_aligned16(std::string const& name, std::size_t size);
    // Opens an existing segment and maps all of it, for reading and writing or for reading only.
    bool open(std::string const& name);
    bool open_r(std::string const& name);
    // Opens the named segment or creates it readable and writable by this user only, sizes it to exactly
    // `size` bytes and maps it whole. A segment another user owns is refused: its contents are not ours
    // to trust, nor ours to hand to it.
    bool createOrReuse(std::string const& name, std::size_t size);
    // Unlinks the segment by name; the mapping stays valid until this object goes.
    bool remove();

    // The usable start; null when nothing is mapped.
    void* get() const;
    void* _get() const { return get(); }
    // The usable start rounded up to a multiple of 4096.
    void* get_aligned4096() const;
    std::string const& get_name() const { return m_name; }
    // Bytes between the mapping's base and the usable start.
    std::uint64_t offset() const { return m_offset; }
    // The mapped length in bytes, 0 when nothing is mapped.
    std::size_t size() const;
    // Byte copies into and out of the mapping; false, with the reason printed, when out of range or unmapped.
    bool copy_to(std::uint64_t offset, void const* data, std::uint64_t length) const;
    bool copy_from(void* destination, std::uint64_t offset, std::uint64_t length) const;
    long long get_pool_id() const { return m_poolSlot; }

private:
    struct Mapping;
    // Keeps the mapping `attach` fills in under `name`; false, with the library's error printed, when it
    // throws.
    bool adopt(std::string const& name, std::function<void(Mapping&)> const& attach);
    bool openMapped(std::string const& name, bool writable);
    // Mapped size less the alignment offset.
    std::uint64_t usableSize() const;

    std::unique_ptr<Mapping> m_mapping;
    void* m_address = nullptr;
    std::uint64_t m_offset = 0;
    std::string m_name;
    long long m_poolSlot = 0;
};

// The smaller variant the settings helpers use: one segment, written whole.
class PSSharedMemory
{
public:
    bool create(std::string const& name, std::size_t size) { return m_segment.create(name, size); }
    bool open(std::string const& name) { return m_segment.open(name); }
    bool remove() { return m_segment.remove(); }
    void* get() const { return m_segment.get(); }
    std::size_t size() const { return m_segment.size(); }
    bool copy_to(std::uint64_t offset, void const* data, std::uint64_t length) const
    {
        return m_segment.copy_to(offset, data, length);
    }

private:
    SharedMemory m_segment;
};

// The process-wide pool of segments made for images handed to other processes: a released segment is
// handed out again to the next request of the same size.
class SharedMemoryPool
{
public:
    static SharedMemoryPool& instance();

    // A free segment made with exactly `size` bytes, or a new one; null when the system refuses.
    SharedMemory* get(unsigned long size);
    // As get, for segments 4095 bytes larger, so that a 4096-aligned block of `size` bytes fits.
    SharedMemory* get_aligned4096(unsigned long size);
    void release(SharedMemory* segment);
    // Unlinks and frees the released segments; those still handed out stay, since someone maps them.
    void clear();

    ~SharedMemoryPool();

private:
    SharedMemoryPool() = default;
    // Makes the next slot's segment; the caller holds the mutex.
    bool create(unsigned long size, std::size_t& index);

    struct Slot
    {
        std::unique_ptr<SharedMemory> segment;
        bool used = false;
        // The size the segment was made with.
        std::uint64_t size = 0;
    };
    std::mutex m_mutex;
    std::vector<Slot> m_slots;
};

} // namespace shamem
