#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QString>

namespace zarn::os {

// The file of the per-user store a default-made QSettings opens for this program's organisation and name
// ("ORGANISATION/NAME.conf" in the user's config folder, or where QSettings::setPath put it; ".ini" in the
// INI format), so that it can be checked before anything opens it: a store opened is read at once. The
// folder is asked of a store of a name no program has, which is not there to be read. Header-only.
inline QString userSettingsPath(QSettings::Format format = QSettings::defaultFormat())
{
    QSettings const probe(format, QSettings::UserScope, QCoreApplication::organizationName(),
                          QStringLiteral(".pellix-settings-folder-probe"));
    return QFileInfo(probe.fileName()).absolutePath() + QLatin1Char('/') +
           QCoreApplication::applicationName() +
           (format == QSettings::IniFormat ? QStringLiteral(".ini") : QStringLiteral(".conf"));
}

} // namespace zarn::os
