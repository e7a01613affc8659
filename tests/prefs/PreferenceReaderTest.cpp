// Preference files edited by hand: every group reads a value that does not parse, or lies outside its range,
// as the key's default, says which key it was, and a save writes the default back rather than a 0.
#include "prefs/reader/PreferenceReader.h"

#include "platform/os/UsableCpuCount.h"

#include "core/CapturedLog.h"
#include "prefs/BrontalAKBSnapshotSettings.h"
#include "prefs/ExportGuiSettings.h"
#include "prefs/ImageProcessingSettings.h"
#include "prefs/ImportGuiSettings.h"
#include "prefs/PreferencesTestSupport.h"
#include "prefs/SnapshotSettings.h"
#include "prefs/TangentSettings.h"
#include "prefs/TimelineGuiSettings.h"
#include "prefs/TranscodeGuiSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaMemorySettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "prefs/ZarnUpdaterSettings.h"

#include <functional>
#include <thread>

namespace {

using PreferenceReaderTest = PreferencesTest;

// Replaces the whole preferences file with raw bytes, going round QSettings so that a value
// reaches the reader just as a user would type it. The fixture's constructor must have run first,
// since it points App_Preferences_Path into the test's own home. The file closes when this
// function returns, so the text is on disk before a store is opened over it. A failed ASSERT_TRUE
// leaves this helper but not the test that called it.
void writeHandEdited(QByteArray const& text)
{
    QFile file(TovaSettings::App_Preferences_Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

// Reads one group with both good and bad values, then counts the log lines, so a fallback that is
// silent, or a complaint about a good value, fails the test as surely as a wrong result.
TEST_F(PreferenceReaderTest, TheReaderTakesTheDefaultForWhatDoesNotParseOrFit)
{
    // The unquoted comma in list makes QSettings hand back a string list instead of a string, so
    // that entry covers a value of another shape as well as one that is no boolean.
    writeHandEdited("[g]\nyes=true\nno=0\nmaybe=maybe\nlist=a, b\nthree=3\nneg=-4\nhuge=99999999999\nwords=12 apples\n"
              "half=0.5\nnan=nan\nbig=1e40\n");
    // The group stays open while the reader is used; the messages checked below still name the key
    // with its group, as in g/maybe.
    auto const settings = store();
    settings->beginGroup("g");
    PreferenceReader const reader(*settings);
    CapturedLog log;
    EXPECT_TRUE(reader.readBool("yes", false));
    EXPECT_FALSE(reader.readBool("no", true));
    EXPECT_TRUE(reader.readBool("maybe", true));
    EXPECT_FALSE(reader.readBool("list", false));
    EXPECT_TRUE(reader.readBool("absent", true));
    EXPECT_EQ(reader.readInt("three", 7, 0, 5), 3);
    // The same stored 3 that the line above accepts is refused here because the range is 4 to 5.
    // The default 7 comes back although it lies outside that range itself: the range applies to
    // the stored value, not to the default.
    EXPECT_EQ(reader.readInt("three", 7, 4, 5), 7);
    EXPECT_EQ(reader.readInt("neg", 7), -4);
    // -4 is a good int, as the line above shows, but has no unsigned meaning. It must give 7 and
    // not wrap round to 4294967292.
    EXPECT_EQ(reader.readUInt("neg", 7), 7u);
    // 99999999999 is all digits but exceeds 2147483647, the largest 32-bit int, so it counts as
    // invalid and is neither cut down nor clamped.
    EXPECT_EQ(reader.readInt("huge", 7), 7);
    EXPECT_EQ(reader.readInt("words", 7), 7);
    EXPECT_EQ(reader.readInt("half", 7), 7);
    EXPECT_EQ(reader.readInt("absent", 7), 7);
    EXPECT_FLOAT_EQ(reader.readFloat("half", 2.0f), 0.5f);
    EXPECT_FLOAT_EQ(reader.readFloat("nan", 2.0f), 2.0f);
    // 1e40 is a good double but lies above the largest float, about 3.4e38, and would turn into
    // infinity if it were merely narrowed.
    EXPECT_FLOAT_EQ(reader.readFloat("big", 2.0f), 2.0f);
    EXPECT_EQ(reader.readChoice("three", 1, {1, 3}), 3);
    EXPECT_EQ(reader.readChoice("neg", 1, {1, 3}), 1);
    // The ten are maybe, list, three against 4 to 5, neg as unsigned, huge, words, half as an int,
    // nan, big and neg as a choice. The two reads of absent add nothing, because a missing key is
    // normal and takes its default in silence.
    EXPECT_EQ(log.count("which is not a valid value"), 10);
    EXPECT_TRUE(log.contains("Preference g/maybe holds \"maybe\", which is not a valid value; using true"));
    EXPECT_TRUE(log.contains("Preference g/huge holds \"99999999999\", which is not a valid value; using 7"));
    EXPECT_FALSE(log.contains("g/absent"));
}

// The values a user types by hand into the file, one group after another, as the model loads them.
TEST_F(PreferenceReaderTest, EveryGroupOfTheModelFallsBackToItsDefaultAndNamesTheKey)
{
    // The default for simultaneous_renderers depends on the machine, so the expected value is
    // computed here and not written as a number.
    int const threads = int(zarn::os::usableCpuCount());
    struct Case
    {
        char const* key;
        char const* text;
        // Run twice for a case: on the model loaded from the edited file and on the one loaded
        // after the save.
        std::function<bool(ZarnTovaPreferences const&)> holdsDefault;
        // Other lines of the same group.
        char const* beside = "";
    };
    // Where a default is 0, a wrongly converted value could look the same as the default, so the
    // log count in the loop is needed beside the predicate. The memory defaults, 2048ll << 20, are
    // 2147483648 bytes, one more than a 32-bit int holds, hence the long long.
    Case const cases[] = {
        {"image_processing/simultaneous_renderers", "many",
         [&](auto const& p) { return p.getImageProcessingSettings()->simultaneousRenders == threads; }},
        {"image_processing/simultaneous_renderers", "0",
         [&](auto const& p) { return p.getImageProcessingSettings()->simultaneousRenders == threads; }},
        {"image_processing/max_memory_size_bytes", "lots",
         [](auto const& p) { return p.getImageProcessingSettings()->maxMemory == 2048ll << 20; }},
        {"image_processing/max_gpu_memory_size_bytes", "-1",
         [](auto const& p) { return p.getImageProcessingSettings()->maxGpuMemory == 2048ll << 20; }},
        {"image_processing/gpu_decode_enabled", "perhaps",
         [](auto const& p) { return p.getImageProcessingSettings()->gpuDecodeEnabled; }},
        {"logging/verbose", "yes please",
         [](auto const& p) { return !p.getGeneralSettings()->isVerboseLoggingEnabled(); }},
        {"general_settings/second_monitor_index", "second",
         [](auto const& p) { return p.getGeneralSettings()->getSecondMonitorIndex() == 1; },
         "show_advanced_controls=true\n"},
        {"video_player_memory/max_memory_pct", "250",
         [](auto const& p) { return p.getMemorySettings()->maxMemoryPercent() == 75; }},
        {"UpdateSettings/update_interval", "weekly",
         [](auto const& p) {
             return p.getUpdaterSettings()->updateInterval() == ZarnUpdaterSettings::Daily;
         }},
        {"transcode/transcode_max_export_jobs", "two",
         [](auto const& p) { return p.getTranscodeGuiSettings()->maxExportJobs == 1; }},
        {"snapshot/format", "99", [](auto const& p) { return p.getSnapshotSettings()->format == 0; }},
        {"export/export_timecode", "2",
         [](auto const& p) { return p.getExportGuiSettings()->exportTimecode == 0; }},
        {"external_ui/tangent_wave/page_count", "1000000000",
         [](auto const& p) { return p.getTangentSettngs()->numberOfConfiguredPages() == 4u; }},
        {"brontal_akb/akb_unsharp_mask_amount", "inf",
         [](auto const& p) { return p.getBrontalAKBSettings()->getUsmAmount() == 200.0f; }},
        // Numbers that parse but lie outside what the key can mean.
        {"transcode/transcode_max_export_jobs", "-99999999999999999999",
         [](auto const& p) { return p.getTranscodeGuiSettings()->maxExportJobs == 1; }},
        {"transcode/transcode_max_export_jobs", "0",
         [](auto const& p) { return p.getTranscodeGuiSettings()->maxExportJobs == 1; }},
        {"transcode/transcode_handles", "-3",
         [](auto const& p) { return p.getTranscodeGuiSettings()->transcodeHandles == 0; }},
        {"general_settings/second_monitor_index", "-5",
         [](auto const& p) { return p.getGeneralSettings()->getSecondMonitorIndex() == 1; }},
        {"general_settings/max_color_correction_display_updates_per_second", "-1",
         [](auto const& p) {
             return p.getGeneralSettings()->getMaxColorCorrectionDisplayUpdatesPerSecond() == 0;
         }},
        {"color_version_settings/load_clip", "7",
         [](auto const& p) { return p.getGeneralSettings()->getLoadClipAsColorVersion() == 2; }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.key);
        QFile::remove(path());
        QByteArray const key(c.key);
        // Splits at the first slash only: external_ui/tangent_wave/page_count becomes the section
        // [external_ui] with the key tangent_wave/page_count.
        int const slash = key.indexOf('/');
        writeHandEdited("[" + key.left(slash) + "]\n" + key.mid(slash + 1) + "=" + c.text + "\n" + c.beside);
        // The capture has to start before the model is constructed, because the constructor
        // already loads the groups and logs the bad values.
        CapturedLog log;
        ZarnTovaPreferences preferences;
        EXPECT_TRUE(c.holdsDefault(preferences));
        // Exactly one line must quote the key and the text as typed. The count is taken before the
        // save and the second load, so these cannot add to it.
        EXPECT_EQ(log.count(std::string("Preference ") + c.key + " holds \"" + c.text + "\""), 1);
        // What a save puts back is the default the program ran with, never a 0 from a failed conversion.
        preferences.saveSettings();
        ZarnTovaPreferences reloaded;
        EXPECT_TRUE(c.holdsDefault(reloaded));
    }
}
