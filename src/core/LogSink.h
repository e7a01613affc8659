#pragma once

// Receiver of formatted log lines. The logger calls a sink from whichever thread logs, so every sink
// must accept concurrent log() and flush() calls.
class LogSink
{
public:
    virtual ~LogSink() = default;
    // level: the 16-bit level of the message; line: the text with its line end;
    // prefix: the time and thread prefix (empty for raw level-7 text).
    virtual void log(int level, char const* line, char const* prefix) = 0;
    virtual void flush() = 0;
};
