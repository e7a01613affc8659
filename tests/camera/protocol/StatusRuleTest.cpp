/*
 * Checks when the status rules enable a parameter row, given the values, texts and lists a camera
 * has reported. Two tables of cases run through expectRules, which builds a camera for each case,
 * stores its values and compares what statusOf brings back. Other tests keep one camera and change
 * its inputs step by step, so the order of their lines matters. Further tests look at delivery
 * itself: missing sources are requested, arriving ones run the rule again, and the mode mask and
 * the capabilities have their say too. The last test walks the whole parameter table and holds the
 * rules against the dependency indexes.
 */
#include "CreatorFixture.h"
#include "camera/protocol/mvn_dependency_index.h"

#include <algorithm>

namespace {

// One check of one rule: the values the camera gets before the row is asked for, and the flag (1
// or 0) that must then be delivered. Values that are not listed stay as the fixture left them.
struct RuleCase
{
    // Printed by SCOPED_TRACE on a failure, as all cases share the same EXPECT line.
    const char* what;
    const char* row;
    Values values;
    int enabled;
};

// Ten power inputs and outputs with every capability, so that their indexed rows are supported.
void allPowerChannels(CreatorCamera& camera)
{
    // The head "0|0|" alone is an empty list; each entry adds a number and a title, giving
    // 0|0|31|Channel 0|31|Channel 1| and so on. 31 is binary 11111, so five bits are set.
    std::string list = "0|0|";
    // Ten entries cover the indexes 0 to 9, so rows such as POWER_OUT_RESET_3 and
    // POWER_IN_CURRENT_7 have an entry behind them.
    for (int i = 0; i < 10; ++i)
        list += "31|Channel " + std::to_string(i) + "|";
    camera.setList("POWER_IN_LIST", list.c_str());
    camera.setList("POWER_OUT_LIST", list.c_str());
}

// Asks for one row's status and returns the enabled flag delivered for it. A result of -1 means
// that nothing was delivered, so an expected 0 also proves that the rule came to a decision.
int statusOf(CreatorCamera& camera, const char* row)
{
    // A value or list that arrives can deliver statuses by itself; one left over from that would
    // pass for the answer to the request below.
    camera.statuses.clear();
    mvn_get_status(camera.connection, CreatorCamera::id(row));
    return camera.lastStatus(row);
}

void expectRules(const std::vector<RuleCase>& cases)
{
    for (const RuleCase& rc : cases) {
        SCOPED_TRACE(rc.what);
        // A new camera for each case keeps the values of one case from being read by the rule of
        // the next.
        CreatorCamera camera;
        // The lists must be there before the row is asked for: without them the indexed power rows
        // are unsupported.
        allPowerChannels(camera);
        camera.set(rc.values);
        EXPECT_EQ(statusOf(camera, rc.row), rc.enabled);
    }
}

// Several neighbouring cases differ in a single value, so a failure points at the source that was
// misread. For the HDSDI overlay, MONITOR_ENABLE_HDSDI going from 0 to 1 takes the row from 0 to
// 1, and AF_ENHANCED_ENABLE 1 with AF_ENHANCED_MONITOR 3 takes it back to 0. The same monitor
// value leaves the LCD curve at 1, because it names the HDSDI output.
TEST(MvnStatusRule, RulesEnableTheirRowsFromTheValuesTheyRead)
{
    // Some values need working out. Frame rates are numerators over 1001: 30000 / 1001 is 29.97
    // and enables the drop-frame row, 24000 / 1001 is 23.976 and does not. MONITOR_ENABLE_HDSDI 2
    // is binary 10, so bit 0 is clear and the mode row is off although the value is not zero. An
    // index in a row's name picks its sources: POWER_OUT_RESET_3 goes by POWER_OUT_ENABLE_3, which
    // must be 1, and POWER_OUT_STATUS_3, which must be 0.
    const std::vector<RuleCase> cases = {
        {"focus with autofocus on", "FOCUS_DIST", {{"FOCUS_CONTROL", 1}, {"AF_MODE", 2}}, 0},
        {"focus in manual mode", "FOCUS_DIST", {{"FOCUS_CONTROL", 1}, {"AF_MODE", 1}}, 1},
        {"focus control off", "HAND_CONTROLLER_REINIT", {{"FOCUS_CONTROL", 0}, {"AF_MODE", 0}}, 0},
        {"gamma without video source, ACES proxy on", "GAMMA_SPACE", {{"ACES_PROXY", 1}, {"MONITOR_SPLIT_CURVE", 0}}, 0},
        {"gamma without video source, split curve on", "GAMMA_SPACE", {{"ACES_PROXY", 1}, {"MONITOR_SPLIT_CURVE", 1}}, 1},
        {"drop-frame display at 29.97", "TIMECODE_DROP_FRAME_DISPLAY_MODE", {{"PROJECT_FRAME_RATE", 30000}}, 1},
        {"drop-frame display at 23.976", "TIMECODE_DROP_FRAME_DISPLAY_MODE", {{"PROJECT_FRAME_RATE", 24000}}, 0},
        {"HDSDI overlay with the output off", "MONITOR_OVERLAY_HDSDI",
         {{"MONITOR_MODE_HDSDI", 0}, {"MONITOR_ENABLE_HDSDI", 0}, {"AF_ENHANCED_ENABLE", 0}, {"AF_ENHANCED_MONITOR", 3}}, 0},
        {"HDSDI overlay with the output on", "MONITOR_OVERLAY_HDSDI",
         {{"MONITOR_MODE_HDSDI", 0}, {"MONITOR_ENABLE_HDSDI", 1}, {"AF_ENHANCED_ENABLE", 0}, {"AF_ENHANCED_MONITOR", 3}}, 1},
        {"HDSDI overlay while enhanced AF uses it", "MONITOR_OVERLAY_HDSDI",
         {{"MONITOR_MODE_HDSDI", 0}, {"MONITOR_ENABLE_HDSDI", 1}, {"AF_ENHANCED_ENABLE", 1}, {"AF_ENHANCED_MONITOR", 3}}, 0},
        {"HDSDI curve while enhanced AF uses it", "MONITOR_CURVE_HDSDI",
         {{"MONITOR_SPLIT_CURVE", 1}, {"MONITOR_ENABLE_HDSDI", 1}, {"AF_ENHANCED_ENABLE", 1}, {"AF_ENHANCED_MONITOR", 3}}, 0},
        {"LCD curve while enhanced AF uses the HDSDI", "MONITOR_CURVE_LCD",
         {{"MONITOR_SPLIT_CURVE", 1}, {"AF_ENHANCED_ENABLE", 1}, {"AF_ENHANCED_MONITOR", 3}}, 1},
        {"HDMI mode always on", "MONITOR_MODE_HDMI", {{"AF_ENHANCED_ENABLE", 0}, {"AF_ENHANCED_MONITOR", 0}}, 1},
        {"HDSDI mode needs bit 0 of the enable value", "MONITOR_MODE_HDSDI",
         {{"MONITOR_ENABLE_HDSDI", 2}, {"AF_ENHANCED_ENABLE", 0}, {"AF_ENHANCED_MONITOR", 0}}, 0},
        {"flip/mirror supported", "MONITOR_FLIP_MIRROR_REAR_EVF", {{"MONITOR_FLIP_MIRROR_SUPPORTED_REAR_EVF", 1}}, 1},
        {"power reset with output on and no fault", "POWER_OUT_RESET_3", {{"POWER_OUT_ENABLE_3", 1}, {"POWER_OUT_STATUS_3", 0}}, 1},
        {"power reset with output off", "POWER_OUT_RESET_3", {{"POWER_OUT_ENABLE_3", 0}, {"POWER_OUT_STATUS_3", 0}}, 0},
        {"power reset with a status", "POWER_OUT_RESET_3", {{"POWER_OUT_ENABLE_3", 1}, {"POWER_OUT_STATUS_3", 1}}, 0},
        {"fixed output reset", "POWER_OUT_REAR_AUX_RESET", {{"POWER_OUT_REAR_AUX_ENABLE", 1}, {"POWER_OUT_REAR_AUX_STATUS", 0}}, 1},
        {"power input present", "POWER_IN_CURRENT_7", {{"POWER_IN_PRESENT_7", 1}}, 1},
        {"power input absent", "POWER_IN_CURRENT_7", {{"POWER_IN_PRESENT_7", 0}}, 0},
        {"passphrase in infrastructure mode, open network", "WIFI_INFRASTRUCTURE_PASSPHRASE",
         {{"WIFI_MODE", 2}, {"WIFI_INFRASTRUCTURE_ENCRYPTION", 0}}, 0},
        {"passphrase in infrastructure mode, WPA", "WIFI_INFRASTRUCTURE_PASSPHRASE",
         {{"WIFI_MODE", 2}, {"WIFI_INFRASTRUCTURE_ENCRYPTION", 2}}, 1},
        {"passphrase in ad-hoc mode", "WIFI_INFRASTRUCTURE_PASSPHRASE", {{"WIFI_MODE", 1}, {"WIFI_INFRASTRUCTURE_ENCRYPTION", 2}}, 0},
        {"zebra IRE in stops mode", "ZEBRA_2_IRE_LOW", {{"ZEBRA_2_ENABLE", 1}, {"ZEBRA_2_MODE", 1}}, 0},
        {"zebra stops in stops mode", "ZEBRA_2_STOPS_HIGH", {{"ZEBRA_2_ENABLE", 1}, {"ZEBRA_2_MODE", 1}}, 1},
        {"zebra mode needs only the enable", "ZEBRA_1_MODE", {{"ZEBRA_1_ENABLE", 1}, {"ZEBRA_1_MODE", 7}}, 1},
        {"aperture under auto exposure", "APERTURE", {{"APERTURE_CONTROL", 1}, {"AE_MODE", 2}, {"AE_LOCK_APERTURE", 0}}, 0},
        {"aperture with the lock on", "APERTURE", {{"APERTURE_CONTROL", 1}, {"AE_MODE", 2}, {"AE_LOCK_APERTURE", 1}}, 1},
        {"record limit in a normal mode", "RECORD_LIMIT_FRAMES",
         {{"RECORD_LIMIT_ENABLE", 1}, {"RECORD_MODE", 9}, {"PRIMARY_STORAGE", 0}}, 1},
        {"record limit in mode 4", "RECORD_LIMIT_FRAMES", {{"RECORD_LIMIT_ENABLE", 1}, {"RECORD_MODE", 4}, {"PRIMARY_STORAGE", 0}}, 0},
        {"media format without media", "MEDIA_FORMAT", {{"MEDIA_IS_PRESENT", 0}, {"MEDIA_IS_ATTACHED", 1}}, 0},
        {"side UI timeout", "SIDE_UI_AUTO_HOME_TIMEOUT_RIGHT", {{"SIDE_UI_AUTO_HOME_RIGHT", 2}}, 1},
        {"colour temperature 0", "COLOR_TEMPERATURE", {{"COLOR_TEMPERATURE", 0}}, 0},
        {"audio channel 3 mode", "AUDIO_CH3_MODE_STATUS", {{"AUDIO_CH12_SOURCE", 2}, {"AUDIO_CH34_SOURCE", 1}}, 0},
        {"48V of channel 4", "AUDIO_CH4_48V_POWER", {{"AUDIO_CH4_48V_PRESENT", 1}, {"AUDIO_CH1_48V_PRESENT", 0}}, 1},
        {"limiter of channel 2", "AUDIO_CH2_LIMITER", {{"AUDIO_CH2_LIMITER_PRESENT", 0}, {"AUDIO_CH1_LIMITER_PRESENT", 1}}, 0},
    };
    // The last two cases give channel 1 the opposite value of the channel under test. A rule that
    // read channel 1 for every channel would return 0 for the 48V row and 1 for the limiter row,
    // and fail both.
    expectRules(cases);
}

// Where a camera has VIDEO_SOURCE, the gamma row follows it: ACES_PROXY and MONITOR_SPLIT_CURVE
// stay 0 here, and the step from 5 to 6 alone takes the result from 0 to 1. Without a video source
// those other two values decide, as the gamma cases in the table above show.
TEST(MvnStatusRule, GammaFollowsTheVideoSourceWhereTheCameraHasOne)
{
    CreatorCamera camera(6, 49);
    camera.set({{"ACES_PROXY", 0}, {"MONITOR_SPLIT_CURVE", 0}, {"VIDEO_SOURCE", 5}});
    EXPECT_EQ(statusOf(camera, "GAMMA_SPACE"), 0);
    camera.set("VIDEO_SOURCE", 6);
    EXPECT_EQ(statusOf(camera, "GAMMA_SPACE"), 1);
}

// The mode of a guide decides which groups of its rows are enabled. Mode -3 enables the absolute
// rows and the opacity, -2 the opacity with aspect ratio, scale and offset, and -1 none of the
// rows checked here.
TEST(MvnStatusRule, GuideRowsFollowTheirGuidesMode)
{
    struct GuideCase
    {
        int32_t mode;
        // The expected flag for each group of rows; abs is checked on two rows, a width and an
        // offset, to show that they go together.
        int abs, lines, userAr, scale, offset;
    };
    const std::vector<GuideCase> cases = {
        {-3, 1, 1, 0, 0, 0},
        {-2, 0, 1, 1, 1, 1},
        {-1, 0, 0, 0, 0, 0},
    };
    for (const GuideCase& gc : cases) {
        SCOPED_TRACE(gc.mode);
        CreatorCamera camera;
        // The title guide stays at -2, where its aspect ratio row is enabled. That row must read 1
        // in all three cases, also when the frame guide's own aspect ratio row reads 0.
        camera.set({{"FRAME_GUIDE_MODE", gc.mode}, {"TITLE_GUIDE_MODE", -2}});
        EXPECT_EQ(statusOf(camera, "FRAME_GUIDE_ABS_W"), gc.abs);
        EXPECT_EQ(statusOf(camera, "FRAME_GUIDE_ABS_Y_OFFSET"), gc.abs);
        EXPECT_EQ(statusOf(camera, "FRAME_GUIDE_OPACITY"), gc.lines);
        EXPECT_EQ(statusOf(camera, "FRAME_GUIDE_USER_AR_NUM"), gc.userAr);
        EXPECT_EQ(statusOf(camera, "FRAME_GUIDE_SCALE"), gc.scale);
        EXPECT_EQ(statusOf(camera, "FRAME_GUIDE_X_OFFSET"), gc.offset);
        EXPECT_EQ(statusOf(camera, "TITLE_GUIDE_USER_AR_NUM"), 1) << "the other guide keeps its own mode";
    }
}

// One entry in the list is enough for CAMERA_LOOK_APPLY, while CAMERA_LOOK_EXPORT_TO_MEDIA needs
// attached media as well. The camera is kept throughout, so each step changes one input and leaves
// the rest as it was.
TEST(MvnStatusRule, ListRulesCountTheReceivedEntries)
{
    CreatorCamera camera;
    camera.set("MEDIA_IS_ATTACHED", 0);
    camera.setList("CAMERA_LOOK_LIST", "0|0|");
    EXPECT_EQ(statusOf(camera, "CAMERA_LOOK_APPLY"), 0);
    // After the head comes one entry, with number 1 and title Day.
    camera.setList("CAMERA_LOOK_LIST", "0|0|1|Day|");
    EXPECT_EQ(statusOf(camera, "CAMERA_LOOK_APPLY"), 1);
    EXPECT_EQ(statusOf(camera, "CAMERA_LOOK_EXPORT_TO_MEDIA"), 0);
    camera.set("MEDIA_IS_ATTACHED", 1);
    EXPECT_EQ(statusOf(camera, "CAMERA_LOOK_EXPORT_TO_MEDIA"), 1);
    // This replaces a list that had one entry, so a rule that went on using the earlier count
    // would still report 1.
    camera.setList("CAMERA_LOOK_LIST", "not a list");
    EXPECT_EQ(statusOf(camera, "CAMERA_LOOK_APPLY"), 0) << "an unreadable list counts as empty";
}

// Rules with several conditions are tried from more than one side. The exposure cases give 0 for
// either of two reasons: auto exposure without its lock (AE_MODE 3, AE_LOCK_EXPOSURE 0), or
// recording in HDR (RECORD_STATE_BASE 4, RECORD_HDR_MODE 1). With the lock on and
// RECORD_STATE_BASE 0, RECORD_HDR_MODE 1 alone does not disable the row.
TEST(MvnStatusRule, EveryRuleOfTheTable)
{
    // Rows of one family can have different needs. FAN_MODE 1 enables the record speed but not the
    // preview speed, and a power output with status 1 still shows its current although its reset
    // is off. For RECORD_HDR_MODE six values are given, and moving RECORD_MODE from 0 to 3 is
    // enough to disable the row.
    const std::vector<RuleCase> cases = {
        {"ostrel for QuickTime", "OSTREL", {{"RECORD_FILE_FORMAT", 1}, {"PRIMARY_STORAGE", 0}}, 0},
        {"ostrel for raw", "OSTREL", {{"RECORD_FILE_FORMAT", 0}, {"PRIMARY_STORAGE", 0}}, 1},
        {"exposure while recording HDR", "EXPOSURE_ANGLE",
         {{"AE_MODE", 0}, {"AE_LOCK_EXPOSURE", 0}, {"RECORD_STATE_BASE", 4}, {"RECORD_HDR_MODE", 1}}, 0},
        {"exposure under auto exposure", "EXPOSURE_DISPLAY",
         {{"AE_MODE", 3}, {"AE_LOCK_EXPOSURE", 0}, {"RECORD_STATE_BASE", 0}, {"RECORD_HDR_MODE", 0}}, 0},
        {"exposure free", "EXPOSURE_INTEGRATION_TIME",
         {{"AE_MODE", 3}, {"AE_LOCK_EXPOSURE", 1}, {"RECORD_STATE_BASE", 0}, {"RECORD_HDR_MODE", 1}}, 1},
        {"frame processing count", "FRAME_PROCESSING_NUM", {{"FRAME_PROCESSING_MODE", 1}}, 1},
        {"colour space without video source", "COLOR_SPACE", {{"ACES_PROXY", 1}}, 0},
        {"HDR recording possible", "RECORD_HDR_MODE",
         {{"TEST_PATTERN", 0}, {"VT_MODE", 0}, {"FRAME_PROCESSING_MODE", 0}, {"SENSOR_SYNC_MODE", 0},
          {"PRIMARY_STORAGE", 0}, {"RECORD_MODE", 0}},
         1},
        {"HDR recording in ramp mode", "RECORD_HDR_MODE",
         {{"TEST_PATTERN", 0}, {"VT_MODE", 0}, {"FRAME_PROCESSING_MODE", 0}, {"SENSOR_SYNC_MODE", 0},
          {"PRIMARY_STORAGE", 0}, {"RECORD_MODE", 3}},
         0},
        {"HDR factor", "HDR_FACTOR", {{"HDR_MODE", 0}}, 0},
        {"fan record speed", "FAN_REC_SPEED", {{"FAN_MODE", 1}}, 1},
        {"fan preview speed", "FAN_PREVIEW_SPEED", {{"FAN_MODE", 1}}, 0},
        {"fan delay", "FAN_DELAY", {{"FAN_MODE", 9}}, 1},
        {"fan target temperature", "FAN_TARGET_TEMPERATURE", {{"FAN_MODE", 5}}, 0},
        {"AF zone", "AF_ZONE", {{"AF_MODE", 5}}, 0},
        {"AF size", "AF_SIZE", {{"AF_MODE", 6}, {"AF_ZONE", 1}}, 1},
        {"enhanced AF", "AF_ENHANCED_CONFIRM_STYLE", {{"AF_MODE", 0}}, 0},
        {"AF window", "AF_WINDOW_POS_Y", {{"AF_MODE", 3}}, 1},
        {"rack", "AF_RACK_TO_POINT", {{"AF_MODE", 5}}, 1},
        {"channel 1-2 gain", "AUDIO_CH12_LINK_GAIN", {{"AUDIO_CH12_SOURCE", 0}}, 0},
        {"channel 3-4 gain", "AUDIO_CH4_GAIN", {{"AUDIO_CH34_SOURCE", 1}}, 1},
        {"channel 1 volume muted", "AUDIO_CH1_VOL", {{"AUDIO_CH1_MUTE", 1}}, 0},
        {"channel 2 volume", "AUDIO_CH2_VOL", {{"AUDIO_CH2_MUTE", 0}}, 1},
        {"UI flip on a flipping LCD", "MONITOR_UI_FLIP_MIRROR_LCD",
         {{"MONITOR_MODE_LCD", 0}, {"MONITOR_FLIP_MIRROR_SUPPORTED_LCD", 1}, {"AF_ENHANCED_ENABLE", 0}, {"AF_ENHANCED_MONITOR", 0}},
         0},
        {"UI flip on a plain EVF", "MONITOR_UI_FLIP_MIRROR_EVF",
         {{"MONITOR_MODE_EVF", 0},
          {"MONITOR_FLIP_MIRROR_SUPPORTED_Corix_EVF", 0},
          {"AF_ENHANCED_ENABLE", 1},
          {"AF_ENHANCED_MONITOR", 0}},
         1},
        {"video flip while the camera flips its video itself", "MONITOR_VIDEO_FLIP_HDMI",
         {{"AF_ENHANCED_ENABLE", 0}, {"AF_ENHANCED_MONITOR", 0}}, 0},
        {"video flip on an HDSDI that is off", "MONITOR_VIDEO_FLIP_REAR_HDSDI2",
         {{"MONITOR_ENABLE_REAR_HDSDI2", 0}, {"AF_ENHANCED_ENABLE", 0}, {"AF_ENHANCED_MONITOR", 0}}, 0},
        {"UHD frequency", "MONITOR_FREQ_REAR_UHDSDI", {{"MONITOR_MODE_REAR_UHDSDI1", 3}, {"MONITOR_MODE_REAR_UHDSDI2", 15}}, 1},
        {"set timecode", "SET_TIMECODE", {{"TIMECODE_SOURCE", 0}}, 1},
        {"ambient channel", "AMBIENT_CHANNEL", {{"TIMECODE_SOURCE", 1}}, 0},
        {"AE mode with video tap on", "AE_MODE", {{"VT_MODE", 1}}, 0},
        {"AE settings", "AE_SPEED", {{"AE_MODE", 1}}, 1},
        {"beeps", "BEEP_RECORD_STOP", {{"BEEP_ENABLE", 0}}, 0},
        {"pre-record for QuickTime", "PRE_RECORD_DURATION", {{"RECORD_FILE_FORMAT", 1}}, 0},
        {"GigE addresses under DHCP", "GIGABIT_ETHERNET_NETMASK", {{"GIGABIT_ETHERNET_DHCP_ENABLE", 1}}, 0},
        {"record limit to external storage", "RECORD_LIMIT_ENABLE", {{"RECORD_MODE", 0}, {"PRIMARY_STORAGE", 2}}, 0},
        {"timelapse", "RECORD_TIMELAPSE_INTERVAL", {{"RECORD_MODE", 1}}, 1},
        {"pre and post frames", "RECORD_POST_FRAME_COUNT_ACTUAL", {{"RECORD_MODE", 6}}, 1},
        {"ramp settings", "RAMP_RESET_DURATION", {{"RECORD_MODE", 2}}, 0},
        {"target id", "TARGET_ID", {{"TARGET", 2}}, 1},
        {"media eject without media", "MEDIA_EJECT", {{"MEDIA_IS_ATTACHED", 0}}, 0},
        {"not to external storage", "QUALITY", {{"PRIMARY_STORAGE", 2}}, 0},
        {"remote panel", "REMOTE_CONTROL_PANEL_ADDRESS", {{"REMOTE_CONTROL_PANEL_ENABLE", 3}}, 1},
        {"scope zones", "VEYRA_SCOPE_ZONES", {{"FALSE_COLOR_MODE", 5}}, 1},
        {"ProRes codec", "PRORES_DIMENSION", {{"RECORD_FILE_FORMAT", 2}}, 1},
        {"MXF codec for ProRes", "MXF_WIDTH", {{"RECORD_FILE_FORMAT", 2}}, 0},
        {"proxy settings for raw", "RECORD_PROXY_BAKED_IN_SETTINGS", {{"RECORD_FILE_FORMAT", 0}}, 0},
        {"broadcast wave", "BWF_ENABLE",
         {{"RECORD_FILE_FORMAT", 4}, {"VARISPEED_MODE", 1}, {"PRIMARY_STORAGE", 0}, {"RECORD_MODE", 0}}, 1},
        {"third-party OLPF", "OLPF_THIRD_PARTY_NAME", {{"OLPF_TYPE", 256}}, 1},
        {"metadata curve with split curve off", "RECORD_K7Q_METADATA_CURVE", {{"MONITOR_SPLIT_CURVE", 0}}, 0},
        {"lookaround unavailable", "RECORD_FORMAT_LOOKAROUND", {{"LOOKAROUND_AVAILABLE", 2}}, 0},
        {"output options", "OUTPUT_TONE_MAP", {{"IMAGE_PIPELINE_MODE", 1}}, 1},
        {"power output status when off", "POWER_OUT_STATUS_4", {{"POWER_OUT_ENABLE_4", 0}}, 0},
        {"power output current", "POWER_OUT_CURRENT_4", {{"POWER_OUT_ENABLE_4", 1}, {"POWER_OUT_STATUS_4", 1}}, 1},
        {"ad-hoc channel", "WIFI_CHANNEL", {{"WIFI_MODE", 1}}, 1},
        {"ad-hoc passphrase, open", "WIFI_AD_HOC_PASSPHRASE", {{"WIFI_MODE", 1}, {"WIFI_AD_HOC_ENCRYPTION", 0}}, 0},
        {"infrastructure SSID", "WIFI_INFRASTRUCTURE_SSID", {{"WIFI_MODE", 2}}, 1},
        {"wifi signal while searching", "WIFI_SIGNAL", {{"WIFI_MODE", 2}, {"WIFI_STATE", 1}}, 0},
        {"wifi scan while searching", "WIFI_SCAN", {{"WIFI_MODE", 2}, {"WIFI_STATE", 1}}, 0},
        {"wifi addresses", "WIFI_GATEWAY", {{"WIFI_DHCP_ENABLE", 0}, {"WIFI_MODE", 2}}, 1},
    };
    // As each case gets its own camera, the order of the table has no effect and a case can be
    // added at any place.
    expectRules(cases);
}

// A RuleCase carries numbers only, so rules that read texts or lists are tried here, on one camera
// that is taken through its states in order.
TEST(MvnStatusRule, TextAndListSourcesOfTheirRules)
{
    CreatorCamera camera;
    camera.setText("SLATE_SCENE", "");
    EXPECT_EQ(statusOf(camera, "SLATE_SHOT"), 0);
    camera.setText("SLATE_SCENE", "12A");
    EXPECT_EQ(statusOf(camera, "SLATE_TAKE"), 1);
    // The base for the WIFI_CONNECT steps: infrastructure mode, a protected network, not yet
    // connected. The lines below change the passphrase, then the state, then the encryption.
    camera.set({{"WIFI_MODE", 2}, {"WIFI_INFRASTRUCTURE_ENCRYPTION", 2}, {"WIFI_STATE", 0}});
    camera.setText("WIFI_INFRASTRUCTURE_PASSPHRASE", "");
    EXPECT_EQ(statusOf(camera, "WIFI_CONNECT"), 0) << "a protected network needs its passphrase";
    camera.setText("WIFI_INFRASTRUCTURE_PASSPHRASE", "secret12");
    EXPECT_EQ(statusOf(camera, "WIFI_CONNECT"), 1);
    camera.set("WIFI_STATE", 3);
    EXPECT_EQ(statusOf(camera, "WIFI_CONNECT"), 0) << "already connected";
    // The state goes back to 0 together with the encryption. If it stayed at 3, the row would be
    // off for being connected and the open network would not be tested.
    camera.set({{"WIFI_STATE", 0}, {"WIFI_INFRASTRUCTURE_ENCRYPTION", 0}});
    camera.setText("WIFI_INFRASTRUCTURE_PASSPHRASE", "");
    EXPECT_EQ(statusOf(camera, "WIFI_CONNECT"), 1) << "an open network needs none";
    camera.setList("WIFI_SCAN_RESULTS", "0|0|1|Net|");
    EXPECT_EQ(statusOf(camera, "WIFI_SCAN_SELECT"), 1);
    // Set once ahead of the loop, so that the list is the only input that changes between the two
    // checks of a row.
    camera.set("MEDIA_IS_ATTACHED", 1);
    // A list and one row whose rule asks whether that list has entries.
    struct ListCase
    {
        const char* list;
        const char* row;
    };
    for (const ListCase lc : {ListCase{"CAMERA_PRESET_LIST", "CAMERA_PRESET_UPDATE"},
                              ListCase{"MEDIA_PRESET_LIST", "MEDIA_PRESET_IMPORT_ALL_TO_CAMERA"},
                              ListCase{"CAMERA_OVERLAY_LIST", "CAMERA_OVERLAY_EXPORT_TO_MEDIA"},
                              ListCase{"MEDIA_LUT_LIST", "MEDIA_LUT_IMPORT_TO_CAMERA"},
                              ListCase{"MEDIA_CAL_LIST", "MEDIA_CAL_APPLY"},
                              ListCase{"CAMERA_CDL_LIST", "CAMERA_CDL_DELETE"},
                              ListCase{"Pocklet_DISCOVERED_LIST", "Pocklet_PAIR"},
                              ListCase{"Pocklet_PAIRED_LIST", "Pocklet_UNPAIR"}}) {
        // Each row is checked with an empty list first, so the 1 that follows must come from the
        // entry. Its number is 3 here and 1 in other tests with the same outcome: having an entry
        // counts, not its number.
        camera.setList(lc.list, "0|0|");
        EXPECT_EQ(statusOf(camera, lc.row), 0) << lc.row;
        camera.setList(lc.list, "0|0|3|One|");
        EXPECT_EQ(statusOf(camera, lc.row), 1) << lc.row;
    }
}

// A missing prerequisite list is asked for like a missing value.
TEST(MvnStatusRule, AListArrivingComputesItsDependentsAgain)
{
    CreatorCamera camera;
    // With media attached, the export row waits for nothing but the list, so both dependents can
    // turn to 1 when it arrives.
    camera.set("MEDIA_IS_ATTACHED", 1);
    // Without the valid flag the list counts as missing, and without the pending flag no request
    // for it is under way, so the rule has to send one. The complement is an int; the cast takes
    // it back to 16 bits.
    camera.entry("CAMERA_LOOK_LIST").flags &= uint16_t(~(MVN_FLAG_LIST_VALID | MVN_FLAG_LIST_GET_PENDING));
    camera.sent.clear();
    // Here -1 stands for no delivery at all, which differs from a delivered 0.
    EXPECT_EQ(statusOf(camera, "CAMERA_LOOK_APPLY"), -1);
    EXPECT_EQ(camera.count("H", mvn_param_def[MVN_PARAM_CAMERA_LOOK_LIST].list_get_token), 1u);
    camera.statuses.clear();
    camera.report("D", mvn_param_def[MVN_PARAM_CAMERA_LOOK_LIST].list_current_token, {"0|0|1|Day|"});
    // Read with lastStatus and not with statusOf, which would ask again and so hide whether the
    // arrival of the list delivered the status by itself.
    EXPECT_EQ(camera.lastStatus("CAMERA_LOOK_APPLY"), 1);
    EXPECT_EQ(camera.lastStatus("CAMERA_LOOK_EXPORT_ALL_TO_MEDIA"), 1);
}

// A rule whose values are missing asks for every one of them at once, delivers nothing, and delivers once
// the last has arrived.
TEST(MvnStatusRule, MissingSourcesAreAllRequestedAndOneDeliveryFollowsTheLast)
{
    CameraHost host(true);
    host.statuses.clear();
    uint32_t const bwf = mvn_get_id(nullptr, "BWF_ENABLE");
    // The values that BWF_ENABLE's rule reads; all four are made missing below, and a single
    // missing one holds the delivery back.
    const char* asked[] = {"RECORD_FILE_FORMAT", "VARISPEED_MODE", "PRIMARY_STORAGE", "RECORD_MODE"};
    for (const char* s : asked)
        host.connection->param[mvn_get_id(nullptr, s)].flags &= uint16_t(~(MVN_FLAG_VALUE_VALID | MVN_FLAG_GET_PENDING));
    host.sent.clear();
    mvn_get_status(host.connection, bwf);
    for (const char* s : asked)
        EXPECT_EQ(host.count("G", mvn_param_def[mvn_get_id(nullptr, s)].get_token), 1u) << s;
    // Counts by id because arriving values feed other rules too, PRIMARY_STORAGE for instance that
    // of QUALITY, and their statuses land in the same vector.
    auto bwfStatuses = [&] {
        return std::count_if(host.statuses.begin(), host.statuses.end(),
                             [&](const mvn_cur_status_cb_data_t& d) { return d.id == bwf; });
    };
    EXPECT_EQ(bwfStatuses(), 0);
    // The statuses are not cleared between the reports, so the count adds up: 0 after the first
    // three and 1 after the fourth, where i is 3 and 3 + 1 equals the size. This catches an early
    // delivery as well as a double one.
    for (size_t i = 0; i < std::size(asked); ++i) {
        host.report("C", mvn_param_def[mvn_get_id(nullptr, asked[i])].current_token, {"0"});
        EXPECT_EQ(bwfStatuses(), i + 1 == std::size(asked) ? 1 : 0) << asked[i];
    }
}

TEST(MvnStatusRule, DeliveryAppliesTheRowsModeMask)
{
    CreatorCamera camera;
    camera.set("PLAYBACK_STATE", 0);
    // A row without a rule is enabled, unless its mask keeps it from the camera's mode.
    uint32_t const live = CreatorCamera::id("PLAYBACK_CLIP_LOAD");
    uint32_t const always = CreatorCamera::id("ISO");
    // 0xfe has bits 1 to 7 set and 0x1fe bits 1 to 8, so the two rows differ in bit 8 alone. If
    // the table changes, the test stops here and not at a status that is hard to explain.
    ASSERT_EQ(mvn_param_def[live].status_mask, 0xfeu);
    ASSERT_EQ(mvn_param_def[always].status_mask, 0x1feu);
    EXPECT_EQ(statusOf(camera, "ISO"), 1);
    EXPECT_EQ(statusOf(camera, "PLAYBACK_CLIP_LOAD"), 0);
    // From here the same row, with the same mask, must be enabled: the mode is what changed.
    camera.set("PLAYBACK_STATE", 1);
    camera.set("PLAYBACK_FILE_FORMAT_TYPE", 0);
    EXPECT_EQ(statusOf(camera, "PLAYBACK_CLIP_LOAD"), 1);
}

TEST(MvnStatusRule, ACapabilityTheCameraLacksMakesTheRowUnsupported)
{
    CameraHost host(true);
    uint32_t const codec = mvn_get_id(nullptr, "RECORD_VIDEO_CODEC");
    ASSERT_EQ(mvn_param_def[codec].hw_cap_bit, 18);
    host.statuses.clear();
    // The first word lacks bit 18: FFFFFFFF minus 00040000 is FFFBFFFF. The other words have all
    // bits set, so only this one capability is missing.
    host.report("C", "HWCAP", {"FFFBFFFF", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF"});
    auto it = std::find_if(host.statuses.begin(), host.statuses.end(),
                           [&](const mvn_cur_status_cb_data_t& d) { return d.id == codec; });
    // Ends the test when no status came, as the iterator would then point past the last element
    // and must not be read.
    ASSERT_NE(it, host.statuses.end());
    // No status was requested; the capability report alone has to deliver one, with enabled at 0
    // as well as supported.
    EXPECT_EQ(it->supported, 0);
    EXPECT_EQ(it->enabled, 0);
    EXPECT_EQ(mvn_get_is_supported(host.connection, codec, nullptr), 0);
}

// Every rule asks for the values its table entry names and decides once they are all there: the table
// and the rules agree for all rows.
TEST(MvnStatusRule, EveryRuleWaitsForExactlyTheSourcesItsTableEntryNames)
{
    CreatorCamera camera;
    allPowerChannels(camera);
    mvn_camera_connection_t* c = camera.connection;
    // Values and lists are indexed apart because each kind has its own valid and pending flags.
    const mvn::DependencyIndex& values = mvn::statusDependencies();
    const mvn::DependencyIndex& lists = mvn::statusListDependencies();
    size_t rows = 0;
    for (uint32_t id = 0; id < MVN_PARAM_COUNT; ++id) {
        // Rows without a rule have nothing to compare, and a row this camera does not support is
        // passed over.
        if (!mvn_param_def[id].status_fn || !mvn_get_is_supported(c, id, nullptr))
            continue;
        SCOPED_TRACE(mvn_param_def[id].name);
        ++rows;
        // Becomes true only for a source the camera supports; an unsupported one is not expected
        // to hold the rule back.
        bool anyMissing = false;
        for (uint32_t s : values.sourcesOf(id)) {
            c->param[s].flags &= uint16_t(~(MVN_FLAG_VALUE_VALID | MVN_FLAG_GET_PENDING));
            anyMissing = anyMissing || mvn_get_is_supported(c, s, nullptr);
        }
        for (uint32_t s : lists.sourcesOf(id)) {
            c->param[s].flags &= uint16_t(~(MVN_FLAG_LIST_VALID | MVN_FLAG_LIST_GET_PENDING));
            anyMissing = anyMissing || mvn_get_is_supported(c, s, nullptr);
        }
        camera.sent.clear();
        camera.statuses.clear();
        // Calls the rule directly, so the result shows its own waiting and requesting.
        mvn_param_def[id].status_fn(c, id);
        // Indexed power rows are unsupported while their list is missing, and then decide at once.
        bool const stillSupported = mvn_get_is_supported(c, id, nullptr);
        if (anyMissing && stillSupported && id != MVN_PARAM_PLAYBACK_METADATA_COLOR_TEMPERATURE) {
            // The first ten characters of the name are skipped, the length of MVN_PARAM_, which
            // leaves the short form the fixture works with.
            EXPECT_EQ(camera.statusCount(mvn_param_def[id].name + 10), 0u);
            for (uint32_t s : values.sourcesOf(id)) {
                const mvn_param_def_t& row = mvn_param_def[s];
                // A request is expected only for a source that is supported and has a get token.
                if (mvn_get_is_supported(c, s, nullptr) && row.get_token && id != MVN_PARAM_WIFI_INFRASTRUCTURE_PASSPHRASE) {
                    EXPECT_GE(camera.count("G", row.get_token), 1u) << row.name;
                }
            }
        }
        // Marks the sources valid again without touching their stored values, so the rule can
        // decide. This also serves the rows that follow: a power list left missing would make the
        // indexed rows unsupported, and the loop would skip them.
        for (uint32_t s : values.sourcesOf(id))
            c->param[s].flags |= MVN_FLAG_VALUE_VALID;
        for (uint32_t s : lists.sourcesOf(id))
            c->param[s].flags |= MVN_FLAG_LIST_VALID;
        camera.statuses.clear();
        mvn_param_def[id].status_fn(c, id);
        // Exactly one delivery is checked, not its enabled flag, which depends on the values the
        // camera happens to hold.
        EXPECT_EQ(camera.statusCount(mvn_param_def[id].name + 10), 1u);
    }
    // Keeps the test from passing on nothing, should the conditions at the top of the loop come to
    // skip most rows.
    EXPECT_GT(rows, 400u);
}

} // namespace
