#pragma once

#include "core/Logger.h"

#include <QByteArray>
#include <QString>

// Texts from files and users go to the log only as arguments of a fixed format, in the local encoding.
namespace ProjectUiLog {

inline QByteArray local(QString const& text)
{
    return text.toLocal8Bit();
}

inline Logger& logger()
{
    return Logger::Instance();
}

} // namespace ProjectUiLog
