/*
 * Drives the process-wide logger and compares what reaches its sinks with what the filter, the
 * line format and the flush rules call for. The fixture sets level 11, an empty section mask and
 * no auto flush, then adds a recording sink that the tests read back. Since every test uses the
 * same Logger instance, the fixture also holds a ScopedLoggerState for the time of the test. Some
 * tests add a file sink in a temporary folder and read the file itself, which needs a flush first.
 */
#include "core/Logger.h"
#include "core/FileOutLogSink.h"
#include "core/ScopedLoggerState.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records every call the logger makes on a sink.
class RecordingSink : public LogSink
{
public:
    // Keeps the text as strings, so an entry stays good after the caller's char buffers are gone.
    struct Entry
    {
        int level;
        std::string line;
        std::string prefix;
    };

    void log(int level, char const* line, char const* prefix) override
    {
        // The concurrent test logs from six threads, so the list is changed only under the lock.
        std::lock_guard<std::mutex> const lock(m_mutex);
        m_entries.push_back({level, line, prefix});
    }
    void flush() override
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        ++m_flushes;
    }

    // Returns a copy made under the lock, so a test can walk it while other threads still log.
    std::vector<Entry> entries() const
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        return m_entries;
    }
    int flushes() const
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        return m_flushes;
    }

private:
    // Mutable so that the const readers can lock it too.
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    int m_flushes = 0;
};

// Gives each test the logger as construction leaves it, with one recording sink, and puts it back after.
class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With mask 0, plain levels 1 to 11 pass and a word with a section bit is dropped until
        // the test opens that section.
        logger().setLogLevel(11);
        logger().setLogSectionFlags(0);
        logger().setAutoFlushLogging(false);
        logger().addSink(sink);
    }
    static Logger& logger() { return Logger::Instance(); }

    // Being a member, it is built before SetUp changes the logger and destroyed only after the
    // test body has ended.
    ScopedLoggerState restore;
    boost::shared_ptr<RecordingSink> sink = boost::make_shared<RecordingSink>();
};

// One row of the filter table. A level word holds the level in its low 16 bits and section bits
// above: 0x20000 | 8 is level 8 in section 0x20000.
struct FilterCase
{
    int loggerLevel;
    int sectionMask;
    int levelWord;
    bool passes;
};

TEST_F(LoggerTest, LevelAndSectionFilter)
{
    // Threshold 0 is a case of its own: levels 3 and 4 pass at 0 but not at 2. For 0x10000B both
    // parts count: the mask 0x100000 matches its section in both rows, but its level 11 passes at
    // threshold 11 and fails at 8.
    FilterCase const cases[] = {
        // A threshold of 0 still lets errors and warnings through, nothing else.
        {0, 0, 1, true},
        {0, 0, 3, true},
        {0, 0, 4, true},
        {0, 0, 5, false},
        {0, 0, 8, false},
        // Level 0 never passes.
        {0, 0, 0, false},
        {11, 0, 0, false},
        {11, 0x1F0000, 0x20000, false},
        {2, 0, 1, true},
        {2, 0, 2, true},
        {2, 0, 3, false},
        {2, 0, 4, false},
        {11, 0, 11, true},
        {11, 0, 12, false},
        {8, 0, 9, false},
        // A section needs a bit in common with the mask.
        {11, 0, 0x20000 | 8, false},
        {11, 0x20000, 0x20000 | 8, true},
        {11, 0x30000, 0x20000 | 8, true},
        {11, 0x10000, 0x20000 | 8, false},
        {11, 0x100000, 0x10000B, true},
        {8, 0x100000, 0x10000B, false},
        // The flush bit plays no part in the filter.
        {8, 0, 8 | Logger::FlushFlag, true},
    };
    for (FilterCase const& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.loggerLevel) + " mask " + std::to_string(c.sectionMask) +
                     " word " + std::to_string(c.levelWord));
        logger().setLogLevel(c.loggerLevel);
        logger().setLogSectionFlags(c.sectionMask);
        EXPECT_EQ(logger().LogThisEntry(c.levelWord), c.passes);
        // The sink keeps the entries of earlier rows, so only the growth over this one call is
        // compared.
        std::size_t const before = sink->entries().size();
        logger().log(c.levelWord, "message %d", c.levelWord);
        EXPECT_EQ(sink->entries().size() - before, c.passes ? 1u : 0u);
    }
}

TEST_F(LoggerTest, SectionFlagsAreSetAndClearedBitByBit)
{
    logger().addLogSectionFlags(0x20000);
    logger().addLogSectionFlags(0x100000);
    EXPECT_EQ(logger().logSectionFlags(), 0x120000);
    logger().removeLogSectionFlags(0x20000);
    EXPECT_EQ(logger().logSectionFlags(), 0x100000);
    EXPECT_FALSE(logger().LogThisEntriesSection(0x20000 | 8));
    EXPECT_TRUE(logger().LogThisEntriesSection(0x100000 | 8));
    // The level check ignores sections: 0x20000 is closed by now, yet level 8 is still within the
    // threshold of 11.
    EXPECT_TRUE(logger().LogThisEntriesLevel(0x20000 | 8));
}

TEST_F(LoggerTest, LineHasTimestampThreadPrefixAndLineEnd)
{
    logger().log(8, "clip %s has %d frames", "A001", 24);
    auto const entries = sink->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, 8);
    EXPECT_EQ(entries[0].line, "clip A001 has 24 frames\r\n");
    // Five groups of two digits and one of three to six, then the thread in hex. The prefix
    // reaches the sink apart from the line, so the two are compared separately.
    std::regex const prefix(R"(\[\d{2}-\d{2}-\d{2}-\d{2}-\d{2}-\d{3,6}\]<0x[0-9a-f]+> )");
    EXPECT_TRUE(std::regex_match(entries[0].prefix, prefix)) << entries[0].prefix;
}

TEST_F(LoggerTest, SinksGetTheSixteenBitLevelWithoutSectionOrFlushBits)
{
    // The section must be opened first, or the mask of 0 from SetUp would drop the entry.
    logger().setLogSectionFlags(0x100000);
    logger().log(0x100000 | 11 | Logger::FlushFlag, "pool");
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_EQ(sink->entries()[0].level, 11);
}

TEST_F(LoggerTest, RawLevelHasNoPrefixAndNoLineEnd)
{
    logger().log(Logger::LevelRaw, "raw %d", 7);
    auto const entries = sink->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].line, "raw 7");
    EXPECT_EQ(entries[0].prefix, "");
}

TEST_F(LoggerTest, LongMessageIsCutTo2047BytesAndStillEnds)
{
    std::string const text(3000, 'x');
    logger().log(8, "%s", text.c_str());
    ASSERT_EQ(sink->entries().size(), 1u);
    // The cut applies to the message alone. The line end is added after it, so the sink gets 2049
    // bytes.
    EXPECT_EQ(sink->entries()[0].line, std::string(2047, 'x') + "\r\n");
}

struct FlushCase
{
    bool autoFlush;
    int levelWord;
    int flushes;
};

TEST_F(LoggerTest, FlushRules)
{
    // With auto flush off, levels 1, 4, 5, 6 and 9 flush on their own while 7, 8, 10 and 11 do
    // not. Level 8 flushes once when either auto flush or the flush bit asks for it.
    FlushCase const cases[] = {
        {false, 8, 0},  {false, 8 | Logger::FlushFlag, 1},
        {true, 8, 1},   {false, 9, 1},
        {false, 4, 1},  {false, 1, 1},
        {false, 5, 1},  {false, 6, 1},
        {false, 7, 0},  {false, 10, 0},
        {false, 11, 0},
    };
    for (FlushCase const& c : cases) {
        SCOPED_TRACE("auto " + std::to_string(c.autoFlush) + " word " + std::to_string(c.levelWord));
        logger().setAutoFlushLogging(c.autoFlush);
        int const before = sink->flushes();
        logger().log(c.levelWord, "flush?");
        EXPECT_EQ(sink->flushes() - before, c.flushes);
    }
}

// logList may be called directly, so it filters on its own.
void callLogList(int levelWord, char const* format, ...)
{
    // logList takes a va_list, which only a variadic function can build, hence this wrapper.
    va_list args;
    va_start(args, format);
    Logger::Instance().logList(levelWord, format, args);
    va_end(args);
}

TEST_F(LoggerTest, LogListFiltersAgain)
{
    logger().setLogLevel(4);
    callLogList(8, "dropped %d", 1);
    callLogList(3, "kept %d", 2);
    auto const entries = sink->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].line, "kept 2\r\n");
}

TEST_F(LoggerTest, SinksAreCalledInOrderAndRemovedAfterAFlush)
{
    auto second = boost::make_shared<RecordingSink>();
    logger().addSink(second);
    logger().log(8, "both");
    EXPECT_EQ(sink->entries().size(), 1u);
    EXPECT_EQ(second->entries().size(), 1u);

    logger().removeAllSinks();
    // Level 8 does not flush on its own here, so this one flush comes from the removal.
    EXPECT_EQ(sink->flushes(), 1);
    EXPECT_EQ(second->flushes(), 1);
    logger().log(3, "nobody listens");
    EXPECT_EQ(sink->entries().size(), 1u);
}

TEST_F(LoggerTest, FilenameIsEmptyWithoutFileSinkAndNamesTheFileWithOne)
{
    EXPECT_EQ(logger().getFilename(), "");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    initLoggingDefaults(dir.path().toStdString(), "PLX-", 8);
    EXPECT_EQ(logger().logLevel(), 8);
    std::string const name = logger().getFilename();
    // rfind with position 0 matches only at the start, so this tests for a prefix.
    EXPECT_EQ(name.rfind(dir.path().toStdString() + "/PLX-", 0), 0u) << name;

    logger().log(8, "into the file");
    // Level 8 does not flush by itself, so the line is pushed out before the file is read.
    logger().flush();
    std::ifstream in(name, std::ios::binary);
    std::string const content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The "> " closes the thread part of the prefix, so the match also shows that prefix and
    // message stand side by side.
    EXPECT_NE(content.find("> into the file\r\n"), std::string::npos) << content;

    // The file sink goes with the others: the file is no longer named as the log.
    logger().removeAllSinks();
    EXPECT_EQ(logger().getFilename(), "");
}

TEST_F(LoggerTest, InitLoggingDefaultsWithoutFolderAddsNoFileSink)
{
    initLoggingDefaults("", "PLX-", 11);
    EXPECT_EQ(logger().getFilename(), "");
}

TEST_F(LoggerTest, ConcurrentLoggersWriteWholeLinesToTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto file = boost::make_shared<FileOutLogSink>(dir.path().toStdString(), "T-");
    logger().addFileOutSink(file);

    constexpr int Threads = 6;
    constexpr int Lines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        // The thread number is captured by value because the loop goes on changing t.
        threads.emplace_back([t] {
            for (int i = 0; i < Lines; ++i) {
                Logger::Instance().log(8, "thread %d line %d %s", t, i, "payload payload payload");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    logger().flush();

    std::ifstream in(file->getFilename(), std::ios::binary);
    // getline removes only the "\n", so the "\r" is still part of the line. A single \d for the
    // thread holds while Threads is at most 10.
    std::regex const whole(R"(\[[0-9-]+\]<0x[0-9a-f]+> thread \d line \d+ payload payload payload\r)");
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        EXPECT_TRUE(std::regex_match(line, whole)) << line;
        ++count;
    }
    // The pattern finds lines torn by another thread, and the count of 6 * 300 = 1800 finds lost
    // ones.
    EXPECT_EQ(count, Threads * Lines);
    EXPECT_EQ(sink->entries().size(), static_cast<std::size_t>(Threads * Lines));
}

} // namespace
