// The store's layout is its file format: every group and key text, listed in declaration order.
#include "prefs/keys/ZarnPreferenceKeys.h"

#include "prefs/PreferencesTestSupport.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "project/ProjectAutoSaveSettings.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// One row of the layout check. The expected text is a literal separate from the constant, so
// changing a constant alone makes the test fail instead of silently moving where a value is
// stored.
struct Key
{
    // Held by address, not by value: an address can be taken before the QString behind it is
    // constructed, so the table doesn't depend on the order in which globals are initialised. The
    // text is read only when the test runs.
    QString const* constant;
    // Wrapped in QLatin1String for the comparison, which takes one byte as one character; that
    // holds for the ASCII texts listed here.
    char const* text;
};

// Order and length matter, because the test refers to rows by their one-based position. A row
// inserted near the top, say after "verbose", would move the "autosave" group from 63 to 64 and
// raise the total to 143, and the numbers in the test would have to follow. Groups and keys stand
// in one flat list; a full path joins them, as in "vmk/autosave". Spellings are matched exactly as
// they stand, mixed case included: if a text is altered both here and in the constant, the test
// passes, but values already stored under the old text are no longer found.
Key const keys[] = {
    {&ZarnPreferences::maxColorCorrectionDisplayUpdatesPerSecond,
     "max_color_correction_display_updates_per_second"},
    {&ZarnPreferences::loggingGroup, "logging"},
    {&ZarnPreferences::logVerbose, "verbose"},
    {&ZarnPreferences::autoFlushLogging, "autoflush"},
    {&ZarnPreferences::logTether, "tether"},
    {&ZarnPreferences::logGMALUTIPS, "gmalutips"},
    {&ZarnPreferences::logCameraDataStream, "cameradatastream"},
    {&ZarnPreferences::logRipMemory, "ripmemory"},
    {&ZarnPreferences::logGraphNodeProcessing, "graphnodeprocessing"},
    {&ZarnPreferences::vmkGroup, "vmk"},
    {&ZarnPreferences::autosaveVmk, "autosave"},
    {&ZarnPreferences::vmkMasterDir, "master"},
    {&ZarnPreferences::playerGroup, "player"},
    {&ZarnPreferences::instantaneousFrameRate, "instantaneous_frame_rate"},
    {&ZarnPreferences::oldGeneralGroup, "general"},
    {&ZarnPreferences::generalGroup, "general_settings"},
    {&ZarnPreferences::advancedControls, "show_advanced_controls"},
    {&ZarnPreferences::realTimeScopes, "scopes_real_time"},
    {&ZarnPreferences::promptForSaveOnExit, "prompt_save_on_exit"},
    {&ZarnPreferences::secondMonitorIndex, "second_monitor_index"},
    {&ZarnPreferences::colorVersionGroup, "color_version_settings"},
    {&ZarnPreferences::colorVersionNewProjectSetting, "new_project"},
    {&ZarnPreferences::colorVersionUpgradeProjectSetting, "upgrade_project"},
    {&ZarnPreferences::colorVersionLoadClipAsSetting, "load_clip"},
    {&ZarnPreferences::monitorSettingsSubGroup, "monitor_settings"},
    {&ZarnPreferences::savedMonitorSettingsSubGroup, "saved_monitor_settings"},
    {&ZarnPreferences::savedMonitorSettingsNames, "saved_monitor_settings_names"},
    {&ZarnPreferences::savedMonitorSettingsName, "saved_monitor_setting_name"},
    {&ZarnPreferences::savedMonitorSettingsColorSpace, "saved_monitor_setting_color_space"},
    {&ZarnPreferences::savedMonitorSettingsGamma, "saved_monitor_setting_gamma"},
    {&ZarnPreferences::savedMonitorSettingsMidGreyNitsPercent, "saved_monitor_setting_mid_grey_nits"},
    {&ZarnPreferences::savedMonitorSettingsPeakNits, "saved_monitor_setting_peak_nits"},
    {&ZarnPreferences::watchdogGroup, "watchdog"},
    {&ZarnPreferences::launchWatchdog, "launch_watchdog"},
    {&ZarnPreferences::developerGroup, "developer"},
    {&ZarnPreferences::gpuMemoryPerFrame, "gpuMemoryPerFrame"},
    {&ZarnPreferences::enableDecodeSpeedTest, "enableDecodeSpeedTest"},
    {&ZarnPreferences::forcePlayerSimpleMode, "forcePlayerSimpleMode"},
    {&ZarnPreferences::exportGroup, "export"},
    {&ZarnPreferences::exportPrompt, "export_prompt"},
    {&ZarnPreferences::fcp7xmlVersion, "fcpxml_version"},
    {&ZarnPreferences::fcpXxmlVersion, "fcpXxml_version"},
    {&ZarnPreferences::exportLeftOrRight, "export_preset_panel_on_right"},
    {&ZarnPreferences::colorCompatibleFCPXML, "color_compatible_fcp_xml"},
    {&ZarnPreferences::exportTimecode, "export_timecode"},
    {&ZarnPreferences::exportTimecodeInt, "export_tcsourceout"},
    {&ZarnPreferences::exportReelName, "export_reelname"},
    {&ZarnPreferences::unsupportedDirectAvidCompressionAccess, "unsupported_direct_avid_compression_access"},
    {&ZarnPreferences::unsupportedCustomDirectAvidCompressionCodecs,
     "unsupported_custom_direct_avid_compression_codecs"},
    {&ZarnPreferences::unsupportedCustomDirectAvidCompressionFrameRates,
     "unsupported_custom_direct_avid_compression_frame_rates"},
    {&ZarnPreferences::unsupportedCustomDirectAvidCompressionSignalRates,
     "unsupported_custom_directAvid_compression_signal_rates"},
    {&ZarnPreferences::unsupportedCustomAvidDnxCompressionFrameRates,
     "unsupported_custom_avid_dnx_compression_frame_rates"},
    {&ZarnPreferences::importGroup, "import"},
    {&ZarnPreferences::importDestination, "import_destination"},
    {&ZarnPreferences::importFPS, "import_fps"},
    {&ZarnPreferences::importTimecode, "import_timecode"},
    {&ZarnPreferences::importTimecodeInt, "import_tcsourceout"},
    {&ZarnPreferences::importSources, "import_sources"},
    {&ZarnPreferences::importSource, "import_source"},
    {&ZarnPreferences::importRelink, "import_relink"},
    {&ZarnPreferences::importPrompt, "import_prompt"},
    {&ZarnPreferences::importCheck3d, "import_check3d"},
    {&ZarnPreferences::autosaveGroup, "autosave"},
    {&ZarnPreferences::enableAutosave, "enabled"},
    {&ZarnPreferences::saveInterval, "save_interval"},
    {&ZarnPreferences::timelineGroup, "timeline"},
    {&ZarnPreferences::thumbnailStyle, "thumbnail_style"},
    {&ZarnPreferences::snappingEnabled, "snapping_enabled"},
    {&ZarnPreferences::externalUiGroup, "external_ui"},
    {&ZarnPreferences::pageCount, "page_count"},
    {&ZarnPreferences::pageNumWithPlaceholder, "page%1"},
    {&ZarnPreferences::sensitivity, "sensitivity"},
    {&ZarnPreferences::euphonixGroup, "euphonix"},
    {&ZarnPreferences::mcColorGroup, "mc_color"},
    {&ZarnPreferences::ballX, "ball_x"},
    {&ZarnPreferences::ballY, "ball_y"},
    {&ZarnPreferences::wheels, "wheels"},
    {&ZarnPreferences::knobs, "knobs"},
    {&ZarnPreferences::knobKeys, "knob_keys"},
    {&ZarnPreferences::buttons, "buttons"},
    {&ZarnPreferences::tangentGroup, "tangent_wave"},
    {&ZarnPreferences::keyboardShortcutsGroup, "keyboard/shortcuts"},
    {&ZarnPreferences::shortcuts, "shortcuts"},
    {&ZarnPreferences::defaultShortcuts, "default_shortcuts"},
    {&ZarnPreferences::snapshotGroup, "snapshot"},
    {&ZarnPreferences::format, "format"},
    {&ZarnPreferences::quality, "quality"},
    {&ZarnPreferences::directory, "directory"},
    {&ZarnPreferences::promptForFilename, "prompt_for_filename"},
    {&ZarnPreferences::useExportPreset, "use_export_preset"},
    {&ZarnPreferences::updateGroup, "UpdateSettings"},
    {&ZarnPreferences::updatesEnabled_key, "updates_enabled"},
    {&ZarnPreferences::interval_key, "update_interval"},
    {&ZarnPreferences::lastUpdate_key, "last_update"},
    {&ZarnPreferences::ignoredVersion_key, "ignored_version"},
    {&ZarnPreferences::firstLaunch_key, "first_launch"},
    {&ZarnPreferences::userAskedAboutUpdates_key, "user_asked_about_updates"},
    {&ZarnPreferences::psLastUpdate_key, "ps_last_update"},
    {&ZarnPreferences::psIgnoredVersion_key, "ps_ignored_version"},
    {&ZarnPreferences::videoPlayerMemoryGroup, "video_player_memory"},
    {&ZarnPreferences::memoryMaxPct, "max_memory_pct"},
    {&ZarnPreferences::imageProcessingGroup, "image_processing"},
    {&ZarnPreferences::simultaneousRenders, "simultaneous_renderers"},
    {&ZarnPreferences::maxMemory, "max_memory_size_bytes"},
    {&ZarnPreferences::maxGpuMemory, "max_gpu_memory_size_bytes"},
    {&ZarnPreferences::openCLEnabled, "open_cl_enabled"},
    {&ZarnPreferences::openCLDeviceCount, "open_cl_device_count"},
    {&ZarnPreferences::openCLDeviceId, "open_cl_device_id"},
    {&ZarnPreferences::openCLDeviceIndex, "open_cl_device_index"},
    {&ZarnPreferences::openCLDeviceName, "open_cl_device_name"},
    {&ZarnPreferences::openCLPlatformName, "open_cl_platform_name"},
    {&ZarnPreferences::cudaEnabled, "cuda_enabled"},
    {&ZarnPreferences::cudaGpuDecodeWarningDisplayed, "cuda_gpu_decode_warning_displayed"},
    {&ZarnPreferences::cudaDeviceCount, "cuda_device_count"},
    {&ZarnPreferences::cudaDeviceId, "cuda_device_id"},
    {&ZarnPreferences::cudaDeviceIndex, "cuda_device_index"},
    {&ZarnPreferences::cudaDeviceName, "cuda_device_name"},
    {&ZarnPreferences::cudaPlatformName, "cuda_platform_name"},
    {&ZarnPreferences::cudaOpenGLDevice, "cuda_opengl_device"},
    {&ZarnPreferences::metalEnabled, "metal_enabled"},
    {&ZarnPreferences::metalDeviceCount, "metal_device_count"},
    {&ZarnPreferences::metalDeviceId, "metal_device_id"},
    {&ZarnPreferences::metalDeviceIndex, "metal_device_index"},
    {&ZarnPreferences::metalDeviceName, "metal_device_name"},
    {&ZarnPreferences::metalPlatformName, "metal_platform_name"},
    {&ZarnPreferences::metalOpenGLDevice, "metal_opengl_device"},
    {&ZarnPreferences::gpuDecodeEnabled, "gpu_decode_enabled"},
    {&ZarnPreferences::gpuOpenGLInteropEnabled, "gpu_opengl_interop_enabled"},
    {&ZarnPreferences::cudaOpenGLInteropEnabled, "cuda_opengl_interop_enabled"},
    {&ZarnPreferences::cpuUsagePercent, "cpu_usage_pct_new"},
    {&ZarnPreferences::akbGroup, "brontal_akb"},
    {&ZarnPreferences::akbUnsharpMaskEnabled, "akb_unsharp_mask_enabled"},
    {&ZarnPreferences::akbUnsharpMaskAmount, "akb_unsharp_mask_amount"},
    {&ZarnPreferences::akbUnsharpMaskRadius, "akb_unsharp_mask_radius"},
    {&ZarnPreferences::akbUnsharpMaskThreshold, "akb_unsharp_mask_threshold"},
    {&ZarnPreferences::akbShowPopup, "akb_show_popup"},
    {&ZarnPreferences::keyboardGroup, "keyboard_group"},
    {&ZarnPreferences::shouldShowKeyboardShortcutDialog, "should_show_keyboard_shortuct_dialog_2"},
    {&ZarnPreferences::analyticsGroup, "analytics"},
    {&ZarnPreferences::askedForConsent, "user_asked_for_analytics_consent"},
    {&ZarnPreferences::analyticsConsentGiven, "analytics_consent_given"},
    {&ZarnPreferences::analyticsClientId, "analytics_client_id"},
};

// One pass over the table checks three things for each row: the exact text, its character range
// and whether the text occurred earlier. The checks are EXPECT, not ASSERT, so one run reports all
// the rows that differ instead of stopping at the first.
TEST(PreferenceKeysTest, TextsAreTheFileFormat)
{
    // Counts the rows of the table, not the constants in the header, so a new constant needs both
    // its own row and a higher number here. The unsigned literal matches the type std::size
    // returns and avoids a signed comparison.
    EXPECT_EQ(std::size(keys), 142u);
    // Holds the texts of the rows already visited, whether they name a group or a key.
    QSet<QString> seen;
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        // Failures name the row counted from one, the same numbering the repeat check uses: index
        // 62 is reported as 63.
        SCOPED_TRACE(i + 1);
        // The comparison is case-sensitive, so "gpuMemoryPerFrame" and "gpumemoryperframe" would
        // differ.
        EXPECT_EQ(*keys[i].constant, QLatin1String(keys[i].text));
        // Plain ASCII only: the INI store would escape anything else.
        for (QChar c : *keys[i].constant)
            EXPECT_LT(c.unicode(), 128);
        // Must be asked before this row's own text is inserted, or every row would look repeated.
        // At row 11 "autosave" is new and the result is false; at row 63 it is found and the
        // result is true. Comparing that with the position fails in both directions: when some
        // other text turns up twice, and when the expected repeat goes away.
        bool const repeated = seen.contains(*keys[i].constant);
        // Only "autosave" is named twice: a key in "vmk" (11) and a group of its own (63).
        EXPECT_EQ(repeated, i + 1 == 63);
        // Inserting "autosave" a second time leaves the set as it was, so the 142 rows end as 141
        // different texts.
        seen.insert(*keys[i].constant);
    }
    // This text is a pattern, not a finished key: arg() puts the page number in place of %1, so 0
    // gives "page0". Losing the placeholder would leave the same text for every page number.
    EXPECT_EQ(ZarnPreferences::pageNumWithPlaceholder.arg(0), QLatin1String("page0"));
}

using PreferenceKeysStoreTest = PreferencesTest;

// "autosave" in "vmk" is the sidecar switch; at the top it is the project autosave group.
TEST_F(PreferenceKeysStoreTest, AutosaveIsAKeyInVmkAndAGroupOfItsOwn)
{
    // The two switches get opposite values, so a class that read the other's entry would show the
    // wrong state below. In the store, "autosave" is thus a plain value inside "vmk" and, at the
    // top level, a group with keys of its own; the full paths keep them apart.
    write({{"vmk/autosave", false}, {"autosave/enabled", true}, {"autosave/save_interval", 9}});
    // Both objects are declared outside the inner block because the checks after it still need
    // them.
    ZarnTovaGeneralSettings general;
    ProjectAutoSaveSettings project;
    {
        // Both classes load through the same store handle, one after the other, so they see the
        // same contents. The handle's scope ends with this block, and the checks that follow use
        // only what the two objects took in.
        auto const settings = store();
        general.loadSettings(*settings);
        project.loadSettings(*settings);
    }
    // False comes from "vmk/autosave"; taking "autosave/enabled" instead would give true.
    EXPECT_FALSE(general.isAutoSaveVmkFilesEnabled());
    // The reverse case: true comes from "autosave/enabled", although the switch in "vmk" is off.
    EXPECT_TRUE(project.enabled);
    // A second key of the top-level group, read back as the number that was written, with no
    // change of unit.
    EXPECT_EQ(project.saveInterval, 9);
}

} // namespace
