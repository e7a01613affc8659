#pragma once

#include <boost/thread/mutex.hpp>

#include <cstdint>

// A number that no other object of this type gets for the life of the process; the first is 1.
class ProcessLifetimeUniqueIdentifier
{
public:
    ProcessLifetimeUniqueIdentifier();

    uint64_t value() const { return m_value; }
    bool operator<(ProcessLifetimeUniqueIdentifier const& other) const { return m_value < other.m_value; }
    bool operator==(ProcessLifetimeUniqueIdentifier const& other) const { return m_value == other.m_value; }

private:
    static boost::mutex s_lock;
    static uint64_t s_ctr;
    uint64_t m_value;
};
