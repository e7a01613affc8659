// Collects every log line written while it lives (the test binary has no other sinks).
#pragma once

#include "core/LogSink.h"
#include "core/Logger.h"

#include <boost/make_shared.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace pellix::test {

// Swaps itself into the process-wide Logger on construction and undoes that on destruction, while
// an inner sink stores each line for the queries. The destructor removes every sink, not just this
// one, so two captures alive together would disturb each other: the first to go silences both.
class LogCapture
{
public:
    LogCapture() : sink(boost::make_shared<Sink>())
    {
        // The old level has to be read before it is overwritten, or the destructor would restore
        // 11.
        previousLevel = Logger::Instance().logLevel();
        Logger::Instance().setLogLevel(11);
        Logger::Instance().addSink(sink);
    }
    ~LogCapture()
    {
        Logger::Instance().removeAllSinks();
        Logger::Instance().setLogLevel(previousLevel);
    }

    bool contains(const std::string& text) const
    {
        // Queries take the sink's own mutex, because other threads may log while a test is asking.
        std::lock_guard<std::mutex> lock(sink->mutex);
        for (const std::string& line : sink->lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::size_t count() const
    {
        std::lock_guard<std::mutex> lock(sink->mutex);
        return sink->lines.size();
    }
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    std::size_t count(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(sink->mutex);
        std::size_t n = 0;
        for (const std::string& line : sink->lines)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    struct Sink : LogSink
    {
        void log(int, char const* line, char const*) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(line);
        }
        void flush() override {}
        std::mutex mutex;
        std::vector<std::string> lines;
    };

    boost::shared_ptr<Sink> sink;
    int previousLevel = 0;
};

} // namespace pellix::test
