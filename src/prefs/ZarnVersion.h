#pragma once

#include <QString>

// Build-time facts of the application: the update-feed kind, the version texts and the feed addresses.
class ZarnVersion
{
public:
    enum FeedType
    {
        NoUpdater = 0,
        BetaFeed = 1,
        ReleaseFeed = 2
    };

    // 0: the application has no updater at all.
    static int getFeedType();
    static char const* compactVersionString();
    static char const* fullVersionString();
    // The feed addresses on the download server named by the "update_feed_host" setting of the
    // "UpdateSettings" group: a host (HTTPS is used) or a base address with its scheme. Empty while no host
    // is set, which is the default.
    static QString updateUrl();
    static QString betaUpdateUrl();
};
