/*
 * Checks the texts, labels, statuses and computed numbers that the table's functions derive from
 * cached parameter values. Most tests fill a CreatorCamera and call one function directly, which
 * keeps the sources under the test's control. The last test uses a plain CameraHost and reported
 * packets instead, to follow a text from missing sources to its delivery. Several tests also count
 * the requests sent to the camera, since a creator that lacks a source asks for it.
 */
#include "CreatorFixture.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// One row, the values cached before the call, and the pair of texts and the status expected from
// it.
struct TextCase
{
    const char* what;
    const char* row;
    Values values;
    // A null text means only the status is checked, as in the case where sensor and project rates
    // differ.
    const char* text;
    const char* shortText;
    // For temperatures the status depends on limits that count as reached when equal: with
    // warnings at 60, 70 and 80, a value of 70 gives 3, 80 gives 4 and 59 gives 0.
    int32_t status;
};

// Each case sets the cached values and asks the row's text creator for its pair and status.
TEST(MvnDisplayText, CreatorsFormatTheCamerasValues)
{
    // Timecode packs hours, minutes and seconds into the top three bytes, so (10 << 24) | (27 <<
    // 16) | (44 << 8) reads 10:27:44, with "--" for the frames. Calibration keeps T in the low
    // half and E in the high half: (2 << 16) | 4 reads T+/E-, and a 7 in the high half gives "---"
    // for E. Tint is in thousandths and rounds half away from zero: 1499 shows +1, 499 shows
    // nothing and -500 shows -1.
    const std::vector<TextCase> cases = {
        {"no value yet", "WIFI_SIGNAL", {}, "", "", 0},
        {"sources missing", "ISO", {{"ISO", 800}}, "", "", 0},
        {"timecode, drop-frame mode 0, recording", "TIMECODE",
         {{"TIMECODE", (10 << 24) | (27 << 16) | (44 << 8)}, {"TIMECODE_DROP_FRAME_DISPLAY_MODE", 0},
          {"RECORD_STATE", 3}, {"RECORD_STATE_BASE", 1}, {"TETHERED_SERVER_STATE", 0}, {"PRIMARY_STORAGE", 0}},
         "10:27:44;--", "10:27:44", 7},
        {"timecode, other drop-frame mode, armed", "TIMECODE",
         {{"TIMECODE", 1 << 24}, {"TIMECODE_DROP_FRAME_DISPLAY_MODE", 1}, {"RECORD_STATE", 1},
          {"RECORD_STATE_BASE", 1}, {"TETHERED_SERVER_STATE", 0}, {"PRIMARY_STORAGE", 0}},
         "01:00:00:--", "01:00:00", 6},
        {"ISO pulled by the ND", "ISO", {{"ISO", 800}, {"VT_ISO_PULL", 1}, {"ND_VAL", 200}}, "&zarniso;200", "200", 2},
        {"ISO without pull", "ISO", {{"ISO", 800}, {"VT_ISO_PULL", 0}, {"ND_VAL", 200}}, "&zarniso;800", "800", 0},
        {"colour temperature with tint rounding up", "COLOR_TEMPERATURE", {{"COLOR_TEMPERATURE", 5600}, {"TINT", 1499}},
         "5600&zarnkelvin; +1", "5600&zarnkelvin; +1", 0},
        {"tint below one half", "COLOR_TEMPERATURE", {{"COLOR_TEMPERATURE", 5600}, {"TINT", 499}}, "5600&zarnkelvin;",
         "5600&zarnkelvin;", 0},
        {"negative tint rounds away from zero", "COLOR_TEMPERATURE", {{"COLOR_TEMPERATURE", 5600}, {"TINT", -500}},
         "5600&zarnkelvin; -1", "5600&zarnkelvin; -1", 0},
        {"no colour temperature", "COLOR_TEMPERATURE", {{"COLOR_TEMPERATURE", 0}, {"TINT", 0}}, "N/A", "N/A", 0},
        {"core temperature at warning 2", "CORE_TEMP",
         {{"CORE_TEMP", 70}, {"CORE_TEMP_WARNING_1", 60}, {"CORE_TEMP_WARNING_2", 70}, {"CORE_TEMP_WARNING_3", 80}},
         "70&deg;C", "70", 3},
        {"core temperature at warning 3", "CORE_TEMP",
         {{"CORE_TEMP", 80}, {"CORE_TEMP_WARNING_1", 60}, {"CORE_TEMP_WARNING_2", 70}, {"CORE_TEMP_WARNING_3", 80}},
         "80&deg;C", "80", 4},
        {"core temperature below warning 1", "CORE_TEMP",
         {{"CORE_TEMP", 59}, {"CORE_TEMP_WARNING_1", 60}, {"CORE_TEMP_WARNING_2", 70}, {"CORE_TEMP_WARNING_3", 80}},
         "59&deg;C", "59", 0},
        {"wifi signal -60", "WIFI_SIGNAL", {{"WIFI_SIGNAL", -60}}, "-60dBm (80%)", "-60dBm (80%)", 0},
        {"wifi signal -40", "WIFI_SIGNAL", {{"WIFI_SIGNAL", -40}}, "-40dBm (100%)", "-40dBm (100%)", 0},
        {"wifi signal -120", "WIFI_SIGNAL", {{"WIFI_SIGNAL", -120}}, "-120dBm (0%)", "-120dBm (0%)", 0},
        {"media size in GiB", "MEDIA_SIZE", {{"MEDIA_SIZE", 1536}}, "1.5 GiB", "1.5 GiB", 0},
        {"media size in MiB", "MEDIA_SIZE", {{"MEDIA_SIZE", 1023}}, "1023 MiB", "1023 MiB", 0},
        {"media size in TiB", "MEDIA_SIZE", {{"MEDIA_SIZE", 3 * 1048576}}, "3.0 TiB", "3.0 TiB", 0},
        {"calibration T+ and E-", "CALIBRATION_STATUS", {{"CALIBRATION_STATUS", (2 << 16) | 4}}, "CAL:T+/E-", "T+/E-", 2},
        {"calibration on target", "CALIBRATION_STATUS", {{"CALIBRATION_STATUS", (3 << 16) | 3}}, "CAL:T/E", "T/E", 1},
        {"calibration exposure grade out of range", "CALIBRATION_STATUS", {{"CALIBRATION_STATUS", (7 << 16) | 3}},
         "CAL:T/---", "T/---", 5},
        {"quality in file format 4", "QUALITY",
         {{"OSTREL", 500}, {"RECORD_FILE_FORMAT", 4}, {"RECORD_VIDEO_CODEC", 0}, {"RECORD_VIDEO_MXF_CODEC", 5},
          {"RECORD_VIDEO_MXF_COMPRESSION_ID", 1272}, {"PLAYBACK_STATE", 0}, {"PRIMARY_STORAGE", 0}},
         "5:1/HR HQ", "5:1/HR HQ", 0},
        {"quality in file format 2", "QUALITY",
         {{"OSTREL", 801}, {"RECORD_FILE_FORMAT", 2}, {"RECORD_VIDEO_CODEC", 2}, {"RECORD_VIDEO_MXF_CODEC", 0},
          {"RECORD_VIDEO_MXF_COMPRESSION_ID", 0}, {"PLAYBACK_STATE", 0}, {"PRIMARY_STORAGE", 0}},
         "9:1/422 HQ", "9:1/422 HQ", 0},
        {"quality to external storage", "QUALITY",
         {{"OSTREL", 500}, {"RECORD_FILE_FORMAT", 0}, {"RECORD_VIDEO_CODEC", 0}, {"RECORD_VIDEO_MXF_CODEC", 0},
          {"RECORD_VIDEO_MXF_COMPRESSION_ID", 0}, {"PLAYBACK_STATE", 0}, {"PRIMARY_STORAGE", 2}},
         "N/A", "N/A", 0},
        {"sensor and project rates differ", "SENSOR_FRAME_RATE", {{"SENSOR_FRAME_RATE", 24000}, {"PROJECT_FRAME_RATE", 25025}},
         nullptr, nullptr, 2},
        {"power input percent", "POWER_IN_PERCENT_2", {{"POWER_IN_PERCENT_2", 57}}, "57%", "57%", 5},
        {"power input runtime out of range", "POWER_IN_RUNTIME_2", {{"POWER_IN_RUNTIME_2", 600}}, "N/A", "N/A", 5},
        {"power output enabled and working", "POWER_OUT_STATUS_1", {{"POWER_OUT_STATUS_1", 1}, {"POWER_OUT_ENABLE_1", 1}},
         "OK", "OK", 1},
        {"power output enabled and failing", "POWER_OUT_STATUS_1", {{"POWER_OUT_STATUS_1", 0}, {"POWER_OUT_ENABLE_1", 1}},
         "FAULT", "FAULT", 4},
        {"power output off", "POWER_OUT_STATUS_1", {{"POWER_OUT_STATUS_1", 1}, {"POWER_OUT_ENABLE_1", 0}}, "---", "---", 5},
        {"ostrel ratio rounds up", "OSTREL", {{"OSTREL", 301}, {"PLAYBACK_STATE", 1}}, "4:1", "4:1", 0},
        {"ostrel at the limit of a camera number", "OSTREL", {{"OSTREL", INT32_MAX}, {"PLAYBACK_STATE", 1}},
         "21474837:1", "21474837:1", 0},
        {"focal length at the limit", "FOCAL_LENGTH", {{"FOCAL_LENGTH", INT32_MAX}}, "21474836mm", "21474836", 0},
        {"gige connected by link-local address", "GIGE_STATE_DETAILED",
         {{"GIGE_STATE_DETAILED", 2}, {"GIGABIT_ETHERNET_DHCP_ENABLE", 1}, {"GIGABIT_ETHERNET_IP_ADDRESS", int32_t(0xA9FE0102u)}},
         "Connected (Auto IP)", "Connected (Auto IP)", 0},
        {"genlock indicator", "GENLOCK_STATE", {{"GENLOCK_STATE", 3}}, "GEN", "GEN", 2},
        {"lens motor homing", "IRIS_STATE", {{"IRIS_STATE", 4}}, "I", "I", 2},
        {"lens motor detail out of table", "ZOOM_STATE_DETAILED", {{"ZOOM_STATE_DETAILED", 9}}, "Unknown", "Unknown", 0},
        {"timecode detail without a source", "TIMECODE_STATE_DETAILED",
         {{"TIMECODE_STATE_DETAILED", 0}, {"TIMECODE_SOURCE", 0}}, "N/A", "N/A", 0},
        {"mxf compression id", "RECORD_VIDEO_MXF_COMPRESSION_ID", {{"RECORD_VIDEO_MXF_COMPRESSION_ID", 1235}},
         "DNxHD HQX", "HD HQX", 0},
        {"ip address", "WIFI_IP_ADDRESS", {{"WIFI_IP_ADDRESS", int32_t(0xC0A80017u)}}, "192.168.0.23", "192.168.0.23", 0},
        {"runtime in hours", "CAMERA_RUNTIME", {{"CAMERA_RUNTIME", 3 * 3600 + 30 * 60}}, "3.5 Hours", "3.5", 0},
        {"one clip", "MEDIA_CLIP_COUNT", {{"MEDIA_CLIP_COUNT", 1}}, "1 clip", "1", 0},
        {"sensor dimensions drop trailing zeros", "SENSOR_DIMENSIONS_PHY",
         {{"SENSOR_WIDTH_PHY", 24500}, {"SENSOR_HEIGHT_PHY", 12560}}, "24.5um x 12.56um", "24.5umx12.56um", 0},
        {"output transform beyond the table", "OUTPUT_TRANSFORM", {{"OUTPUT_TRANSFORM", 12}}, "---", "---", 0},
    };
    // More traces from the list: OSTREL is in hundredths and rounds up, so 301 gives 4:1 and
    // INT32_MAX gives 21474837:1, while the focal length drops its remainder and ends in 21474836.
    // Media sizes count MiB, so 1536 is 1.5 GiB and 1023 stays in MiB. The WiFi percentages fit
    // twice the sum of dBm and 100, held between 0 and 100: -60 gives 80, and -40 would give 120
    // but shows 100.
    for (const TextCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        // A new camera for each case, so no value cached by an earlier one can stand in for a
        // missing source.
        CreatorCamera camera;
        camera.set(tc.values);
        Texts const t = camera.display(tc.row);
        if (tc.text) {
            EXPECT_EQ(t.text, tc.text);
            EXPECT_EQ(t.shortText, tc.shortText);
        }
        EXPECT_EQ(t.status, tc.status);
    }
}

TEST(MvnDisplayText, NdTextFollowsTheModeAndTheModeListsName)
{
    struct NdCase
    {
        // The ND value is in hundredths of a stop. In mode 1, 250 is 2.5 stops, a density of 0.75;
        // in mode 2, 401 shows as 4.01; in mode 0, 200 is two stops and so the fraction 1/4.00. A
        // value of 0 or the mode 7 gives empty texts.
        int32_t nd, mode;
        const char* text;
        const char* shortText;
        int32_t status;
    };
    const std::vector<NdCase> cases = {
        {250, 1, "Density: 0.75 (Stops)", "0.75", 0},
        {401, 2, "Stops: 4.01 (Stops)", "4.01", 2},
        {200, 0, "Fraction: 1/4.00 (Stops)", "1/4.00", 0},
        {0, 1, "", "", 0},
        {250, 7, "", "", 0},
    };
    for (const NdCase& nc : cases) {
        SCOPED_TRACE(nc.nd);
        CreatorCamera camera;
        camera.set({{"ND_VAL", nc.nd}, {"VT_MODE", 1}, {"VT_ND_MODE", nc.mode}});
        // The word in brackets is looked up here: VT_MODE is 1 and the list pairs 1 with "Stops".
        camera.setList("VT_MODE", "0|1|0|Off|1|Stops|");
        Texts const t = camera.display("ND_DISPLAY_VAL");
        EXPECT_EQ(t.text, nc.text);
        EXPECT_EQ(t.shortText, nc.shortText);
        EXPECT_EQ(t.status, nc.status);
    }
    // Without the mode list the name is "---" and the list is asked for.
    CreatorCamera camera;
    camera.set({{"ND_VAL", 250}, {"VT_MODE", 1}, {"VT_ND_MODE", 1}});
    // The complement is an int after promotion, so it is cast back to the width of the flags. The
    // other flags of the row are kept.
    camera.entry("VT_MODE").flags &= uint16_t(~MVN_FLAG_LIST_VALID);
    EXPECT_EQ(camera.display("ND_DISPLAY_VAL").text, "");
    // The one display call above sent this request for the mode list.
    EXPECT_EQ(camera.count("H", mvn_param_def[CreatorCamera::id("VT_MODE")].list_get_token), 1u);
}

TEST(MvnDisplayText, TargetDifferenceIsAskedForOnceThenShown)
{
    CreatorCamera camera;
    camera.set({{"OSTREL", 500}, {"PLAYBACK_STATE", 0}});
    // Clears the pending flag as well as the valid one, because a request marked as pending would
    // keep the creator from asking.
    camera.entry("OSTREL").flags &= uint16_t(~(MVN_FLAG_TARGET_VALID | MVN_FLAG_TARGET_GET_PENDING));
    EXPECT_EQ(camera.display("OSTREL").status, 0);
    // The second call finds the first request still pending, so the count below stays at one.
    EXPECT_EQ(camera.display("OSTREL").status, 0);
    EXPECT_EQ(camera.count("G", "RCTARGET"), 1u);
    // The cached value is 500, so a target of 700 differs and gives status 2, and the equal target
    // further down brings it back to 0.
    camera.setTarget("OSTREL", 700);
    EXPECT_EQ(camera.display("OSTREL").status, 2);
    camera.setTarget("OSTREL", 500);
    EXPECT_EQ(camera.display("OSTREL").status, 0);
}

TEST(MvnDisplayText, MonitorLabelsComeFromTheCamerasListOrTheBuiltInNames)
{
    {
        // Versions 6.50 and 6.49 lie on the two sides of the switch: the first takes monitor names
        // from the camera's list, the second uses built-in names.
        CreatorCamera camera(6, 50);
        // Without the list there is no label yet. This empty result is not kept, since the same
        // call succeeds once the list is there.
        EXPECT_EQ(camera.label("MONITOR_MODE_REAR_HDSDI1"), "");
        // The entry is numbered 6, the monitor number that the suffix REAR_HDSDI1 stands for.
        camera.setList("MONITOR_LIST", "0|0|6|Rear SDI|");
        EXPECT_EQ(camera.label("MONITOR_MODE_REAR_HDSDI1"), "Rear SDI: Mode");
    }
    {
        CreatorCamera camera(6, 49);
        EXPECT_EQ(camera.label("MONITOR_MODE_REAR_HDSDI1"), "HDSDI 2: Mode");
        EXPECT_EQ(camera.label("DISPLAY_PRESET_EVF3"), "EVF 3: Display Preset");
        EXPECT_EQ(camera.label("MONITOR_FLIP_MIRROR_SUPPORTED_Corix_EVF"), "EVF 1: Flip/Mirror Supported");
        // A label once made stays, even when the camera's list arrives later.
        camera.setList("MONITOR_LIST", "0|0|6|Rear SDI|");
        EXPECT_EQ(camera.label("MONITOR_MODE_REAR_HDSDI1"), "HDSDI 2: Mode");
    }
    CreatorCamera camera;
    mvn_param_info_t info;
    // Runs before any label call on this camera, so the label in the record must have been made by
    // this query itself.
    ASSERT_EQ(mvn_get_is_supported(camera.connection, MVN_PARAM_GAMMA_SPACE, &info), 1);
    EXPECT_STREQ(info.label, "Gamma Curve") << "the capability record carries the made label";
    EXPECT_EQ(camera.label("GAMMA_SPACE"), "Gamma Curve");
    EXPECT_EQ(camera.label("MONITOR_BRIGHTNESS_SIDE_UI"), "Side: Brightness");
    CreatorCamera old(6, 30);
    EXPECT_EQ(old.label("LUT_FEED_1"), "Look B: LUT");
}

TEST(MvnDisplayText, MonitorNumbersFollowTheNameSuffix)
{
    // Names without a monitor suffix, such as MONITOR_LIST and ISO, give 12, the same number that
    // SIDE_UI has. A result of 12 alone therefore does not prove that a row belongs to a monitor.
    const std::vector<std::pair<const char*, uint32_t>> cases = {
        {"MONITOR_MODE_REAR_HDSDI1", 6}, {"DISPLAY_PRESET_EVF3", 9},     {"MONITOR_LUT_Corix_LCD3", 8},
        {"MONITOR_MODE_LCD", 0},         {"MONITOR_FLIP_MIRROR_SUPPORTED_Corix_EVF", 1},
        {"MONITOR_BRIGHTNESS_SIDE_UI", 12}, {"MONITOR_LIST", 12},      {"ISO", 12},
    };
    for (const auto& [name, monitor] : cases)
        EXPECT_EQ(_mvn_get_monitor(CreatorCamera::id(name)), monitor) << name;
}

TEST(MvnDisplayText, MuxLabelJoinsTheTwoMonitorNames)
{
    struct MuxCase
    {
        const char* list;
        const char* label;
    };
    // Entries 4 and 5 are joined by a slash and entry 2 follows. A word the first two names share
    // is written once, whether it comes last, as in "LCD 2" and "EVF 2", or first, as in "Rear
    // LCD" and "Rear EVF". Names with nothing in common are joined whole.
    const std::vector<MuxCase> cases = {
        {"0|0|4|LCD 2|5|EVF 2|2|HDMI|", "LCD/EVF 2 / HDMI Select"},
        {"0|0|4|Rear LCD|5|Rear EVF|2|HDMI|", "Rear LCD/EVF / HDMI Select"},
        {"0|0|4|Panel|5|Finder|2|HDMI|", "Panel/Finder / HDMI Select"},
    };
    for (const MuxCase& mc : cases) {
        CreatorCamera camera;
        camera.setList("MONITOR_LIST", mc.list);
        EXPECT_EQ(camera.label("MONITOR_LCD_EVF_2_HDMI_MUX"), mc.label) << mc.list;
    }
    CreatorCamera missing;
    // Entry 5 is missing, and without all of its names the label stays empty instead of being made
    // from part of them.
    missing.setList("MONITOR_LIST", "0|0|4|LCD 2|2|HDMI|");
    EXPECT_EQ(missing.label("MONITOR_LCD_EVF_2_HDMI_MUX"), "");
}

TEST(MvnDisplayText, PowerLabelsNameTheListEntryAtTheRowsIndex)
{
    CreatorCamera camera;
    camera.entry("POWER_IN_LIST").flags &= uint16_t(~MVN_FLAG_LIST_VALID);
    EXPECT_EQ(camera.label("POWER_IN_VOLTAGE_1"), "");
    // Both entries carry the number 31, so only the position can tell them apart: the row ending
    // in _1 takes the second entry, "DC In".
    camera.setList("POWER_IN_LIST", "0|0|31|Battery|31|DC In|");
    EXPECT_EQ(camera.label("POWER_IN_VOLTAGE_1"), "DC In: Voltage");
    // The list has entries 0 and 1 only, so the row with index 2 gets no label.
    EXPECT_EQ(camera.label("POWER_IN_PERCENT_2"), "");
    camera.setList("POWER_OUT_LIST", "0|0|7|Aux|");
    EXPECT_EQ(camera.label("POWER_OUT_RESET_0"), "Aux: Reset");
}

TEST(MvnDisplayText, ComputedValuesAreStoredAsIfTheCameraSentThem)
{
    CreatorCamera camera;
    camera.set({{"RECORD_STATE_BASE", 1}, {"PRIMARY_STORAGE", 1}, {"TETHERED_SERVER_STATE", 0}});
    // Called straight through the table column, the function stores its result in the row's own
    // cache entry and marks it valid.
    mvn_param_def[MVN_PARAM_RECORD_STATE].int_fn(camera.connection, MVN_PARAM_RECORD_STATE);
    EXPECT_EQ(camera.entry("RECORD_STATE").value.number, 4);
    EXPECT_TRUE(camera.entry("RECORD_STATE").flags & MVN_FLAG_VALUE_VALID);

    // 6000 times 1000000 is 6000000000, above the INT32_MAX of 2147483647, so the result is held
    // at that limit instead of wrapping.
    camera.set({{"SENSOR_WIDTH_PHY", 6000}, {"FORMAT_WIDTH_PIXELS", 1000000}});
    _mvn_create_format_phy_width_int(camera.connection, MVN_PARAM_FORMAT_WIDTH_PHY);
    EXPECT_EQ(camera.entry("FORMAT_WIDTH_PHY").value.number, INT32_MAX) << "the product saturates";

    camera.set("ISO", 800);
    // ISO is not a row this function computes. The flag that set has just raised must be gone
    // afterwards, so the old 800 no longer counts as valid.
    _mvn_create_format_phy_width_int(camera.connection, MVN_PARAM_ISO);
    EXPECT_FALSE(camera.entry("ISO").flags & MVN_FLAG_VALUE_VALID);

    // With file format 4 the sum takes the K7Q and MXF counts, 2 + 7 = 9, and leaves out the QT
    // count of 5.
    camera.set({{"RECORD_FILE_FORMAT", 4}, {"K7Q_DROPPED_FRAMES", 2}, {"QT_DROPPED_FRAMES", 5}, {"MXF_DROPPED_FRAMES", 7}});
    _mvn_create_dropped_frames_int(camera.connection, MVN_PARAM_DROPPED_FRAMES);
    EXPECT_EQ(camera.entry("DROPPED_FRAMES").value.number, 9);
}

// A derived text whose sources are unknown is not delivered; the sources are asked for and the text
// follows when the last of them arrives.
TEST(MvnDisplayText, DerivedTextWaitsForItsLastSource)
{
    CameraHost host(true);
    // Drops what connecting delivered, so the records checked next come from the reports below.
    host.ints.clear();
    host.intTexts.clear();
    host.report("C", "ISO", {"800"});
    ASSERT_FALSE(host.ints.empty());
    // The number itself is delivered at once, with its text marked as not valid.
    EXPECT_EQ(host.ints.back().text_valid, 0);
    EXPECT_EQ(host.count("G", "VTISOPUL"), 1u);
    EXPECT_EQ(host.count("G", "NDVAL"), 1u);
    host.ints.clear();
    host.intTexts.clear();
    host.report("C", "VTISOPUL", {"1"});
    // One of the two sources is still missing here, so other records may arrive but none for ISO
    // with a valid text.
    for (const mvn_cur_int_cb_data_t& d : host.ints)
        EXPECT_FALSE(d.id == MVN_PARAM_ISO && d.text_valid) << "delivered before the last source";
    host.report("C", "NDVAL", {"200"});
    // Searches from the newest record back, as ISO may have been delivered more than once.
    auto iso = std::find_if(host.ints.rbegin(), host.ints.rend(),
                            [](const mvn_cur_int_cb_data_t& d) { return d.id == MVN_PARAM_ISO; });
    ASSERT_NE(iso, host.ints.rend());
    // Turns the reverse iterator into a forward index, because intTexts runs parallel to ints.
    // With three records and the match in the newest, rend() - iso is 3 and the index is 2.
    const CameraHost::RecordTexts& texts = host.intTexts[size_t(host.ints.rend() - iso) - 1];
    EXPECT_EQ(iso->text_valid, 1);
    EXPECT_EQ(texts.shortText, "200");
    // The plain text has the ISO markup replaced by readable words.
    EXPECT_EQ(texts.textPlain, "ISO 200");
    EXPECT_EQ(iso->display_status, 2);
}

} // namespace
