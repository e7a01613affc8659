// The audio-matching preferences: two groups under "audio", each with its own "match_folder".
#include "audio/AudioMatchSettings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(AudioMatchSettingsTest, BothGroupsRoundTripAndMissingFieldsKeepTheirDefaults)
{
    // Declared before the store so it is destroyed after it: QSettings writes pending changes in
    // its destructor and needs the folder then.
    QTemporaryDir dir;
    QSettings store(dir.filePath("prefs.ini"), QSettings::IniFormat);
    AudioMatchSettings& settings = AudioMatchSettings::instance();
    AudioMatchSettings const saved = settings;
    // The ini file does not exist yet, so this load finds no keys.
    settings.loadSettings(store);
    EXPECT_EQ(settings.copyMetadataFields, 7);
    EXPECT_EQ(settings.scanDepth, 1);

    settings.matchFolder = "/audio/day1";
    settings.preferredMatchFolder = "/audio/preferred";
    settings.matchRateOverride = 48048;
    settings.copyMetadataFields = 5;
    settings.preferredMatchingEnabled = true;
    settings.scanDepth = 3;
    settings.saveSettings(store);
    // Reading the raw keys catches swapped groups, which a save and load alone would round-trip
    // unnoticed.
    EXPECT_EQ(store.value("audio/matching/match_folder").toString(), QStringLiteral("/audio/day1"));
    EXPECT_EQ(store.value("audio/preferred_matching/match_folder").toString(),
              QStringLiteral("/audio/preferred"));

    // Drops the values set above, so the checks below see what the load brought back.
    settings = saved;
    settings.loadSettings(store);
    EXPECT_EQ(settings.matchFolder, QStringLiteral("/audio/day1"));
    EXPECT_EQ(settings.preferredMatchFolder, QStringLiteral("/audio/preferred"));
    EXPECT_EQ(settings.matchRateOverride, 48048);
    EXPECT_EQ(settings.copyMetadataFields, 5);
    EXPECT_TRUE(settings.preferredMatchingEnabled);
    EXPECT_EQ(settings.scanDepth, 3);
    // The instance is shared by the whole process; EXPECT rather than ASSERT lets a failed check
    // still reach this restore.
    settings = saved;
}

} // namespace
