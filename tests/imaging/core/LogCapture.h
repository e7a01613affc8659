/*
 * Keeps log lines in memory so that a test can count those containing a given text. The object
 * adds its own sink to the process-wide logger, and the sink's mutex lets threads log while the
 * test reads.
 */
#pragma once

#include "core/LogSink.h"
#include "core/Logger.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

// Collects the logger's lines for the lifetime of the object; the logger is set to verbose with every
// section enabled meanwhile.
class LogCapture
{
public:
    LogCapture() : sink(boost::make_shared<Sink>())
    {
        Logger::Instance().setLogLevel(11);
        Logger::Instance().setLogSectionFlags(0x1F0000);
        Logger::Instance().addSink(sink);
    }
    // The call names no sink, so it is not limited to this object's own; captures with overlapping
    // lifetimes would cut each other off.
    ~LogCapture() { Logger::Instance().removeAllSinks(); }

    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> guard(sink->mutex);
        return sink->lines;
    }
    int count(const std::string& text) const
    {
        // Searches a copy, so logging is not held up meanwhile. A line containing the text twice
        // counts once.
        const std::vector<std::string> all = lines();
        return static_cast<int>(std::count_if(all.begin(), all.end(),
                                              [&](const std::string& l) { return l.find(text) != l.npos; }));
    }

private:
    struct Sink : LogSink
    {
        void log(int, char const* line, char const*) override
        {
            std::lock_guard<std::mutex> guard(mutex);
            lines.emplace_back(line);
        }
        void flush() override {}
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    boost::shared_ptr<Sink> sink;
};
