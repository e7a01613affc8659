#pragma once

#include <QString>

class QDir;
#include <cstdio>
#include <string>

// C streams on paths given as text, and the system's message for an error number.
namespace VOS {

FILE* fopen(QString const& path, QString const& mode);
FILE* freopen(QString const& path, QString const& mode, FILE* stream);
FILE* fopen(std::string const& path, std::string const& mode);
FILE* freopen(std::string const& path, std::string const& mode, FILE* stream);
QString getErrnoMsg(int error);
// The folder's absolute path, "/" and the name.
QString mk_filename(QDir& folder, QString const& name);

} // namespace VOS
