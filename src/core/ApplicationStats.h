#pragma once

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>

// Process-wide performance statistics: per numeric id the current value and the newest samples.
// The one table is a member of the logger: Logger::Instance().stats().
namespace ZarnPerformanceMonitoring {

using StatClock = std::chrono::system_clock;
using StatTime = std::chrono::time_point<StatClock, std::chrono::microseconds>;

StatTime statNow();

struct StatData
{
    std::uint64_t value = 0;
    StatTime time;
};

using StatSamples = std::list<boost::shared_ptr<StatData>>;

class Stat
{
public:
    // How many samples a statistic keeps.
    static constexpr std::size_t MaxSamples = 100;

    // Starts with one sample of value 0, stamped now.
    Stat();

    void addStat(std::uint64_t value);
    void incrementStat(std::uint64_t amount);
    // Never goes below 0.
    void decrementStat(std::uint64_t amount);
    std::uint64_t value() const;
    // Copy of the kept samples, newest first.
    StatSamples getData() const;

private:
    // Both expect the data lock held.
    void record(std::uint64_t value);
    void changeAndRecord(std::uint64_t amount, bool add);

    // Lock order: m_dataLock, then m_currentLock.
    mutable std::mutex m_dataLock;
    mutable std::mutex m_currentLock;
    boost::shared_ptr<StatData> m_current;
    StatSamples m_samples;
};

class ApplicationStats
{
public:
    ApplicationStats();
    virtual ~ApplicationStats();

    ApplicationStats(ApplicationStats const&) = delete;
    ApplicationStats& operator=(ApplicationStats const&) = delete;

    // Creates the statistic (with its 0 sample) on first use.
    boost::shared_ptr<Stat> getStat(std::uint64_t id);
    void addStat(std::uint64_t id, std::uint64_t value);
    void incrementStat(std::uint64_t id, std::uint64_t amount);
    void decrementStat(std::uint64_t id, std::uint64_t amount);
    std::uint64_t value(std::uint64_t id);
    // Writes the whole table through the logger, then flushes it.
    void dumpToLog(int level);

    StatTime startTime() const { return m_startTime; }

private:
    // Expects the table lock held.
    boost::shared_ptr<Stat> statLocked(std::uint64_t id);

    StatTime const m_startTime;
    std::mutex m_tableLock;
    std::map<std::uint64_t, boost::shared_ptr<Stat>> m_stats;
};

// Times the enclosing scope; its destructor records the whole milliseconds elapsed under the id.
class ContextTimedStat
{
public:
    explicit ContextTimedStat(std::uint64_t id);
    virtual ~ContextTimedStat();

    ContextTimedStat(ContextTimedStat const&) = delete;
    ContextTimedStat& operator=(ContextTimedStat const&) = delete;

private:
    std::uint64_t m_id;
    StatTime m_start;
};

// The display name of a statistic id, or an empty text.
std::string GetAppStatStringName(std::uint64_t id);

} // namespace ZarnPerformanceMonitoring
