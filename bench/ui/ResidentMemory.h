// The process's resident memory, as the kernel counts it, in MiB (0 where it cannot be read).
#pragma once

#include <QByteArray>
#include <QFile>

// The /proc/self/status field (VmRSS, VmHWM) in MiB.
inline double statusMiB(char const* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    QByteArray const key = QByteArray(field) + ':';
    for (QByteArray const& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0.0;
}

inline double residentMiB()
{
    return statusMiB("VmRSS");
}

// The highest resident memory since the process started or since the last resetPeakResident().
inline double peakResidentMiB()
{
    return statusMiB("VmHWM");
}

// Starts the peak again from what is resident now; false where the kernel does not let it.
inline bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}
