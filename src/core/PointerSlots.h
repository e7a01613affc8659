#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Numbers each distinct pointer it is given, 0 upwards in the order first given, in one flat table: the
// walks of a long sequence's clips look up tens of thousands of them after every edit, where a hash node per
// entry costs more than the walk.
template<typename T>
class PointerSlots
{
public:
    explicit PointerSlots(std::size_t expected = 0) { grow(expected); }

    // The slot of `key`, given a new one where it has none; -1 for a null key.
    int insert(T const* key)
    {
        if (!key)
            return -1;
        if ((m_count + 1) * 2 > m_keys.size())
            grow(m_count + 1);
        std::size_t at = place(key);
        if (m_keys[at] == key)
            return m_slots[at];
        m_keys[at] = key;
        m_slots[at] = int(m_count);
        return int(m_count++);
    }
    // The slot of `key`, -1 where it has none.
    int find(T const* key) const
    {
        if (!key || m_keys.empty())
            return -1;
        std::size_t const at = place(key);
        return m_keys[at] == key ? m_slots[at] : -1;
    }
    bool contains(T const* key) const { return find(key) >= 0; }
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

private:
    std::size_t place(T const* key) const
    {
        // Pointers are aligned: their low bits say little, the high bits of a multiplicative hash spread
        // them.
        std::size_t const mask = m_keys.size() - 1;
        std::size_t at = std::size_t((std::uint64_t(std::uintptr_t(key)) * 0x9E3779B97F4A7C15ull) >> m_shift);
        while (m_keys[at] && m_keys[at] != key)
            at = (at + 1) & mask;
        return at;
    }
    void grow(std::size_t needed)
    {
        std::size_t capacity = 16;
        unsigned bits = 4;
        while (capacity < needed * 2) {
            capacity *= 2;
            ++bits;
        }
        if (capacity <= m_keys.size())
            return;
        m_shift = 64 - bits;
        std::vector<T const*> keys(capacity, nullptr);
        std::vector<int> numbers(capacity, -1);
        keys.swap(m_keys);
        numbers.swap(m_slots);
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i]) {
                std::size_t const at = place(keys[i]);
                m_keys[at] = keys[i];
                m_slots[at] = numbers[i];
            }
    }

    std::vector<T const*> m_keys;
    std::vector<int> m_slots;
    std::size_t m_count = 0;
    unsigned m_shift = 60;
};
