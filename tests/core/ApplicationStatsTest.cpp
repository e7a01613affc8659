/*
 * Exercises a table of numeric statistics: the samples kept per id, their limits, the text dump
 * and the id-to-name lookup. The fixture raises the log level and attaches a sink that stores each
 * line with its level, so a test records into its own table and then reads back samples or
 * captured lines. A dump writes at two levels at once: a readable list at the level passed in and
 * a tab-separated table at level 6. The timed-scope test works on the process-wide table instead,
 * so it puts back the value it changes.
 */
#include "core/ApplicationStats.h"
#include "core/Logger.h"
#include "core/ScopedLoggerState.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace ZarnPerformanceMonitoring;

namespace {

class LineSink : public LogSink
{
public:
    struct Entry
    {
        int level;
        std::string line;
    };
    void log(int level, char const* line, char const*) override
    {
        std::lock_guard<std::mutex> const lock(mutex);
        std::string text = line;
        // One trailing CR LF is cut so that tests compare bare text; a line without it is stored
        // unchanged.
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
            text.resize(text.size() - 2);
        }
        entries.push_back({level, text});
    }
    void flush() override
    {
        std::lock_guard<std::mutex> const lock(mutex);
        ++flushes;
    }

    std::mutex mutex;
    std::vector<Entry> entries;
    int flushes = 0;
};

class ApplicationStatsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Logger::Instance().setLogLevel(11);
        Logger::Instance().addSink(sink);
    }

    std::vector<std::string> linesAt(int level)
    {
        std::vector<std::string> lines;
        for (auto const& entry : sink->entries) {
            if (entry.level == level) {
                lines.push_back(entry.line);
            }
        }
        return lines;
    }

    // Declared first, so it is constructed before SetUp changes the logger and destroyed after the
    // other members.
    ScopedLoggerState restore;
    boost::shared_ptr<LineSink> sink = boost::make_shared<LineSink>();
    ApplicationStats stats;
};

// The process-wide table keeps every id it was asked for; this puts one id's value back afterwards.
class ScopedStatValue
{
public:
    explicit ScopedStatValue(std::uint64_t id) : m_id(id), m_value(table().value(id)) {}
    // Putting the value back records one more sample; it does not remove those taken in between.
    ~ScopedStatValue() { table().addStat(m_id, m_value); }

    ScopedStatValue(ScopedStatValue const&) = delete;
    ScopedStatValue& operator=(ScopedStatValue const&) = delete;

private:
    static ApplicationStats& table() { return Logger::Instance().stats(); }

    std::uint64_t const m_id;
    std::uint64_t const m_value;
};

TEST_F(ApplicationStatsTest, UnknownIdReadsZeroAndDumpsInTheOneSampleForm)
{
    // Reading an unknown id also creates it with a single zero sample, which is why the dump below
    // lists id 10.
    EXPECT_EQ(stats.value(10), 0u);
    stats.dumpToLog(8);
    std::vector<std::string> const lines = linesAt(8);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Stats Dump");
    // The form is id, colon, name, colon, space, value; id 10 has no name, so the two colons meet.
    EXPECT_EQ(lines[1], "10:: 0");
    // Only the header appears, because an id with a single sample adds no row to the table.
    EXPECT_EQ(linesAt(6), std::vector<std::string>{"TIME\tSTATID\tSTATNAME\tVALUE\tELAPSED\tTIME_DELTA"});
    EXPECT_GE(sink->flushes, 1);
}

TEST_F(ApplicationStatsTest, KeepsTheNewestHundredSamplesNewestFirst)
{
    for (std::uint64_t i = 1; i <= 150; ++i) {
        stats.addStat(3, i);
    }
    StatSamples const samples = stats.getStat(3)->getData();
    ASSERT_EQ(samples.size(), 100u);
    EXPECT_EQ(samples.front()->value, 150u);
    // The creation sample and the first 50 recorded are gone; the oldest kept is the 51st.
    EXPECT_EQ(samples.back()->value, 51u);
    EXPECT_EQ(stats.value(3), 150u);
}

TEST_F(ApplicationStatsTest, IncrementAndDecrementNeverGoBelowZero)
{
    stats.incrementStat(10, 3);
    EXPECT_EQ(stats.value(10), 3u);
    // 3 - 5 must stop at 0; plain unsigned subtraction would wrap to a huge value.
    stats.decrementStat(10, 5);
    EXPECT_EQ(stats.value(10), 0u);
    stats.incrementStat(10, 7);
    stats.decrementStat(10, 2);
    EXPECT_EQ(stats.value(10), 5u);
    // 0, 3, 0, 7, 5: each change is a sample that keeps the value it was recorded with.
    std::vector<std::uint64_t> values;
    for (auto const& sample : stats.getStat(10)->getData()) {
        values.push_back(sample->value);
    }
    EXPECT_EQ(values, (std::vector<std::uint64_t>{5, 7, 0, 3, 0}));
}

TEST_F(ApplicationStatsTest, ConcurrentIncrementsAreNotLost)
{
    constexpr int Threads = 8;
    constexpr int Steps = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < Steps; ++i) {
                stats.incrementStat(11, 1);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // 8 threads times 2000 steps gives 16000; two increments that read the same old value would
    // leave less.
    EXPECT_EQ(stats.value(11), static_cast<std::uint64_t>(Threads * Steps));
    // Recorded in order: the newest sample holds the final count.
    EXPECT_EQ(stats.getStat(11)->getData().front()->value, static_cast<std::uint64_t>(Threads * Steps));
}

TEST_F(ApplicationStatsTest, DumpListsSamplesOldestFirstAndTheLevelSixTable)
{
    stats.addStat(0, 7);
    stats.addStat(0, 9);
    // Values above 32 bits are printed whole.
    stats.addStat(101, 6000000000ULL);
    // Called only to create id 12 with its one zero sample, so that the dump shows both forms.
    stats.value(12);
    stats.dumpToLog(8);

    std::vector<std::string> const lines = linesAt(8);
    // One title, 1 + 3 lines for id 0, one line for id 12 and 1 + 2 for id 101. Ids come in
    // ascending order, although 101 was added before 12.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Stats Dump");
    EXPECT_EQ(lines[1], "0:Decode Time");
    EXPECT_EQ(lines[2], "\t0\t0\t0");
    // Only the start of the line is compared, since the timing fields after the value differ
    // between runs.
    EXPECT_TRUE(lines[3].rfind("\t7\t", 0) == 0) << lines[3];
    EXPECT_TRUE(lines[4].rfind("\t9\t", 0) == 0) << lines[4];
    EXPECT_EQ(lines[5], "12:GPU DRIVER MEM % USED: 0");
    EXPECT_EQ(lines[6], "101:");
    EXPECT_EQ(lines[7], "\t0\t0\t0");
    EXPECT_TRUE(lines[8].rfind("\t6000000000\t", 0) == 0) << lines[8];

    std::vector<std::string> const table = linesAt(6);
    // The header, three rows for id 0 and two for id 101; id 12 has one sample and gives none.
    ASSERT_EQ(table.size(), 1u + 3u + 2u);
    EXPECT_EQ(table[0], "TIME\tSTATID\tSTATNAME\tVALUE\tELAPSED\tTIME_DELTA");
    EXPECT_NE(table[1].find("\t0\tDecode Time\t0\t0\t0"), std::string::npos) << table[1];
    EXPECT_NE(table[3].find("\t0\tDecode Time\t9\t"), std::string::npos) << table[3];
    EXPECT_NE(table[5].find("\t101\t\t6000000000\t"), std::string::npos) << table[5];
}

TEST_F(ApplicationStatsTest, TimedScopeRecordsWholeMilliseconds)
{
    ScopedStatValue const restoreStat(130);
    {
        // The sample is recorded when this object is destroyed, so the inner block must close
        // before the value is read.
        ContextTimedStat timed(130);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::uint64_t const recorded = Logger::Instance().stats().value(130);
    EXPECT_GE(recorded, 5u);
    // The upper bound also catches a wrong unit: 5 ms counted in microseconds would be at least
    // 5000.
    EXPECT_LT(recorded, 5000u);
}

TEST(AppStatStringName, NamesFromTheTable)
{
    struct Case
    {
        std::uint64_t id;
        char const* name;
    };
    // In the Thrumm ids from 20 to 77 the tens choose the kind and the last digit the index, 0 to
    // 7: 35 is index 5 of the thirties. 28 and 78 lie past index 7 and have no name.
    Case const cases[] = {
        {0, "Decode Time"},
        {6, "Frame Requests"},
        {7, ""},
        {20, "Thrumm 0 Decode Count"},
        {35, "Thrumm 5 Decode Times"},
        {43, "Thrumm 3 Queued Jobs"},
        {57, "Thrumm 7 Available Jobs"},
        {60, "Thrumm 0 Decode Error Status"},
        {77, "Thrumm 7 Decode Error Code"},
        {28, ""},
        {78, ""},
        {170, "Decode queue manager job count."},
        {237, "CPU Memcpy for HtoD ms"},
        {300, ""},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(GetAppStatStringName(c.id), c.name) << c.id;
    }
}

} // namespace
