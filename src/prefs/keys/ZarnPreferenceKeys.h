#pragma once
// Every group and key name of the preferences store. The texts are the file format: they stay as written,
// spelling included. Groups that one class names itself ("effects", "transcode", "audio", "sdi_out",
// "project_io") are not here. Per-device image-processing keys are prefixes: the device position is
// appended in decimal.
#include <QString>

namespace ZarnPreferences {

inline QString const maxColorCorrectionDisplayUpdatesPerSecond =
    QStringLiteral("max_color_correction_display_updates_per_second");
inline QString const loggingGroup = QStringLiteral("logging");
inline QString const logVerbose = QStringLiteral("verbose");
inline QString const autoFlushLogging = QStringLiteral("autoflush");
inline QString const logTether = QStringLiteral("tether");
inline QString const logGMALUTIPS = QStringLiteral("gmalutips");
inline QString const logCameraDataStream = QStringLiteral("cameradatastream");
inline QString const logRipMemory = QStringLiteral("ripmemory");
inline QString const logGraphNodeProcessing = QStringLiteral("graphnodeprocessing");
inline QString const vmkGroup = QStringLiteral("vmk");
inline QString const autosaveVmk = QStringLiteral("autosave");
inline QString const vmkMasterDir = QStringLiteral("master");
inline QString const playerGroup = QStringLiteral("player");
inline QString const instantaneousFrameRate = QStringLiteral("instantaneous_frame_rate");
inline QString const oldGeneralGroup = QStringLiteral("general");
inline QString const generalGroup = QStringLiteral("general_settings");
inline QString const advancedControls = QStringLiteral("show_advanced_controls");
inline QString const realTimeScopes = QStringLiteral("scopes_real_time");
inline QString const promptForSaveOnExit = QStringLiteral("prompt_save_on_exit");
inline QString const secondMonitorIndex = QStringLiteral("second_monitor_index");
inline QString const colorVersionGroup = QStringLiteral("color_version_settings");
inline QString const colorVersionNewProjectSetting = QStringLiteral("new_project");
inline QString const colorVersionUpgradeProjectSetting = QStringLiteral("upgrade_project");
inline QString const colorVersionLoadClipAsSetting = QStringLiteral("load_clip");
inline QString const monitorSettingsSubGroup = QStringLiteral("monitor_settings");
inline QString const savedMonitorSettingsSubGroup = QStringLiteral("saved_monitor_settings");
inline QString const savedMonitorSettingsNames = QStringLiteral("saved_monitor_settings_names");
inline QString const savedMonitorSettingsName = QStringLiteral("saved_monitor_setting_name");
inline QString const savedMonitorSettingsColorSpace = QStringLiteral("saved_monitor_setting_color_space");
inline QString const savedMonitorSettingsGamma = QStringLiteral("saved_monitor_setting_gamma");
inline QString const savedMonitorSettingsMidGreyNitsPercent =
    QStringLiteral("saved_monitor_setting_mid_grey_nits");
inline QString const savedMonitorSettingsPeakNits = QStringLiteral("saved_monitor_setting_peak_nits");
inline QString const watchdogGroup = QStringLiteral("watchdog");
inline QString const launchWatchdog = QStringLiteral("launch_watchdog");
inline QString const developerGroup = QStringLiteral("developer");
inline QString const gpuMemoryPerFrame = QStringLiteral("gpuMemoryPerFrame");
inline QString const enableDecodeSpeedTest = QStringLiteral("enableDecodeSpeedTest");
inline QString const forcePlayerSimpleMode = QStringLiteral("forcePlayerSimpleMode");
inline QString const exportGroup = QStringLiteral("export");
inline QString const exportPrompt = QStringLiteral("export_prompt");
inline QString const fcp7xmlVersion = QStringLiteral("fcpxml_version");
inline QString const fcpXxmlVersion = QStringLiteral("fcpXxml_version");
inline QString const exportLeftOrRight = QStringLiteral("export_preset_panel_on_right");
inline QString const colorCompatibleFCPXML = QStringLiteral("color_compatible_fcp_xml");
inline QString const exportTimecode = QStringLiteral("export_timecode");
inline QString const exportTimecodeInt = QStringLiteral("export_tcsourceout");
inline QString const exportReelName = QStringLiteral("export_reelname");
inline QString const unsupportedDirectAvidCompressionAccess =
    QStringLiteral("unsupported_direct_avid_compression_access");
inline QString const unsupportedCustomDirectAvidCompressionCodecs =
    QStringLiteral("unsupported_custom_direct_avid_compression_codecs");
inline QString const unsupportedCustomDirectAvidCompressionFrameRates =
    QStringLiteral("unsupported_custom_direct_avid_compression_frame_rates");
inline QString const unsupportedCustomDirectAvidCompressionSignalRates =
    QStringLiteral("unsupported_custom_directAvid_compression_signal_rates");
inline QString const unsupportedCustomAvidDnxCompressionFrameRates =
    QStringLiteral("unsupported_custom_avid_dnx_compression_frame_rates");
inline QString const importGroup = QStringLiteral("import");
inline QString const importDestination = QStringLiteral("import_destination");
inline QString const importFPS = QStringLiteral("import_fps");
inline QString const importTimecode = QStringLiteral("import_timecode");
inline QString const importTimecodeInt = QStringLiteral("import_tcsourceout");
// Set once the user has chosen how source outs count; older stores wrote the default without a choice.
inline QString const importTimecodeIntChosen = QStringLiteral("import_tcsourceout_chosen");
inline QString const importSources = QStringLiteral("import_sources");
inline QString const importSource = QStringLiteral("import_source");
inline QString const importRelink = QStringLiteral("import_relink");
inline QString const importPrompt = QStringLiteral("import_prompt");
inline QString const importCheck3d = QStringLiteral("import_check3d");
inline QString const autosaveGroup = QStringLiteral("autosave");
inline QString const enableAutosave = QStringLiteral("enabled");
inline QString const saveInterval = QStringLiteral("save_interval");
inline QString const timelineGroup = QStringLiteral("timeline");
inline QString const thumbnailStyle = QStringLiteral("thumbnail_style");
inline QString const snappingEnabled = QStringLiteral("snapping_enabled");
inline QString const externalUiGroup = QStringLiteral("external_ui");
inline QString const pageCount = QStringLiteral("page_count");
inline QString const pageNumWithPlaceholder = QStringLiteral("page%1");
inline QString const sensitivity = QStringLiteral("sensitivity");
inline QString const euphonixGroup = QStringLiteral("euphonix");
inline QString const mcColorGroup = QStringLiteral("mc_color");
inline QString const ballX = QStringLiteral("ball_x");
inline QString const ballY = QStringLiteral("ball_y");
inline QString const wheels = QStringLiteral("wheels");
inline QString const knobs = QStringLiteral("knobs");
inline QString const knobKeys = QStringLiteral("knob_keys");
inline QString const buttons = QStringLiteral("buttons");
inline QString const tangentGroup = QStringLiteral("tangent_wave");
inline QString const keyboardShortcutsGroup = QStringLiteral("keyboard/shortcuts");
inline QString const shortcuts = QStringLiteral("shortcuts");
inline QString const defaultShortcuts = QStringLiteral("default_shortcuts");
inline QString const snapshotGroup = QStringLiteral("snapshot");
inline QString const format = QStringLiteral("format");
inline QString const quality = QStringLiteral("quality");
inline QString const directory = QStringLiteral("directory");
inline QString const promptForFilename = QStringLiteral("prompt_for_filename");
inline QString const useExportPreset = QStringLiteral("use_export_preset");
inline QString const updateGroup = QStringLiteral("UpdateSettings");
inline QString const updatesEnabled_key = QStringLiteral("updates_enabled");
inline QString const interval_key = QStringLiteral("update_interval");
inline QString const lastUpdate_key = QStringLiteral("last_update");
inline QString const ignoredVersion_key = QStringLiteral("ignored_version");
inline QString const firstLaunch_key = QStringLiteral("first_launch");
inline QString const userAskedAboutUpdates_key = QStringLiteral("user_asked_about_updates");
inline QString const psLastUpdate_key = QStringLiteral("ps_last_update");
// The download server of the update feed, the web-service host and the key that signs what either
// serves (an Ed25519 public key, Base64 of its 32 raw bytes). Empty by default: no feed, no downloads.
inline QString const updateFeedHost_key = QStringLiteral("update_feed_host");
inline QString const webServiceHost_key = QStringLiteral("web_service_host");
inline QString const updateSigningKey_key = QStringLiteral("update_signing_key");
// The web service's software id of the playback-format encoder plug-in, and the maker's name shown as its
// author.
inline QString const encoderPluginGuid_key = QStringLiteral("encoder_plugin_guid");
inline QString const makerName_key = QStringLiteral("maker_name");
inline QString const psIgnoredVersion_key = QStringLiteral("ps_ignored_version");
inline QString const videoPlayerMemoryGroup = QStringLiteral("video_player_memory");
inline QString const memoryMaxPct = QStringLiteral("max_memory_pct");
inline QString const imageProcessingGroup = QStringLiteral("image_processing");
inline QString const simultaneousRenders = QStringLiteral("simultaneous_renderers");
inline QString const maxMemory = QStringLiteral("max_memory_size_bytes");
inline QString const maxGpuMemory = QStringLiteral("max_gpu_memory_size_bytes");
inline QString const openCLEnabled = QStringLiteral("open_cl_enabled");
inline QString const openCLDeviceCount = QStringLiteral("open_cl_device_count");
inline QString const openCLDeviceId = QStringLiteral("open_cl_device_id");
inline QString const openCLDeviceIndex = QStringLiteral("open_cl_device_index");
inline QString const openCLDeviceName = QStringLiteral("open_cl_device_name");
inline QString const openCLPlatformName = QStringLiteral("open_cl_platform_name");
inline QString const cudaEnabled = QStringLiteral("cuda_enabled");
inline QString const cudaGpuDecodeWarningDisplayed = QStringLiteral("cuda_gpu_decode_warning_displayed");
inline QString const cudaDeviceCount = QStringLiteral("cuda_device_count");
inline QString const cudaDeviceId = QStringLiteral("cuda_device_id");
inline QString const cudaDeviceIndex = QStringLiteral("cuda_device_index");
inline QString const cudaDeviceName = QStringLiteral("cuda_device_name");
inline QString const cudaPlatformName = QStringLiteral("cuda_platform_name");
inline QString const cudaOpenGLDevice = QStringLiteral("cuda_opengl_device");
inline QString const metalEnabled = QStringLiteral("metal_enabled");
inline QString const metalDeviceCount = QStringLiteral("metal_device_count");
inline QString const metalDeviceId = QStringLiteral("metal_device_id");
inline QString const metalDeviceIndex = QStringLiteral("metal_device_index");
inline QString const metalDeviceName = QStringLiteral("metal_device_name");
inline QString const metalPlatformName = QStringLiteral("metal_platform_name");
inline QString const metalOpenGLDevice = QStringLiteral("metal_opengl_device");
inline QString const gpuDecodeEnabled = QStringLiteral("gpu_decode_enabled");
inline QString const gpuOpenGLInteropEnabled = QStringLiteral("gpu_opengl_interop_enabled");
inline QString const cudaOpenGLInteropEnabled = QStringLiteral("cuda_opengl_interop_enabled");
inline QString const cpuUsagePercent = QStringLiteral("cpu_usage_pct_new");
inline QString const akbGroup = QStringLiteral("brontal_akb");
inline QString const akbUnsharpMaskEnabled = QStringLiteral("akb_unsharp_mask_enabled");
inline QString const akbUnsharpMaskAmount = QStringLiteral("akb_unsharp_mask_amount");
inline QString const akbUnsharpMaskRadius = QStringLiteral("akb_unsharp_mask_radius");
inline QString const akbUnsharpMaskThreshold = QStringLiteral("akb_unsharp_mask_threshold");
inline QString const akbShowPopup = QStringLiteral("akb_show_popup");
inline QString const keyboardGroup = QStringLiteral("keyboard_group");
inline QString const shouldShowKeyboardShortcutDialog =
    QStringLiteral("should_show_keyboard_shortuct_dialog_2");
inline QString const analyticsGroup = QStringLiteral("analytics");
inline QString const askedForConsent = QStringLiteral("user_asked_for_analytics_consent");
inline QString const analyticsConsentGiven = QStringLiteral("analytics_consent_given");
inline QString const analyticsClientId = QStringLiteral("analytics_client_id");

} // namespace ZarnPreferences
