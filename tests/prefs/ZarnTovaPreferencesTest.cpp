// The preferences model: one store for all its groups in a fixed order, the announcements of
// triggerSignals, the keyboard shortcuts loaded only there, and groups that outlive the model.
#include "prefs/ZarnTovaPreferences.h"

#include "audio/AudioMatchSettings.h"
#include "core/CapturedLog.h"
#include "core/LogSink.h"
#include "effects/EffectsSettings.h"
#include "frames/sdi/SDIOutputSettings.h"
#include "prefs/BrontalAKBSnapshotSettings.h"
#include "prefs/EuSettings.h"
#include "prefs/ExportGuiSettings.h"
#include "prefs/ImageProcessingSettings.h"
#include "prefs/ImportGuiSettings.h"
#include "prefs/KeyboardShortcutSettings.h"
#include "prefs/PreferencesTestSupport.h"
#include "prefs/SnapshotSettings.h"
#include "prefs/TangentSettings.h"
#include "prefs/TimelineGuiSettings.h"
#include "prefs/TranscodeGuiSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaMemorySettings.h"
#include "prefs/ZarnUpdaterSettings.h"
#include "project/ProjectAutoSaveManager.h"
#include "project/ProjectAutoSaveSettings.h"
#include "project/ZarnTovaProjectSettings.h"
#include "surfaces/PLXActionEventHandler.h"

#include <boost/make_shared.hpp>

#include <QAction>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include <mutex>
#include <string>
#include <vector>

// QSignalSpy keeps signal arguments as QVariant, which needs these types known to Qt's type
// system. The macro has to stand at global scope, hence its place ahead of the namespace.
Q_DECLARE_METATYPE(OutputTransformSettings::OtsColorVersionOverride)
Q_DECLARE_METATYPE(const OutputTransformSettings*)

namespace {

// Keeps, in order, the lines in which the model names the group it reads or writes.
class StepLog
{
public:
    // Collects from construction on, so a test creates it before the model whose loading it wants
    // to see.
    StepLog() : m_sink(boost::make_shared<Sink>()) { Logger::Instance().addSink(m_sink); }

    // Finds the prefix anywhere in a line and returns the trimmed rest: for the action loading, a
    // line with "Preferences: loading snapshot" yields "snapshot". Other lines are skipped, and
    // the result keeps the order of logging.
    QStringList steps(char const* action) const
    {
        std::string const prefix = std::string("Preferences: ") + action + " ";
        std::lock_guard<std::mutex> lock(m_sink->mutex);
        QStringList steps;
        for (std::string const& line : m_sink->lines) {
            auto const at = line.find(prefix);
            if (at != std::string::npos)
                steps << QString::fromStdString(line.substr(at + prefix.size())).trimmed();
        }
        return steps;
    }

private:
    struct Sink : LogSink
    {
        void log(int, char const* line, char const*) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(line);
        }
        void flush() override {}

        // Guards the lines, which log appends to and steps reads, in case logging comes from
        // another thread.
        std::mutex mutex;
        std::vector<std::string> lines;
    };

    ScopedLoggerState m_restore;
    boost::shared_ptr<Sink> m_sink;
};

using ZarnTovaPreferencesTest = PreferencesTest;

// The order is taken from the log lines. The model loads in its constructor, so creating it is
// enough to get the first list.
TEST_F(ZarnTovaPreferencesTest, LoadsAndSavesEveryGroupInItsOrder)
{
    write({{"logging/verbose", true}, {"UpdateSettings/update_interval", 3600000}});
    StepLog log;
    // The lines are verbose; the stored switch keeps the level once the general group is read.
    Logger::Instance().setLogLevel(Logger::LevelVerbose);
    ZarnTovaPreferences preferences;
    QStringList const loadOrder{
        "general",        "snapshot",         "timeline",         "import",
        "export",         "transcode",        "project autosave", "project",
        "memory",         "image processing", "tangent",          "effects",
        "audio matching", "sdi output",       "updater",          "advanced debayer snapshot"};
    EXPECT_EQ(log.steps("loading"), loadOrder);

    preferences.saveSettings();
    QStringList saveOrder = loadOrder;
    // Shortcuts are saved but not named while loading, as triggerSignals loads them. Position 6
    // puts them between transcode, at 5, and project autosave.
    saveOrder.insert(6, QStringLiteral("keyboard shortcuts"));
    EXPECT_EQ(log.steps("saving"), saveOrder);
}

// Puts one value for each of the sixteen groups into a single store, so a group that is left out
// of loading, or reads elsewhere, is found by its own check. Then three groups are changed through
// the pointers the model gives out, and the save is checked for them.
TEST_F(ZarnTovaPreferencesTest, EveryGroupIsReadFromAndWrittenToTheOneStore)
{
    write({{"snapshot/format", 2},
           {"timeline/thumbnail_style", 1},
           {"import/import_fps", 3},
           {"export/fcpxml_version", 4},
           {"transcode/transcode_handles", 12},
           {"autosave/save_interval", 7},
           {"project_io/recent_projects", QStringList{"/p/A.plx"}},
           {"video_player_memory/max_memory_pct", 40},
           {"image_processing/simultaneous_renderers", 3},
           {"external_ui/tangent_wave/page_count", 2},
           {"effects/cpu_usage_pct_new", 50},
           {"audio/matching/match_target", 2},
           {"sdi_out/aja/AJ1/output_format", 6},
           {"UpdateSettings/updates_enabled", true},
           {"brontal_akb/akb_unsharp_mask_amount", 150.0f},
           {"color_version_settings/load_clip", 1}});
    ZarnTovaPreferences preferences;
    EXPECT_EQ(preferences.getGeneralSettings()->getLoadClipAsColorVersion(), 1);
    EXPECT_EQ(preferences.getSnapshotSettings()->format, SnapshotSettings::JPEG);
    EXPECT_EQ(preferences.getTimelineGuiSettings()->thumbnailStyle, 1);
    EXPECT_EQ(preferences.getImportGuiSettings()->fps, 3);
    EXPECT_EQ(preferences.getExportGuiSettings()->fcp7xmlVersion, 4);
    EXPECT_EQ(preferences.getTranscodeGuiSettings()->transcodeHandles, 12);
    EXPECT_EQ(preferences.getProjectAutoSaveSettings()->saveInterval, 7);
    EXPECT_EQ(preferences.getProjectSettings()->recentProjects, QStringList{"/p/A.plx"});
    EXPECT_EQ(preferences.getMemorySettings()->maxMemoryPercent(), 40);
    EXPECT_EQ(preferences.getImageProcessingSettings()->simultaneousRenders, 3);
    EXPECT_EQ(preferences.getTangentSettngs()->numberOfConfiguredPages(), 2u);
    EXPECT_EQ(preferences.getEffectsSettings()->cpuUsagePercent, 50);
    // The audio matching settings are a process-wide instance, so they are read directly and not
    // through the model.
    EXPECT_EQ(AudioMatchSettings::instance().matchTarget, 2);
    EXPECT_EQ(preferences.getSDIOutputSettings()->getDeviceWithSerial("AJ1")->get<int32_t>("output_format"),
              6);
    EXPECT_TRUE(preferences.getUpdaterSettings()->updatesEnabled());
    EXPECT_FLOAT_EQ(preferences.getBrontalAKBSettings()->getUsmAmount(), 150.0f);

    // The getters hand out the model's own groups, so these edits need no call to give them back
    // before saving.
    preferences.getTranscodeGuiSettings()->maxExportJobs = 4;
    preferences.getImportGuiSettings()->sources = QStringList{"/media/raw"};
    preferences.getBrontalAKBSettings()->setShowPopup(false);
    preferences.saveSettings();
    EXPECT_EQ(stored("transcode/transcode_max_export_jobs").toInt(), 4);
    EXPECT_EQ(stored("import/import_sources").toStringList(), QStringList{"/media/raw"});
    EXPECT_FALSE(stored("brontal_akb/akb_show_popup").toBool());
    // Compared as text, because toBool would also give false for a key that is not there. The test
    // never sets this value; saving writes it.
    EXPECT_EQ(stored("UpdateSettings/first_launch").toString(), QStringLiteral("false"));
    EXPECT_EQ(stored("external_ui/tangent_wave/page_count").toInt(), 2);
}

TEST_F(ZarnTovaPreferencesTest, TriggerSignalsAnnouncesEverySettingInOrder)
{
    qRegisterMetaType<OutputTransformSettings::OtsColorVersionOverride>();
    qRegisterMetaType<const OutputTransformSettings*>();
    ZarnTovaPreferences preferences;
    QStringList order;
    // Makes a handler without parameters, which Qt accepts for signals that carry arguments. The
    // name is captured by value but the list by reference, so the list has to be alive at each
    // emission.
    auto record = [&](char const* name) { return [&order, name] { order << name; }; };
    QObject::connect(&preferences, &ZarnTovaPreferences::setPlayerInstantaneousFrameRateEnabled,
                     record("frame rate"));
    QObject::connect(&preferences, &ZarnTovaPreferences::showAdvancedControlsRequested, record("advanced"));
    QObject::connect(&preferences, &ZarnTovaPreferences::updateScopesRealTimeEnabled, record("scopes"));
    QObject::connect(&preferences, &ZarnTovaPreferences::secondMonitorIndexChanged, record("second monitor"));
    QObject::connect(&preferences, &ZarnTovaPreferences::projectAutoSaveSettingsChanged, record("autosave"));
    QObject::connect(&preferences, &ZarnTovaPreferences::transcodeGuiSettingsChanged, record("transcode"));
    QObject::connect(&preferences, &ZarnTovaPreferences::monitorTransformSettingsChanged, record("monitor"));
    QObject::connect(&preferences, &ZarnTovaPreferences::standAloneClipsColorVersionSettingChanged,
                     record("stand-alone"));
    QObject::connect(&preferences, &ZarnTovaPreferences::projectClipsColorVersionSettingChanged,
                     record("project"));
    QObject::connect(&preferences, &ZarnTovaPreferences::timelineGuiSettingsChanged, record("timeline"));
    QSignalSpy memory(preferences.getMemorySettings().get(), &ZarnTovaMemorySettings::onMaxMemoryChanged);
    int sdi = 0;
    // This signal is not a Qt one, so the handler counts in place of a spy. On the nth SDI
    // announcement the memory spy must already stand at n, which proves the order.
    preferences.getSDIOutputSettings()->settingsChanged.connect([&] {
        ++sdi;
        EXPECT_EQ(memory.count(), sdi); // announced after the memory settings
    });

    // The timeline handler is connected too but missing from the expected list: triggerSignals
    // does not announce the timeline settings, their own notification further down does.
    preferences.triggerSignals();
    EXPECT_EQ(order, (QStringList{"frame rate", "advanced", "scopes", "second monitor", "autosave",
                                  "transcode", "monitor", "stand-alone", "project"}));
    EXPECT_EQ(memory.count(), 1);
    EXPECT_EQ(sdi, 1);

    // Created after the first round, so the counts start at zero; takeFirst empties each spy
    // again, which lets each case expect exactly one signal.
    QSignalSpy monitor(&preferences, &ZarnTovaPreferences::monitorTransformSettingsChanged);
    QSignalSpy standAlone(&preferences, &ZarnTovaPreferences::standAloneClipsColorVersionSettingChanged);
    QSignalSpy project(&preferences, &ZarnTovaPreferences::projectClipsColorVersionSettingChanged);
    struct Case
    {
        int loadClip;
        int override;
    };
    // The load-clip version maps to the stand-alone override: 0, 1 and 2 stay as they are, and a
    // value out of range such as 7 becomes 2. Project clips get 2 in each case.
    for (Case const c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{7, 2}}) {
        preferences.getGeneralSettings()->setLoadClipAsColorVersion(c.loadClip);
        preferences.triggerSignals();
        ASSERT_EQ(standAlone.count(), 1);
        EXPECT_EQ(standAlone.takeFirst().at(0).value<OutputTransformSettings::OtsColorVersionOverride>(),
                  c.override)
            << c.loadClip;
        ASSERT_EQ(project.count(), 1);
        EXPECT_EQ(project.takeFirst().at(0).value<OutputTransformSettings::OtsColorVersionOverride>(), 2);
        ASSERT_EQ(monitor.count(), 1);
        EXPECT_EQ(monitor.takeFirst().at(0).value<OutputTransformSettings const*>(),
                  preferences.getGeneralSettings()->getMonitorTransformSettings());
    }

    // The notifications emit one signal each, the stand-alone one with the same mapping.
    preferences.getGeneralSettings()->setLoadClipAsColorVersion(1);
    // The first notification takes no argument and derives the override from the version 1 just
    // set. The second passes on what it is given, here the legacy override with the value 1, where
    // triggerSignals sent 2.
    preferences.notifyStandAloneClipsColorVersionSettingsChanged();
    preferences.notifyProjectClipsColorVersionSettingsChanged(
        OutputTransformSettings::LegacyColorVersionOverride);
    ASSERT_EQ(standAlone.count(), 1);
    EXPECT_EQ(standAlone.takeFirst().at(0).value<OutputTransformSettings::OtsColorVersionOverride>(), 1);
    ASSERT_EQ(project.count(), 1);
    EXPECT_EQ(project.takeFirst().at(0).value<OutputTransformSettings::OtsColorVersionOverride>(), 1);
    order.clear();
    preferences.notifyTimelineGuiSettingsChanged();
    preferences.notifyTranscodeGuiSettingsChanged();
    preferences.notifyMonitorTransformSettingsChanged();
    preferences.notifyProjectAutoSaveSettingsChanged();
    EXPECT_EQ(order, (QStringList{"timeline", "transcode", "monitor", "autosave"}));
}

TEST_F(ZarnTovaPreferencesTest, SignalsStartAndRestartTheAutosaveTimer)
{
    ZarnTovaPreferences preferences;
    preferences.getProjectAutoSaveSettings()->enabled = true;
    preferences.getProjectAutoSaveSettings()->saveInterval = 5;
    // The manager gets the same settings object as the model, so a change made there is what it
    // finds when the signal arrives.
    ProjectAutoSaveManager timer(preferences.getProjectAutoSaveSettings());
    QObject::connect(&preferences, &ZarnTovaPreferences::projectAutoSaveSettingsChanged, &timer,
                     &ProjectAutoSaveManager::onSettingsChanged);
    // Enabled settings alone do not start the timer; it waits for the first announcement.
    EXPECT_FALSE(timer.timer()->isActive());
    preferences.triggerSignals();
    EXPECT_TRUE(timer.timer()->isActive());
    // The interval is stored in minutes and QTimer counts milliseconds: 5 * 60 * 1000 = 300000.
    EXPECT_EQ(timer.timer()->interval(), 300000);

    preferences.getProjectAutoSaveSettings()->enabled = false;
    preferences.notifyProjectAutoSaveSettingsChanged();
    EXPECT_FALSE(timer.timer()->isActive());
}

TEST_F(ZarnTovaPreferencesTest, ShortcutsLoadOnlyInTriggerSignals)
{
    // The key contains the group name, application, and the action's object name, openProject;
    // both have to match the objects built below.
    write({{"keyboard/shortcuts/application/openProject/shortcuts", QStringList{"Ctrl+B", "Ctrl+Shift+B"}}});
    QAction action;
    action.setObjectName(QStringLiteral("openProject"));
    action.setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    KeyboardShortcutGroup group(QStringLiteral("application"));
    group.addAction(&action);

    ZarnTovaPreferences preferences;
    preferences.getKeyboardShortcutSettings()->addGroup(&group);
    // Loads once more now that the group is registered, so an unchanged shortcut cannot be put
    // down to the action being unknown at construction. Building a second model must leave the
    // action alone as well.
    preferences.loadSettings();
    ZarnTovaPreferences second;
    EXPECT_EQ(action.shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));

    preferences.triggerSignals();
    EXPECT_EQ(action.shortcuts(), (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+B")),
                                                       QKeySequence(QStringLiteral("Ctrl+Shift+B"))}));
    // The code's shortcut stays the default to go back to.
    KeyboardShortcutAction::resetToDefaultShortcuts(&action);
    EXPECT_EQ(action.shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+O"))});
    preferences.saveSettings();
    EXPECT_EQ(stored("keyboard/shortcuts/application/openProject/shortcuts").toStringList(),
              QStringList{"Ctrl+O"});
}

// Each getEuSettings call gives a new object read from the store, unlike the general group, which
// is shared. An edit reaches others only after the edited object has been saved and they fetch
// again.
TEST_F(ZarnTovaPreferencesTest, EuSettingsAreFetchedAfreshFromTheStore)
{
    ZarnTovaPreferences preferences;
    auto const first = preferences.getEuSettings();
    auto const before = preferences.getEuSettings();
    ASSERT_NE(first, before);
    ASSERT_EQ(first->numberOfConfiguredPages(), 4u);
    first->knobs[0][3] = 42;
    first->saveSettings(*store());
    EXPECT_EQ(before->knobs[0][3], PLXActionEventHandler::PLXActionEvent_Color_Contrast); // the factory action
    EXPECT_EQ(preferences.getEuSettings()->knobs[0][3], 42);
}

// Groups are held by shared pointers, so each one lives on as long as someone holds it, even after
// the model that gave it out is gone.
TEST_F(ZarnTovaPreferencesTest, HeldGroupsOutliveTheModel)
{
    boost::shared_ptr<ZarnTovaGeneralSettings> general;
    boost::shared_ptr<ZarnTovaMemorySettings> memory;
    boost::shared_ptr<ImageProcessingSettings> processing;
    {
        ZarnTovaPreferences preferences;
        general = preferences.getGeneralSettings();
        memory = preferences.getMemorySettings();
        processing = preferences.getImageProcessingSettings();
        ASSERT_EQ(preferences.getGeneralSettings(), general); // the same group, shared
    }
    // Usable, and its signals no longer reach the model that relayed them.
    QSignalSpy spy(general.get(), &ZarnTovaGeneralSettings::showAdvancedControlsRequested);
    // A relay left connected to the destroyed model would call into freed memory at this emission.
    general->setShowAdvancedControlsEnabled(true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(general->getMonitorTransformSettingsMapEntryNames(), QStringLiteral("Default"));
    memory->setMaxMemoryPercent(60);
    EXPECT_EQ(memory->maxMemoryPercent(), 60);
    // 2048 shifted left by 20 bits is 2147483648, or 2 GiB in bytes.
    EXPECT_EQ(processing->maxMemory, 2048ll << 20);
}

TEST_F(ZarnTovaPreferencesTest, SnapshotPresetSourceIsKeptButNeverStored)
{
    ZarnTovaPreferences preferences;
    // Only the address counts here: the pointer does not refer to a real preset source, so saving
    // and loading must carry it along without dereferencing it.
    auto* const source = reinterpret_cast<ExportPresetSource*>(&preferences);
    preferences.setupSnapshotSettings(source);
    preferences.saveSettings();
    preferences.loadSettings();
    EXPECT_EQ(preferences.getSnapshotSettings()->presetSource, source);
}

TEST_F(ZarnTovaPreferencesTest, FailedWriteIsLoggedWithThePath)
{
    // A preferences folder that is a file: nothing can be written below it, whoever runs the test.
    QString const blocker = ZarnApplication::appPreferencesDir() + QStringLiteral("/blocked");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The blocker is a file where a folder would be needed, so the path below it cannot be
    // created. Building the model on it must still work; the problem shows in the log on saving.
    TovaSettings::App_Preferences_Path = blocker + QStringLiteral("/Preferences.ini");
    CapturedLog log;
    ZarnTovaPreferences preferences;
    preferences.saveSettings();
    EXPECT_TRUE(log.contains("Could not write the preferences file " +
                             TovaSettings::App_Preferences_Path.toStdString()));
}

// A file edited by hand into something the store cannot parse: the model starts on what it can read, keeps a
// copy of the damaged file before anything replaces it, once, and its save is no write failure.
TEST_F(ZarnTovaPreferencesTest, ADamagedFileIsCopiedAsideOnceAndItsSaveIsNoFailure)
{
    // Two lines are broken: the snapshot header lacks its closing bracket, and the last line has
    // no equals sign. The logging section before them is intact and must still be read.
    QByteArray const damaged = "[logging]\nverbose=true\n[snapshot\nformat=1\nthis line is no setting\n";
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    // Makes sure that Qt itself reports this text as damaged; otherwise the checks below would
    // prove nothing.
    ASSERT_EQ(store()->status(), QSettings::FormatError);
    QString const copy = path() + QStringLiteral(".damaged");
    CapturedLog log;
    ZarnTovaPreferences preferences;
    EXPECT_TRUE(preferences.getGeneralSettings()->isVerboseLoggingEnabled());
    {
        ZarnTovaPreferences shortLived;
    }
    EXPECT_EQ(log.count("is damaged; it is kept as " + copy.toStdString()), 1);
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);

    preferences.saveSettings();
    EXPECT_FALSE(log.contains("Could not write the preferences file"));
    EXPECT_EQ(store()->status(), QSettings::NoError);
    EXPECT_EQ(stored("logging/verbose").toString(), "true");
    // Loads and saves once more on the file the first save made readable; the kept copy and the
    // count of log lines must stay as they were.
    ZarnTovaPreferences().saveSettings();
    EXPECT_EQ(log.count("is damaged"), 1);
    kept.seek(0);
    EXPECT_EQ(kept.readAll(), damaged);
}

// Two programs share the file: the model loaded first saves after the other one did, and keeps its change.
TEST_F(ZarnTovaPreferencesTest, ASaveKeepsWhatAnotherProcessSavedSinceTheLoad)
{
    // The variable tells two roles apart. The test starts its own program again with the variable
    // set; that child takes the branch below, saves one change to the given file and returns.
    char const* const childFile = "PELLIX_PREFERENCES_CHILD_FILE";
    if (qEnvironmentVariableIsSet(childFile)) {
        TovaSettings::App_Preferences_Path = qEnvironmentVariable(childFile);
        ZarnTovaPreferences other;
        other.getGeneralSettings()->setVerboseLoggingEnabled(true);
        other.saveSettings();
        return;
    }
    write({{"logging/verbose", false}, {"snapshot/format", 0}});
    // Loaded before the child runs, so this model still holds false for verbose logging. Saving
    // everything it holds would write that false over the child's true.
    ZarnTovaPreferences preferences;
    ASSERT_FALSE(preferences.getGeneralSettings()->isVerboseLoggingEnabled());

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childFile), path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // On Linux the link /proc/self/exe leads to the running test program. The filter has to keep
    // the exact name of this test: with no match the child would save nothing, and the check for
    // true below would fail.
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=ZarnTovaPreferencesTest.ASaveKeepsWhatAnotherProcessSavedSinceTheLoad")});
    ASSERT_TRUE(child.waitForFinished(600000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    ASSERT_EQ(stored("logging/verbose").toString(), "true");

    // This model changes the snapshot format alone, and its save must write that without touching
    // the verbose value. The store then holds 1 from this model and true from the child.
    preferences.getSnapshotSettings()->format = SnapshotSettings::Format(1);
    preferences.saveSettings();
    EXPECT_EQ(stored("logging/verbose").toString(), "true");
    EXPECT_EQ(stored("snapshot/format").toInt(), 1);
    // A later save of the same model still leaves the other's value alone.
    preferences.saveSettings();
    EXPECT_EQ(stored("logging/verbose").toString(), "true");
}

} // namespace

