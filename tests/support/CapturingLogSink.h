#pragma once
// A log sink that keeps every line it is given, for tests of what the program logs.

#include "core/Logger.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pellix::test {

class CapturingSink : public LogSink
{
public:
    void log(int level, char const* line, char const*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.emplace_back(level, line);
    }
    void flush() override {}
    bool contains(std::string const& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto const& line : lines)
            if (line.second.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The lines of the level (any level when negative) that hold the text.
    int count(int level, std::string const& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (auto const& [l, line] : lines)
            n += (level < 0 || l == level) && line.find(text) != std::string::npos;
        return n;
    }
    std::vector<std::pair<int, std::string>> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(lines, {});
    }
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> lines;
};

} // namespace pellix::test
