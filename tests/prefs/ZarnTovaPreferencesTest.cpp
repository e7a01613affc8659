// The preferences model hands out the project layer's records, loads and saves them with the rest, and
// tells the autosave timer when they change.
#include "prefs/ZarnTovaPreferences.h"

#include "core/TovaSettings.h"
#include "core/WidgetApplication.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "project/ProjectAutoSaveManager.h"
#include "project/ProjectAutoSaveSettings.h"
#include "project/ZarnTovaProjectSettings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class ZarnTovaPreferencesTest : public ::testing::Test
{
protected:
    ZarnTovaPreferencesTest()
    {
        testapplication::shared<QCoreApplication>("test_prefs");
        TovaSettings::App_Preferences_Path = m_dir.filePath(QStringLiteral("Preferences.ini"));
    }

    QTemporaryDir m_dir;
};

TEST_F(ZarnTovaPreferencesTest, ProjectRecordsAreReadAndWrittenWithThePreferences)
{
    {
        QSettings store(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
        store.setValue(QStringLiteral("autosave/enabled"), true);
        store.setValue(QStringLiteral("autosave/save_interval"), 7);
        store.setValue(QStringLiteral("project_io/recent_projects"), QStringList()
                                                                         << QStringLiteral("/p/A.plx"));
    }
    ZarnTovaPreferences preferences;
    ASSERT_TRUE(preferences.getProjectAutoSaveSettings());
    EXPECT_TRUE(preferences.getProjectAutoSaveSettings()->enabled);
    EXPECT_EQ(preferences.getProjectAutoSaveSettings()->saveInterval, 7);
    EXPECT_EQ(preferences.getProjectSettings()->recentProjects, QStringList() << QStringLiteral("/p/A.plx"));
    ASSERT_TRUE(preferences.getGeneralSettings());
    EXPECT_EQ(preferences.getGeneralSettings()->getNewProjectsColorVersion(), 0);
    EXPECT_EQ(preferences.getGeneralSettings()->getUpgradeProjectsColorVersion(), 0);

    preferences.getProjectAutoSaveSettings()->saveInterval = 12;
    preferences.saveSettings();
    QSettings store(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
    EXPECT_EQ(store.value(QStringLiteral("autosave/save_interval")).toInt(), 12);
}

TEST_F(ZarnTovaPreferencesTest, SignalsStartAndRestartTheAutosaveTimer)
{
    ZarnTovaPreferences preferences;
    preferences.getProjectAutoSaveSettings()->enabled = true;
    preferences.getProjectAutoSaveSettings()->saveInterval = 5;
    ProjectAutoSaveManager timer(preferences.getProjectAutoSaveSettings());
    QObject::connect(&preferences, &ZarnTovaPreferences::projectAutoSaveSettingsChanged, &timer,
                     &ProjectAutoSaveManager::onSettingsChanged);
    EXPECT_FALSE(timer.timer()->isActive());
    preferences.triggerSignals();
    EXPECT_TRUE(timer.timer()->isActive());
    EXPECT_EQ(timer.timer()->interval(), 300000);

    preferences.getProjectAutoSaveSettings()->enabled = false;
    preferences.notifyProjectAutoSaveSettingsChanged();
    EXPECT_FALSE(timer.timer()->isActive());
}

} // namespace
