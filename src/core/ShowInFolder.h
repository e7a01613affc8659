#pragma once

#include <QString>

namespace ShowInFolder {

// Reveals the path in the desktop's file manager: the freedesktop file-manager service when one is on the
// session bus, else the folder opened with xdg-open.
void showInFolder(QString const& path);

} // namespace ShowInFolder
