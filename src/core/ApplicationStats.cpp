/*
 * Keeps numeric statistics in a table keyed by id, each with a current value and a bounded
 * history, and writes them to the log. A call by id finds or creates the entry under the table
 * lock, lets that lock go, and then works under the entry's own locks. Scoped timers feed elapsed
 * milliseconds into the table that the logger holds. The dump keeps the table lock from start to
 * end and prints from copies of each history, so calls by id wait for it.
 */
#include "core/ApplicationStats.h"

#include "core/Logger.h"

#include <boost/make_shared.hpp>

#include <vector>

namespace ZarnPerformanceMonitoring {

namespace {

// Whole milliseconds from a to b; 0 when the clock went backwards.
unsigned long long millisBetween(StatTime a, StatTime b)
{
    // The difference is signed, so a clock set back gives a negative count, caught before the cast
    // could turn it into a huge number. The division truncates: 2999 microseconds give 2, 999 give
    // 0.
    long long const micros = (b - a).count();
    return micros > 0 ? static_cast<unsigned long long>(micros / 1000) : 0ULL;
}

struct NamedId
{
    std::uint64_t id;
    char const* name;
};

// Searched before the card names are built, so an entry here with an id from the card range would
// hide the built name.
constexpr NamedId FixedNames[] = {
    {0, "Decode Time"},
    {1, "Software Decode Count"},
    {2, "Finish Fit Time"},
    {3, "Async Success Time"},
    {4, "Async Fail Time"},
    {5, "Async Wait Time"},
    {6, "Frame Requests"},
    {12, "GPU DRIVER MEM % USED"},
    {17, "Frame GPU Stream Time"},
    {80, "PBO Upload Time"},
    {81, "PBO2Texture Time"},
    {82, "Scene State"},
    {83, "Viewer FPS"},
    {84, "Precache State"},
    {90, "Effect Processing Time"},
    {91, "Alchemy Processing Time"},
    {92, "Saturation Processing Time"},
    {93, "GN Demosaic Quad Processing Time"},
    {94, "GN Demosaic Adaptive Processing Time"},
    {140, "Async software decode time"},
    {150, "Async software decode count"},
    {160, "Async software decode error status"},
    {170, "Decode queue manager job count."},
    {200, "GPU >128MB"},
    {201, "GPU 64MB-128MB"},
    {202, "GPU 16MB-64MB"},
    {203, "GPU <16MB"},
    {210, "GPU PIN >128MB"},
    {211, "GPU PIN 64MB-128MB"},
    {212, "GPU PIN 16MB-64MB"},
    {213, "GPU PIN <16MB"},
    {220, "GPU >128MB SZ"},
    {221, "GPU 64-128MB SZ"},
    {222, "GPU 16-64MB SZ"},
    {230, "GPU HtoD MB/s"},
    {231, "GPU DtoH MB/s"},
    {232, "GPU HtoD ms"},
    {233, "GPU DtoH ms"},
    {234, "GPU Processing Time"},
    {235, "GPU Enqueue CPU Processing Time"},
    {236, "CPU Memcpy for DtoH ms"},
    {237, "CPU Memcpy for HtoD ms"},
};

// Ids 20 to 77: six groups of eight, one id per accelerator card.
constexpr char const* CardGroupNames[] = {
    "Decode Count",   "Decode Times",        "Queued Jobs",
    "Available Jobs", "Decode Error Status", "Decode Error Code",
};

// May throw std::bad_alloc, so record calls it inside its try block, before any state has changed.
boost::shared_ptr<StatData> makeSample(std::uint64_t value)
{
    auto sample = boost::make_shared<StatData>();
    sample->value = value;
    sample->time = statNow();
    return sample;
}

// Samples oldest first, as the dump prints them.
std::vector<boost::shared_ptr<StatData>> oldestFirst(StatSamples const& samples)
{
    // Copies pointers, not samples. A sample is not changed once it is in the history, so the dump
    // reads it without a lock.
    return std::vector<boost::shared_ptr<StatData>>(samples.rbegin(), samples.rend());
}

} // namespace

StatTime statNow()
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(StatClock::now());
}

// m_current is declared before m_samples and so is initialised first, which lets the list share
// its sample. Later changes insert before they remove, so the history is never empty.
Stat::Stat() : m_current(makeSample(0)), m_samples{m_current} {}

// Sets the value rather than adding to it: 5 followed by 3 leaves 3, with both in the history.
void Stat::addStat(std::uint64_t value)
{
    std::lock_guard<std::mutex> const data(m_dataLock);
    record(value);
}

void Stat::record(std::uint64_t value)
{
    // Recorded from destructors and decode threads: where memory is short the sample is dropped, never
    // thrown at them.
    try {
        boost::shared_ptr<StatData> const sample = makeSample(value);
        {
            // Held just for the pointer change, so value() need not wait while getData copies the
            // list under the data lock.
            std::lock_guard<std::mutex> const current(m_currentLock);
            m_current = sample;
        }
        m_samples.push_front(sample);
        // Newest samples go in at the front, so the 101st insertion pushes out the oldest, at the
        // back.
        if (m_samples.size() > MaxSamples) {
            m_samples.pop_back();
        }
    } catch (std::bad_alloc const&) {
    }
}

void Stat::incrementStat(std::uint64_t amount)
{
    changeAndRecord(amount, true);
}

void Stat::decrementStat(std::uint64_t amount)
{
    changeAndRecord(amount, false);
}

void Stat::changeAndRecord(std::uint64_t amount, bool add)
{
    // The data lock spans the change and its recording, so concurrent changes cannot record out of order
    // and lose one another.
    std::lock_guard<std::mutex> const data(m_dataLock);
    std::uint64_t result = 0;
    {
        // Released before record is called, which takes this same non-recursive mutex again.
        std::lock_guard<std::mutex> const current(m_currentLock);
        std::uint64_t const before = m_current->value;
        // Taking 5 from 3 gives 0 instead of wrapping; an addition past the 64-bit maximum does
        // wrap.
        result = add ? before + amount : (amount > before ? 0 : before - amount);
    }
    record(result);
}

std::uint64_t Stat::value() const
{
    std::lock_guard<std::mutex> const current(m_currentLock);
    return m_current->value;
}

StatSamples Stat::getData() const
{
    std::lock_guard<std::mutex> const data(m_dataLock);
    return m_samples;
}

ApplicationStats::ApplicationStats() : m_startTime(statNow()) {}

ApplicationStats::~ApplicationStats() = default;

boost::shared_ptr<Stat> ApplicationStats::getStat(std::uint64_t id)
{
    std::lock_guard<std::mutex> const table(m_tableLock);
    return statLocked(id);
}

boost::shared_ptr<Stat> ApplicationStats::statLocked(std::uint64_t id)
{
    // An unknown id gets a null pointer from operator[], and the reference lets the new Stat fill
    // that same slot.
    boost::shared_ptr<Stat>& stat = m_stats[id];
    if (!stat) {
        stat = boost::make_shared<Stat>();
    }
    return stat;
}

void ApplicationStats::addStat(std::uint64_t id, std::uint64_t value)
{
    getStat(id)->addStat(value);
}

void ApplicationStats::incrementStat(std::uint64_t id, std::uint64_t amount)
{
    getStat(id)->incrementStat(amount);
}

void ApplicationStats::decrementStat(std::uint64_t id, std::uint64_t amount)
{
    getStat(id)->decrementStat(amount);
}

std::uint64_t ApplicationStats::value(std::uint64_t id)
{
    // Reading an unknown id creates it, so the result is 0 and the id shows up in later dumps.
    return getStat(id)->value();
}

void ApplicationStats::dumpToLog(int level)
{
    Logger& logger = Logger::Instance();
    // Not recursive: nothing that runs inside the log calls below may look up a statistic by id on
    // this thread.
    std::lock_guard<std::mutex> const table(m_tableLock);

    logger.log(level, "Stats Dump");
    for (auto const& [id, stat] : m_stats) {
        std::string const name = GetAppStatStringName(id);
        auto const samples = oldestFirst(stat->getData());
        // One sample means nothing was recorded since the starting 0, so a single line is enough.
        if (samples.size() == 1) {
            logger.log(level, "%llu:%s: %llu", static_cast<unsigned long long>(id), name.c_str(),
                       static_cast<unsigned long long>(stat->value()));
            continue;
        }
        logger.log(level, "%llu:%s", static_cast<unsigned long long>(id), name.c_str());
        StatTime previous = samples.empty() ? StatTime() : samples.front()->time;
        for (auto const& sample : samples) {
            // Value, time since the oldest kept sample, time since the previous one. Samples at 0,
            // 40 and 100 ms show 0, 40, 100 and then 0, 40, 60.
            logger.log(level, "\t%llu\t%llu\t%llu", static_cast<unsigned long long>(sample->value),
                       millisBetween(samples.front()->time, sample->time),
                       millisBetween(previous, sample->time));
            previous = sample->time;
        }
    }

    // The second pass writes a tab-separated table at its own fixed level, whatever level was
    // passed in, and leaves out statistics that hold just their starting sample.
    logger.log(Logger::LevelStats, "TIME\tSTATID\tSTATNAME\tVALUE\tELAPSED\tTIME_DELTA");
    for (auto const& [id, stat] : m_stats) {
        auto const samples = oldestFirst(stat->getData());
        if (samples.size() == 1) {
            continue;
        }
        std::string const name = GetAppStatStringName(id);
        StatTime previous = samples.empty() ? StatTime() : samples.front()->time;
        for (auto const& sample : samples) {
            // TIME counts from the construction of the table, ELAPSED from the oldest kept sample:
            // samples 5000 and 5040 ms after the start show 5000, 5040 and 0, 40.
            logger.log(Logger::LevelStats, "%llu\t%llu\t%s\t%llu\t%llu\t%llu",
                       millisBetween(m_startTime, sample->time), static_cast<unsigned long long>(id),
                       name.c_str(), static_cast<unsigned long long>(sample->value),
                       millisBetween(samples.front()->time, sample->time),
                       millisBetween(previous, sample->time));
            previous = sample->time;
        }
    }
    logger.flush();
}

ContextTimedStat::ContextTimedStat(std::uint64_t id) : m_id(id), m_start(statNow()) {}

ContextTimedStat::~ContextTimedStat()
{
    Logger::Instance().stats().addStat(m_id, millisBetween(m_start, statNow()));
}

std::string GetAppStatStringName(std::uint64_t id)
{
    for (NamedId const& named : FixedNames) {
        if (named.id == id) {
            return named.name;
        }
    }
    // The last digit picks the card and the tens pick the group: 43 gives card 3 and group 4 - 2 =
    // 2, so "Thrumm 3 Queued Jobs". Last digits 8 and 9 belong to no card, and the limit of 80
    // keeps the group within the six names.
    if (id >= 20 && id < 80 && id % 10 < 8) {
        std::uint64_t const group = id / 10 - 2;
        return "Thrumm " + std::to_string(id % 10) + " " + CardGroupNames[group];
    }
    return std::string();
}

} // namespace ZarnPerformanceMonitoring
