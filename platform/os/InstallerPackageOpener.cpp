/*
 * Checks that the package is a regular file and writes the outcome to the record in both cases;
 * true means recorded, nothing more.
 */
#include "platform/os/InstallerPackageOpener.h"

#include <QFileInfo>

namespace zarn::os {

bool openInstallerPackage(QString const& path, QString& record)
{
    if (!QFileInfo(path).isFile()) {
        record = QStringLiteral("no installer package at %1").arg(path);
        return false;
    }
    record = QStringLiteral("installer package %1 handed over; it is not run on this system").arg(path);
    return true;
}

} // namespace zarn::os
