#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdint>

namespace ZarnPerformanceMonitoring {

// The start time of a timed piece of work: local time with microseconds, not-a-date-time until started.
class Timer
{
public:
    void start() { m_start = boost::posix_time::microsec_clock::local_time(); }
    bool isStarted() const { return !m_start.is_not_a_date_time(); }
    boost::posix_time::ptime startTime() const { return m_start; }
    // Whole milliseconds since start (microseconds divided by 1000, truncated); 0 before the first start.
    std::uint64_t elapsedMilliseconds() const
    {
        if (!isStarted())
            return 0;
        const auto elapsed = boost::posix_time::microsec_clock::local_time() - m_start;
        const auto micros = elapsed.total_microseconds();
        return micros > 0 ? static_cast<std::uint64_t>(micros) / 1000 : 0;
    }

private:
    boost::posix_time::ptime m_start{boost::posix_time::not_a_date_time};
};

} // namespace ZarnPerformanceMonitoring
