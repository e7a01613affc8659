// Without an updater the model neither reads nor writes the updater's group.
#include "prefs/ZarnTovaPreferences.h"

#include "prefs/PreferencesTestSupport.h"
#include "prefs/ZarnUpdaterSettings.h"
#include "prefs/ZarnVersion.h"

namespace {

using NoUpdaterPreferencesTest = PreferencesTest;

TEST_F(NoUpdaterPreferencesTest, UpdaterGroupIsLeftAlone)
{
    ASSERT_EQ(ZarnVersion::getFeedType(), ZarnVersion::NoUpdater);
    write({{"UpdateSettings/first_launch", true},
           {"UpdateSettings/update_interval", 3600000},
           {"UpdateSettings/updates_enabled", true},
           {"UpdateSettings/last_update", "2026-01-02T03:04:05"}});
    auto const groupText = [] {
        QByteArray const bytes = fileBytes();
        int const start = bytes.indexOf("[UpdateSettings]");
        int const end = bytes.indexOf("\n[", start + 1);
        return bytes.mid(start, end < 0 ? -1 : end - start);
    };
    QByteArray const before = groupText();
    ASSERT_FALSE(before.isEmpty());

    ZarnTovaPreferences preferences;
    // Not read: the object keeps its defaults.
    EXPECT_EQ(preferences.getUpdaterSettings()->updateInterval(), 86400000);
    EXPECT_FALSE(preferences.getUpdaterSettings()->updatesEnabled());
    preferences.getUpdaterSettings()->setUpdatesEnabled(false);
    preferences.saveSettings();
    EXPECT_TRUE(has("general_settings/second_monitor_index"));
    EXPECT_EQ(groupText(), before);
}

} // namespace
