/*
 * Builds one-line descriptions of the program, system and machine from the version sources and the
 * firmware's serial number.
 */
#include "SysInfo.h"

#include "core/FileSystemQuery.h"
#include "prefs/ZarnVersion.h"

#include <QFile>

QString SysInfo::hardwareSerialNumber()
{
    QFile file("/sys/class/dmi/id/product_serial");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The file's text ends in a line break, which trimming removes.
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString SysInfo::GetSystemInformation()
{
    QString system = "Linux";
    // Without a known version the system is given as plain "Linux".
    QString const version = FileSystemQuery::getOperatingSystemVersion();
    if (!version.isEmpty())
        system += " " + version;
    return QString("PELLIX PROFESSIONAL %1 %2 %3bit %4 %5 %6")
        .arg(ZarnVersion::fullVersionString())
        .arg(system)
        .arg("64")
        .arg("Public")
        .arg("Release")
        .arg(hardwareSerialNumber());
}

QString SysInfo::GetOSInformation()
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return "64 Little Endian ";
#else
    return "64 Big Endian ";
#endif
}
