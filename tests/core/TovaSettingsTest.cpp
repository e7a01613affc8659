/*
 * Checks that settings go to the INI file named by a static path, and to no file when that path is
 * empty. The path is shared by the whole program, so the fixture points it into a temporary folder
 * for each test and restores it afterwards.
 */
#include "core/TovaSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class TovaSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = TovaSettings::App_Preferences_Path;
        TovaSettings::App_Preferences_Path = dir.path() + "/Preferences/Preferences.ini";
    }
    void TearDown() override { TovaSettings::App_Preferences_Path = saved; }

    QTemporaryDir dir;
    QString saved;
};

TEST_F(TovaSettingsTest, ValuesReachTheIniFileAndASecondObject)
{
    {
        TovaSettings settings;
        EXPECT_EQ(settings.format(), QSettings::IniFormat);
        EXPECT_EQ(settings.fileName(), TovaSettings::App_Preferences_Path);
        settings.beginGroup("player");
        settings.setValue("loop", true);
        settings.setValue("rate", 23.976);
        settings.endGroup();

        // The first object is still alive and has not been synced: QSettings objects on one file
        // within a process share their pending values.
        TovaSettings other;
        other.beginGroup("player");
        EXPECT_TRUE(other.value("loop").toBool());
        other.endGroup();
    }
    // Both objects are gone by now, and destroying a QSettings writes what is pending, so the file
    // can be read directly.
    QFile file(TovaSettings::App_Preferences_Path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const text = file.readAll();
    EXPECT_TRUE(text.contains("[player]")) << text.constData();
    EXPECT_TRUE(text.contains("loop=true")) << text.constData();

    TovaSettings reopened;
    // "player/rate" names the same key as "rate" inside beginGroup("player").
    EXPECT_DOUBLE_EQ(reopened.value("player/rate").toDouble(), 23.976);
    EXPECT_EQ(reopened.value("player/missing", 7).toInt(), 7);
}

TEST_F(TovaSettingsTest, ParentOwnsTheSettings)
{
    QObject parent;
    // No delete is needed: the parent deletes its children when it goes out of scope.
    auto* settings = new TovaSettings(&parent);
    EXPECT_EQ(settings->parent(), &parent);
}

TEST_F(TovaSettingsTest, WithoutAPathNoFileIsWritten)
{
    TovaSettings::App_Preferences_Path.clear();
    QString const before = QDir::currentPath();
    {
        TovaSettings settings;
        EXPECT_TRUE(settings.fileName().isEmpty());
        settings.setValue("key", 1);
        EXPECT_EQ(settings.value("key").toInt(), 1);
    }
    EXPECT_EQ(QDir::currentPath(), before);
    // The folder that held the former path must stay empty too, without even a Preferences folder
    // in it.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

} // namespace
