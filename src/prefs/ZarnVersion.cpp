#include "prefs/ZarnVersion.h"

#include "prefs/ServerAddress.h"
#include "prefs/keys/ZarnPreferenceKeys.h"

namespace {

QString feedAddress(QLatin1String path)
{
    QString const server = configuredServerAddress(ZarnPreferences::updateFeedHost_key);
    return server.isEmpty() ? QString() : server + path;
}

} // namespace

int ZarnVersion::getFeedType()
{
    return BetaFeed;
}

char const* ZarnVersion::compactVersionString()
{
    return "Build 60.0.24 Beta";
}

char const* ZarnVersion::fullVersionString()
{
    return compactVersionString();
}

QString ZarnVersion::updateUrl()
{
    return feedAddress(QLatin1String("/software/plx/rss/mac_pkg-s.xml"));
}

QString ZarnVersion::betaUpdateUrl()
{
    return feedAddress(QLatin1String("/software/plx/rss/mac_pkg_beta-s.xml"));
}
