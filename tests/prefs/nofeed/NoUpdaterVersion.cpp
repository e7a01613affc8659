// The build facts of a build without an updater.
#include "prefs/ZarnVersion.h"

int ZarnVersion::getFeedType()
{
    return NoUpdater;
}

char const* ZarnVersion::compactVersionString()
{
    return "Build 60.0.24";
}

char const* ZarnVersion::fullVersionString()
{
    return compactVersionString();
}

QString ZarnVersion::updateUrl()
{
    return {};
}

QString ZarnVersion::betaUpdateUrl()
{
    return {};
}
