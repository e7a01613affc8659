/*
 * Turns values, lists and enabled states held in a connection's parameter entries into the records
 * given to the application's callbacks. A number refreshes its list first, then gets its texts and
 * edit record, and finally settles any relative step still waiting. Two static tables of name
 * pairs tell which parameters must be read again after a source changes, and which sources a
 * composite text needs before it can be made. The entry is the shared state: its flags say what is
 * valid, and clearing a flag goes together with a new request. Text pointers in the records are
 * borrowed, so they must not be kept after a callback returns.
 */
#include "camera/protocol/mvn_internal.h"

#include "camera/protocol/c_list.h"
#include "camera/protocol/decorated_string.h"
#include "camera/protocol/host/mvn_hooks.h"
#include "camera/protocol/mvn_creators.h"
#include "camera/protocol/mvn_dependency_index.h"

#include <string.h>

#include <type_traits>

namespace {

using mvn::NamePair;

// Derived parameters and the sources they are computed from, grouped by dependent.
constexpr NamePair kDependencies[] = {
    {"RECORD_STATE_BASE", "RECORD_STATE"}, {"TETHERED_SERVER_STATE", "RECORD_STATE"}, {"PRIMARY_STORAGE", "RECORD_STATE"},
    {"RECORD_STATE_BASE", "TIMECODE"}, {"TETHERED_SERVER_STATE", "TIMECODE"}, {"PRIMARY_STORAGE", "TIMECODE"},
    {"FRAME_PROCESSING_MODE", "EXPOSURE_INTEGRATION_TIME"}, {"FRAME_PROCESSING_NUM", "EXPOSURE_INTEGRATION_TIME"},
    {"VT_SHUTTER_COLOR", "EXPOSURE_INTEGRATION_TIME"}, {"VT_INTEGRATION_TIME", "EXPOSURE_INTEGRATION_TIME"},
    {"VT_MODE", "EXPOSURE_INTEGRATION_TIME"}, {"AE_MODE", "EXPOSURE_INTEGRATION_TIME"},
    {"AE_LOCK_EXPOSURE", "EXPOSURE_INTEGRATION_TIME"}, {"PLAYBACK_STATE", "EXPOSURE_INTEGRATION_TIME"},
    {"VT_SHUTTER_ANGLE", "EXPOSURE_ANGLE"}, {"VT_MODE", "EXPOSURE_ANGLE"}, {"VT_SHUTTER_COLOR", "EXPOSURE_ANGLE"},
    {"AE_MODE", "EXPOSURE_ANGLE"}, {"AE_LOCK_EXPOSURE", "EXPOSURE_ANGLE"}, {"PLAYBACK_STATE", "EXPOSURE_ANGLE"},
    {"MEDIA_VAL", "MEDIA_DISPLAY_VAL"}, {"MEDIA_TIME_REMAINING", "MEDIA_DISPLAY_VAL"},
    {"MEDIA_DISPLAY_MODE", "MEDIA_DISPLAY_VAL"}, {"RECORD_MODE", "MEDIA_DISPLAY_VAL"},
    {"POWER_VAL", "POWER_DISPLAY_VAL"}, {"POWER_TIME_REMAINING", "POWER_DISPLAY_VAL"},
    {"POWER_DISPLAY_MODE", "POWER_DISPLAY_VAL"}, {"PRIMARY_STORAGE", "POWER_DISPLAY_VAL"},
    {"RECORD_MODE", "MEDIA_DISPLAY_LABEL"}, {"MEDIA_LABEL", "MEDIA_DISPLAY_LABEL"}, {"PRIMARY_STORAGE", "MEDIA_DISPLAY_LABEL"},
    {"RECORD_HDR_MODE", "HDR_MODE"}, {"PLAYBACK_STATE", "HDR_MODE"}, {"PLAYBACK_NUM_HDR_TRACKS", "HDR_MODE"},
    {"RECORD_HDR_MODE", "HDR_MODE_DETAILED"}, {"PLAYBACK_STATE", "HDR_MODE_DETAILED"},
    {"PLAYBACK_NUM_HDR_TRACKS", "HDR_MODE_DETAILED"},
    {"RECORD_HDR_MODE", "HDR_FACTOR"}, {"PLAYBACK_STATE", "HDR_FACTOR"}, {"PLAYBACK_NUM_HDR_TRACKS", "HDR_FACTOR"},
    {"FOCUS_DIST_DISPLAY_MODE", "FOCUS_DIST"}, {"FOCUS_DIST_NEAR", "FOCUS_DIST"}, {"FOCUS_DIST_FAR", "FOCUS_DIST"},
    {"FRAME_PROCESSING_MODE", "EXPOSURE_DISPLAY"}, {"FRAME_PROCESSING_NUM", "EXPOSURE_DISPLAY"},
    {"SHUTTER_DISPLAY_MODE", "EXPOSURE_DISPLAY"}, {"EXPOSURE_INTEGRATION_TIME", "EXPOSURE_DISPLAY"},
    {"EXPOSURE_ANGLE", "EXPOSURE_DISPLAY"}, {"VT_SHUTTER_COLOR", "EXPOSURE_DISPLAY"},
    {"VT_INTEGRATION_TIME", "EXPOSURE_DISPLAY"}, {"VT_SHUTTER_ANGLE", "EXPOSURE_DISPLAY"}, {"VT_MODE", "EXPOSURE_DISPLAY"},
    {"AE_MODE", "EXPOSURE_DISPLAY"}, {"AE_LOCK_EXPOSURE", "EXPOSURE_DISPLAY"}, {"PLAYBACK_STATE", "EXPOSURE_DISPLAY"},
    {"CORE_TEMP_WARNING_1", "CORE_TEMP"}, {"CORE_TEMP_WARNING_2", "CORE_TEMP"}, {"CORE_TEMP_WARNING_3", "CORE_TEMP"},
    {"CLIP_NAME_STATUS", "CLIP_NAME"}, {"VT_ISO_PULL", "ISO"}, {"ND_VAL", "ISO"},
    {"PROJECT_FRAME_RATE", "SENSOR_FRAME_RATE"}, {"RECORD_FORMAT_NAME", "RECORD_FORMAT"},
    {"AE_MODE", "APERTURE"}, {"AE_LOCK_APERTURE", "APERTURE"}, {"APERTURE_CONTROL", "APERTURE"},
    {"PLAYBACK_STATE", "APERTURE"}, {"ND_VAL", "ND_DISPLAY_VAL"}, {"VT_MODE", "ND_DISPLAY_VAL"},
    {"VT_ND_MODE", "ND_DISPLAY_VAL"}, {"PLAYBACK_STATE", "OSTREL"},
    {"CALIBRATION_STATUS", "CALIBRATION_STATUS_TEMPERATURE"}, {"CALIBRATION_STATUS", "CALIBRATION_STATUS_EXPOSURE"},
    // Positions 73 to 87: the audio meter record, rebuilt by its own feature.
    {"PROJECT_FRAME_RATE", "AUDIO_VU_DATA"}, {"RECORD_MODE", "AUDIO_VU_DATA"}, {"VARISPEED_MODE", "AUDIO_VU_DATA"},
    {"AUDIO_CH12_STATE", "AUDIO_VU_DATA"}, {"AUDIO_CH34_STATE", "AUDIO_VU_DATA"}, {"AUDIO_CH1_NAME", "AUDIO_VU_DATA"},
    {"AUDIO_CH2_NAME", "AUDIO_VU_DATA"}, {"AUDIO_CH3_NAME", "AUDIO_VU_DATA"}, {"AUDIO_CH4_NAME", "AUDIO_VU_DATA"},
    {"AUDIO_VU_METER_SOURCE", "AUDIO_VU_DATA"}, {"PLAYBACK_STATE", "AUDIO_VU_DATA"},
    {"AUDIO_CH12_OUTPUT_NAME", "AUDIO_VU_DATA"}, {"AUDIO_CH34_OUTPUT_NAME", "AUDIO_VU_DATA"},
    {"AUDIO_CH56_OUTPUT_NAME", "AUDIO_VU_DATA"}, {"BWF_VALID", "AUDIO_VU_DATA"},
    {"PLAYBACK_CLIP_DATE", "PLAYBACK_CLIP_DATE_TIME"}, {"PLAYBACK_CLIP_TIME", "PLAYBACK_CLIP_DATE_TIME"},
    {"WIFI_MODE", "WIFI_STATE_DETAILED"}, {"WIFI_AD_HOC_SSID", "WIFI_STATE_DETAILED"},
    {"WIFI_INFRASTRUCTURE_SSID", "WIFI_STATE_DETAILED"},
    {"POWER_OUT_LINDEN_IO_GPIO_ENABLE", "POWER_OUT_LINDEN_IO_GPIO_STATUS"},
    {"POWER_OUT_LINDEN_IO_PWR_ENABLE", "POWER_OUT_LINDEN_IO_PWR_STATUS"},
    {"POWER_OUT_PLUS_ONE_PWR_ENABLE", "POWER_OUT_PLUS_ONE_PWR_STATUS"},
    {"POWER_OUT_BAT_AUX_ENABLE", "POWER_OUT_BAT_AUX_STATUS"}, {"POWER_OUT_HARROW_USB_ENABLE", "POWER_OUT_HARROW_USB_STATUS"},
    {"POWER_OUT_REAR_AUX_ENABLE", "POWER_OUT_REAR_AUX_STATUS"}, {"POWER_OUT_TIMECODE_ENABLE", "POWER_OUT_TIMECODE_STATUS"},
    {"OSTREL", "QUALITY"}, {"RECORD_FILE_FORMAT", "QUALITY"}, {"RECORD_VIDEO_CODEC", "QUALITY"},
    {"RECORD_VIDEO_MXF_CODEC", "QUALITY"}, {"PLAYBACK_STATE", "QUALITY"}, {"RECORD_VIDEO_MXF_COMPRESSION_ID", "QUALITY"},
    {"PRIMARY_STORAGE", "QUALITY"}, {"PRORES_WIDTH", "PRORES_DIMENSION"}, {"PRORES_HEIGHT", "PRORES_DIMENSION"},
    {"MXF_WIDTH", "MXF_DIMENSION"}, {"MXF_HEIGHT", "MXF_DIMENSION"}, {"SENSOR_FRAME_RATE", "PROXY_ENCODE_FRAMERATE"},
    {"SENSOR_FRAME_RATE", "PRORES_ENCODE_FRAMERATE"}, {"SENSOR_FRAME_RATE", "MXF_ENCODE_FRAMERATE"},
    {"RECORD_VIDEO_CODEC_RESOLUTION", "MIN_RECORD_VIDEO_CODEC"},
    {"RECORD_VIDEO_MXF_CODEC_RESOLUTION", "MIN_RECORD_VIDEO_MXF_CODEC"}, {"TINT", "COLOR_TEMPERATURE"},
    {"PLAYBACK_METADATA_TINT", "PLAYBACK_METADATA_COLOR_TEMPERATURE"}, {"SENSOR_WIDTH_PHY", "SENSOR_DIMENSIONS_PHY"},
    {"SENSOR_HEIGHT_PHY", "SENSOR_DIMENSIONS_PHY"}, {"SENSOR_WIDTH_PHY", "FORMAT_WIDTH_PHY"},
    {"FORMAT_WIDTH_PIXELS", "FORMAT_WIDTH_PHY"}, {"SENSOR_HEIGHT_PHY", "FORMAT_HEIGHT_PHY"},
    {"FORMAT_HEIGHT_PIXELS", "FORMAT_HEIGHT_PHY"}, {"FORMAT_WIDTH_PHY", "FORMAT_DIMENSIONS_PHY"},
    {"FORMAT_HEIGHT_PHY", "FORMAT_DIMENSIONS_PHY"}, {"FORMAT_WIDTH_PIXELS", "FORMAT_DIMENSIONS_PIXELS"},
    {"FORMAT_HEIGHT_PIXELS", "FORMAT_DIMENSIONS_PIXELS"}, {"SENSOR_WIDTH_PHY", "SHADOW_FORMAT_WIDTH_PHY"},
    {"SHADOW_FORMAT_WIDTH_PIXELS", "SHADOW_FORMAT_WIDTH_PHY"}, {"SENSOR_HEIGHT_PHY", "SHADOW_FORMAT_HEIGHT_PHY"},
    {"SHADOW_FORMAT_HEIGHT_PIXELS", "SHADOW_FORMAT_HEIGHT_PHY"}, {"SHADOW_FORMAT_WIDTH_PHY", "SHADOW_FORMAT_DIMENSIONS_PHY"},
    {"SHADOW_FORMAT_HEIGHT_PHY", "SHADOW_FORMAT_DIMENSIONS_PHY"},
    {"SHADOW_FORMAT_WIDTH_PIXELS", "SHADOW_FORMAT_DIMENSIONS_PIXELS"},
    {"SHADOW_FORMAT_HEIGHT_PIXELS", "SHADOW_FORMAT_DIMENSIONS_PIXELS"},
    {"GIGABIT_ETHERNET_DHCP_ENABLE", "GIGE_STATE_DETAILED"}, {"GIGABIT_ETHERNET_IP_ADDRESS", "GIGE_STATE_DETAILED"},
    {"TIMECODE_SOURCE", "TIMECODE_STATE_DETAILED"}, {"RECORD_FILE_FORMAT", "DROPPED_FRAMES"},
    {"K7Q_DROPPED_FRAMES", "DROPPED_FRAMES"}, {"QT_DROPPED_FRAMES", "DROPPED_FRAMES"}, {"MXF_DROPPED_FRAMES", "DROPPED_FRAMES"},
};

// When the source's value arrives the dependent's list is fetched again.
constexpr NamePair kCurToGetList[] = {
    {"SHUTTER_DISPLAY_MODE", "EXPOSURE_DISPLAY"}, {"AUDIO_CH12_SOURCE", "AUDIO_CH34_SOURCE"},
    {"AUDIO_CH12_SOURCE", "AUDIO_CH1_MODE"}, {"AUDIO_CH12_SOURCE", "AUDIO_CH2_MODE"}, {"AUDIO_CH12_SOURCE", "AUDIO_CH1_GAIN"},
    {"AUDIO_CH12_SOURCE", "AUDIO_CH2_GAIN"}, {"AUDIO_CH34_SOURCE", "AUDIO_CH12_SOURCE"},
    {"AUDIO_CH34_SOURCE", "AUDIO_CH3_MODE"}, {"AUDIO_CH34_SOURCE", "AUDIO_CH4_MODE"}, {"AUDIO_CH34_SOURCE", "AUDIO_CH3_GAIN"},
    {"AUDIO_CH34_SOURCE", "AUDIO_CH4_GAIN"}, {"AUDIO_CH1_MODE", "AUDIO_CH1_GAIN"}, {"AUDIO_CH2_MODE", "AUDIO_CH2_GAIN"},
    {"AUDIO_CH3_MODE", "AUDIO_CH3_GAIN"}, {"AUDIO_CH4_MODE", "AUDIO_CH4_GAIN"}, {"FOCUS_CONTROL", "AF_MODE"},
    {"PRIMARY_STORAGE", "RECORD_MODE"}, {"MONITOR_RESOLUTION_HDMI", "MONITOR_FREQ_HDMI"},
    {"MONITOR_RESOLUTION_HDSDI", "MONITOR_FREQ_HDSDI"}, {"MONITOR_RESOLUTION_REAR_HDSDI1", "MONITOR_FREQ_REAR_HDSDI1"},
    {"MONITOR_RESOLUTION_REAR_HDSDI2", "MONITOR_FREQ_REAR_HDSDI2"}, {"MEDIA_IS_ATTACHED", "MEDIA_OVERLAY_LIST"},
    {"MEDIA_IS_ATTACHED", "MEDIA_LUT_LIST"}, {"MEDIA_IS_ATTACHED", "MEDIA_CAL_LIST"},
    {"MEDIA_IS_ATTACHED", "MEDIA_PRESET_LIST"}, {"MEDIA_IS_ATTACHED", "MEDIA_LOOK_LIST"},
    {"MEDIA_IS_ATTACHED", "MEDIA_CDL_LIST"}, {"LUT_FEED_1", "OUTPUT_TONE_MAP"},
};

// Dependents with this id are not fetched through _mvn_get; _mvn_get_dependencies passes them to
// _mvn_process_audio_vu_packet with a null packet instead.
constexpr uint32_t kAudioVu = 1;
// makeTexts copies exactly this many bytes from one buffer to another, so all four buffers in
// Texts must keep this one size.
constexpr size_t kTextSize = 100;

// The buffers start zeroed, so they read as empty strings even when makeTexts gives up early.
// Instances live on the sender's stack, which limits the texts to the duration of the callback.
struct Texts
{
    char text[kTextSize] = {};
    char textPlain[kTextSize] = {};
    char shortText[kTextSize] = {};
    char shortPlain[kTextSize] = {};
    int32_t status = 0;
};

// Checks the kind of the record before the cast, because edit_info is untyped and may hold a text
// record. A null result means that no number record applies at the moment.
const mvn_edit_info_int_t* numberRecord(const mvn_camera_connection_t* c, uint32_t id)
{
    const void* r = c->param[id].edit_info;
    return !_mvn_edit_info_is_text(r) && _mvn_edit_info_applies(c, r)
               ? static_cast<const mvn_edit_info_int_t*>(r)
               : nullptr;
}

// Fills the texts of a number; true when they were made.
bool makeTexts(mvn_camera_connection_t* c, uint32_t id, Texts& t)
{
    const mvn_param_def_t& row = mvn_param_def[id];
    mvn_param_entry_t& e = c->param[id];
    if (row.display_string_fn) {
        // The check also requests the sources that are missing, so a false result here is
        // temporary: the texts can be made once those values have arrived.
        if (!_mvn_check_parameter_dependencies(c, id))
            return false;
        row.display_string_fn(c, id, t.text, kTextSize, t.shortText, kTextSize, &t.status);
    } else {
        // Has to run before numberRecord, which reads the edit_info pointer of the same entry.
        if (row.edit_info_fn)
            row.edit_info_fn(c, id);
        const mvn_edit_info_int_t* r = numberRecord(c, id);
        if (!r)
            return false;
        decorated_string_create(t.text, kTextSize, e.value.number, r->divider, r->precision, r->prefix, r->suffix);
        // Without a display function there is no separate short form, so the short text repeats
        // the long one.
        memcpy(t.shortText, t.text, kTextSize);
    }
    decorated_string_decode(t.text, t.textPlain, kTextSize);
    decorated_string_decode(t.shortText, t.shortPlain, kTextSize);
    // The texts are filled even for a value that is not valid; the result then tells the receiver
    // not to rely on them.
    return (e.flags & MVN_FLAG_VALUE_VALID) != 0;
}

// Gives 1 when the receiver should take the text from the list: the row has both a value token and
// a list token, and neither a display function nor an edit record can format the number.
int32_t textFromList(const mvn_camera_connection_t* c, uint32_t id)
{
    const mvn_param_def_t& row = mvn_param_def[id];
    return (row.current_token && row.list_current_token && !row.display_string_fn && !c->param[id].edit_info) ? 1 : 0;
}

// Record, Value and isUnsigned must agree, since the entry stores both kinds in the same signed
// field. The caller checks the connection and the id; both are used here to index tables without a
// test.
template <typename Record, typename Value>
void deliverNumber(mvn_camera_connection_t* c, uint32_t id, bool isUnsigned)
{
    mvn_param_entry_t& e = c->param[id];
    // The list follows the target while one is valid, otherwise the value: with value 400 and
    // target 800, entry 800 is looked up. This sends the list before the number itself.
    if (e.flags & MVN_FLAG_LIST_VALID)
        _mvn_update_list_val_int(c, id, (e.flags & MVN_FLAG_TARGET_VALID) ? e.target_value : e.value.number);
    Texts t;
    bool const textValid = makeTexts(c, id, t);
    Record d;
    memset(&d, 0, sizeof d);
    d.connection = c;
    d.id = id;
    d.cur_val = Value(e.value.number);
    d.cur_val_valid = (e.flags & MVN_FLAG_VALUE_VALID) ? 1 : 0;
    d.target_val = Value(e.target_value);
    d.target_val_valid = (e.flags & MVN_FLAG_TARGET_VALID) ? 1 : 0;
    d.text = t.text;
    d.text_plain = t.textPlain;
    d.short_text = t.shortText;
    d.short_text_plain = t.shortPlain;
    d.display_status = t.status;
    d.text_valid = textValid ? 1 : 0;
    d.text_from_list = textFromList(c, id);
    // makeTexts skips this call for rows with a display function, so it is repeated here to cover
    // them before the record is read.
    if (mvn_param_def[id].edit_info_fn)
        mvn_param_def[id].edit_info_fn(c, id);
    if (const mvn_edit_info_int_t* r = numberRecord(c, id)) {
        // The record is copied by value, so the callback data does not point into the entry here.
        d.edit_info = *r;
        d.edit_info_valid = 1;
    }
    // Relies on the numeric order of the states: those above MVN_STATE_CONNECTED get no callback,
    // though the relative step below is still handled.
    if (c->state <= MVN_STATE_CONNECTED) {
        if constexpr (std::is_same_v<Record, mvn_cur_int_cb_data_t>)
            _mvn_state_cur_int(c, &d);
        else
            _mvn_state_cur_uint(c, &d);
    }
    // Completion of a relative set the library applies itself.
    if (e.rel_delta == 0 && e.rel_retries == 0)
        return;
    // The value has reached what the last step asked for, so a collected delta can now be applied
    // on top of it. With value 10, expected 10 and delta 3, the code sets 13 and expects 13; when
    // 13 arrives, nothing is left to do. Steps made through _mvn_set_list_from_relative use the
    // same two fields and are confirmed here too.
    if (e.rel_expected == e.value.number) {
        e.rel_retries = 0;
        if (e.rel_delta != 0) {
            // The sum is made in 64 bits so that it cannot wrap before it is saturated. An
            // unsigned 4294967295 is stored as -1 and must be widened through uint32_t, or adding
            // 1 would give 0 instead of a sum above the range.
            int64_t const sum = isUnsigned ? int64_t(uint32_t(e.value.number)) + e.rel_delta
                                           : int64_t(e.value.number) + e.rel_delta;
            e.rel_retries = 25;
            int r;
            if (isUnsigned) {
                uint32_t const v = _mvn_saturate_uint(sum);
                e.rel_expected = int32_t(v);
                r = _mvn_set_uint(c, id, v);
            } else {
                int32_t const v = _mvn_saturate_int(sum);
                e.rel_expected = v;
                r = _mvn_set_int(c, id, v);
            }
            if (r != 0)
                MVN_LOG(0, c, "failed to set relative value for parameter: %s\n", mvn_param_def[id].name);
            // Cleared even when the set failed, so the same delta is not applied a second time.
            e.rel_delta = 0;
        }
        return;
    }
    // A different value arrived, so it is read again, up to 25 times. After that a waiting delta
    // takes the next value as its new starting point; without a delta the test above ends the
    // wait.
    if (e.rel_retries != 0) {
        --e.rel_retries;
    } else {
        e.rel_expected = e.value.number;
        e.rel_retries = 25;
    }
    // The flags are dropped before the request so that the old number does not count as valid
    // while the new one is on its way.
    e.flags &= uint16_t(~(MVN_FLAG_VALUE_VALID | MVN_FLAG_TARGET_VALID));
    _mvn_get(c, id);
}

// The caller owns the result and must pass it to c_list_delete. Null text is imported as an empty
// string, and a null result means that creating or importing failed.
c_list_t* importList(mvn_camera_connection_t* c, const char* text)
{
    c_list_t* list = c_list_create(&mvn_malloc, &mvn_free);
    if (!list)
        return nullptr;
    if (c_list_import_from_string(list, text ? text : "") != C_LIST_OK) {
        MVN_LOG(0, c, "c_list_import_from_string failed\n");
        c_list_delete(list);
        return nullptr;
    }
    return list;
}

// Replaces the entry's list text by the list exported; false when that failed.
bool storeList(mvn_camera_connection_t* c, mvn_param_entry_t& e, const c_list_t* list)
{
    // One buffer per thread keeps 8 KB off the stack. It also limits a stored list to 8192 bytes
    // including the terminator.
    static thread_local char buffer[8192];
    if (c_list_export_to_string_ext(list, buffer, sizeof buffer, 0) != C_LIST_OK) {
        MVN_LOG(0, c, "c_list_export_to_string failed\n");
        return false;
    }
    size_t const n = strlen(buffer) + 1;
    // The copy is made before the old text is released, so a failed allocation leaves the entry's
    // list as it was. After success, pointers to the previous list_text are dangling.
    char* copy = static_cast<char*>(mvn_malloc(n));
    if (!copy)
        return false;
    memcpy(copy, buffer, n);
    mvn_free(e.list_text);
    e.list_text = copy;
    return true;
}

} // namespace

namespace mvn {

// Built on the first call and kept until the program ends; the language makes that first
// construction safe across threads. Lookups use numeric ids although the table is written with
// names.
const DependencyIndex& valueDependencies()
{
    static const DependencyIndex index(kDependencies, std::size(kDependencies));
    return index;
}

// Kept apart from the value index because its dependents are refreshed with _mvn_get_list rather
// than _mvn_get.
const DependencyIndex& listDependencies()
{
    static const DependencyIndex index(kCurToGetList, std::size(kCurToGetList));
    return index;
}

} // namespace mvn

extern "C" {

// Tests the id here because deliverNumber does not; a bad id or null connection is ignored
// silently.
void _mvn_send_current_int(mvn_camera_connection_t* c, uint32_t id)
{
    if (c && id < MVN_PARAM_COUNT)
        deliverNumber<mvn_cur_int_cb_data_t, int32_t>(c, id, false);
}

void _mvn_send_current_uint(mvn_camera_connection_t* c, uint32_t id)
{
    if (c && id < MVN_PARAM_COUNT)
        deliverNumber<mvn_cur_uint_cb_data_t, uint32_t>(c, id, true);
}

void _mvn_send_current_str(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || id >= MVN_PARAM_COUNT)
        return;
    mvn_param_entry_t& e = c->param[id];
    const mvn_param_def_t& row = mvn_param_def[id];
    if (e.flags & MVN_FLAG_LIST_VALID) {
        // Validity is taken away first and given back only if the string is found in the list and
        // the list is stored again. Every failure on the way therefore leaves the list marked
        // invalid.
        e.flags &= uint16_t(~MVN_FLAG_LIST_VALID);
        if (c_list_t* list = importList(c, e.list_text)) {
            c_list_entry_t found;
            if (e.value.text && c_list_find_str(list, e.value.text, &found) == C_LIST_OK && e.list_text &&
                storeList(c, e, list))
                e.flags |= MVN_FLAG_LIST_VALID;
            c_list_delete(list);
        }
        // Sent in both cases, so the receiver also learns that a list has become invalid, and
        // learns it before the string arrives.
        _mvn_send_current_list(c, id, id);
    }
    // The raw string of such a row is not what is shown; the composite path builds the text from
    // the row's sources.
    if (row.display_string_fn) {
        _mvn_send_current_composite_string(c, id);
        return;
    }
    // Stands in for a missing string so that the four text pointers are never null. They all share
    // one buffer because a plain string has no decorated or short form here.
    char empty[1] = {'\0'};
    char* text = e.value.text ? e.value.text : empty;
    mvn_cur_str_cb_data_t d;
    memset(&d, 0, sizeof d);
    d.connection = c;
    d.id = id;
    d.text = d.text_plain = d.short_text = d.short_text_plain = text;
    if (row.edit_info_fn)
        row.edit_info_fn(c, id);
    if (_mvn_edit_info_is_text(e.edit_info) && _mvn_edit_info_applies(c, e.edit_info)) {
        d.edit_info = *static_cast<const mvn_edit_info_str_t*>(e.edit_info);
        d.edit_info_valid = 1;
    }
    if (c->state == MVN_STATE_GET_REQUIRED_PARAMS || c->state == MVN_STATE_CONNECTED)
        _mvn_state_cur_str(c, &d);
}

void _mvn_send_current_composite_string(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || id >= MVN_PARAM_COUNT)
        return;
    const mvn_param_def_t& row = mvn_param_def[id];
    // The callback is called directly at the end, without a state handler in between, so both the
    // slot and the state are tested here.
    if (!row.display_string_fn || !c->callbacks[MVN_CB_CUR_STR].fn || c->state != MVN_STATE_CONNECTED)
        return;
    // Nothing is sent while a source is missing. The check has requested it, and a later call can
    // deliver the text.
    if (!_mvn_check_parameter_dependencies(c, id))
        return;
    Texts t;
    row.display_string_fn(c, id, t.text, kTextSize, t.shortText, kTextSize, &t.status);
    decorated_string_decode(t.text, t.textPlain, kTextSize);
    decorated_string_decode(t.shortText, t.shortPlain, kTextSize);
    mvn_cur_str_cb_data_t d;
    memset(&d, 0, sizeof d);
    d.connection = c;
    d.id = id;
    d.text = t.text;
    d.text_plain = t.textPlain;
    d.short_text = t.shortText;
    d.short_text_plain = t.shortPlain;
    d.display_status = t.status;
    c->callbacks[MVN_CB_CUR_STR].fn(&d, c->callbacks[MVN_CB_CUR_STR].user);
}

// Takes the list from source but reports it under the id reported, so one parameter can show the
// list of another. The validity, prerequisites and settable kinds come from source, while waiting
// relative steps belong to reported.
void _mvn_send_current_list(mvn_camera_connection_t* c, uint32_t source, uint32_t reported)
{
    mvn_param_info_t info;
    if (!c || reported >= MVN_PARAM_COUNT || !mvn_get_is_supported(c, source, &info))
        return;
    const mvn_param_def_t& row = mvn_param_def[source];
    mvn_param_entry_t& e = c->param[source];
    mvn_cur_list_cb_data_t d;
    memset(&d, 0, sizeof d);
    d.connection = c;
    d.id = reported;
    d.list_text = e.list_text;
    d.list_valid = (e.flags & MVN_FLAG_LIST_VALID) ? 1 : 0;
    d.text_from_list = textFromList(c, source);
    // MVN_PARAM_COUNT marks an unused prerequisite slot; it is one past the last entry and must
    // not be used as an index.
    if (row.list_prereq_id[0] != MVN_PARAM_COUNT) {
        d.prereq1_val = c->param[row.list_prereq_id[0]].value.number;
        d.prereq1_valid = (c->param[row.list_prereq_id[0]].flags & MVN_FLAG_VALUE_VALID) ? 1 : 0;
    }
    if (row.list_prereq_id[1] != MVN_PARAM_COUNT) {
        d.prereq2_val = c->param[row.list_prereq_id[1]].value.number;
        d.prereq2_valid = (c->param[row.list_prereq_id[1]].flags & MVN_FLAG_VALUE_VALID) ? 1 : 0;
    }
    d.can_set_int = info.can_set_int;
    d.can_set_uint = info.can_set_uint;
    d.can_set_str = info.can_set_str;
    d.update_list_only_on_close = info.update_list_only_on_close;
    if (c->state == MVN_STATE_GET_REQUIRED_PARAMS || c->state == MVN_STATE_CONNECTED)
        _mvn_state_cur_list(c, &d);
    // Relative list steps waiting for this list.
    mvn_param_entry_t& r = c->param[reported];
    // Without list text the delta stays in place and waits for a later list.
    if (r.list_rel_delta == 0 || !e.list_text)
        return;
    c_list_t* list = importList(c, e.list_text);
    if (!list)
        return;
    c_list_entry_t current;
    if (c_list_get_current_entry(list, &current) != C_LIST_OK) {
        MVN_LOG(0, c, "could not get current entry in list\n");
        c_list_delete(list);
        return;
    }
    c_list_delete(list);
    // Steps must start from the entry the value stands on. If 400 was expected and the list stands
    // at 800, then 800 becomes the expected number, the value is read again and the delta is kept.
    // String lists skip this test because rel_expected holds a number.
    if ((info.can_set_int || info.can_set_uint) && current.num != r.rel_expected) {
        r.rel_expected = current.num;
        e.flags &= uint16_t(~MVN_FLAG_VALUE_VALID);
        _mvn_get(c, source);
        return;
    }
    if (_mvn_set_list_from_relative(c, reported, e.list_text, r.list_rel_delta) != 0)
        MVN_LOG(0, c, "failed to set relative list value for parameter: %s\n", mvn_param_def[reported].name);
    // Reset whether or not the set worked, so a failing step is not repeated with each list that
    // follows.
    r.list_rel_delta = 0;
}

// Performs no checks of its own: the connection must be non-null and the id in range.
void _mvn_update_list_val_int(mvn_camera_connection_t* c, uint32_t id, int32_t number)
{
    mvn_param_entry_t& e = c->param[id];
    // The list already stands at this number, so neither the text nor the receiver needs an
    // update. This spares parsing and exporting the list for each repeated value.
    if ((e.flags & MVN_FLAG_LIST_VALUE_MATCH) && e.list_value == number)
        return;
    e.flags &= uint16_t(~(MVN_FLAG_LIST_VALID | MVN_FLAG_LIST_VALUE_MATCH));
    if (c_list_t* list = importList(c, e.list_text)) {
        c_list_entry_t found;
        // An empty list has nothing to match and still counts as valid. The match flag stays off,
        // so the next number comes through here again.
        if (c_list_get_length(list) == 0) {
            e.flags |= MVN_FLAG_LIST_VALID;
        } else if (c_list_find_num(list, number, &found, C_LIST_FIND_EXACT) == C_LIST_OK && storeList(c, e, list)) {
            e.list_value = number;
            e.flags |= MVN_FLAG_LIST_VALID | MVN_FLAG_LIST_VALUE_MATCH;
        }
        c_list_delete(list);
    }
    // Also reached when the number is not in the list; the receiver then gets the list marked as
    // not valid.
    _mvn_send_current_list(c, id, id);
}

// Moves from the list's current entry by steps and sets the entry reached. It returns 11 when the
// list has no current entry and 0 otherwise, so a failed set shows up only in the log.
int _mvn_set_list_from_relative(mvn_camera_connection_t* c, uint32_t id, const char* text, int32_t steps)
{
    mvn_param_info_t info;
    if (!c || !mvn_get_is_supported(c, id, &info))
        return 0;
    c_list_t* list = importList(c, text);
    if (!list)
        return 0;
    if (!list->current) {
        MVN_LOG(0, c, "could not get current entry in list\n");
        c_list_delete(list);
        return 11;
    }
    c_list_entry_t e;
    // Only the loop matching the sign of steps runs, and it stops at the end of the list without
    // wrapping. From the second of three entries, 5 steps reach the third and -5 the first.
    for (int32_t i = 0; i < steps && list->current->next; ++i)
        list->current = list->current->next;
    for (int32_t i = 0; i > steps && list->current->prev; --i)
        list->current = list->current->prev;
    c_list_get_current_entry(list, &e);
    c_list_delete(list);
    mvn_param_entry_t& entry = c->param[id];
    const char* name = mvn_param_def[id].name;
    // The expected number is recorded before the set, so that deliverNumber can compare the values
    // that come back and read again on a mismatch. The string branch has no such follow-up.
    if (info.can_set_int) {
        entry.rel_expected = e.num;
        entry.rel_retries = 25;
        if (_mvn_set_int(c, id, e.num) != 0)
            MVN_LOG(0, c, "could not set int list value for %s\n", name);
    } else if (info.can_set_uint) {
        entry.rel_expected = e.num;
        entry.rel_retries = 25;
        if (_mvn_set_uint(c, id, uint32_t(e.num)) != 0)
            MVN_LOG(0, c, "could not set uint list value for %s\n", name);
    } else if (info.can_set_str && _mvn_set_str(c, id, e.str) != 0) {
        MVN_LOG(0, c, "could not set str list value for %s\n", name);
    }
    return 0;
}

// Returns 1 when the text of id can be made now, and 0 when something had to be requested first.
// An unsupported id gives 1, as there is nothing to wait for.
int _mvn_check_parameter_dependencies(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || !mvn_get_is_supported(c, id, nullptr))
        return 1;
    int result = 1;
    // Does not stop at the first missing source, so one pass requests all of them.
    for (uint32_t source : mvn::valueDependencies().sourcesOf(id)) {
        // An unsupported source is left out of the decision; otherwise its missing value would
        // hold back the text.
        if (!mvn_get_is_supported(c, source, nullptr))
            continue;
        if (!(c->param[source].flags & MVN_FLAG_VALUE_VALID)) {
            _mvn_get(c, source);
            result = 0;
        }
    }
    // Two ids also need a list: 1031 needs its own and 16 needs the one of 97. A list that is not
    // supported is not waited for.
    uint32_t listId = MVN_PARAM_COUNT;
    if (id == 1031 && !(c->param[1031].flags & MVN_FLAG_LIST_VALID))
        listId = 1031;
    else if (id == 16 && !(c->param[97].flags & MVN_FLAG_LIST_VALID))
        listId = 97;
    if (listId != MVN_PARAM_COUNT && mvn_get_is_supported(c, listId, nullptr)) {
        _mvn_get_list(c, listId);
        return 0;
    }
    return result;
}

// Refreshes direct dependents only. In a chain such as SENSOR_WIDTH_PHY, FORMAT_WIDTH_PHY,
// FORMAT_DIMENSIONS_PHY, the last one needs another call for the middle one.
void _mvn_get_dependencies(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || id >= MVN_PARAM_COUNT)
        return;
    for (uint32_t dependent : mvn::valueDependencies().dependentsOf(id)) {
        if (dependent == kAudioVu)
            _mvn_process_audio_vu_packet(c, nullptr);
        else
            _mvn_get(c, dependent);
    }
    for (uint32_t dependent : mvn::listDependencies().dependentsOf(id))
        _mvn_get_list(c, dependent);
    for (uint32_t dependent : mvn::statusDependencies().dependentsOf(id)) {
        if (mvn_param_def[dependent].status_fn) {
            mvn_param_def[dependent].status_fn(c, dependent);
        } else {
            // Without a status function there is no condition to evaluate, so the parameter is
            // recorded as enabled and reported.
            c->param[dependent].flags |= MVN_FLAG_ENABLED | MVN_FLAG_STATUS_KNOWN;
            _mvn_send_current_status(c, dependent);
        }
    }
    // A new encryption mode chooses the passphrase's record and reads the passphrase again.
    if (id == MVN_PARAM_WIFI_AD_HOC_ENCRYPTION || id == MVN_PARAM_WIFI_INFRASTRUCTURE_ENCRYPTION) {
        uint32_t const passphrase =
            id == MVN_PARAM_WIFI_AD_HOC_ENCRYPTION ? MVN_PARAM_WIFI_AD_HOC_PASSPHRASE : MVN_PARAM_WIFI_INFRASTRUCTURE_PASSPHRASE;
        _mvn_create_edit_info_pw(c, passphrase);
        _mvn_get(c, passphrase);
    }
}

// Starts from the stored enabled flag and lets a series of rules switch it off. No rule switches
// it on again, so their order does not affect the result.
void _mvn_send_current_status(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || id >= MVN_PARAM_COUNT || !c->callbacks[MVN_CB_CUR_STATUS].fn || c->state != MVN_STATE_CONNECTED)
        return;
    const mvn_param_entry_t& e = c->param[id];
    uint32_t const mask = mvn_param_def[id].status_mask;
    int32_t const supported = mvn_get_is_supported(c, id, nullptr);
    // A status that is not known yet counts as enabled.
    int32_t enabled = (e.flags & MVN_FLAG_STATUS_KNOWN) ? ((e.flags & MVN_FLAG_ENABLED) ? 1 : 0) : 1;
    auto known = [&](uint32_t p) { return (c->param[p].flags & MVN_FLAG_VALUE_VALID) != 0; };
    auto value = [&](uint32_t p) { return c->param[p].value.number; };
    if (!supported)
        enabled = 0;
    // Each rule looks at a controlling value and spares parameters whose mask carries the matching
    // bit. With 26 and 152 both nonzero, mask 0x6 passes these first two rules, while mask 0x4 is
    // disabled by the first. A controlling value that is not valid disables nothing.
    if (known(26) && value(26) != 0 && !(mask & 0x2))
        enabled = 0;
    if (known(152) && value(152) != 0 && !(mask & 0x4))
        enabled = 0;
    if (known(64) && value(64) == 1 && !(mask & 0x8))
        enabled = 0;
    // When 98 is 1, the value of 807 decides which mask bit is needed; while 807 is unknown,
    // neither of the two rules applies.
    if (known(98) && value(98) == 1 && known(807) && value(807) == 0 && !(mask & 0x10))
        enabled = 0;
    if (known(98) && value(98) == 1 && known(807) && value(807) == 1 && !(mask & 0x20))
        enabled = 0;
    if (known(98) && value(98) == 0 && !(mask & 0x100))
        enabled = 0;
    if (known(57) && value(57) == 1 && !(mask & 0x40))
        enabled = 0;
    if (known(739) && value(739) == 2 && !(mask & 0x80))
        enabled = 0;
    // Shares bit 0x80 with the rule above, so a parameter is exempt from both or from neither.
    if (known(999) && value(999) == 0 && !(mask & 0x80))
        enabled = 0;
    // Filled by position, so the order must follow the fields of the struct.
    mvn_cur_status_cb_data_t d{c, id, enabled, 1, supported};
    c->callbacks[MVN_CB_CUR_STATUS].fn(&d, c->callbacks[MVN_CB_CUR_STATUS].user);
}

// Does nothing before the connection is established and records nothing either, so it has to be
// called again once connected.
void _mvn_hw_cap_update_status(mvn_camera_connection_t* c)
{
    if (!c || c->state != MVN_STATE_CONNECTED)
        return;
    for (uint32_t id = 0; id < MVN_PARAM_COUNT; ++id) {
        mvn_param_entry_t& e = c->param[id];
        int32_t const bit = mvn_param_def[id].hw_cap_bit;
        // Bit 107 and numbers outside 0 to 127 are not looked up in the capability words. Such
        // parameters count as capable and are reported once, when that is first recorded.
        if (bit == 107 || bit < 0 || bit >= 128) {
            if (!(e.flags & MVN_FLAG_HW_KNOWN)) {
                e.flags |= MVN_FLAG_HW_CAPABLE | MVN_FLAG_HW_KNOWN;
                _mvn_send_current_status(c, id);
            }
            continue;
        }
        // The capabilities are spread over 32-bit words: bit 70 is bit 6 of word 2.
        bool const capable = (c->hw_capabilities[bit / 32] >> (bit % 32)) & 1;
        // Reports only a first result or a change, so repeated calls with the same capabilities
        // send nothing. The conversion to bool is needed because the masked flag is not simply 0
        // or 1.
        if ((e.flags & MVN_FLAG_HW_KNOWN) && bool(e.flags & MVN_FLAG_HW_CAPABLE) == capable)
            continue;
        e.flags |= MVN_FLAG_HW_KNOWN;
        if (capable)
            e.flags |= MVN_FLAG_HW_CAPABLE;
        else
            e.flags &= uint16_t(~MVN_FLAG_HW_CAPABLE);
        _mvn_send_current_status(c, id);
    }
}

} // extern "C"
