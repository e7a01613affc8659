/*
 * Keeps numbers and pointers in one ordered map, pointers as their integer value, so both kinds
 * share the keys and the later write wins. Objects pointed to stay the caller's to keep alive.
 */
#include "decode/sdk/KeyValueStore.h"

#include "decode/sdk/Log.h"

#include <cstdint>

namespace K7QSDK {

void KeyValueStore::AddPointer(unsigned long long key, void const* value)
{
    AddUint64(key, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)));
}

void KeyValueStore::AddUint64(unsigned long long key, unsigned long long value)
{
    m_values[key] = value;
}

bool KeyValueStore::Exists(unsigned long long key) const
{
    return m_values.count(key) != 0;
}

void const* KeyValueStore::GetPointer(unsigned long long key) const
{
    return reinterpret_cast<void const*>(static_cast<uintptr_t>(GetUint64(key)));
}

// An absent key reads as 0, just like a stored 0; Exists tells them apart. Never trace from here:
// LOG calls this method and would recurse.
unsigned long long KeyValueStore::GetUint64(unsigned long long key) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? 0 : it->second;
}

void KeyValueStore::Dump() const
{
    // Runs in ascending key order and prints only while LOG's trace level is on.
    for (const auto& [key, value] : m_values)
        LOG("\tkey = %llu, value = 0x%llX\n", key, value);
}

void KeyValueStore::Reset()
{
    m_values.clear();
}

} // namespace K7QSDK
