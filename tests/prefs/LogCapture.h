/*
 * While an object of the class lives, the logger runs at level 11 with an extra sink that appends
 * each line it receives, paired with its level, to a list. A test logs something and then asks
 * count() how many kept lines match. Code logging on another thread may append while the test
 * counts, so both sides take the sink's mutex.
 */
#pragma once
// Collects the logger's lines while it lives, at every level, and puts the logger back afterwards.
#include "core/Logger.h"
#include "core/LogSink.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

class LogCapture
{
public:
    struct Sink : LogSink
    {
        void log(int level, char const* line, char const*) override
        {
            std::string text = line;
            // Line ends are stripped before the text is kept, so "ready\r\n" is stored as "ready".
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            std::lock_guard<std::mutex> const lock(mutex);
            lines.emplace_back(level, text);
        }
        void flush() override {}

        std::mutex mutex;
        std::vector<std::pair<int, std::string>> lines;
    };

    // The old level is read here, before the body raises it, so the destructor has it to set
    // again.
    LogCapture() : m_level(Logger::Instance().logLevel()), m_sink(boost::make_shared<Sink>())
    {
        Logger::Instance().setLogLevel(11);
        Logger::Instance().addSink(m_sink);
    }
    ~LogCapture()
    {
        Logger::Instance().removeAllSinks();
        Logger::Instance().setLogLevel(m_level);
    }
    LogCapture(LogCapture const&) = delete;
    LogCapture& operator=(LogCapture const&) = delete;

    // Lines that contain the text, at the level (any level for -1).
    int count(std::string const& text, int level = -1) const
    {
        std::lock_guard<std::mutex> const lock(m_sink->mutex);
        return int(std::count_if(m_sink->lines.begin(), m_sink->lines.end(), [&](auto const& entry) {
            return (level < 0 || entry.first == level) && entry.second.find(text) != std::string::npos;
        }));
    }

private:
    int const m_level;
    boost::shared_ptr<Sink> m_sink;
};
