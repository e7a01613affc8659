#pragma once

#include <QString>

// What a preset bundle must pass before any of it is extracted.
namespace PresetBundleCheck {

// True when every entry has a plain relative name, none is a symbolic link and the entries' sizes add up to
// at most maxTotalSize; otherwise false with the reason.
bool check(QString const& zipPath, qint64 maxTotalSize, QString& reason);
// The bytes of the regular files below the folder (links are not followed).
qint64 sizeOnDisk(QString const& folder);

} // namespace PresetBundleCheck
