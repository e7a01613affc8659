#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace shamem {

// A named shared-memory segment mapped for reading and writing. The mapping goes with the object; the
// segment itself stays until someone removes it by name.
class SharedMemory
{
public:
    SharedMemory();
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // Opens an existing segment and maps all of it.
    bool open(std::string const& name);
    // Creates a new segment of exactly `size` bytes (refused when the name exists) and maps it.
    bool create(std::string const& name, std::size_t size);

    // Opens the named segment or creates it readable and writable by this user only, sizes it to exactly
    // `size` bytes and maps it whole. A segment another user owns is refused: its contents are not ours
    // to trust, nor ours to hand to it.
    bool createOrReuse(std::string const& name, std::size_t size);
    // Byte copies into and out of the mapping; false, with the reason printed, when out of range or unmapped.
    bool copy_to(unsigned long offset, unsigned char const* data, unsigned long length) const;
    bool copy_from(unsigned char* buffer, unsigned long offset, unsigned long length) const;

    void* get() const;
    std::string const& get_name() const { return m_name; }
    // The mapped length in bytes, 0 when nothing is mapped.
    std::size_t size() const;
    // Unlinks the segment by name; the mapping stays valid until this object goes.
    void remove();

private:
    struct Mapping;
    // Whether the pointer is set and the range lies in the mapping; prints the reason when not.
    bool inRange(void const* pointer, char const* nullMessage, unsigned long offset, unsigned long length) const;
    // Keeps the mapping `attach` fills in under `name`; false, with the library's error printed, when it
    // throws.
    bool adopt(std::string const& name, std::function<void(Mapping&)> const& attach);

    std::unique_ptr<Mapping> m_mapping;
    std::string m_name;
};

// The process-wide pool of segments made for images handed to other processes: a released segment is
// handed out again to the next request of the same size.
class SharedMemoryPool
{
public:
    static SharedMemoryPool& instance();

    // A free segment of exactly `size` bytes, or a new one; null when the system refuses.
    SharedMemory* get(unsigned long size);
    void release(SharedMemory* segment);

    ~SharedMemoryPool();

private:
    SharedMemoryPool() = default;
    struct Entry
    {
        std::unique_ptr<SharedMemory> segment;
        bool used;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    unsigned long m_counter = 0;
};

} // namespace shamem
