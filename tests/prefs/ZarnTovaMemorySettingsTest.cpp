/*
 * Checks how the memory percentage is loaded, saved and announced, using a real INI file in a
 * temporary folder. One settings object goes through the whole test, so each step starts from the
 * value the step before left.
 */
#include "prefs/ZarnTovaMemorySettings.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ZarnTovaMemorySettingsTest, LoadsSavesAndAnnouncesThroughARealIniFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const path = dir.filePath("prefs.ini");
    ZarnTovaMemorySettings settings;
    EXPECT_EQ(settings.maxMemoryPercent(), 75);
    {
        QSettings ini(path, QSettings::IniFormat);
        settings.loadSettings(ini);
        EXPECT_EQ(settings.maxMemoryPercent(), 75);
        settings.saveSettings(ini); // 75 into a store without the key: nothing written
        ini.sync();
        EXPECT_FALSE(ini.contains("video_player_memory/max_memory_pct"));
        settings.setMaxMemoryPercent(40);
        settings.saveSettings(ini);
    }
    {
        // The first QSettings object is gone by now and has written its changes, so the 40 is read
        // through a new one.
        QSettings ini(path, QSettings::IniFormat);
        EXPECT_EQ(ini.value("video_player_memory/max_memory_pct").toInt(), 40);
        ZarnTovaMemorySettings reread;
        reread.loadSettings(ini);
        EXPECT_EQ(reread.maxMemoryPercent(), 40);
        ini.setValue("video_player_memory/max_memory_pct", "plenty");
    }
    QSettings ini(path, QSettings::IniFormat);
    settings.loadSettings(ini);
    EXPECT_EQ(settings.maxMemoryPercent(), ZarnTovaMemorySettings::DefaultPercent); // not a number

    QSignalSpy spy(&settings, &ZarnTovaMemorySettings::onMaxMemoryChanged);
    settings.notifyChanged();
    // Values are held to the range 0 to 100: 250 is announced as 100 and -3 as 0.
    settings.setMaxMemoryPercent(250);
    settings.notifyChanged();
    settings.setMaxMemoryPercent(-3);
    settings.notifyChanged();
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy[0][0].toInt(), ZarnTovaMemorySettings::DefaultPercent);
    EXPECT_EQ(spy[1][0].toInt(), 100);
    EXPECT_EQ(spy[2][0].toInt(), 0);
}
