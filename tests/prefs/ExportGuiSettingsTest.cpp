// The export and transcode preference records.
#include "prefs/ExportGuiSettings.h"

#include "prefs/PreferencesTestSupport.h"
#include "prefs/TranscodeGuiSettings.h"

namespace {

// Tests how the export and transcode records treat missing, out-of-range and hand-edited keys.
// Values are planted with write, loaded into a record, and checked there or, after a save,
// directly in the store.
class ExportGuiSettingsTest : public PreferencesTest
{
protected:
    // Loads into a new record each time, so a value can come only from the store or from the
    // record's own fallback, never from an earlier load.
    static ExportGuiSettings loaded()
    {
        ExportGuiSettings settings;
        settings.loadSettings(*store());
        return settings;
    }
};

TEST_F(ExportGuiSettingsTest, OnlyTheEdlChoicesFallBackToZero)
{
    // A fresh file gives the eight-character reel name, not the constructed sixteen.
    EXPECT_EQ(ExportGuiSettings().exportReelName, 1);
    EXPECT_EQ(loaded().exportReelName, 0);

    // Reel name 7 and time code -1 are out of range and become 0, while version 9 is kept as it
    // is. The key export/fcpxml_version fills fcp7xmlVersion; fcpXxmlVersion has no key here and
    // stays at 13.
    write({{"export/export_reelname", 7},
           {"export/export_timecode", -1},
           {"export/export_tcsourceout", 1},
           {"export/fcpxml_version", 9}});
    ExportGuiSettings const settings = loaded();
    EXPECT_EQ(settings.exportReelName, 0);
    EXPECT_EQ(settings.exportTimecode, 0);
    EXPECT_EQ(settings.exportTimecodeInt, 1);
    EXPECT_EQ(settings.fcp7xmlVersion, 9);
    EXPECT_EQ(settings.fcpXxmlVersion, 13);
}

TEST_F(ExportGuiSettingsTest, HandEditedAvidSwitchesAreReadButNeverRewritten)
{
    write({{"export/unsupported_direct_avid_compression_access", true},
           {"export/unsupported_custom_directAvid_compression_signal_rates", QStringList{"60i", "50i"}},
           {"export/unsupported_custom_avid_dnx_compression_frame_rates", QStringList{"47.95"}}});
    ExportGuiSettings settings = loaded();
    EXPECT_TRUE(settings.unsupportedDirectAvidCompressionAccess);
    EXPECT_EQ(settings.unsupportedCustomDirectAvidCompressionSignalRates, (QStringList{"60i", "50i"}));
    EXPECT_EQ(settings.unsupportedCustomAvidDnxCompressionFrameRates, QStringList{"47.95"});
    EXPECT_TRUE(settings.unsupportedCustomDirectAvidCompressionCodecs.isEmpty());

    // The Avid changes must not reach the store, while the three ordinary settings changed
    // alongside them must, which shows that the save really ran.
    settings.unsupportedDirectAvidCompressionAccess = false;
    settings.unsupportedCustomAvidDnxCompressionFrameRates.clear();
    settings.exportPrompt = true;
    settings.colorCompatibleFCPXML = true;
    settings.exportReelName = 1;
    settings.saveSettings(*store());
    EXPECT_TRUE(stored("export/unsupported_direct_avid_compression_access").toBool());
    EXPECT_EQ(stored("export/unsupported_custom_avid_dnx_compression_frame_rates").toStringList(),
              QStringList{"47.95"});
    // Saving must not create a key that the user never added.
    EXPECT_FALSE(has("export/unsupported_custom_direct_avid_compression_codecs"));
    ExportGuiSettings const read = loaded();
    EXPECT_TRUE(read.exportPrompt);
    EXPECT_TRUE(read.colorCompatibleFCPXML);
    EXPECT_EQ(read.exportReelName, 1);
}

TEST_F(ExportGuiSettingsTest, TranscodeSettingsRoundTripWithoutRangeChecks)
{
    TranscodeGuiSettings fresh;
    fresh.loadSettings(*store());
    EXPECT_EQ(fresh.transcodeHandles, 0);
    EXPECT_EQ(fresh.maxExportJobs, 1);
    EXPECT_FALSE(fresh.transcodePrompt);
    EXPECT_TRUE(fresh.renderImmediately);

    // All four values differ from the defaults checked above, so a setting that was not saved or
    // loaded would show. 250 and 9 must come back unclamped.
    fresh.transcodeHandles = 250;
    fresh.maxExportJobs = 9;
    fresh.transcodePrompt = true;
    fresh.renderImmediately = false;
    fresh.saveSettings(*store());
    TranscodeGuiSettings read;
    read.loadSettings(*store());
    EXPECT_EQ(read.transcodeHandles, 250);
    EXPECT_EQ(read.maxExportJobs, 9);
    EXPECT_TRUE(read.transcodePrompt);
    EXPECT_FALSE(read.renderImmediately);
    EXPECT_EQ(stored("transcode/transcode_max_export_jobs").toInt(), 9);
}

} // namespace
