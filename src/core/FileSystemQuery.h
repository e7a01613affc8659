#pragma once

#include <QString>
#include <cstdint>

namespace FileSystemQuery {

// VERSION_ID of os-release (/etc/os-release, else /usr/lib/os-release); empty when unreadable.
QString getOperatingSystemVersion();
// Reads a file in the os-release format; used by the system profile too.
QString osReleaseValue(QString const& key, QString const& path = QString());
// File-system type of the volume holding the path's folder (for example ext4 or vfat), empty on failure.
QString getFileSystemType(QString const& path);
// Free space in KiB that an ordinary user may use on the volume holding the path's folder, 0 on failure.
uint64_t getFreeVolumeSpace(QString const& path);

} // namespace FileSystemQuery
