#pragma once

#include "core/Logger.h"

#include <QString>

// The level-1 lines the sidecar and preset readers and writers log, with the texts' local encoding.
namespace VmkLog {

inline void logError(char const* format, QString const& text)
{
    Logger::Instance().log(1, format, text.toLocal8Bit().constData());
}

inline void logError(char const* format, QString const& first, QString const& second)
{
    Logger::Instance().log(1, format, first.toLocal8Bit().constData(), second.toLocal8Bit().constData());
}

} // namespace VmkLog
