#pragma once
// Collects the logger's lines while it lives, counting them by text, and leaves the logger as it was.
#include "core/LogSink.h"
#include "core/Logger.h"
#include "core/ScopedLoggerState.h"

#include <boost/make_shared.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace sditest {

class SdiLogLines
{
public:
    SdiLogLines() : mSink(boost::make_shared<Sink>())
    {
        Logger::Instance().setLogLevel(Logger::LevelVerbose);
        Logger::Instance().addSink(mSink);
    }
    SdiLogLines(SdiLogLines const&) = delete;
    SdiLogLines& operator=(SdiLogLines const&) = delete;

    int count(std::string const& text) const
    {
        std::lock_guard lock(mSink->mutex);
        int n = 0;
        for (auto const& line : mSink->lines) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    bool contains(std::string const& text) const { return count(text) > 0; }
    void clear()
    {
        std::lock_guard lock(mSink->mutex);
        mSink->lines.clear();
    }

private:
    struct Sink : LogSink
    {
        void log(int, char const* line, char const*) override
        {
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        }
        void flush() override {}

        mutable std::mutex mutex;
        std::vector<std::string> lines;
    };

    ScopedLoggerState mRestore;
    boost::shared_ptr<Sink> mSink;
};

} // namespace sditest
