#pragma once

#include <QString>

namespace zarn::os {

// Hands an installer package to the system's package installer. Packages of another system have no
// installer here, so the hand-over is recorded and nothing is run: the record names what was asked for.
// False when the package does not exist.
bool openInstallerPackage(QString const& path, QString& record);

} // namespace zarn::os
