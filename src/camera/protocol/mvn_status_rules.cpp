/*
 * Works out whether a parameter row is enabled from the other values cached on the connection. A
 * rule normally starts with ready(), which asks the camera for each supported source that has not
 * arrived and makes the rule return without a result until none is missing. Once nothing is
 * missing, the rule evaluates its condition and hands it to finish(), which records it in the
 * row's flags and sends it on. Simple conditions are one-line macro uses, while rules that depend
 * on the monitor, the power output or the row's name are written out. All shared state is in
 * c->param, so a rule can run any number of times.
 */
#include "camera/protocol/mvn_rule_support.h"

#include "camera/protocol/host/mvn_hooks.h"
#include "camera/protocol/mvn_dependency_index.h"

#include <stdio.h>
#include <string.h>

namespace {

using mvn::NamePair;
using mvn::number;
using mvn::received;
using mvn::supported;

// What each status rule reads: when one of these values arrives the dependent's status is computed again.
#include "mvn_status_pairs.inc"

// Sets the row's status and delivers it.
void finish(mvn_camera_connection_t* c, uint32_t id, bool enabled)
{
    // The flags must be written before the send, because the sender receives only the connection
    // and the id and not the new result.
    mvn_param_entry_t& e = c->param[id];
    if (enabled)
        e.flags |= MVN_FLAG_ENABLED;
    else
        e.flags &= uint16_t(~MVN_FLAG_ENABLED);
    // Marks the ENABLED bit as computed; without it a cleared bit could mean either disabled or
    // not yet known.
    e.flags |= MVN_FLAG_STATUS_KNOWN;
    _mvn_send_current_status(c, id);
}

// The order of the tests matters: a null connection or an id past the table stops here, before the
// dependency check uses them. False can also mean that requests have just gone out; the rule then
// returns and the row keeps its earlier status.
bool ready(mvn_camera_connection_t* c, uint32_t id)
{
    return c && id < MVN_PARAM_COUNT && _mvn_check_parameter_status_dependencies(c, id);
}

// The row's input or output number, from the digit its name ends with.
uint32_t indexOf(uint32_t id)
{
    // Only the last character is read, so this works for indexes 0 to 9 and needs a row whose name
    // ends with a digit. For a name ending in _3 it gives '3' - '0' = 3.
    const char* name = mvn_param_def[id].name;
    size_t const n = strlen(name);
    return uint32_t(name[n - 1] - '0');
}

// Lets a rule list the accepted values of an enumerated parameter in place; an empty set accepts
// nothing.
bool inSet(int32_t v, std::initializer_list<int32_t> set)
{
    for (int32_t s : set)
        if (v == s)
            return true;
    return false;
}

// The row is disabled while enhanced autofocus works on its monitor.
bool enhancedAfExcludes(const mvn_camera_connection_t* c, uint32_t id)
{
    // Both conditions must hold, so enhanced autofocus running on another monitor leaves this row
    // alone.
    return number(c, MVN_PARAM_AF_ENHANCED_ENABLE) == 1 &&
           number(c, MVN_PARAM_AF_ENHANCED_MONITOR) == int32_t(_mvn_get_monitor(id));
}

// A monitor counts as an HDSDI output exactly when it has an enable parameter; MVN_PARAM_COUNT is
// the marker for having none.
bool hdsdi(uint32_t monitor)
{
    return mvn::monitorEnableParam(monitor) != MVN_PARAM_COUNT;
}

// Call this only after hdsdi() returned true. Otherwise the id would be MVN_PARAM_COUNT, one past
// the end of both the definition table and the connection's entries.
int32_t enableValue(const mvn_camera_connection_t* c, uint32_t monitor)
{
    return number(c, mvn::monitorEnableParam(monitor));
}

// The mode of the guide a guide row belongs to.
int32_t guideMode(const mvn_camera_connection_t* c, uint32_t id)
{
    // The guide is recognised by the row's name after the common prefix, so renaming such a row
    // can change which mode it follows. The lengths 12 and 13 are those of the two literals,
    // underscore included.
    const char* name = mvn_param_def[id].name + strlen("MVN_PARAM_");
    if (strncmp(name, "FRAME_GUIDE_", 12) == 0)
        return number(c, MVN_PARAM_FRAME_GUIDE_MODE);
    if (strncmp(name, "ACTION_GUIDE_", 13) == 0)
        return number(c, MVN_PARAM_ACTION_GUIDE_MODE);
    // Whatever is neither a frame nor an action guide row is taken as a title guide row.
    return number(c, MVN_PARAM_TITLE_GUIDE_MODE);
}

// The enable and status parameters of the power output a row belongs to.
void powerOutput(uint32_t id, uint32_t& enable, uint32_t& status)
{
    // Numbered outputs are found by arithmetic on the ids, which needs the ENABLE and STATUS rows
    // to be consecutive from 0. For index 2 the results are the _0 ids plus 2. Other outputs are
    // found by building the names of their sibling rows.
    const char* name = mvn_param_def[id].name;
    size_t const n = strlen(name);
    if (name[n - 1] >= '0' && name[n - 1] <= '9') {
        enable = MVN_PARAM_POWER_OUT_ENABLE_0 + indexOf(id);
        status = MVN_PARAM_POWER_OUT_STATUS_0 + indexOf(id);
        return;
    }
    // A fixed output: its _RESET or _CURRENT row named after the output.
    char base[96];
    // The name is cut at its last underscore in a copy, since the table's text is constant. A name
    // ending in _RESET loses that ending and then gets _ENABLE and _STATUS in turn.
    _mvn_copy_bounded(base, sizeof base, name);
    char* last = strrchr(base, '_');
    if (last)
        *last = '\0';
    // Sized so that the added suffix is not cut off: at most 95 characters from base, 7 for either
    // suffix and the terminator make 103 of 112 bytes.
    char buffer[112];
    snprintf(buffer, sizeof buffer, "%s_ENABLE", base);
    // The lookup can fail for a name that has no row, so the caller has to compare both results
    // with MVN_PARAM_COUNT before using them as indexes.
    enable = mvn_get_id(nullptr, buffer);
    snprintf(buffer, sizeof buffer, "%s_STATUS", base);
    status = mvn_get_id(nullptr, buffer);
}

// True when auto exposure, at mode 2 or higher, has control of the value guarded by this lock.
// Mode 2 with the lock at 0 gives true; mode 1, or the lock at 1, gives false. Support is tested
// first so that the cached number of an absent lock parameter is not mistaken for a real 0.
bool aeLocks(mvn_camera_connection_t* c, uint32_t lock)
{
    return supported(c, MVN_PARAM_AE_MODE) && supported(c, lock) && number(c, lock) == 0 &&
           number(c, MVN_PARAM_AE_MODE) >= 2;
}

// Shared by the limit's enable row and its frame count row, so the two agree on when a limit is
// possible. Record modes 4 and 5 are left out, and primary storage has to be 0.
bool recordLimitAllowed(const mvn_camera_connection_t* c)
{
    return inSet(number(c, MVN_PARAM_RECORD_MODE), {0, 1, 2, 3, 6, 7, 8, 9}) &&
           number(c, MVN_PARAM_PRIMARY_STORAGE) == 0;
}

// The dedicated parameter decides where the camera supports it. Otherwise the protocol version
// stands in, and 6.50 or later counts as split.
bool splitCurve(mvn_camera_connection_t* c)
{
    if (supported(c, MVN_PARAM_MONITOR_SPLIT_CURVE))
        return number(c, MVN_PARAM_MONITOR_SPLIT_CURVE) != 0;
    return mvn::protocol650(c);
}

bool mediaAttached(const mvn_camera_connection_t* c)
{
    return number(c, MVN_PARAM_MEDIA_IS_ATTACHED) != 0;
}

} // namespace

namespace mvn {

// The index is built on the first call and then shared by all connections; the language makes that
// first initialisation safe between threads. It holds only table data, nothing of a single camera.
const DependencyIndex& statusDependencies()
{
    static const DependencyIndex index(kCurToGetStatus, std::size(kCurToGetStatus));
    return index;
}

// Kept apart from the value dependencies because a list is requested with a different call and has
// its own validity flag.
const DependencyIndex& statusListDependencies()
{
    static const DependencyIndex index(kCurListToGetStatus, std::size(kCurListToGetStatus));
    return index;
}

// Parses the stored text again on each call, so the cost grows with the list. Missing validity
// flag, null text, failed allocation and failed import all give 0, which the rules read as an
// empty list.
size_t listLength(mvn_camera_connection_t* c, uint32_t id)
{
    const mvn_param_entry_t& e = c->param[id];
    if (!(e.flags & MVN_FLAG_LIST_VALID) || !e.list_text)
        return 0;
    // From here on the list belongs to this function and has to reach c_list_delete, also when the
    // import fails.
    c_list_t* list = c_list_create(&mvn_malloc, &mvn_free);
    if (!list)
        return 0;
    size_t n = 0;
    if (c_list_import_from_string(list, e.list_text) == C_LIST_OK)
        n = c_list_get_length(list);
    c_list_delete(list);
    return n;
}

} // namespace mvn

extern "C" {

// Returns 1 when the row's rule may run and 0 when at least one request was sent. With three
// supported sources of which one is cached, it sends two requests and returns 0. A null connection
// or an unsupported row has nothing to wait for and gives 1, so callers must check the connection
// themselves.
int _mvn_check_parameter_status_dependencies(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || !mvn_get_is_supported(c, id, nullptr))
        return 1;
    int result = 1;
    // Every missing source is asked for, so that one answer round brings them all.
    for (uint32_t source : mvn::statusDependencies().sourcesOf(id)) {
        // Unsupported sources are skipped, since waiting for a value the camera does not offer
        // would hold the row back for good. The rule may therefore still read a source that never
        // arrived, which is why many conditions test support first.
        if (!received(c, source) && supported(c, source)) {
            _mvn_get(c, source);
            result = 0;
        }
    }
    for (uint32_t source : mvn::statusListDependencies().sourcesOf(id)) {
        // For these sources the arrival of the list counts, not that of the current value.
        if (!(c->param[source].flags & MVN_FLAG_LIST_VALID) && supported(c, source)) {
            _mvn_get_list(c, source);
            result = 0;
        }
    }
    return result;
}

// A rule that applies to every row it is attached to.
#define MVN_STATUS_RULE(name, enabled)                                                                             \
    void _mvn_create_status_##name(mvn_camera_connection_t* c, uint32_t id)                                      \
    {                                                                                                            \
        if (!ready(c, id))                                                                                       \
            return;                                                                                              \
        finish(c, id, (enabled));                                                                                \
    }

// A rule that leaves rows outside its own set alone.
#define MVN_STATUS_RULE_OWN_ROWS(name, enabled)                                                                    \
    void _mvn_create_status_##name(mvn_camera_connection_t* c, uint32_t id)                                      \
    {                                                                                                            \
        if (!ready(c, id) || mvn_param_def[id].status_fn != &_mvn_create_status_##name)                        \
            return;                                                                                              \
        finish(c, id, (enabled));                                                                                \
    }

// Both shorthands need a variable named c in scope and are undefined again at the end. V reads the
// cached number without checking that it arrived, so pair it with S wherever the parameter can be
// absent.
#define V(name) number(c, MVN_PARAM_##name)
#define S(name) supported(c, MVN_PARAM_##name)

// The condition is evaluated only after ready() succeeded and may use c and id. With ostrel, file
// format 3 or primary storage 2 disables the row, while a camera supporting neither parameter
// leaves it enabled, because each negated test starts with S. The audio_48v and audio_limiter
// rules add the row's distance from the channel 1 row to another channel 1 id, so both groups must
// list their channels consecutively and in the same order.
MVN_STATUS_RULE(ostrel, !(S(RECORD_FILE_FORMAT) && inSet(V(RECORD_FILE_FORMAT), {1, 3})) &&
                            !(S(PRIMARY_STORAGE) && V(PRIMARY_STORAGE) == 2))
MVN_STATUS_RULE(focus, V(FOCUS_CONTROL) != 0 && inSet(V(AF_MODE), {0, 1, 5}))
MVN_STATUS_RULE(frame_processing, V(FRAME_PROCESSING_MODE) != 0)
MVN_STATUS_RULE(gamma_space, S(VIDEO_SOURCE)
                                 ? inSet(V(VIDEO_SOURCE), {0, 1, 3, 4, 6, 10, 11, 12, 13, 15, 16, 17, 18, 19})
                                 : (V(ACES_PROXY) == 0 || V(MONITOR_SPLIT_CURVE) != 0))
MVN_STATUS_RULE(color_space, S(VIDEO_SOURCE) ? inSet(V(VIDEO_SOURCE), {0, 1, 4, 10, 11, 12, 13, 15, 16, 17, 18, 19})
                                             : V(ACES_PROXY) == 0)
MVN_STATUS_RULE(hdr_mode, V(TEST_PATTERN) == 0 && V(VT_MODE) == 0 && V(FRAME_PROCESSING_MODE) == 0 &&
                              (S(SENSOR_SYNC_MODE) ? V(SENSOR_SYNC_MODE) : 0) == 0 &&
                              !(S(PRIMARY_STORAGE) && V(PRIMARY_STORAGE) == 1) && V(RECORD_MODE) != 3)
MVN_STATUS_RULE(hdr, V(HDR_MODE) != 0)
MVN_STATUS_RULE(fan_record_speed, V(FAN_MODE) < 2)
MVN_STATUS_RULE(fan_preview_speed, V(FAN_MODE) == 0)
MVN_STATUS_RULE(fan_delay, inSet(V(FAN_MODE), {0, 1, 9}))
MVN_STATUS_RULE(fan_target_temperature, inSet(V(FAN_MODE), {6, 9}))
MVN_STATUS_RULE(af_zone, inSet(V(AF_MODE), {1, 2, 3, 4, 6}))
MVN_STATUS_RULE(af_size, V(AF_MODE) >= 1 && V(AF_MODE) <= 6 && V(AF_ZONE) == 1)
MVN_STATUS_RULE(enhanced_af, V(AF_MODE) >= 1 && V(AF_MODE) <= 6)
MVN_STATUS_RULE(af_window_move, V(AF_MODE) >= 1 && V(AF_MODE) <= 6)
MVN_STATUS_RULE(rack, V(AF_MODE) == 5)
MVN_STATUS_RULE(ch12_gain, V(AUDIO_CH12_SOURCE) != 0)
MVN_STATUS_RULE(ch34_gain, V(AUDIO_CH34_SOURCE) != 0)
MVN_STATUS_RULE(ch1_vol, V(AUDIO_CH1_MUTE) == 0)
MVN_STATUS_RULE(ch2_vol, V(AUDIO_CH2_MUTE) == 0)
MVN_STATUS_RULE(audio_48v, number(c, MVN_PARAM_AUDIO_CH1_48V_PRESENT + (id - MVN_PARAM_AUDIO_CH1_48V_POWER)) != 0)
MVN_STATUS_RULE(audio_limiter,
                number(c, MVN_PARAM_AUDIO_CH1_LIMITER_PRESENT + (id - MVN_PARAM_AUDIO_CH1_LIMITER)) != 0)
MVN_STATUS_RULE(uhd_monitor, V(MONITOR_MODE_REAR_UHDSDI1) == 15 || V(MONITOR_MODE_REAR_UHDSDI2) == 15)
MVN_STATUS_RULE(slate_take_shot, mvn::textOf(c, MVN_PARAM_SLATE_SCENE)[0] != '\0')
MVN_STATUS_RULE(guide_user_aspect_ratio, guideMode(c, id) == -2)
MVN_STATUS_RULE(guide_normal_aspect_ratio, guideMode(c, id) != -1 && guideMode(c, id) != -3)
MVN_STATUS_RULE(guide_abs_aspect_ratio, guideMode(c, id) == -3)
MVN_STATUS_RULE(guide_line_attributes, guideMode(c, id) != -1)
MVN_STATUS_RULE(set_timecode, V(TIMECODE_SOURCE) == 0)
MVN_STATUS_RULE(tc_channel, V(TIMECODE_SOURCE) == 3)
MVN_STATUS_RULE(drop_frame_display_mode, V(PROJECT_FRAME_RATE) == 60000 || V(PROJECT_FRAME_RATE) == 30000)
MVN_STATUS_RULE(ae_mode, !S(VT_MODE) || V(VT_MODE) == 0)
MVN_STATUS_RULE(ae, V(AE_MODE) != 0)
MVN_STATUS_RULE(beeps, V(BEEP_ENABLE) != 0)
MVN_STATUS_RULE(pre_record, !S(RECORD_FILE_FORMAT) || V(RECORD_FILE_FORMAT) == 0)
MVN_STATUS_RULE(gige_addresses, V(GIGABIT_ETHERNET_DHCP_ENABLE) == 0)
MVN_STATUS_RULE(record_limit_enable, recordLimitAllowed(c))
MVN_STATUS_RULE(record_limit_frames, V(RECORD_LIMIT_ENABLE) != 0 && recordLimitAllowed(c))
MVN_STATUS_RULE(record_timer_settings, V(RECORD_MODE) == 1)
MVN_STATUS_RULE(record_prepost_settings, inSet(V(RECORD_MODE), {2, 6}))
MVN_STATUS_RULE(record_ramp_settings, V(RECORD_MODE) == 3)
MVN_STATUS_RULE(target_id, V(TARGET) == 2)
MVN_STATUS_RULE(media_attached, !(S(MEDIA_IS_ATTACHED) && V(MEDIA_IS_ATTACHED) == 0))
MVN_STATUS_RULE(media_present, S(MEDIA_IS_PRESENT)    ? V(MEDIA_IS_PRESENT) != 0
                               : S(MEDIA_IS_ATTACHED) ? V(MEDIA_IS_ATTACHED) != 0
                                                      : true)
MVN_STATUS_RULE(not_external_record, !(S(PRIMARY_STORAGE) && V(PRIMARY_STORAGE) == 2))
MVN_STATUS_RULE(remote_control_panel, (V(REMOTE_CONTROL_PANEL_ENABLE) & 1) != 0)
MVN_STATUS_RULE(veyra_scope, V(FALSE_COLOR_MODE) == 5)
MVN_STATUS_RULE(video_codec, inSet(V(RECORD_FILE_FORMAT), {1, 2}))
MVN_STATUS_RULE(video_mxf_codec, inSet(V(RECORD_FILE_FORMAT), {3, 4}))
MVN_STATUS_RULE(video_codec_any, V(RECORD_FILE_FORMAT) >= 1 && V(RECORD_FILE_FORMAT) <= 4)
MVN_STATUS_RULE(bwf_enable, inSet(V(RECORD_FILE_FORMAT), {0, 2, 4}) && V(VARISPEED_MODE) != 0 &&
                                V(PRIMARY_STORAGE) == 0 && V(RECORD_MODE) == 0)
MVN_STATUS_RULE(third_pary_olpf, V(OLPF_TYPE) == 256)
MVN_STATUS_RULE(metadata_curve, splitCurve(c))
MVN_STATUS_RULE(lookaround, !S(LOOKAROUND_AVAILABLE) || (V(LOOKAROUND_AVAILABLE) & 1) != 0)
MVN_STATUS_RULE(qlm2_output_options, S(IMAGE_PIPELINE_MODE) && V(IMAGE_PIPELINE_MODE) == 1)
MVN_STATUS_RULE(power_in_present, number(c, MVN_PARAM_POWER_IN_PRESENT_0 + indexOf(id)) != 0)
MVN_STATUS_RULE(wifi_ad_hoc, V(WIFI_MODE) == 1)
MVN_STATUS_RULE(wifi_ad_hoc_pw, V(WIFI_MODE) == 1 && V(WIFI_AD_HOC_ENCRYPTION) >= 1 && V(WIFI_AD_HOC_ENCRYPTION) <= 3)
MVN_STATUS_RULE(wifi_infra, V(WIFI_MODE) == 2)
MVN_STATUS_RULE(wifi_infra_connected, V(WIFI_MODE) == 2 && V(WIFI_STATE) == 3)
MVN_STATUS_RULE(wifi_infra_connect, V(WIFI_MODE) == 2 &&
                                        (V(WIFI_INFRASTRUCTURE_ENCRYPTION) == 0 ||
                                         mvn::textOf(c, MVN_PARAM_WIFI_INFRASTRUCTURE_PASSPHRASE)[0] != '\0') &&
                                        V(WIFI_STATE) != 2 && V(WIFI_STATE) != 3)
MVN_STATUS_RULE(wifi_infra_scan, V(WIFI_MODE) == 2 && V(WIFI_STATE) != 1)
MVN_STATUS_RULE(wifi_infra_select, V(WIFI_MODE) == 2 && mvn::listLength(c, MVN_PARAM_WIFI_SCAN_RESULTS) > 0)
MVN_STATUS_RULE(wifi_infra_addresses, V(WIFI_DHCP_ENABLE) == 0 && V(WIFI_MODE) == 2)
MVN_STATUS_RULE(discovered_pocklets, mvn::listLength(c, MVN_PARAM_Pocklet_DISCOVERED_LIST) > 0)
MVN_STATUS_RULE(paired_pocklets, mvn::listLength(c, MVN_PARAM_Pocklet_PAIRED_LIST) > 0)

#define MVN_LIST_RULES(kind, cameraList, mediaList)                                                                \
    MVN_STATUS_RULE(camera_##kind, mvn::listLength(c, MVN_PARAM_##cameraList) > 0)                              \
    MVN_STATUS_RULE(camera_##kind##_media, mvn::listLength(c, MVN_PARAM_##cameraList) > 0 && mediaAttached(c))  \
    MVN_STATUS_RULE(media_##kind##_media, mvn::listLength(c, MVN_PARAM_##mediaList) > 0 && mediaAttached(c))

MVN_LIST_RULES(presets, CAMERA_PRESET_LIST, MEDIA_PRESET_LIST)
MVN_LIST_RULES(looks, CAMERA_LOOK_LIST, MEDIA_LOOK_LIST)
MVN_LIST_RULES(overlays, CAMERA_OVERLAY_LIST, MEDIA_OVERLAY_LIST)
MVN_LIST_RULES(luts, CAMERA_LUT_LIST, MEDIA_LUT_LIST)
MVN_LIST_RULES(cal_files, CAMERA_CAL_LIST, MEDIA_CAL_LIST)
MVN_LIST_RULES(cdls, CAMERA_CDL_LIST, MEDIA_CDL_LIST)

MVN_STATUS_RULE_OWN_ROWS(power_out_status, number(c, MVN_PARAM_POWER_OUT_ENABLE_0 + indexOf(id)) != 0 ||
                                               !supported(c, MVN_PARAM_POWER_OUT_ENABLE_0 + indexOf(id)))
MVN_STATUS_RULE_OWN_ROWS(power_out_current,
                         !(supported(c, MVN_PARAM_POWER_OUT_ENABLE_0 + indexOf(id)) &&
                           number(c, MVN_PARAM_POWER_OUT_ENABLE_0 + indexOf(id)) == 0) &&
                             number(c, MVN_PARAM_POWER_OUT_STATUS_0 + indexOf(id)) != 0)
MVN_STATUS_RULE_OWN_ROWS(side_ui_auto_home_timeout,
                         number(c, id == MVN_PARAM_SIDE_UI_AUTO_HOME_TIMEOUT_LEFT ? MVN_PARAM_SIDE_UI_AUTO_HOME_LEFT
                                                                                 : MVN_PARAM_SIDE_UI_AUTO_HOME_RIGHT) == 2)

void _mvn_create_status_power_out_reset(mvn_camera_connection_t* c, uint32_t id)
{
    // Rows attached to another rule are left untouched, since powerOutput() derives the ids from
    // the row's name and would find unrelated ones for them.
    if (!ready(c, id) || mvn_param_def[id].status_fn != &_mvn_create_status_power_out_reset)
        return;
    uint32_t enable, status;
    powerOutput(id, enable, status);
    // One of the outputs' sibling rows may not exist; the status then stays as it was instead of
    // being computed from an entry outside the table.
    if (enable >= MVN_PARAM_COUNT || status >= MVN_PARAM_COUNT)
        return;
    // An output that cannot be switched counts as on. Enable 1 with status 0 allows a reset;
    // enable 0, or any nonzero status, does not.
    finish(c, id, !(supported(c, enable) && number(c, enable) == 0) && number(c, status) == 0);
}

// Readiness is checked for the row passed in, but the result is stored under MVN_PARAM_APERTURE
// whichever row that was.
void _mvn_create_status_aperture(mvn_camera_connection_t* c, uint32_t id)
{
    if (!ready(c, id))
        return;
    finish(c, MVN_PARAM_APERTURE, V(APERTURE_CONTROL) != 0 && !aeLocks(c, MVN_PARAM_AE_LOCK_APERTURE));
}

void _mvn_create_status_exposure_display(mvn_camera_connection_t* c, uint32_t id)
{
    if (!ready(c, id))
        return;
    // The arrival of both values is tested here because ready() does not wait for sources the
    // camera lacks. A value that has not arrived counts as no HDR recording, so it cannot disable
    // the row.
    bool const hdrRecording = received(c, MVN_PARAM_RECORD_STATE_BASE) && inSet(V(RECORD_STATE_BASE), {1, 4}) &&
                              received(c, MVN_PARAM_RECORD_HDR_MODE) && V(RECORD_HDR_MODE) == 1;
    finish(c, id, !aeLocks(c, MVN_PARAM_AE_LOCK_EXPOSURE) && !hdrRecording);
}

// Does the work of ready() itself, because one row needs a result even while its sources are
// missing.
void _mvn_create_status_color_temp(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || id >= MVN_PARAM_COUNT)
        return;
    if (!_mvn_check_parameter_status_dependencies(c, id)) {
        // Playback metadata may never arrive; the row is shown off until it does.
        if (id == MVN_PARAM_PLAYBACK_METADATA_COLOR_TEMPERATURE)
            finish(c, id, false);
        // The other rows keep their earlier status until the requested values arrive.
        return;
    }
    // The row depends on its own value here: a colour temperature of 0 disables it.
    finish(c, id, number(c, id) != 0);
}

void _mvn_create_status_audio_channel_mode(mvn_camera_connection_t* c, uint32_t id)
{
    if (!ready(c, id))
        return;
    // The range test relies on the four channel rows having consecutive ids in channel order. A
    // row outside it is logged and its status left alone.
    if (id < MVN_PARAM_AUDIO_CH1_MODE_STATUS || id > MVN_PARAM_AUDIO_CH4_MODE_STATUS) {
        MVN_LOG(1, c, "Invalid parameter ID %d used in audio channel status callback\n", int(id));
        return;
    }
    // Channels share a source in pairs: the rows of channels 1 and 2 read AUDIO_CH12_SOURCE, those
    // of 3 and 4 read AUDIO_CH34_SOURCE. Either way the source must be 2.
    bool const first = id <= MVN_PARAM_AUDIO_CH2_MODE_STATUS;
    finish(c, id, (first ? V(AUDIO_CH12_SOURCE) : V(AUDIO_CH34_SOURCE)) == 2);
}

void _mvn_create_status_monitor_enable(mvn_camera_connection_t* c, uint32_t id)
{
    if (!ready(c, id))
        return;
    uint32_t const m = _mvn_get_monitor(id);
    // Only bit 0 of the enable value counts here, whereas the overlay and curve rules accept any
    // nonzero value. A value of 2 gives false here and true there.
    bool enabled = hdsdi(m) ? (enableValue(c, m) & 1) != 0 : true;
    finish(c, id, enabled && !enhancedAfExcludes(c, id));
}

void _mvn_create_status_monitor_overlay(mvn_camera_connection_t* c, uint32_t id)
{
    if (!ready(c, id))
        return;
    uint32_t const m = _mvn_get_monitor(id);
    // Mode parameters exist for monitors 0 to 9 only, so this must come before the mode is read.
    if (m > 9)
        return;
    bool enabled = number(c, mvn::monitorModeParam(m)) == 0;
    if (hdsdi(m))
        enabled = enabled && enableValue(c, m) != 0;
    finish(c, id, enabled && !enhancedAfExcludes(c, id));
}

void _mvn_create_status_ui_flip_mirror(mvn_camera_connection_t* c, uint32_t id)
{
    if (!ready(c, id))
        return;
    uint32_t const m = _mvn_get_monitor(id);
    uint32_t const mode = mvn::monitorModeParam(m), flip = mvn::monitorFlipSupportedParam(m);
    // A monitor lacking either parameter gets no status; reading on would index past the end of
    // the entries.
    if (mode >= MVN_PARAM_COUNT || flip >= MVN_PARAM_COUNT)
        return;
    // Needs the flip-supported value to be 0, whereas the flip_mirror rule needs its bit 0 set, so
    // for one monitor the two rules never enable their rows together.
    finish(c, id, number(c, mode) == 0 && number(c, flip) == 0 && !enhancedAfExcludes(c, id));
}

void _mvn_create_status_video_flip(mvn_camera_connection_t* c, uint32_t id)
{
    if (!ready(c, id))
        return;
    uint32_t const m = _mvn_get_monitor(id);
    // The first source that exists decides: the flip-supported parameter, which must be 0, then
    // the enable value of an HDSDI output. A monitor with neither starts out enabled.
    bool enabled = true;
    if (mvn::monitorFlipSupportedParam(m) != MVN_PARAM_COUNT)
        enabled = number(c, mvn::monitorFlipSupportedParam(m)) == 0;
    else if (hdsdi(m))
        enabled = enableValue(c, m) != 0;
    // Capability bit 46 overrides the choice above. 46 / 32 is 1 and 46 % 32 is 14, so this tests
    // bit 14 of the second word.
    if ((c->hw_capabilities[46 / 32] >> (46 % 32)) & 1)
        enabled = false;
    finish(c, id, enabled && !enhancedAfExcludes(c, id));
}

void _mvn_create_status_flip_mirror(mvn_camera_connection_t* c, uint32_t id)
{
    if (!ready(c, id))
        return;
    uint32_t const flip = mvn::monitorFlipSupportedParam(_mvn_get_monitor(id));
    // Rows of another rule, and monitors without the parameter, are set to disabled rather than
    // skipped. Testing own first also keeps MVN_PARAM_COUNT from being used as an index below.
    bool const own = mvn_param_def[id].status_fn == &_mvn_create_status_flip_mirror && flip != MVN_PARAM_COUNT;
    finish(c, id, own && (number(c, flip) & 1) != 0);
}

void _mvn_create_status_monitor_curve(mvn_camera_connection_t* c, uint32_t id)
{
    if (!ready(c, id))
        return;
    uint32_t const m = _mvn_get_monitor(id);
    // Without a split curve the row is off on every monitor; an HDSDI output must also be switched
    // on.
    bool enabled = splitCurve(c);
    if (hdsdi(m))
        enabled = enabled && enableValue(c, m) != 0;
    finish(c, id, enabled && !enhancedAfExcludes(c, id));
}

void _mvn_create_status_zebra(mvn_camera_connection_t* c, uint32_t id)
{
    if (!ready(c, id))
        return;
    // The rest of the name selects the zebra and the kind of row. MVN_PARAM_ZEBRA_2_MODE leaves
    // 2_MODE: the digit picks zebra 2, and skipping two characters leaves MODE.
    const char* name = mvn_param_def[id].name + strlen("MVN_PARAM_ZEBRA_");
    bool const second = name[0] == '2';
    int32_t const enable = second ? V(ZEBRA_2_ENABLE) : V(ZEBRA_1_ENABLE);
    int32_t const mode = second ? V(ZEBRA_2_MODE) : V(ZEBRA_1_MODE);
    const char* kind = name + 2;
    bool enabled = enable != 0;
    // IRE rows need mode 0 and the MODE row only needs the zebra to be on, since it must stay
    // usable in either mode. All other rows need mode 1.
    if (strncmp(kind, "IRE_", 4) == 0)
        enabled = enabled && mode == 0;
    else if (strcmp(kind, "MODE") != 0)
        enabled = enabled && mode == 1;
    finish(c, id, enabled);
}

// Does not use ready(), because the encryption matters only in WiFi mode 2 and is requested only
// then.
void _mvn_create_status_wifi_infra_pw(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || id >= MVN_PARAM_COUNT)
        return;
    if (!received(c, MVN_PARAM_WIFI_MODE) && S(WIFI_MODE)) {
        _mvn_get(c, MVN_PARAM_WIFI_MODE);
        return;
    }
    bool enabled = false;
    // In mode 2, encryption 1 to 3 enables the row and 0 disables it. While the encryption is
    // still on its way the row is reported as disabled, not left without a status.
    if (V(WIFI_MODE) == 2) {
        if (received(c, MVN_PARAM_WIFI_INFRASTRUCTURE_ENCRYPTION))
            enabled = V(WIFI_INFRASTRUCTURE_ENCRYPTION) >= 1 && V(WIFI_INFRASTRUCTURE_ENCRYPTION) <= 3;
        else if (S(WIFI_INFRASTRUCTURE_ENCRYPTION))
            _mvn_get(c, MVN_PARAM_WIFI_INFRASTRUCTURE_ENCRYPTION);
    }
    finish(c, id, enabled);
}

#undef V
#undef S

} // extern "C"
