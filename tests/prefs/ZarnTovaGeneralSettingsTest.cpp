// The general settings: their store layout and its older group, the rules of loading and saving, the
// process-wide effects of loading, the change signals and the saved monitor transforms they own.
#include "prefs/ZarnTovaGeneralSettings.h"

#include "core/CapturedLog.h"
#include "prefs/PreferencesTestSupport.h"

#include <QSignalSpy>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Both helpers go through the fixture's store, so what one settings object saves, another can
// load.
class ZarnTovaGeneralSettingsTest : public PreferencesTest
{
protected:
    void load(ZarnTovaGeneralSettings& settings) { settings.loadSettings(*store()); }
    void save(ZarnTovaGeneralSettings& settings) { settings.saveSettings(*store()); }
};

// Setters fill one object, the raw keys are compared after saving, and a second object loads the
// same store. The key table is needed beside the round trip, because a key spelt wrongly in both
// loading and saving would still round-trip. Where the fresh-store test below shows a default, the
// value here differs from it, so one that was not read back is noticed.
TEST_F(ZarnTovaGeneralSettingsTest, EveryStoredValueRoundTripsThroughItsKey)
{
    ZarnTovaGeneralSettings written;
    written.setVerboseLoggingEnabled(true);
    written.setAutoFlushLoggingEnabled(true);
    written.setAutoSaveVmkFilesEnabled(false);
    written.setVMKMasterDirectory(QStringLiteral("/sidecars"));
    written.setShowInstantaneousFrameRateEnabled(true);
    written.setShowAdvancedControlsEnabled(true);
    written.setUpdateScopesRealTimeEnabled(true);
    written.setPromptForSaveOnExitEnabled(false);
    written.setSecondMonitorIndex(3);
    written.setDataCollectionAllowed(false);
    written.setNewProjectsColorVersion(1);
    written.setUpgradeProjectsColorVersion(2);
    written.setLoadClipAsColorVersion(1);
    // The last argument is false, unlike that of the two saved transforms below, which lets the
    // read-back show that loading enables the transform.
    OutputTransformSettings const monitor(QStringLiteral("Grade"), 106, 1004, 26, 1000, false);
    written.setMonitorTransformSettings(&monitor);
    OutputTransformSettings hdr(QStringLiteral("HDR"), 1005, 1008, 20, 1000, true);
    OutputTransformSettings rec(QStringLiteral("Rec"), 5, 1001, 18, 100, true);
    // Each map key is the transform's name and becomes a group of its own in the store, as in
    // HDR/saved_monitor_setting_gamma. The names are stored next to these groups as one list,
    // HDR,Rec.
    written.setMonitorTransformSettingsMap({{hdr.getName(), &hdr}, {rec.getName(), &rec}});
    save(written);

    // Where each value lives in the file.
    struct Stored
    {
        char const* key;
        QVariant value;
    };
    // The refresh limit has no setter call above, yet its key is expected with 0: saving writes it
    // even when nothing changed it.
    for (Stored const& s :
         {Stored{"logging/verbose", true},
          Stored{"logging/autoflush", true},
          Stored{"vmk/autosave", false},
          Stored{"vmk/master", "/sidecars"},
          Stored{"player/instantaneous_frame_rate", true},
          Stored{"general_settings/show_advanced_controls", true},
          Stored{"general_settings/scopes_real_time", true},
          Stored{"general_settings/prompt_save_on_exit", false},
          Stored{"general_settings/second_monitor_index", 3},
          Stored{"general_settings/max_color_correction_display_updates_per_second", 0},
          Stored{"color_version_settings/new_project", 1},
          Stored{"color_version_settings/upgrade_project", 2},
          Stored{"color_version_settings/load_clip", 1},
          Stored{"color_version_settings/monitor_settings/saved_monitor_setting_name", "Grade"},
          Stored{"color_version_settings/monitor_settings/saved_monitor_setting_color_space", 106},
          Stored{"color_version_settings/monitor_settings/saved_monitor_setting_gamma", 1004},
          Stored{"color_version_settings/monitor_settings/saved_monitor_setting_mid_grey_nits", 26},
          Stored{"color_version_settings/monitor_settings/saved_monitor_setting_peak_nits", 1000},
          Stored{"color_version_settings/saved_monitor_settings/saved_monitor_settings_names", "HDR,Rec"},
          Stored{"color_version_settings/saved_monitor_settings/HDR/saved_monitor_setting_gamma", 1008},
          Stored{"color_version_settings/saved_monitor_settings/Rec/saved_monitor_setting_peak_nits", 100},
          Stored{"analytics/analytics_consent_given", false}}) {
        // Compared as text, since an INI file holds text: 3 and "3", or true and "true", count as
        // equal whichever type the store hands back.
        EXPECT_EQ(stored(s.key).toString(), s.value.toString()) << s.key;
    }
    // Section switches, the older group and the developer switches are read, never written.
    for (char const* key :
         {"logging/tether", "general/show_advanced_controls", "developer/gpuMemoryPerFrame"})
        EXPECT_FALSE(has(key)) << key;

    ZarnTovaGeneralSettings read;
    load(read);
    EXPECT_TRUE(read.isVerboseLoggingEnabled());
    EXPECT_TRUE(read.isAutoFlushLoggingEnabled());
    EXPECT_FALSE(read.isAutoSaveVmkFilesEnabled());
    EXPECT_EQ(read.getVMKMasterDirectory(), QStringLiteral("/sidecars"));
    EXPECT_TRUE(read.isShowInstantaneousFrameRateEnabled());
    EXPECT_TRUE(read.isShowAdvancedControlsEnabled());
    EXPECT_TRUE(read.isUpdateScopesRealTimeEnabled());
    EXPECT_FALSE(read.isPromptForSaveOnExitEnabled());
    EXPECT_EQ(read.getSecondMonitorIndex(), 3);
    EXPECT_FALSE(read.dataCollectionAllowed());
    EXPECT_EQ(read.getNewProjectsColorVersion(), 1);
    EXPECT_EQ(read.getUpgradeProjectsColorVersion(), 2);
    EXPECT_EQ(read.getLoadClipAsColorVersion(), 1);
    // The enabled flag is not stored: the loaded transform keeps its own.
    OutputTransformSettings expected = monitor;
    expected.setOutputTransformEnabled(true);
    EXPECT_EQ(*read.getMonitorTransformSettings(), expected);
    auto const map = read.getMonitorTransformSettingsMap();
    // Has to stop the test on a mismatch: QMap::value gives a null pointer for a missing key, and
    // the next lines dereference it.
    ASSERT_EQ(map.keys(), (QStringList{"HDR", "Rec"}));
    EXPECT_EQ(*map.value("HDR"), hdr);
    EXPECT_EQ(*map.value("Rec"), rec);
}

// An empty store must still leave a complete set of values. No transform names are stored, yet the
// map ends up with one entry, Default, equal to a default-constructed transform.
TEST_F(ZarnTovaGeneralSettingsTest, FreshStoreGivesTheDefaults)
{
    ZarnTovaGeneralSettings settings;
    load(settings);
    EXPECT_FALSE(settings.isVerboseLoggingEnabled());
    EXPECT_TRUE(settings.isAutoSaveVmkFilesEnabled());
    EXPECT_TRUE(settings.isPromptForSaveOnExitEnabled());
    EXPECT_EQ(settings.getSecondMonitorIndex(), 1);
    EXPECT_EQ(settings.getLoadClipAsColorVersion(), 2);
    // This is 1280 * 1024 * 1024, expected while no developer key is stored.
    EXPECT_EQ(settings.getGPUMemoryPerFrame(), 1342177280ull);
    // The consent reads as given when the key is absent, although a new object holds false.
    EXPECT_TRUE(settings.dataCollectionAllowed());
    EXPECT_EQ(settings.getMonitorTransformSettings()->getName(), QStringLiteral("Default"));
    EXPECT_EQ(settings.getMonitorTransformSettingsMapEntryNames(), QStringLiteral("Default"));
    auto const map = settings.getMonitorTransformSettingsMap();
    ASSERT_EQ(map.keys(), QStringList{"Default"});
    EXPECT_EQ(*map.value("Default"), OutputTransformSettings());
}

// The new group exists from the start here, so its mere existence must not end the use of the old
// one; what counts is that the four values are missing from it. Saving puts them there, and that
// ends it.
TEST_F(ZarnTovaGeneralSettingsTest, OlderGeneralGroupIsReadUntilTheFirstSave)
{
    // Only the refresh limit in the new group: the four interface values still come from the old one.
    write({{"general_settings/max_color_correction_display_updates_per_second", 5},
           {"general/show_advanced_controls", true},
           {"general/scopes_real_time", true},
           {"general/prompt_save_on_exit", false},
           {"general/second_monitor_index", 4}});
    ZarnTovaGeneralSettings settings;
    load(settings);
    EXPECT_EQ(settings.getMaxColorCorrectionDisplayUpdatesPerSecond(), 5);
    EXPECT_TRUE(settings.isShowAdvancedControlsEnabled());
    EXPECT_TRUE(settings.isUpdateScopesRealTimeEnabled());
    EXPECT_FALSE(settings.isPromptForSaveOnExitEnabled());
    EXPECT_EQ(settings.getSecondMonitorIndex(), 4);

    // No setter is called before this save. The values taken from the old group go out under the
    // new keys, which completes the move.
    save(settings);
    EXPECT_TRUE(stored("general_settings/show_advanced_controls").toBool());
    // From now on the old group is ignored, even where it differs.
    write({{"general/show_advanced_controls", false}, {"general/second_monitor_index", 7}});
    // The two groups now disagree: the old one says false and 7, the new one true and 4. Expecting
    // true and 4 shows which one is read.
    ZarnTovaGeneralSettings again;
    load(again);
    EXPECT_TRUE(again.isShowAdvancedControlsEnabled());
    EXPECT_EQ(again.getSecondMonitorIndex(), 4);
}

// Older stores as they lie on disk: Qt's INI format writes a group named "general" as "[%General]", and a
// hand-written "[general]" section is read as keys outside any group. Each file is new to the process, so no
// in-process cache stands between the bytes and the load.
TEST_F(ZarnTovaGeneralSettingsTest, OlderGeneralGroupIsReadFromTheBytesQtAndUsersWrite)
{
    struct Case
    {
        char const* name;
        char const* section;
    };
    int index = 0;
    for (Case const& c : {Case{"as Qt writes it", "[%General]"}, Case{"as a user writes it", "[general]"}}) {
        QString const file = QDir(ZarnApplication::appPreferencesDir())
                                 .filePath(QStringLiteral("older-%1.ini").arg(index++));
        {
            // The block closes the file before QSettings opens it, so that all bytes are written
            // first.
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << c.name;
            out.write(QByteArray("[general_settings]\nmax_color_correction_display_updates_per_second=5\n\n") +
                      c.section +
                      "\nshow_advanced_controls=true\nscopes_real_time=true\nprompt_save_on_exit=false\n"
                      "second_monitor_index=4\n");
        }
        {
            QSettings store(file, QSettings::IniFormat);
            ZarnTovaGeneralSettings settings;
            settings.loadSettings(store);
            EXPECT_EQ(settings.getMaxColorCorrectionDisplayUpdatesPerSecond(), 5) << c.name;
            EXPECT_TRUE(settings.isShowAdvancedControlsEnabled()) << c.name;
            EXPECT_TRUE(settings.isUpdateScopesRealTimeEnabled()) << c.name;
            EXPECT_FALSE(settings.isPromptForSaveOnExitEnabled()) << c.name;
            EXPECT_EQ(settings.getSecondMonitorIndex(), 4) << c.name;
            // QSettings may hold changes back for a while; the sync after the save writes them out
            // before the raw bytes are read below.
            settings.saveSettings(store);
            store.sync();
        }
        // The first save moved them into the new group, on disk.
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << c.name;
        QByteArray const bytes = in.readAll();
        int const group = bytes.indexOf("[general_settings]");
        ASSERT_GE(group, 0) << c.name;
        // Cuts out the new group alone, from its header up to the next line that begins with a
        // bracket. The older section can hold the very same lines, so searching the whole file
        // could pass even if nothing had been moved.
        QByteArray const section = bytes.mid(group, bytes.indexOf("\n[", group + 1) - group);
        for (char const* line : {"show_advanced_controls=true", "scopes_real_time=true", "prompt_save_on_exit=false",
                                 "second_monitor_index=4"})
            EXPECT_TRUE(section.contains(line)) << c.name << ": " << line << " in\n" << bytes.toStdString();
    }
}

// Section flags live in the process-wide logger, not in the settings object, so bits set by one
// load are still there for the next object. Auto flush has a rule of its own when saving: true is
// written, false writes nothing.
TEST_F(ZarnTovaGeneralSettingsTest, SectionBitsAreOnlyAddedAndAutoFlushIsWrittenOnlyWhileOn)
{
    // Starts from no bits: loading only adds to what the logger has, so a leftover bit would break
    // the exact comparisons below.
    Logger::Instance().setLogSectionFlags(0);
    write({{"logging/tether", true}, {"logging/ripmemory", true}, {"logging/autoflush", true}});
    {
        ZarnTovaGeneralSettings settings;
        load(settings);
        EXPECT_EQ(Logger::Instance().logSectionFlags(), 0x10000 | 0x100000);
        EXPECT_TRUE(Logger::Instance().autoFlushLogging());
        // Turned off in the dialog and saved: the stored true stays.
        settings.setAutoFlushLoggingEnabled(false);
        EXPECT_FALSE(Logger::Instance().autoFlushLogging());
        save(settings);
        EXPECT_TRUE(stored("logging/autoflush").toBool());
    }
    // A later store with the sections off clears nothing.
    write({{"logging/tether", false}, {"logging/ripmemory", false}, {"logging/cameradatastream", true}});
    ZarnTovaGeneralSettings settings;
    load(settings);
    // The first two bits come from the earlier load, although both switches now read false;
    // cameradatastream adds 0x40000. Together they make 0x150000.
    EXPECT_EQ(Logger::Instance().logSectionFlags(), 0x10000 | 0x100000 | 0x40000);

    // A store that never had it on gets no key.
    QFile::remove(path());
    settings.setAutoFlushLoggingEnabled(false);
    save(settings);
    EXPECT_FALSE(has("logging/autoflush"));
}

// Loading acts beyond the settings object: it sets the log level, the section flags, the automatic
// saving of sidecars and the sidecar folder, all process-wide. Code that loads only to look at a
// value therefore changes the running program too.
TEST_F(ZarnTovaGeneralSettingsTest, LoadingReachesTheLoggerAndTheClipLayerWithItsLogLines)
{
    CapturedLog log;
    write({{"logging/verbose", true},
           {"logging/gmalutips", true},
           {"logging/autoflush", true},
           {"vmk/autosave", false},
           {"vmk/master", "/shared/sidecars"}});
    ZarnTovaGeneralSettings settings;
    load(settings);
    EXPECT_EQ(Logger::Instance().logLevel(), 11);
    EXPECT_TRUE(Logger::Instance().logSectionFlags() & 0x20000);
    EXPECT_FALSE(AutoSaveVmkManager::isEnabled());
    EXPECT_EQ(TOVA::Clip::MasterVMKPath(), QStringLiteral("/shared/sidecars"));
    // The flags are logged in decimal: 131072 is 0x20000, the bit checked above.
    for (char const* line : {"Log level set to 11", "Log section flags set to include 131072",
                             "Auto Flush Logging set to TRUE", "Automatically saving vmk files: 0"})
        EXPECT_TRUE(log.contains(line)) << line;

    settings.setVerboseLoggingEnabled(false);
    EXPECT_EQ(Logger::Instance().logLevel(), 8);
    // The load left 0x20000 set, so ending at 0 after these two calls also needs that bit to go.
    settings.setLogSectionFlags(0x10000);
    settings.removeLogSectionFlags(0x10000);
    EXPECT_EQ(Logger::Instance().logSectionFlags(), 0);
    settings.addLogSectionFlags(0x40000);
    settings.clearLogSectionFlags(0x40000);
    EXPECT_EQ(Logger::Instance().logSectionFlags(), 0);
}

// Three threads poll the folder and the switch while the main thread loads forty times. Nothing
// may return early between starting and joining them, since destroying a joinable std::thread ends
// the program; stray reads are therefore counted and judged only after the joins.
TEST_F(ZarnTovaGeneralSettingsTest, ClipThreadsReadTheSidecarValuesWhileTheyAreLoaded)
{
    // Loading sets the sidecar folder and switch that decode and autosave threads read at the same time.
    QString const folders[] = {QStringLiteral("/sidecars/one"), QStringLiteral("/sidecars/two")};
    std::atomic<bool> done{false};
    std::atomic<int> strayReads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!done) {
                QString const folder = TOVA::Clip::MasterVMKPath();
                // Empty is allowed for reads made before a folder has been loaded. Any text beyond
                // the two folders points to a read in the middle of a change.
                if (folder != folders[0] && folder != folders[1] && !folder.isEmpty())
                    ++strayReads;
                (void)AutoSaveVmkManager::isEnabled();
            }
        });
    }
    ZarnTovaGeneralSettings settings;
    // Even rounds store folder one with autosave on, odd rounds folder two with it off, so both
    // values change on every load. The last round is 39, an odd one, hence folder two and off in
    // the final checks.
    for (int round = 0; round < 40; ++round) {
        write({{"vmk/master", folders[round % 2]}, {"vmk/autosave", round % 2 == 0}});
        load(settings);
    }
    // Comes before the joins, because the readers loop until they see it.
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(strayReads, 0);
    EXPECT_EQ(TOVA::Clip::MasterVMKPath(), folders[1]);
    EXPECT_FALSE(AutoSaveVmkManager::isEnabled());
}

// The name list is split at commas: ,Warm,,Cool, has three empty parts, which would give an entry
// with an empty key if they were kept.
TEST_F(ZarnTovaGeneralSettingsTest, SaveMonitorNamesDropEmptyPartsAndNamelessGroupsAreDefault)
{
    write({{"color_version_settings/saved_monitor_settings/saved_monitor_settings_names", ",Warm,,Cool,"},
           {"color_version_settings/saved_monitor_settings/Warm/saved_monitor_setting_name", "Warm"},
           {"color_version_settings/saved_monitor_settings/Warm/saved_monitor_setting_gamma", 1002},
           {"color_version_settings/saved_monitor_settings/Cool/saved_monitor_setting_peak_nits", 600}});
    ZarnTovaGeneralSettings settings;
    load(settings);
    auto const map = settings.getMonitorTransformSettingsMap();
    ASSERT_EQ(map.keys(), (QStringList{"Cool", "Warm"}));
    EXPECT_EQ(map.value("Warm")->getGamma(), 1002);
    // Its group holds no name: the map key is the group, the object's own name the default.
    EXPECT_EQ(map.value("Cool")->getName(), QStringLiteral("Default"));
    EXPECT_EQ(map.value("Cool")->getHdrPeakNits(), 600);
    // This list is built from the objects' own names, not from the map keys, so Cool appears as
    // Default. The order is still that of the keys.
    EXPECT_EQ(settings.getMonitorTransformSettingsMapEntryNames(), QStringLiteral("Default,Warm"));
}

// The settings own the transforms in their map: setting a map copies the objects, and replaced
// ones are freed. Pointers from the getter are borrowed and good only until the map is next set or
// its entry is loaded again.
TEST_F(ZarnTovaGeneralSettingsTest, SavedTransformsAreCopiedInAndTheReplacedOnesFreed)
{
    ZarnTovaGeneralSettings settings;
    {
        // Freed at the end of this block, so settings that had kept the pointer would read freed
        // memory below.
        auto page =
            std::make_unique<OutputTransformSettings>(QStringLiteral("Page"), 1001, 1005, 18, 48, true);
        settings.setMonitorTransformSettingsMap({{page->getName(), page.get()}});
    }
    // The page's object is gone; the settings hold their own copy.
    auto map = settings.getMonitorTransformSettingsMap();
    ASSERT_EQ(map.size(), 1);
    EXPECT_EQ(map.value("Page")->getHdrPeakNits(), 48);

    // Handing back the very map it gave out: the new copies are made before the old objects are freed.
    map.value("Page")->setHdrPeakNits(96);
    // After this call the pointers in the local map dangle, so the next check asks for a fresh
    // map.
    settings.setMonitorTransformSettingsMap(map);
    EXPECT_EQ(settings.getMonitorTransformSettingsMap().value("Page")->getHdrPeakNits(), 96);

    // An entry replaced by loading is freed too (a leak checker sees it); the new one is read.
    write({{"color_version_settings/saved_monitor_settings/saved_monitor_settings_names", "Page"},
           {"color_version_settings/saved_monitor_settings/Page/saved_monitor_setting_peak_nits", 200}});
    load(settings);
    EXPECT_EQ(settings.getMonitorTransformSettingsMap().value("Page")->getHdrPeakNits(), 200);
}

// There are two ways of announcing: setters emit when the value really changes, while
// triggerSignals emits the current values whether they changed or not, so a listener connected
// late still learns the state.
TEST_F(ZarnTovaGeneralSettingsTest, SettersSignalOnlyChangesAndTriggerSignalsRepeatsAll)
{
    ZarnTovaGeneralSettings settings;
    QSignalSpy advanced(&settings, &ZarnTovaGeneralSettings::showAdvancedControlsRequested);
    QSignalSpy monitor(&settings, &ZarnTovaGeneralSettings::secondMonitorIndexChanged);
    settings.setShowAdvancedControlsEnabled(true);
    settings.setShowAdvancedControlsEnabled(true);
    EXPECT_EQ(advanced.count(), 1);
    // Changes the index without a signal. The setter after it then finds 2 already in place and
    // stays quiet as well, so the count remains 0.
    settings.updateSecondMonitorIndex(2);
    settings.setSecondMonitorIndex(2);
    EXPECT_EQ(monitor.count(), 0);
    EXPECT_EQ(settings.getSecondMonitorIndex(), 2);

    QStringList order;
    QObject::connect(&settings, &ZarnTovaGeneralSettings::setPlayerInstantaneousFrameRateEnabled,
                     [&](bool) { order << "frame rate"; });
    QObject::connect(&settings, &ZarnTovaGeneralSettings::showAdvancedControlsRequested,
                     [&](bool) { order << "advanced"; });
    QObject::connect(&settings, &ZarnTovaGeneralSettings::updateScopesRealTimeEnabled,
                     [&](bool) { order << "scopes"; });
    QObject::connect(&settings, &ZarnTovaGeneralSettings::secondMonitorIndexChanged,
                     [&](int) { order << "monitor"; });
    // Nothing has changed since the setters ran, yet all four signals come, in a fixed order.
    settings.triggerSignals();
    EXPECT_EQ(order, (QStringList{"frame rate", "advanced", "scopes", "monitor"}));
    ASSERT_EQ(advanced.count(), 2);
    EXPECT_TRUE(advanced.last().at(0).toBool());
    ASSERT_EQ(monitor.count(), 1);
    EXPECT_EQ(monitor.last().at(0).toInt(), 2);
}

} // namespace
