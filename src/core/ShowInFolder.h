#pragma once

#include <QString>

#include <functional>

namespace ShowInFolder {

// Reveals the path in the desktop's file manager: the freedesktop file-manager service when one answers on
// the session bus, else the folder opened with xdg-open. When nothing can show it, `failed` gets the reason
// in words: at once, or from the event loop once the service did not answer.
void showInFolder(QString const& path, std::function<void(QString const&)> failed = {});

} // namespace ShowInFolder
