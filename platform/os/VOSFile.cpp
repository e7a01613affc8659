/*
 * Opens C streams and builds error texts for callers that hold QString or std::string. The QString
 * forms turn path and mode into UTF-8 before they call the C library, the std::string forms pass
 * their bytes through unchanged, and every failure comes back as the C function's null stream.
 */
#include "platform/os/VOSFile.h"

#include <QDir>

#include <cstring>

namespace VOS {

FILE* fopen(QString const& path, QString const& mode)
{
    // The UTF-8 byte arrays are temporaries that live until the end of this statement, long enough
    // for the call.
    return ::fopen(path.toUtf8().constData(), mode.toUtf8().constData());
}

FILE* freopen(QString const& path, QString const& mode, FILE* stream)
{
    return ::freopen(path.toUtf8().constData(), mode.toUtf8().constData(), stream);
}

FILE* fopen(std::string const& path, std::string const& mode)
{
    return ::fopen(path.c_str(), mode.c_str());
}

FILE* freopen(std::string const& path, std::string const& mode, FILE* stream)
{
    return ::freopen(path.c_str(), mode.c_str(), stream);
}

QString getErrnoMsg(int error)
{
    // A buffer of the caller's own keeps the text apart from other threads' messages.
    char buffer[1024] = {0};
    // glibc's GNU variant may answer a static text instead of filling the buffer.
    char const* text = ::strerror_r(error, buffer, sizeof(buffer));
    return QString::fromUtf8(text ? text : buffer);
}

QString mk_filename(QDir& folder, QString const& name)
{
    return folder.absolutePath() + QLatin1Char('/') + name;
}

} // namespace VOS
