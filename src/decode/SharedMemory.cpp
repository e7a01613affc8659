#include "decode/SharedMemory.h"

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace bip = boost::interprocess;

namespace shamem {

struct SharedMemory::Mapping
{
    bip::shared_memory_object object;
    bip::mapped_region region;
};

SharedMemory::SharedMemory() = default;

SharedMemory::~SharedMemory() = default;

bool SharedMemory::adopt(std::string const& name, std::function<void(Mapping&)> const& attach)
{
    try {
        auto mapping = std::make_unique<Mapping>();
        attach(*mapping);
        m_mapping = std::move(mapping);
        m_name = name;
        return true;
    } catch (bip::interprocess_exception const& error) {
        std::fprintf(stderr, "%s: %s %s\n", "shamem", "interprocess_exception", error.what());
        return false;
    }
}

bool SharedMemory::open(std::string const& name)
{
    if (name.empty()) {
        std::fprintf(stderr, "%s: %s\n", "shamem", "shared memory name is null");
        return false;
    }
    return adopt(name, [&](Mapping& mapping) {
        mapping.object = bip::shared_memory_object(bip::open_only, name.c_str(), bip::read_write);
        mapping.region = bip::mapped_region(mapping.object, bip::read_write);
    });
}

bool SharedMemory::create(std::string const& name, std::size_t size)
{
    if (name.empty() || size == 0)
        return false;
    bool createdHere = false;
    const bool made = adopt(name, [&](Mapping& mapping) {
        mapping.object = bip::shared_memory_object(bip::create_only, name.c_str(), bip::read_write);
        createdHere = true;
        mapping.object.truncate(static_cast<bip::offset_t>(size));
        mapping.region = bip::mapped_region(mapping.object, bip::read_write);
    });
    // A half-made segment of ours is unlinked; a name that was already taken belongs to someone else.
    if (!made && createdHere)
        bip::shared_memory_object::remove(name.c_str());
    return made;
}

bool SharedMemory::createOrReuse(std::string const& name, std::size_t size)
{
    if (name.empty()) {
        std::fprintf(stderr, "%s: %s\n", "shamem", "shared memory name is null");
        return false;
    }
    if (size == 0)
        return false;
    return adopt(name, [&](Mapping& mapping) {
        bip::permissions ownerOnly;
        ownerOnly.set_permissions(0600);
        mapping.object = bip::shared_memory_object(bip::open_or_create, name.c_str(), bip::read_write, ownerOnly);
        struct stat info = {};
        int const handle = mapping.object.get_mapping_handle().handle;
        if (::fstat(handle, &info) != 0 || info.st_uid != ::geteuid())
            throw bip::interprocess_exception("shared memory segment is owned by another user");
        // One of ours left with wider rights by an older run is narrowed before anything is written.
        ::fchmod(handle, 0600);
        mapping.object.truncate(static_cast<bip::offset_t>(size));
        mapping.region = bip::mapped_region(mapping.object, bip::read_write);
    });
}

bool SharedMemory::inRange(void const* pointer, char const* nullMessage, unsigned long offset,
                           unsigned long length) const
{
    char const* problem = nullptr;
    if (!pointer)
        problem = nullMessage;
    else if (!get())
        problem = "shared memory pointer is null";
    else if (offset > size() || length > size() - offset)
        problem = "would exceed shared memory size";
    if (problem)
        std::fprintf(stderr, "%s: %s\n", "shamem", problem);
    return !problem;
}

bool SharedMemory::copy_to(unsigned long offset, unsigned char const* data, unsigned long length) const
{
    if (!inRange(data, "data is null", offset, length))
        return false;
    std::memcpy(static_cast<unsigned char*>(get()) + offset, data, length);
    return true;
}

bool SharedMemory::copy_from(unsigned char* buffer, unsigned long offset, unsigned long length) const
{
    if (!inRange(buffer, "buffer is null", offset, length))
        return false;
    std::memcpy(buffer, static_cast<unsigned char const*>(get()) + offset, length);
    return true;
}

void* SharedMemory::get() const
{
    return m_mapping ? m_mapping->region.get_address() : nullptr;
}

std::size_t SharedMemory::size() const
{
    return m_mapping ? m_mapping->region.get_size() : 0;
}

void SharedMemory::remove()
{
    if (!m_name.empty())
        bip::shared_memory_object::remove(m_name.c_str());
}

SharedMemoryPool& SharedMemoryPool::instance()
{
    static SharedMemoryPool pool;
    return pool;
}

SharedMemoryPool::~SharedMemoryPool()
{
    // The pool's segments are this process's own: unlink them so that none outlives it.
    for (auto& entry : m_entries)
        entry.segment->remove();
}

SharedMemory* SharedMemoryPool::get(unsigned long size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_entries) {
        if (!entry.used && entry.segment->size() == size) {
            entry.used = true;
            return entry.segment.get();
        }
    }
    auto segment = std::make_unique<SharedMemory>();
    const std::string name = "pellix_image_" + std::to_string(::getpid()) + "_" + std::to_string(++m_counter);
    if (!segment->create(name, size))
        return nullptr;
    m_entries.push_back({std::move(segment), true});
    return m_entries.back().segment.get();
}

void SharedMemoryPool::release(SharedMemory* segment)
{
    if (!segment)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_entries) {
        if (entry.segment.get() == segment)
            entry.used = false;
    }
}

} // namespace shamem
