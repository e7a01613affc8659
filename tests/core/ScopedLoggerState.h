#pragma once

#include "core/Logger.h"

// Puts the process-wide logger back as a test found it: its level, section mask and auto-flush, and no
// sinks, which is how every test leaves it.
class ScopedLoggerState
{
public:
    ScopedLoggerState()
        : m_level(logger().logLevel()), m_sections(logger().logSectionFlags()),
          m_autoFlush(logger().autoFlushLogging())
    {
    }
    ~ScopedLoggerState()
    {
        logger().removeAllSinks();
        logger().setLogLevel(m_level);
        logger().setLogSectionFlags(m_sections);
        logger().setAutoFlushLogging(m_autoFlush);
    }

    ScopedLoggerState(ScopedLoggerState const&) = delete;
    ScopedLoggerState& operator=(ScopedLoggerState const&) = delete;

private:
    static Logger& logger() { return Logger::Instance(); }

    int const m_level;
    int const m_sections;
    bool const m_autoFlush;
};
