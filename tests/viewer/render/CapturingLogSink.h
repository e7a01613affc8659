#pragma once
// A log sink that keeps every line it is given, for tests of the viewer's log texts.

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
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> lines;
};

} // namespace pellix::test
