#include "prefs/ZarnVersion.h"

#include "core/TovaSettings.h"
#include "prefs/keys/ZarnPreferenceKeys.h"

namespace {

QString feedAddress(QLatin1String path)
{
    TovaSettings settings;
    settings.beginGroup(ZarnPreferences::updateGroup);
    QString host = settings.value(ZarnPreferences::updateFeedHost_key).toString().trimmed();
    settings.endGroup();
    if (host.isEmpty())
        return {};
    if (!host.contains(QLatin1String("://")))
        host.prepend(QLatin1String("https://"));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + path;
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
