#pragma once

#include <QString>

// Version texts of the form major.minor; a part that is not a number counts as 0.
namespace VersionParser {

int parseMajorVersion(QString const& version);
int parseMinorVersion(QString const& version);
// True when (otherMajor, otherMinor) is newer than (major, minor).
bool isNewerVersion(int major, int minor, int otherMajor, int otherMinor);
bool isIgnoredVersion(int major, int minor, int ignoredMajor, int ignoredMinor);

} // namespace VersionParser
