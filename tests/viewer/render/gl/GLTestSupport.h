#pragma once
// OpenGL needs an X server: every test program of this folder starts a private Xvfb once, points Qt's
// xcb platform at it and keeps one QGuiApplication for all cases; without Xvfb the cases skip.
#include "core/LogSink.h"
#include "core/Logger.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace gltest {

// The application on the private display, or null when none could be started.
QGuiApplication* application();

// Turns the event loop until the condition holds or about 20 s passed.
bool processUntil(std::function<bool()> const& condition);

class GLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!application())
            GTEST_SKIP() << "no X server for OpenGL (Xvfb missing)";
    }
};

class LogLines : public LogSink
{
public:
    void log(int level, char const* line, char const*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.emplace_back(level, line);
    }
    void flush() override {}
    bool contains(std::string const& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto const& line : m_lines)
            if (line.second.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Lines that are exactly the text, line end aside.
    size_t count(std::string const& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (auto const& line : m_lines)
            n += line.second.substr(0, line.second.find_last_not_of("\r\n") + 1) == text;
        return n;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<int, std::string>> m_lines;
};

// A sink on the logger at the most verbose level for the life of the object.
class CapturedLog
{
public:
    CapturedLog() : lines(new LogLines)
    {
        Logger::Instance().setLogLevel(11);
        Logger::Instance().addSink(lines);
    }
    ~CapturedLog() { Logger::Instance().removeAllSinks(); }
    boost::shared_ptr<LogLines> lines;
};

} // namespace gltest
