// The recent-project record, the autosave record and the autosave timer.
#include "project/ProjectAutoSaveManager.h"
#include "project/ProjectAutoSaveSettings.h"
#include "project/ZarnTovaProjectSettings.h"

#include "core/WidgetApplication.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Gives the tests a settings file in a temporary folder, removed with the fixture, so the user's
// own preferences are not touched.
class ProjectAutoSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt timers need an application object, and a process may hold just one, so an existing
        // instance is kept.
        if (!QCoreApplication::instance())
            testapplication::shared<QCoreApplication>("test_project");
    }
    QString iniPath() const { return m_dir.filePath(QStringLiteral("prefs.ini")); }

    QTemporaryDir m_dir;
};

TEST_F(ProjectAutoSaveTest, MissingGroupsGiveTheDefaults)
{
    QSettings settings(iniPath(), QSettings::IniFormat);
    ZarnTovaProjectSettings recent;
    // Values other than the defaults are put in first, so the checks show that loading from an
    // empty file resets the record and does not merely leave it alone.
    recent.recentProjects << QStringLiteral("/old.plx");
    recent.loadSettings(settings);
    EXPECT_TRUE(recent.recentProjects.isEmpty());

    ProjectAutoSaveSettings autosave;
    autosave.enabled = true;
    autosave.saveInterval = 3;
    autosave.loadSettings(settings);
    EXPECT_FALSE(autosave.enabled);
    EXPECT_EQ(autosave.saveInterval, 30);
}

TEST_F(ProjectAutoSaveTest, RecordsKeepTheirValuesAndOrderUnderTheirKeys)
{
    {
        // The inner block ends the life of this QSettings, which writes its changes out, before a
        // second one opens the same file. The later reads therefore test what was stored, not
        // objects still in memory.
        QSettings settings(iniPath(), QSettings::IniFormat);
        ZarnTovaProjectSettings recent;
        recent.recentProjects << QStringLiteral("/b.plx") << QStringLiteral("/a.plx")
                              << QStringLiteral("/c.plx");
        recent.saveSettings(settings);
        ProjectAutoSaveSettings autosave;
        autosave.enabled = true;
        autosave.saveInterval = 5;
        autosave.saveSettings(settings);
    }
    QSettings settings(iniPath(), QSettings::IniFormat);
    // The keys are read directly as well, because files already saved depend on these names; a
    // renaming on both the saving and loading side would pass the round trip unnoticed.
    EXPECT_EQ(settings.value(QStringLiteral("autosave/enabled")).toBool(), true);
    EXPECT_EQ(settings.value(QStringLiteral("autosave/save_interval")).toInt(), 5);
    EXPECT_EQ(settings.value(QStringLiteral("project_io/recent_projects")).toStringList().size(), 3);

    ZarnTovaProjectSettings recent;
    recent.loadSettings(settings);
    // The paths are deliberately not in alphabetical order, so sorting them on the way would show.
    EXPECT_EQ(recent.recentProjects, QStringList() << QStringLiteral("/b.plx") << QStringLiteral("/a.plx")
                                                   << QStringLiteral("/c.plx"));
    ProjectAutoSaveSettings autosave;
    autosave.loadSettings(settings);
    EXPECT_TRUE(autosave.enabled);
    EXPECT_EQ(autosave.saveInterval, 5);
}

TEST_F(ProjectAutoSaveTest, TimerWaitsForTheSettingsAndRunsOneIntervalApart)
{
    ProjectAutoSaveSettingsPtr const settings(new ProjectAutoSaveSettings);
    settings->enabled = true;
    settings->saveInterval = 5;
    ProjectAutoSaveManager manager(settings);
    // Building the manager does not start the timer, even with autosave enabled; the first
    // onSettingsChanged does.
    EXPECT_FALSE(manager.timer()->isActive());

    manager.onSettingsChanged();
    EXPECT_TRUE(manager.timer()->isActive());
    EXPECT_FALSE(manager.timer()->isSingleShot());
    // Five minutes times 60000 milliseconds.
    EXPECT_EQ(manager.timer()->interval(), 300000);
    // The first request comes a whole period after switching on.
    EXPECT_GT(manager.timer()->remainingTime(), 299000);

    // The manager shares this settings object, so changing it here and announcing the change is
    // enough to stop the timer.
    settings->enabled = false;
    manager.onSettingsChanged();
    EXPECT_FALSE(manager.timer()->isActive());
}

TEST_F(ProjectAutoSaveTest, TimeoutRequestsOnlyWhileEnabled)
{
    ProjectAutoSaveSettingsPtr const settings(new ProjectAutoSaveSettings);
    settings->enabled = true;
    ProjectAutoSaveManager manager(settings);
    int requests = 0;
    QObject::connect(&manager, &ProjectAutoSaveManager::autoSaveRequested, [&requests] { ++requests; });
    // The slot is called directly, which spares the test an event loop and a wait; the signal
    // reaches the lambda before the call returns.
    manager.onTimeout();
    EXPECT_EQ(requests, 1);
    // A timeout already queued when autosave was switched off asks for nothing.
    settings->enabled = false;
    manager.onTimeout();
    EXPECT_EQ(requests, 1);
}

TEST_F(ProjectAutoSaveTest, IntervalIsClampedToWhatATimerTakes)
{
    struct Case
    {
        int minutes;
        int milliseconds;
    };
    // INT_MAX / 60000 is 35791 whole minutes, or 2147460000 milliseconds. One minute more would be
    // 2147520000, above the int limit of 2147483647, so larger values stop at that product. Zero
    // and negative values are raised to one minute.
    for (Case const c :
         {Case{30, 1800000}, Case{1, 60000}, Case{0, 60000}, Case{-5, 60000},
          Case{INT_MAX, (INT_MAX / 60000) * 60000}, Case{INT_MAX / 60000 + 1, (INT_MAX / 60000) * 60000}}) {
        EXPECT_EQ(ProjectAutoSaveManager::intervalMilliseconds(c.minutes), c.milliseconds) << c.minutes;
    }
    ProjectAutoSaveSettingsPtr const settings(new ProjectAutoSaveSettings);
    settings->enabled = true;
    settings->saveInterval = 0;
    ProjectAutoSaveManager manager(settings);
    manager.onSettingsChanged();
    // The same limit must reach the running timer: an interval of 0 would make it fire
    // continuously.
    EXPECT_EQ(manager.timer()->interval(), 60000);
}

} // namespace
