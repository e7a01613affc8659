#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace plx::still_sequence {

// A bounded queue of loaded entries, oldest first. Pushing past the capacity evicts the oldest entries the
// eviction test lets go; refused ones move to the newest end in their old order.
template <typename T> class DeleteQ
{
public:
    DeleteQ(unsigned long capacity, std::function<bool(T)> evict)
        : m_capacity(capacity), m_evict(std::move(evict))
    {
    }

    void push(T x)
    {
        std::vector<T> kept;
        while (m_bySeq.size() > m_capacity) {
            T const oldest = m_bySeq.begin()->second;
            m_byEntry.erase(oldest);
            m_bySeq.erase(m_bySeq.begin());
            if (!m_evict(oldest))
                kept.push_back(oldest);
        }
        for (T const& entry : kept)
            append(entry);
        erase(x);
        append(x);
    }

    T pop()
    {
        if (m_bySeq.empty())
            return T{};
        T const oldest = m_bySeq.begin()->second;
        m_byEntry.erase(oldest);
        m_bySeq.erase(m_bySeq.begin());
        return oldest;
    }

    T front() const { return m_bySeq.empty() ? T{} : m_bySeq.begin()->second; }

    void erase(T x)
    {
        auto const it = m_byEntry.find(x);
        if (it == m_byEntry.end())
            return;
        m_bySeq.erase(it->second);
        m_byEntry.erase(it);
    }

    bool empty() const { return m_bySeq.empty(); }
    std::size_t size() const { return m_bySeq.size(); }

private:
    void append(T x)
    {
        m_bySeq.emplace(m_seq, x);
        m_byEntry.emplace(x, m_seq);
        ++m_seq;
    }

    std::uint64_t m_seq = 0;
    unsigned long m_capacity;
    std::function<bool(T)> m_evict;
    std::map<std::uint64_t, T> m_bySeq;
    std::map<T, std::uint64_t> m_byEntry;
};

} // namespace plx::still_sequence
