/*
 * Splits a version text at its first dot and compares versions as pairs of numbers, major part
 * first.
 */
#include "prefs/VersionParser.h"

namespace VersionParser {

int parseMajorVersion(QString const& version)
{
    int const dot = version.indexOf(QLatin1Char('.'));
    bool ok = false;
    int const value = (dot < 0 ? version : version.left(dot)).toInt(&ok, 10);
    return ok ? value : 0;
}

int parseMinorVersion(QString const& version)
{
    int const dot = version.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    bool ok = false;
    // Everything after the first dot must be one number: "2.10" gives 10, but "2.10.1" leaves
    // "10.1", which fails to convert and gives 0.
    int const value = version.mid(dot + 1).toInt(&ok, 10);
    return ok ? value : 0;
}

bool isNewerVersion(int major, int minor, int otherMajor, int otherMinor)
{
    return otherMajor > major || (otherMajor == major && otherMinor > minor);
}

bool isIgnoredVersion(int major, int minor, int ignoredMajor, int ignoredMinor)
{
    return major == ignoredMajor && minor == ignoredMinor;
}

} // namespace VersionParser
