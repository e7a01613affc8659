#pragma once

#include "core/LogSink.h"
#include "core/Logger.h"
#include "core/ScopedLoggerState.h"

#include <boost/make_shared.hpp>
#include <mutex>
#include <string>
#include <vector>

// Collects what the process-wide logger writes while it lives, then leaves the logger as it was.
class CapturedLog
{
public:
    CapturedLog() : m_sink(boost::make_shared<Sink>()) { Logger::Instance().addSink(m_sink); }

    CapturedLog(CapturedLog const&) = delete;
    CapturedLog& operator=(CapturedLog const&) = delete;

    bool contains(std::string const& text) const { return count(text) > 0; }

    // The lines that hold the text.
    int count(std::string const& text) const
    {
        std::lock_guard<std::mutex> lock(m_sink->mutex);
        int lines = 0;
        for (auto const& line : m_sink->lines)
            lines += line.find(text) != std::string::npos;
        return lines;
    }

    // Every line, in order, for a failed test's output.
    std::string text() const
    {
        std::lock_guard<std::mutex> lock(m_sink->mutex);
        std::string all;
        for (auto const& line : m_sink->lines)
            all += line;
        return all;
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

        mutable std::mutex mutex;
        std::vector<std::string> lines;
    };

    ScopedLoggerState m_restore;
    boost::shared_ptr<Sink> m_sink;
};
