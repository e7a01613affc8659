#pragma once

#include <QString>
#include <vector>

namespace zarn::os {

// One line of the kernel's mount table.
struct MountEntry
{
    QString device;
    QString mountPoint;
    QString type;
};

// Reads a mount table in the /proc/self/mounts format (octal escapes such as \040 decoded).
std::vector<MountEntry> readMountTable(QString const& path = QStringLiteral("/proc/self/mounts"));

// The entry whose mount point holds the path (the longest matching mount point); false when none.
bool findMountFor(QString const& absolutePath, MountEntry& entry,
                  QString const& tablePath = QStringLiteral("/proc/self/mounts"));

} // namespace zarn::os
