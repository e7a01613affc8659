#pragma once

#include "core/LogSink.h"

// Writes each line to standard error; the C stream's own lock keeps lines whole.
class StdErrSink : public LogSink
{
public:
    void log(int level, char const* line, char const* prefix) override;
    void flush() override;
};
