/*
 * Formats messages and hands them to a list of sinks. Logging threads load the current list
 * atomically and call its sinks without a lock. A published list is not changed in place: addSink
 * copies it under m_sinkWriteLock and swaps in the longer copy, so a thread in the middle of a
 * message goes on with the list it loaded. The file sink is also held apart, so that getFilename
 * can name the log.
 */
#include "core/Logger.h"

#include "core/FileOutLogSink.h"

#include <boost/make_shared.hpp>

#include <pthread.h>

#include <cstdio>
#include <ctime>
#include <iomanip>
#include <memory>
#include <sstream>

namespace {

std::string makeThreadText()
{
    pthread_t const self = pthread_self();
    if (self == 0) {
        return "{Not-any-thread}";
    }
    std::ostringstream out;
    out << std::setw(4) << std::setfill('0') << reinterpret_cast<void const*>(self);
    return out.str();
}

// A thread's identity never changes, so its text is made once per thread, into storage that needs no
// destructor: registering one can end the process where memory is short.
std::string threadText()
{
    thread_local char text[32] = {};
    if (text[0] == '\0') {
        std::string const made = makeThreadText();
        // At most 31 characters are copied; the array starts zeroed, so the text stays terminated.
        made.copy(text, sizeof text - 1);
    }
    return text;
}

// Needs the whole level word as well, since FlushFlag is tested there. Other entries are left to
// the sink's own buffering.
bool flushesAfter(int level, int levelWord)
{
    return level < Logger::LevelRaw || level == Logger::LevelTrace || (levelWord & Logger::FlushFlag) != 0;
}

} // namespace

Logger& Logger::Instance()
{
    static Logger instance;
    return instance;
}

Logger::Logger() : m_sinks(boost::make_shared<SinkList const>()), m_analytics(createAnalyticsPrivate()) {}

Logger::~Logger()
{
    m_analytics.reset();
    replaceSinks(boost::make_shared<SinkList const>());
}

std::string Logger::timeStamp()
{
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Processor time used by the process, not a fraction of the second: a clock value of 12345678
    // gives 345678. The stamp has no year.
    unsigned long const clockField = static_cast<unsigned long>(std::clock()) % 1000000UL;
    char text[64];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d-%02d-%02d-%03lu", local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec, clockField);
    return text;
}

void Logger::log(int levelWord, char const* format, ...)
{
    if (!LogThisEntry(levelWord)) {
        return;
    }
    if (autoFlushLogging()) {
        levelWord |= FlushFlag;
    }
    va_list args;
    va_start(args, format);
    logList(levelWord, format, args);
    va_end(args);
}

void Logger::logList(int levelWord, char const* format, va_list args)
{
    // Checked again because logList can also be called directly with a va_list.
    if (!LogThisEntry(levelWord)) {
        return;
    }
    int const level = levelWord & LevelMask;
    std::unique_ptr<char[]> buffer(new char[MessageBufferSize]());
    // Longer messages are cut to the buffer less its terminator. The line end is added afterwards,
    // so a cut line still has one.
    std::vsnprintf(buffer.get(), MessageBufferSize, format, args);

    std::string line;
    std::string prefix;
    if (level == LevelRaw) {
        line = buffer.get();
    } else {
        prefix.reserve(48);
        prefix.append("[").append(timeStamp()).append("]<").append(threadText()).append("> ");
        line = buffer.get();
        line += "\r\n";
    }

    // This reference keeps the list and its sinks alive through both loops, even if removeAllSinks
    // runs meanwhile; a removed sink may therefore still get this message.
    boost::shared_ptr<SinkList const> const current = sinks();
    for (boost::shared_ptr<LogSink> const& sink : *current) {
        boost::shared_ptr<LogSink> const held = sink;
        held->log(level, line.c_str(), prefix.c_str());
    }
    if (flushesAfter(level, levelWord)) {
        for (boost::shared_ptr<LogSink> const& sink : *current) {
            sink->flush();
        }
    }
}

boost::shared_ptr<Logger::SinkList const> Logger::sinks() const
{
    return boost::atomic_load(&m_sinks);
}

void Logger::replaceSinks(boost::shared_ptr<SinkList const> const& sinks)
{
    boost::atomic_store(&m_sinks, sinks);
}

void Logger::addSink(boost::shared_ptr<LogSink> const& sink)
{
    if (!sink) {
        return;
    }
    std::lock_guard<std::mutex> const lock(m_sinkWriteLock);
    // The copy must be made under the lock: two threads extending the same old list would lose one
    // of the sinks.
    auto next = boost::make_shared<SinkList>(*sinks());
    next->push_back(sink);
    replaceSinks(next);
}

void Logger::addFileOutSink(boost::shared_ptr<FileOutLogSink> const& sink)
{
    if (!sink) {
        return;
    }
    {
        // The block ends before addSink, which takes the same mutex; holding it across that call
        // would deadlock.
        std::lock_guard<std::mutex> const lock(m_sinkWriteLock);
        boost::atomic_store(&m_fileSink, sink);
    }
    addSink(sink);
}

void Logger::removeAllSinks()
{
    std::lock_guard<std::mutex> const lock(m_sinkWriteLock);
    // Flushed before the list is dropped, because a logging thread may keep a sink alive past this
    // call and so delay its closing.
    for (boost::shared_ptr<LogSink> const& sink : *sinks()) {
        sink->flush();
    }
    replaceSinks(boost::make_shared<SinkList const>());
    // The file sink goes with the others: its file is closed and no longer named as the log.
    boost::atomic_store(&m_fileSink, boost::shared_ptr<FileOutLogSink>());
}

void Logger::flush()
{
    for (boost::shared_ptr<LogSink> const& sink : *sinks()) {
        sink->flush();
    }
}

std::string Logger::getFilename() const
{
    boost::shared_ptr<FileOutLogSink> const sink = boost::atomic_load(&m_fileSink);
    return sink ? sink->getFilename() : std::string();
}

// The level applies even with an empty folder, which adds no file sink. A folder that cannot be
// created lets the sink's exception through to the caller.
void initLoggingDefaults(std::string const& folder, std::string const& prefix, int level)
{
    Logger& logger = Logger::Instance();
    logger.setLogLevel(level);
    if (!folder.empty()) {
        logger.addFileOutSink(boost::make_shared<FileOutLogSink>(folder, prefix));
    }
}
