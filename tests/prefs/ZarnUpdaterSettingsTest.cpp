// The updater settings and the build facts that decide whether the updater exists.
#include "prefs/ZarnUpdaterSettings.h"

#include "prefs/PreferencesTestSupport.h"
#include "prefs/ZarnVersion.h"

namespace {

class ZarnUpdaterSettingsTest : public PreferencesTest
{
protected:
    static ZarnUpdaterSettings loaded()
    {
        ZarnUpdaterSettings settings;
        settings.loadSettings(*store());
        return settings;
    }
};

TEST_F(ZarnUpdaterSettingsTest, StoreWithoutTheGroupGivesTheDefaults)
{
    ZarnUpdaterSettings const settings = loaded();
    EXPECT_TRUE(settings.isFirstLaunch());
    EXPECT_FALSE(settings.userAskedAboutUpdates());
    EXPECT_EQ(settings.updateInterval(), 86400000);
    EXPECT_FALSE(settings.updatesEnabled());
    EXPECT_TRUE(settings.feedUrl().isEmpty());
}

TEST_F(ZarnUpdaterSettingsTest, OnlyTheHourlyAndWeeklyIntervalsAreKept)
{
    struct Case
    {
        QVariant stored;
        int loaded;
    };
    for (Case const& c : {Case{5000, 86400000}, Case{3600000, 3600000}, Case{604800000, 604800000},
                          Case{"weekly", 86400000}, Case{86400000, 86400000}}) {
        write({{"UpdateSettings/update_interval", c.stored}});
        EXPECT_EQ(loaded().updateInterval(), c.loaded) << c.stored.toString().toStdString();
    }
}

TEST_F(ZarnUpdaterSettingsTest, SavingRecordsTheFirstLaunch)
{
    ZarnUpdaterSettings settings = loaded();
    ASSERT_TRUE(settings.isFirstLaunch());
    settings.setUserAskedAboutUpdates();
    settings.setUpdatesEnabled(true);
    settings.setUpdateInterval(ZarnUpdaterSettings::Weekly);
    settings.saveSettings(*store());
    // Written as false although setLaunched() was never called.
    EXPECT_EQ(stored("UpdateSettings/first_launch").toString(), QStringLiteral("false"));

    ZarnUpdaterSettings const read = loaded();
    EXPECT_FALSE(read.isFirstLaunch());
    EXPECT_TRUE(read.userAskedAboutUpdates());
    EXPECT_TRUE(read.updatesEnabled());
    EXPECT_EQ(read.updateInterval(), 604800000);
}

TEST_F(ZarnUpdaterSettingsTest, FeedAddressesNeedAHost)
{
    EXPECT_EQ(ZarnVersion::getFeedType(), ZarnVersion::BetaFeed);
    EXPECT_STREQ(ZarnVersion::fullVersionString(), "Build 60.0.24 Beta");
    EXPECT_STREQ(ZarnVersion::compactVersionString(), ZarnVersion::fullVersionString());
    EXPECT_TRUE(ZarnVersion::updateUrl().isEmpty());
    EXPECT_TRUE(ZarnVersion::betaUpdateUrl().isEmpty());

    write({{"UpdateSettings/update_feed_host", "downloads.example.org"}});
    EXPECT_EQ(ZarnVersion::updateUrl(),
              QStringLiteral("https://downloads.example.org/software/plx/rss/mac_pkg-s.xml"));
    // A base address with its own scheme (a test server, say) is kept as given.
    write({{"UpdateSettings/update_feed_host", "http://127.0.0.1:8123/"}});
    EXPECT_EQ(ZarnVersion::betaUpdateUrl(),
              QStringLiteral("http://127.0.0.1:8123/software/plx/rss/mac_pkg_beta-s.xml"));
}

} // namespace
