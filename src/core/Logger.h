#pragma once

#include "core/ApplicationStats.h"
#include "core/LogSink.h"

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdarg>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FileOutLogSink;
struct UATracker_t;

// Categories of usage events; the value indexes the table of category names sent with an event.
enum class AnalyticsEventCategory : int
{
    UI = 0,
    OpenCL = 1,
    CUDA = 2,
    ControlSurface = 3,
    AppStart = 4,
    SdiOutput = 5,
    Thrumm = 6,
    ThrummX = 7,
    Tether = 8,
    LogLevel = 9,
    GpuForceDisabled = 10,
    Export = 11,
    DecodeError = 12,
};

// The process-wide logger. A message is a level word and a printf-style format:
//   bits 0-15  level (0 never logged, 1-4 errors and warnings, 5 start-up, 6 statistics tables,
//              7 raw text, 8 information, 9 traces that always flush, 10 detail, 11 verbose)
//   bits 16-20 section bits (0 = no section)
//   bit 30     flush every sink after this message
// A message that fails the level or section filter costs only the comparisons.
class Logger
{
public:
    enum Level : int
    {
        LevelNever = 0,
        LevelSevere = 1,
        LevelCaution = 2,
        LevelError = 3,
        LevelWarning = 4,
        LevelStartup = 5,
        LevelStats = 6,
        LevelRaw = 7,
        LevelInfo = 8,
        LevelTrace = 9,
        LevelDetail = 10,
        LevelVerbose = 11,
    };

    static constexpr int LevelMask = 0xFFFF;
    static constexpr int SectionMask = 0x1F0000;
    static constexpr int FlushFlag = 0x40000000;
    // Tracing of the derived colour tables.
    static constexpr int SectionColorTables = 0x20000;
    // Tracing of the CPU memory pool.
    static constexpr int SectionMemoryPool = 0x100000;
    // Formatted messages are cut to fit this buffer (the text keeps at most one byte less).
    static constexpr int MessageBufferSize = 2048;

    enum ThrummType : int
    {
        ThrummNone = 0,
        ThrummCard = 1,
        ThrummXCard = 2,
    };

    class AnalyticsPrivate;

    static Logger& Instance();

    // "MM-DD-hh-mm-ss-" and the processor clock modulo 1000000 (at least three digits).
    static std::string timeStamp();

    void log(int levelWord, char const* format, ...) __attribute__((format(printf, 3, 4)));
    void logList(int levelWord, char const* format, va_list args);

    // Whether a message with this word passes the level and section filter.
    bool LogThisEntry(int levelWord) const
    {
        return LogThisEntriesLevel(levelWord) && LogThisEntriesSection(levelWord);
    }
    bool LogThisEntriesLevel(int levelWord) const
    {
        int const level = levelWord & LevelMask;
        int const threshold = m_logLevel.load(std::memory_order_relaxed);
        // A threshold of 0 still lets errors and warnings through.
        return (level >= 1 && level <= 4 && threshold == 0) || (level != 0 && level <= threshold);
    }
    bool LogThisEntriesSection(int levelWord) const
    {
        int const section = levelWord & SectionMask;
        return section == 0 || (section & m_sectionMask.load(std::memory_order_relaxed)) != 0;
    }

    void setLogLevel(int level) { m_logLevel.store(level, std::memory_order_relaxed); }
    int logLevel() const { return m_logLevel.load(std::memory_order_relaxed); }
    void setAutoFlushLogging(bool on) { m_autoFlush.store(on, std::memory_order_relaxed); }
    bool autoFlushLogging() const { return m_autoFlush.load(std::memory_order_relaxed); }
    void setLogSectionFlags(int mask) { m_sectionMask.store(mask, std::memory_order_relaxed); }
    void addLogSectionFlags(int bits) { m_sectionMask.fetch_or(bits, std::memory_order_relaxed); }
    void removeLogSectionFlags(int bits) { m_sectionMask.fetch_and(~bits, std::memory_order_relaxed); }
    int logSectionFlags() const { return m_sectionMask.load(std::memory_order_relaxed); }

    void addSink(boost::shared_ptr<LogSink> const& sink);
    void addFileOutSink(boost::shared_ptr<FileOutLogSink> const& sink);
    // Flushes every sink, then drops them all, the file sink included.
    void removeAllSinks();
    void flush();
    // The file sink's file name, or empty when no file sink was added since the last removeAllSinks.
    std::string getFilename() const;

    ZarnPerformanceMonitoring::ApplicationStats& stats() { return m_stats; }

    // Usage analytics: every operation but incrementCCCounter does nothing until setupAnalytics.
    void setupAnalytics(std::string const& trackingId, std::string const& clientId,
                        std::string const& userAgent, std::string const& language, int screenWidth,
                        int screenHeight);
    void startAnalyticsSession();
    void endAnalyticsSession();
    void submitEvent(AnalyticsEventCategory category, std::string const& action, std::string const& label,
                     int value);
    void screenView(std::string const& screenName);
    void sendException(std::string const& description, bool fatal);
    void incrementCCCounter(std::string const& name);
    void setGpu(std::string const& gpu);
    void setGpuRam(std::string const& gpuRam);
    void setProcessingPipe(std::string const& pipe);
    void setHasThrumm(bool present, ThrummType kind);
    void cleanupAnalytics();
    void shutdownAnalyticsNoSubmit();
    std::map<std::string, int> analyticsCounters() const { return m_counters; }

    Logger(Logger const&) = delete;
    Logger& operator=(Logger const&) = delete;

private:
    Logger();
    ~Logger();

    using SinkList = std::vector<boost::shared_ptr<LogSink>>;
    // The current list; replaced whole on change so that a logging thread keeps a consistent copy.
    boost::shared_ptr<SinkList const> sinks() const;
    void replaceSinks(boost::shared_ptr<SinkList const> const& sinks);

    void initializeEventNameVector();
    static AnalyticsPrivate* createAnalyticsPrivate();
    struct AnalyticsPrivateDeleter
    {
        void operator()(AnalyticsPrivate* p) const;
    };
    struct TrackerDeleter
    {
        void operator()(UATracker_t* t) const;
    };

    // Built first, destroyed last.
    ZarnPerformanceMonitoring::ApplicationStats m_stats;
    std::atomic<int> m_logLevel{11};
    std::atomic<bool> m_autoFlush{false};
    std::atomic<int> m_sectionMask{0};
    boost::shared_ptr<SinkList const> m_sinks;
    std::mutex m_sinkWriteLock;
    boost::shared_ptr<FileOutLogSink> m_fileSink;
    std::unique_ptr<UATracker_t, TrackerDeleter> m_tracker;
    std::map<std::string, int> m_counters;
    std::vector<std::string> m_eventNames;
    std::unique_ptr<AnalyticsPrivate, AnalyticsPrivateDeleter> m_analytics;
};

// Sets the logger's level and, for a non-empty folder, adds a file sink there with the prefix.
void initLoggingDefaults(std::string const& folder, std::string const& prefix, int level);
