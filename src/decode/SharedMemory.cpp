/*
 * Maps named shared-memory segments into the process and keeps a pool of them for reuse. Creating
 * and opening both go through adopt, which runs the given attach step on a fresh mapping and takes
 * it over only on success. The copy functions check the range against the bytes behind the usable
 * start. The pool owns its segments and lends out plain pointers, which callers give back with
 * release; a mutex guards its slots.
 */
#include "decode/SharedMemory.h"

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/permissions.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace bip = boost::interprocess;

namespace shamem {

namespace {

void report(char const* message)
{
    std::fprintf(stderr, "%s: %s", "shamem", message);
}

bool named(std::string const& name)
{
    if (name.empty()) {
        report("shared memory name is null");
        return false;
    }
    return true;
}

// Image buffers may hold a user's pictures: no other user reads them.
bip::permissions ownerOnly()
{
    bip::permissions permissions;
    permissions.set_permissions(0600);
    return permissions;
}

} // namespace

// Defined here to keep Boost.Interprocess out of the header. Members are destroyed in reverse
// order, so the region is unmapped before the object closes.
struct SharedMemory::Mapping
{
    bip::shared_memory_object object;
    bip::mapped_region region;
};

SharedMemory::SharedMemory() = default;

SharedMemory::SharedMemory(long long poolSlot) : m_poolSlot(poolSlot) {}

// Must stand after Mapping is defined, because the unique_ptr needs the complete type to delete
// it.
SharedMemory::~SharedMemory() = default;

// The new mapping is built aside, so when attach throws a library error the old mapping, address
// and name stay as they were. On success the old region is unmapped, and pointers got from it
// earlier become invalid.
bool SharedMemory::adopt(std::string const& name, std::function<void(Mapping&)> const& attach)
{
    try {
        auto mapping = std::make_unique<Mapping>();
        attach(*mapping);
        m_mapping = std::move(mapping);
        m_address = m_mapping->region.get_address();
        m_offset = 0;
        m_name = name;
        return true;
    } catch (bip::interprocess_exception const& error) {
        report(error.what());
        return false;
    }
}

bool SharedMemory::openMapped(std::string const& name, bool writable)
{
    if (!named(name))
        return false;
    // The object and the region share one mode, since a region cannot be mapped for writing from
    // an object opened read-only.
    bip::mode_t const mode = writable ? bip::read_write : bip::read_only;
    return adopt(name, [&](Mapping& mapping) {
        mapping.object = bip::shared_memory_object(bip::open_only, name.c_str(), mode);
        mapping.region = bip::mapped_region(mapping.object, mode);
    });
}

bool SharedMemory::open(std::string const& name)
{
    return openMapped(name, true);
}

bool SharedMemory::open_r(std::string const& name)
{
    return openMapped(name, false);
}

bool SharedMemory::create(std::string const& name, std::size_t size)
{
    if (!named(name) || size == 0)
        return false;
    // Set once the exclusive creation has succeeded, which tells a later sizing or mapping failure
    // apart from a name that was already taken.
    bool createdHere = false;
    bool const made = adopt(name, [&](Mapping& mapping) {
        mapping.object =
            bip::shared_memory_object(bip::create_only, name.c_str(), bip::read_write, ownerOnly());
        createdHere = true;
        // A new segment has length zero and must be sized before it can be mapped.
        mapping.object.truncate(static_cast<bip::offset_t>(size));
        mapping.region = bip::mapped_region(mapping.object, bip::read_write);
    });
    // A half-made segment of ours is unlinked; a name that was already taken belongs to someone else.
    if (!made && createdHere)
        bip::shared_memory_object::remove(name.c_str());
    return made;
}

// A failure here unlinks nothing, because the segment may have existed before the call.
bool SharedMemory::createOrReuse(std::string const& name, std::size_t size)
{
    if (!named(name) || size == 0)
        return false;
    return adopt(name, [&](Mapping& mapping) {
        // The permissions given here apply only if the segment is newly made; an existing one
        // keeps its own until fchmod below.
        mapping.object = bip::shared_memory_object(bip::open_or_create, name.c_str(), bip::read_write, ownerOnly());
        struct stat info = {};
        // Owner and rights are checked and set through the open handle, not the name, so they
        // concern the very segment that is mapped. The exception thrown below is caught in adopt
        // and turns into false.
        int const handle = mapping.object.get_mapping_handle().handle;
        if (::fstat(handle, &info) != 0 || info.st_uid != ::geteuid())
            throw bip::interprocess_exception("shared memory segment is owned by another user");
        // One of ours left with wider rights by an older run is narrowed before anything is written.
        ::fchmod(handle, 0600);
        mapping.object.truncate(static_cast<bip::offset_t>(size));
        mapping.region = bip::mapped_region(mapping.object, bip::read_write);
    });
}

bool SharedMemory::create_aligned16(std::string const& name, std::size_t size)
{
    if (!create(name, size + 15))
        return false;
    auto const base = reinterpret_cast<std::uintptr_t>(m_address);
    // A base with remainder 8 moves up by 8 and leaves size + 7 usable bytes. The largest move is
    // 15, which still leaves exactly the requested size.
    m_offset = base % 16 == 0 ? 0 : 16 - base % 16;
    m_address = static_cast<char*>(m_address) + m_offset;
    return true;
}

void* SharedMemory::get() const
{
    return m_mapping ? m_address : nullptr;
}

void* SharedMemory::get_aligned4096() const
{
    if (!m_mapping)
        return nullptr;
    auto const start = reinterpret_cast<std::uintptr_t>(m_address);
    // Adding 4095 and clearing the low 12 bits rounds up: 0x10010 becomes 0x11000, while 0x10000
    // stays. The result is not checked against the segment's end, so the segment needs up to 4095
    // spare bytes.
    return reinterpret_cast<void*>((start + 4095) & ~std::uintptr_t(4095));
}

std::size_t SharedMemory::size() const
{
    return m_mapping ? m_mapping->region.get_size() : 0;
}

std::uint64_t SharedMemory::usableSize() const
{
    // Compared first so that the unsigned subtraction cannot wrap; an unmapped object gives 0.
    return size() > m_offset ? size() - m_offset : 0;
}

// Works by the name of the last successful mapping; with no such name it returns false without
// asking the system.
bool SharedMemory::remove()
{
    return !m_name.empty() && bip::shared_memory_object::remove(m_name.c_str());
}

bool SharedMemory::copy_to(std::uint64_t offset, void const* data, std::uint64_t length) const
{
    if (!data) {
        report("data is null");
        return false;
    }
    if (!get()) {
        report("shared memory pointer is null");
        return false;
    }
    // The length is compared with what remains after the offset, so no sum can overflow. With 100
    // usable bytes, offset 90 and length 20 fail because 20 > 10; offset 100 with length 0 passes.
    if (offset > usableSize() || length > usableSize() - offset) {
        report("would exceed shared memory size");
        return false;
    }
    std::memcpy(static_cast<char*>(m_address) + offset, data, length);
    return true;
}

bool SharedMemory::copy_from(void* destination, std::uint64_t offset, std::uint64_t length) const
{
    if (!destination) {
        report("buffer is null");
        return false;
    }
    // An unmapped segment has no usable bytes, so every range exceeds it.
    if (!get() || offset > usableSize() || length > usableSize() - offset) {
        report("would exceed shared memory size");
        return false;
    }
    std::memcpy(destination, static_cast<char const*>(m_address) + offset, length);
    return true;
}

SharedMemoryPool& SharedMemoryPool::instance()
{
    static SharedMemoryPool pool;
    return pool;
}

SharedMemoryPool::~SharedMemoryPool()
{
    // The pool's segments are this process's own: unlink them so that none outlives it.
    for (auto& slot : m_slots)
        slot.segment->remove();
}

// The caller's index is set only on success. A failed creation adds no slot, so the next attempt
// uses the same number. If a clear kept only slot 1, the next number is 2.
bool SharedMemoryPool::create(unsigned long size, std::size_t& index)
{
    // Slots that a clear kept stay numbered, so a new slot never takes a name still in use.
    long long const number = m_slots.empty() ? 0 : m_slots.back().segment->get_pool_id() + 1;
    // At most 31 characters, as the helpers that open the segments expect.
    std::string name = "pellix" + std::to_string(::getpid()) + "smpool" + std::to_string(number);
    name.resize(std::min<std::size_t>(name.size(), 31));
    auto segment = std::make_unique<SharedMemory>(number);
    if (!segment->create(name, size))
        return false;
    m_slots.push_back({std::move(segment), false, size});
    index = m_slots.size() - 1;
    return true;
}

SharedMemory* SharedMemoryPool::get(unsigned long size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& slot : m_slots) {
        // Only an exact size matches; a larger free segment is passed over. A reused segment still
        // holds the bytes of its earlier use.
        if (!slot.used && slot.size == size) {
            slot.used = true;
            return slot.segment.get();
        }
    }
    std::size_t index = 0;
    if (!create(size, index))
        return nullptr;
    m_slots[index].used = true;
    return m_slots[index].segment.get();
}

SharedMemory* SharedMemoryPool::get_aligned4096(unsigned long size)
{
    // The enlarged size is what the slot records, so a request for 905 aligned bytes can reuse a
    // free segment of 5000. The caller reaches the aligned block through the segment's own
    // get_aligned4096.
    return get(size + 4095);
}

void SharedMemoryPool::release(SharedMemory* segment)
{
    if (!segment)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A pointer that is not in the pool matches no slot and is ignored. The segment stays mapped
    // and linked for reuse.
    for (auto& slot : m_slots) {
        if (slot.segment.get() == segment)
            slot.used = false;
    }
}

void SharedMemoryPool::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Slot> kept;
    for (auto& slot : m_slots) {
        if (slot.used) {
            // Kept slots stay in their order, so the last one still has the highest number, which
            // create relies on.
            kept.push_back(std::move(slot));
        } else {
            // Unlinked before it is freed, because the segment object holds the name.
            slot.segment->remove();
            slot.segment.reset();
        }
    }
    m_slots = std::move(kept);
}

} // namespace shamem
