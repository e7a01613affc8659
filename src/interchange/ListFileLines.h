#pragma once

#include <QStringList>

namespace import {

// The lines of a flat edit list (EDL, ALE): UTF-8 up to the first zero byte, CR LF and lone CR read as
// LF, split at LF with empty lines kept (a final LF gives a last empty line). Only a regular file is
// read; anything else throws FileImporterOpenException with the path.
QStringList readListFileLines(QString const& path);

} // namespace import
