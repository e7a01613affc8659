#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

namespace zarn::os {

// The file of the per-user store a default-made QSettings opens for this program's organisation and name
// (the user's config folder, "ORGANISATION/NAME.conf", ".ini" in the INI format), so that it can be checked
// before anything opens it. Header-only.
inline QString userSettingsPath(QSettings::Format format = QSettings::defaultFormat())
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName() +
           (format == QSettings::IniFormat ? QStringLiteral(".ini") : QStringLiteral(".conf"));
}

} // namespace zarn::os
