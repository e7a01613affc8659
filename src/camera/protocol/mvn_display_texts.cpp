#include "camera/protocol/mvn_rule_support.h"

#include "camera/protocol/decorated_string.h"
#include "camera/protocol/host/mvn_hooks.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

namespace {

using mvn::number;
using mvn::received;
using mvn::supported;

#define MVN_TEXT_ARGS                                                                                              \
    mvn_camera_connection_t *c, uint32_t id, char *text, size_t text_size, char *short_text, size_t short_size,  \
        int32_t *status
#define MVN_TEXT_PASS c, id, text, text_size, short_text, short_size, status
#define V(name) number(c, MVN_PARAM_##name)
#define S(name) supported(c, MVN_PARAM_##name)

void setStatus(int32_t* status, int32_t value)
{
    if (status)
        *status = value;
}

// Power and media levels 0..3 as display statuses.
int32_t levelStatus(int level)
{
    static constexpr int32_t kStatus[] = {1, 2, 4, 5};
    return level >= 0 && level <= 3 ? kStatus[level] : 5;
}

void put(char* dst, size_t size, const char* value)
{
    _mvn_copy_bounded(dst, size, value);
}

__attribute__((format(printf, 3, 4))) void putf(char* dst, size_t size, const char* format, ...)
{
    if (!dst || size == 0)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(dst, size, format, args);
    va_end(args);
}

bool deps(mvn_camera_connection_t* c, uint32_t id)
{
    return _mvn_check_parameter_dependencies(c, id) != 0;
}

bool playback(const mvn_camera_connection_t* c)
{
    return number(c, MVN_PARAM_PLAYBACK_STATE) != 0;
}

// Whether the camera reports a target other than the current value; with request, a missing target is
// asked for once.
bool targetDiffers(mvn_camera_connection_t* c, uint32_t id, bool request)
{
    const mvn_param_entry_t& e = c->param[id];
    if (e.flags & MVN_FLAG_TARGET_VALID)
        return e.target_value != e.value.number;
    if (request)
        mvn::requestTarget(c, id);
    return false;
}

bool aeMark(mvn_camera_connection_t* c, uint32_t lock)
{
    return supported(c, MVN_PARAM_AE_MODE) && supported(c, lock) && number(c, MVN_PARAM_AE_MODE) != 0 &&
           number(c, lock) == 0;
}

bool vtActive(mvn_camera_connection_t* c, uint32_t other)
{
    return supported(c, MVN_PARAM_VT_MODE) && supported(c, other) && number(c, MVN_PARAM_VT_MODE) != 0;
}

void exposureStatus(mvn_camera_connection_t* c, uint32_t id, int32_t* status)
{
    if (targetDiffers(c, id, false))
        setStatus(status, 2);
    if (vtActive(c, MVN_PARAM_VT_SHUTTER_COLOR))
        setStatus(status, number(c, MVN_PARAM_VT_SHUTTER_COLOR) != 0 ? 2 : 0);
}

void ratioText(char out[20], int32_t ostrel)
{
    snprintf(out, 20, "%d:1", int((int64_t(ostrel) + 99) / 100));
}

// The display text of a state value from a table; values outside it show "---" with status 5.
struct StateText
{
    const char* text;
    int32_t status;
};

template <size_t N>
void stateText(mvn_camera_connection_t* c, uint32_t id, char* text, size_t text_size, char* short_text,
               size_t short_size, int32_t* status, const StateText (&table)[N])
{
    if (!deps(c, id) || !received(c, id))
        return;
    int32_t const v = number(c, id);
    StateText const s = v >= 0 && size_t(v) < N && table[v].text ? table[v] : StateText{"---", 5};
    put(text, text_size, s.text);
    put(short_text, short_size, s.text);
    setStatus(status, s.status);
}

template <size_t N>
void detailText(mvn_camera_connection_t* c, uint32_t id, char* text, size_t text_size, char* short_text,
                size_t short_size, const char* const (&table)[N], const char* other)
{
    if (!deps(c, id) || !received(c, id))
        return;
    int32_t const v = number(c, id);
    const char* s = v >= 0 && size_t(v) < N ? table[v] : other;
    put(text, text_size, s);
    put(short_text, short_size, s);
}

// The matching width and height rows of a dimension row (plain or shadow format).
void formatRows(uint32_t id, bool shadow, uint32_t& width, uint32_t& height, bool physical)
{
    (void)id;
    if (physical) {
        width = shadow ? MVN_PARAM_SHADOW_FORMAT_WIDTH_PHY : MVN_PARAM_FORMAT_WIDTH_PHY;
        height = shadow ? MVN_PARAM_SHADOW_FORMAT_HEIGHT_PHY : MVN_PARAM_FORMAT_HEIGHT_PHY;
    } else {
        width = shadow ? MVN_PARAM_SHADOW_FORMAT_WIDTH_PIXELS : MVN_PARAM_FORMAT_WIDTH_PIXELS;
        height = shadow ? MVN_PARAM_SHADOW_FORMAT_HEIGHT_PIXELS : MVN_PARAM_FORMAT_HEIGHT_PIXELS;
    }
}

const char* temperatureGrade(int32_t grade, int32_t* status, const char* low, const char* mid, const char* high)
{
    static constexpr int32_t kStatus[] = {4, 3, 2, 1, 2, 3, 4};
    if (grade < 0 || grade > 6) {
        setStatus(status, 5);
        return "---";
    }
    setStatus(status, kStatus[grade]);
    return grade < 3 ? low : grade == 3 ? mid : high;
}

} // namespace

namespace mvn {

void requestTarget(mvn_camera_connection_t* c, uint32_t id)
{
    mvn_param_entry_t& e = c->param[id];
    if ((e.flags & MVN_FLAG_TARGET_GET_PENDING) || !mvn_param_def[id].target_get_token)
        return;
    _mvn_create_get_message(c, mvn_param_def[id].target_get_token);
    e.flags |= MVN_FLAG_TARGET_GET_PENDING;
}

} // namespace mvn

extern "C" {

void _mvn_create_get_message(mvn_camera_connection_t* c, const char* token)
{
    if (_mvn_create_and_send_packet(c, 'G', token, 0) != 0)
        MVN_LOG(0, c, "could not create get packet\n");
}

// Exposure.

void _mvn_create_integration_time_string(MVN_TEXT_ARGS)
{
    uint32_t const p = MVN_PARAM_EXPOSURE_INTEGRATION_TIME;
    if (!c || !deps(c, id) || !received(c, p))
        return;
    int32_t const value = number(c, p);
    if (playback(c)) {
        decorated_string_create_int_time_label(text, text_size, 0, 0, value, 0, 0, 0, 0);
        decorated_string_create_int_time_label(short_text, short_size, 1, 0, value, 0, 0, 0, 0);
        return;
    }
    int32_t const shown = vtActive(c, MVN_PARAM_VT_INTEGRATION_TIME) ? V(VT_INTEGRATION_TIME) / 100 : value;
    int const ae = aeMark(c, MVN_PARAM_AE_LOCK_EXPOSURE);
    decorated_string_create_int_time_label(text, text_size, 0, 0, shown, 0, V(FRAME_PROCESSING_MODE),
                                           V(FRAME_PROCESSING_NUM), ae);
    decorated_string_create_int_time_label(short_text, short_size, 1, 0, shown, 0, V(FRAME_PROCESSING_MODE),
                                           V(FRAME_PROCESSING_NUM), ae);
    exposureStatus(c, p, status);
}

void _mvn_create_angle_string(MVN_TEXT_ARGS)
{
    uint32_t const p = MVN_PARAM_EXPOSURE_ANGLE;
    if (!c || !deps(c, id))
        return;
    int32_t const value = number(c, p);
    if (playback(c)) {
        decorated_string_create_int_time_label(text, text_size, 0, 1, 0, value, 0, 0, 0);
        decorated_string_create_int_time_label(short_text, short_size, 1, 1, 0, value, 0, 0, 0);
        return;
    }
    int32_t const shown =
        vtActive(c, MVN_PARAM_VT_SHUTTER_ANGLE) ? _mvn_saturate_int(int64_t(V(VT_SHUTTER_ANGLE)) * 100) : value;
    int const ae = aeMark(c, MVN_PARAM_AE_LOCK_EXPOSURE);
    decorated_string_create_int_time_label(text, text_size, 0, 1, 0, shown, 0, 0, ae);
    decorated_string_create_int_time_label(short_text, short_size, 1, 1, 0, shown, 0, 0, ae);
    exposureStatus(c, p, status);
}

void _mvn_create_exposure_display_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    if (V(SHUTTER_DISPLAY_MODE) == 1)
        _mvn_create_angle_string(c, MVN_PARAM_EXPOSURE_ANGLE, text, text_size, short_text, short_size, status);
    else if (V(SHUTTER_DISPLAY_MODE) == 0)
        _mvn_create_integration_time_string(c, MVN_PARAM_EXPOSURE_INTEGRATION_TIME, text, text_size, short_text,
                                            short_size, status);
}

void _mvn_create_cal_integration_time_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id) || !received(c, id))
        return;
    decorated_string_create_int_time_label(text, text_size, 0, 0, number(c, id), 0, 0, 1, 0);
    put(short_text, short_size, text);
}

// ISO.

void _mvn_create_iso_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    int const pull = S(VT_ISO_PULL) && V(VT_ISO_PULL) != 0;
    int const nd = S(ND_VAL) ? V(ND_VAL) : 0;
    decorated_string_create_iso(text, text_size, 0, V(ISO), pull, nd);
    decorated_string_create_iso(short_text, short_size, 1, V(ISO), pull, nd);
    if (V(VT_ISO_PULL) != 0)
        setStatus(status, 2);
}

void _mvn_create_playback_metadata_iso_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    decorated_string_create_iso(text, text_size, 0, number(c, id), 0, 0);
    decorated_string_create_iso(short_text, short_size, 1, number(c, id), 0, 0);
}

void _mvn_create_nd_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id) || !received(c, MVN_PARAM_ND_VAL))
        return;
    int32_t const v = V(ND_VAL);
    if (v == 0) {
        put(text, text_size, "");
        put(short_text, short_size, "");
        return;
    }
    char name[100];
    if (!_mvn_get_string_from_list(c, MVN_PARAM_VT_MODE, name, sizeof name)) {
        _mvn_get_list(c, MVN_PARAM_VT_MODE);
        put(name, sizeof name, "---");
    }
    double const stops = double(v) / 100.0;
    switch (S(VT_ND_MODE) ? V(VT_ND_MODE) : 0) {
    case 2:
        putf(text, text_size, "Stops: %.2f (%s)", stops, name);
        putf(short_text, short_size, "%.2f", stops);
        break;
    case 1:
        putf(text, text_size, "Density: %.2f (%s)", double(v) * 0.30103 / 100.0, name);
        putf(short_text, short_size, "%.2f", double(v) * 0.30103 / 100.0);
        break;
    case 0:
        putf(text, text_size, "Fraction: 1/%.2f (%s)", pow(2.0, stops), name);
        putf(short_text, short_size, "1/%.2f", pow(2.0, stops));
        break;
    default:
        return;
    }
    if (v > 400)
        setStatus(status, 2);
}

// Frame rates.

void _mvn_create_sensor_fps_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    if (received(c, MVN_PARAM_SENSOR_FRAME_RATE)) {
        decorated_string_create_fps_label(text, text_size, 0, V(SENSOR_FRAME_RATE));
        decorated_string_create_fps_label(short_text, short_size, 1, V(SENSOR_FRAME_RATE));
    }
    if (V(SENSOR_FRAME_RATE) != V(PROJECT_FRAME_RATE))
        setStatus(status, 2);
}

void _mvn_create_project_fps_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !received(c, id))
        return;
    decorated_string_create_fps_label(text, text_size, 0, number(c, id));
    decorated_string_create_fps_label(short_text, short_size, 1, number(c, id));
}

void _mvn_create_qt_encode_fps_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    decorated_string_create_fps_label(text, text_size, 0, number(c, id));
    decorated_string_create_fps_label(short_text, short_size, 1, number(c, id));
    if (number(c, id) != V(SENSOR_FRAME_RATE))
        setStatus(status, 2);
}

// Aperture, compression and quality.

void _mvn_create_aperture_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id) || !received(c, id))
        return;
    int const ae = !playback(c) && aeMark(c, MVN_PARAM_AE_LOCK_APERTURE);
    int32_t const value = number(c, id);
    decorated_string_create_aperture(text, text_size, 0, value, ae);
    decorated_string_create_aperture(short_text, short_size, 0, value, ae);
    if (!_mvn_version_at_least(c, mvn_param_def[id].target_version.min) || value <= 0 || V(APERTURE_CONTROL) == 0)
        return;
    const mvn_param_entry_t& e = c->param[id];
    if (!(e.flags & MVN_FLAG_TARGET_VALID)) {
        mvn::requestTarget(c, id);
        return;
    }
    char target[100];
    decorated_string_create_aperture(target, sizeof target, 0, e.target_value, ae);
    if (!playback(c) && strcmp(target, text) != 0)
        setStatus(status, 2);
}

void _mvn_create_ostrel_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    char ratio[20];
    ratioText(ratio, number(c, id));
    put(text, text_size, ratio);
    put(short_text, short_size, ratio);
    if (!playback(c) && targetDiffers(c, id, true))
        setStatus(status, 2);
}

void _mvn_create_quality_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    if (S(PRIMARY_STORAGE) && V(PRIMARY_STORAGE) == 2) {
        put(text, text_size, "N/A");
        put(short_text, short_size, "N/A");
        return;
    }
    char ratio[20];
    ratioText(ratio, V(OSTREL));
    if (S(RECORD_FILE_FORMAT) && S(RECORD_VIDEO_CODEC)) {
        int32_t const cid = V(RECORD_VIDEO_MXF_COMPRESSION_ID);
        char full[100], brief[100];
        switch (V(RECORD_FILE_FORMAT)) {
        case 0:
            put(text, text_size, ratio);
            put(short_text, short_size, ratio);
            break;
        case 1:
            _mvn_get_video_codec_string(V(RECORD_VIDEO_CODEC), cid, text, text_size, short_text, short_size);
            return;
        case 3:
            _mvn_get_video_codec_string(V(RECORD_VIDEO_MXF_CODEC), cid, text, text_size, short_text, short_size);
            return;
        case 2:
            _mvn_get_video_codec_string(V(RECORD_VIDEO_CODEC), cid, full, sizeof full, brief, sizeof brief);
            putf(text, text_size, "%s/%s", ratio, full);
            putf(short_text, short_size, "%s/%s", ratio, brief);
            break;
        case 4:
            _mvn_get_video_codec_string(V(RECORD_VIDEO_MXF_CODEC), cid, full, sizeof full, brief, sizeof brief);
            putf(text, text_size, "%s/%s", ratio, brief);
            putf(short_text, short_size, "%s/%s", ratio, brief);
            break;
        default:
            return;
        }
    } else {
        put(text, text_size, ratio);
        put(short_text, short_size, ratio);
    }
    if (!playback(c) && targetDiffers(c, MVN_PARAM_OSTREL, false))
        setStatus(status, 2);
}

void _mvn_create_file_format_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    int32_t const v = number(c, id);
    if (v != 0 && v != 1)
        return;
    put(text, text_size, v == 0 ? "Ostrel" : "QuickTime");
    put(short_text, short_size, v == 0 ? "Ostrel" : "QuickTime");
    if (V(PLAYBACK_STATE) == 1 && targetDiffers(c, id, true))
        setStatus(status, 2);
}

// Colour temperature, timecode and temperatures.

void _mvn_create_color_temp_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id) || !received(c, id))
        return;
    uint32_t const tintId =
        id == MVN_PARAM_PLAYBACK_METADATA_COLOR_TEMPERATURE ? MVN_PARAM_PLAYBACK_METADATA_TINT : MVN_PARAM_TINT;
    char kelvin[20];
    if (number(c, id) == 0)
        snprintf(kelvin, sizeof kelvin, "N/A");
    else
        snprintf(kelvin, sizeof kelvin, "%.0f&zarnkelvin;", double(float(number(c, id))));
    int64_t const tint = number(c, tintId);
    int64_t const t = (tint >= 0 ? tint + 500 : tint - 500) / 1000;
    if (t != 0) {
        putf(text, text_size, "%s %+d", kelvin, int(t));
        putf(short_text, short_size, "%s %+d", kelvin, int(t));
    } else {
        put(text, text_size, kelvin);
        put(short_text, short_size, kelvin);
    }
}

void _mvn_create_timecode_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    uint32_t const v = uint32_t(number(c, id));
    int const h = int(v >> 24), m = int((v >> 16) & 0xFF), s = int((v >> 8) & 0xFF);
    putf(text, text_size, V(TIMECODE_DROP_FRAME_DISPLAY_MODE) == 0 ? "%02d:%02d:%02d;--" : "%02d:%02d:%02d:--", h,
         m, s);
    putf(short_text, short_size, "%02d:%02d:%02d", h, m, s);
    switch (V(RECORD_STATE)) {
    case 0:
        setStatus(status, 0);
        break;
    case 1:
        setStatus(status, 6);
        break;
    case 2:
    case 3:
    case 4:
        setStatus(status, 7);
        break;
    default:
        break;
    }
}

void _mvn_create_core_temperature_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    int32_t const v = number(c, id);
    putf(text, text_size, "%.0f&deg;C", double(float(v)));
    putf(short_text, short_size, "%.0f", double(float(v)));
    if (!S(CORE_TEMP_WARNING_1) || !S(CORE_TEMP_WARNING_2) || !S(CORE_TEMP_WARNING_3))
        return;
    if (v >= V(CORE_TEMP_WARNING_3))
        setStatus(status, 4);
    else if (v < V(CORE_TEMP_WARNING_1))
        setStatus(status, 0);
    else if (v < V(CORE_TEMP_WARNING_2))
        setStatus(status, 2);
    else
        setStatus(status, 3);
}

void _mvn_create_temperature_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !received(c, id))
        return;
    putf(text, text_size, "%.0f&deg;C", double(float(number(c, id))));
    putf(short_text, short_size, "%.0f", double(float(number(c, id))));
}

// Power and media.

void _mvn_create_power_display_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    int level = 0;
    decorated_string_create_power(text, text_size, 0, &level, V(POWER_DISPLAY_MODE), V(POWER_VAL),
                                  V(POWER_TIME_REMAINING));
    decorated_string_create_power(short_text, short_size, 1, &level, V(POWER_DISPLAY_MODE), V(POWER_VAL),
                                  V(POWER_TIME_REMAINING));
    setStatus(status, levelStatus(level));
}

void _mvn_create_media_display_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    int level = 1;
    if (S(PRIMARY_STORAGE) && V(PRIMARY_STORAGE) == 2) {
        put(text, text_size, "EXT");
        put(short_text, short_size, "EXT");
    } else {
        decorated_string_create_media(text, text_size, 0, &level, V(RECORD_MODE), V(MEDIA_DISPLAY_MODE), V(MEDIA_VAL),
                                      V(MEDIA_TIME_REMAINING));
        decorated_string_create_media(short_text, short_size, 0, &level, V(RECORD_MODE), V(MEDIA_DISPLAY_MODE),
                                      V(MEDIA_VAL), V(MEDIA_TIME_REMAINING));
    }
    setStatus(status, levelStatus(level));
}

void _mvn_create_media_display_label_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    const char* label = mvn::textOf(c, MVN_PARAM_MEDIA_LABEL);
    if (S(PRIMARY_STORAGE)) {
        if (V(PRIMARY_STORAGE) == 2)
            label = "EXT";
        else if (V(PRIMARY_STORAGE) == 1)
            label = "STR";
    } else if (V(RECORD_MODE) == 4) {
        label = "EXT";
    } else if (V(RECORD_MODE) == 5) {
        label = "STR";
    }
    put(text, text_size, label);
    put(short_text, short_size, label);
}

void _mvn_create_power_in_percent_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    if (number(c, id) < 0)
        put(text, text_size, "N/A");
    else
        putf(text, text_size, "%d%%", number(c, id));
    put(short_text, short_size, text);
    setStatus(status, 5);
}

void _mvn_create_power_in_runtime_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    int32_t const v = number(c, id);
    int level = 3;
    if (v < 1 || v > 599)
        put(text, text_size, "N/A");
    else
        decorated_string_create_power_runtime(text, text_size, 0, &level, int(uint16_t(v)));
    put(short_text, short_size, text);
    setStatus(status, levelStatus(level));
}

void _mvn_create_power_in_voltage_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    int level = 3;
    if (number(c, id) < 0)
        put(text, text_size, "N/A");
    else
        decorated_string_create_power_voltage(text, text_size, 0, &level, number(c, id));
    put(short_text, short_size, text);
    setStatus(status, levelStatus(level));
}

void _mvn_create_power_in_out_current_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    putf(text, text_size, "%.1fA", double(float(number(c, id)) / 1000.0f));
    put(short_text, short_size, text);
}

void _mvn_create_power_out_status_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    // Indexed outputs pair with their enable row; the fixed outputs' enable row stands just before.
    uint32_t const enable = id >= MVN_PARAM_POWER_OUT_STATUS_0 && id <= MVN_PARAM_POWER_OUT_STATUS_9
                                ? MVN_PARAM_POWER_OUT_ENABLE_0 + (id - MVN_PARAM_POWER_OUT_STATUS_0)
                                : id - 1;
    if (supported(c, enable) && number(c, enable) == 0) {
        put(text, text_size, "---");
        setStatus(status, 5);
    } else if (number(c, id) != 0) {
        put(text, text_size, "OK");
        setStatus(status, 1);
    } else {
        put(text, text_size, "FAULT");
        setStatus(status, 4);
    }
    put(short_text, short_size, text);
}

// Lists.

void _mvn_create_list_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    const mvn_param_entry_t& e = c->param[id];
    if ((e.flags & MVN_FLAG_LIST_VALID) && e.list_text) {
        if (c_list_t* list = c_list_create(&mvn_malloc, &mvn_free)) {
            bool found = false;
            if (c_list_import_from_string(list, e.list_text) == C_LIST_OK) {
                for (const c_list_entry_t* entry = list->head; entry; entry = entry->next) {
                    if (entry->num == e.value.number) {
                        put(text, text_size, entry->str);
                        found = true;
                    }
                }
            }
            c_list_delete(list);
            if (found)
                put(short_text, short_size, text);
        }
    } else {
        _mvn_get_list(c, id);
    }
    if (targetDiffers(c, id, false))
        setStatus(status, 2);
}

void _mvn_create_hdr_factor_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    if (V(HDR_MODE) == 0) {
        put(text, text_size, "N/A");
    } else if (!_mvn_get_string_from_list(c, id, text, text_size)) {
        _mvn_get_list(c, id);
        put(text, text_size, "---");
    }
    put(short_text, short_size, text);
}

// State indicators and their details.

void _mvn_create_false_color_mode_state_string(MVN_TEXT_ARGS)
{
    static constexpr StateText kTable[] = {{"OFF", 5},
                                           {"E&zarncheck;", 0},
                                           {"V&zarncheck;", 0},
                                           {"F&zarncheck;", 0},
                                           {"F&zarncheck;", 0},
                                           {"G&zarncheck;", 0}};
    if (c)
        stateText(MVN_TEXT_PASS, kTable);
}

void _mvn_create_magnify_state_string(MVN_TEXT_ARGS)
{
    static constexpr StateText kTable[] = {{"1:1", 5}, {"1:1", 1}};
    if (c)
        stateText(MVN_TEXT_PASS, kTable);
}

#define MVN_THREE_STATE(name, word)                                                                                \
    void _mvn_create_##name##_state_string(MVN_TEXT_ARGS)                                                        \
    {                                                                                                            \
        static constexpr StateText kTable[] = {{word, 5}, {word, 4}, {word, 1}};                                 \
        if (c)                                                                                                   \
            stateText(MVN_TEXT_PASS, kTable);                                                                    \
    }
#define MVN_FOUR_STATE(name, word)                                                                                 \
    void _mvn_create_##name##_state_string(MVN_TEXT_ARGS)                                                        \
    {                                                                                                            \
        static constexpr StateText kTable[] = {{word, 5}, {word, 4}, {word, 1}, {word, 2}};                      \
        if (c)                                                                                                   \
            stateText(MVN_TEXT_PASS, kTable);                                                                    \
    }

MVN_THREE_STATE(rig, "RIG")
MVN_THREE_STATE(sync, "SYNC")
MVN_THREE_STATE(timecode, "TC")
MVN_FOUR_STATE(gige, "LAN")
MVN_FOUR_STATE(genlock, "GEN")

void _mvn_create_hdr_mode_string(MVN_TEXT_ARGS)
{
    static constexpr StateText kTable[] = {{"Duospan", 5}, {"Duospan", 0}};
    if (c)
        stateText(MVN_TEXT_PASS, kTable);
}

void _mvn_create_pocklet_state_string(MVN_TEXT_ARGS)
{
    static constexpr StateText kTable[] = {{"PK", 5}, {"PK", 1}};
    if (c)
        stateText(MVN_TEXT_PASS, kTable);
}

void _mvn_create_wifi_state_string(MVN_TEXT_ARGS)
{
    static constexpr StateText kTable[] = {{"WIFI", 5}, {"WIFI", 2}, {"WIFI", 2}, {"WIFI", 1}, {"WIFI", 2}, {"WIFI", 4}};
    if (c)
        stateText(MVN_TEXT_PASS, kTable);
}

void _mvn_create_fiz_state_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id) || !received(c, id))
        return;
    static constexpr const char* kLetters[] = {"F", "---", "I", "---", "Z"};
    uint32_t const offset = id - MVN_PARAM_FOCUS_STATE;
    const char* letter = offset < 5 ? kLetters[offset] : "---";
    put(text, text_size, letter);
    put(short_text, short_size, letter);
    switch (number(c, id)) {
    case 1:
        setStatus(status, 4);
        break;
    case 2:
    case 3:
        setStatus(status, 1);
        break;
    case 4:
        setStatus(status, 2);
        break;
    default:
        setStatus(status, 5);
        break;
    }
}

void _mvn_create_rig_state_detailed_string(MVN_TEXT_ARGS)
{
    (void)status;
    static constexpr const char* kTable[] = {"Disabled", "Invalid Data", "Valid Data"};
    if (c)
        detailText(c, id, text, text_size, short_text, short_size, kTable, "---");
}

void _mvn_create_sync_state_detailed_string(MVN_TEXT_ARGS)
{
    (void)status;
    static constexpr const char* kTable[] = {"N/A", "Not Locked", "Locked"};
    if (c)
        detailText(c, id, text, text_size, short_text, short_size, kTable, "---");
}

void _mvn_create_genlock_state_detailed_string(MVN_TEXT_ARGS)
{
    (void)status;
    static constexpr const char* kTable[] = {"No Signal", "Not Locked", "Locked", "Cross Locked"};
    if (c)
        detailText(c, id, text, text_size, short_text, short_size, kTable, "---");
}

void _mvn_create_fiz_state_string_detailed(MVN_TEXT_ARGS)
{
    (void)status;
    static constexpr const char* kTable[] = {"Unconnected", "Error", "OK", "OK", "Homing"};
    if (c)
        detailText(c, id, text, text_size, short_text, short_size, kTable, "Unknown");
}

void _mvn_create_hdr_mode_detailed_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id) || !received(c, MVN_PARAM_HDR_MODE))
        return;
    int32_t const v = V(HDR_MODE);
    const char* s = v == 0 ? "Off" : v == 1 ? "Duospan" : "---";
    put(text, text_size, s);
    put(short_text, short_size, s);
}

void _mvn_create_gige_state_detailed_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id) || !received(c, id))
        return;
    const char* s = "---";
    switch (number(c, id)) {
    case 0:
        s = "Not Connected";
        break;
    case 1:
        s = "Error";
        break;
    case 3:
        s = "Warning";
        break;
    case 2: {
        uint32_t const address = uint32_t(V(GIGABIT_ETHERNET_IP_ADDRESS));
        if (V(GIGABIT_ETHERNET_DHCP_ENABLE) == 0)
            s = "Connected (Static IP)";
        else if (address == 0)
            s = "Obtaining IP Address...";
        else if ((address & 0xFFFF0000u) == 0xA9FE0000u)
            s = "Connected (Auto IP)";
        else
            s = "Connected (DHCP)";
        break;
    }
    default:
        break;
    }
    put(text, text_size, s);
    put(short_text, short_size, s);
}

void _mvn_create_timecode_state_detailed_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id) || !received(c, id))
        return;
    const char* s = "---";
    switch (number(c, id)) {
    case 2:
        s = "Jamming";
        break;
    case 1:
        s = "Signal Not Used";
        break;
    case 0:
        s = V(TIMECODE_SOURCE) != 0 ? "No Signal" : "N/A";
        break;
    default:
        break;
    }
    put(text, text_size, s);
    put(short_text, short_size, s);
}

void _mvn_create_wifi_state_detailed_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id) || !received(c, id))
        return;
    const char* name = "";
    if (S(WIFI_MODE) && S(WIFI_AD_HOC_SSID) && S(WIFI_INFRASTRUCTURE_SSID)) {
        if (V(WIFI_MODE) == 2)
            name = mvn::textOf(c, MVN_PARAM_WIFI_INFRASTRUCTURE_SSID);
        else if (V(WIFI_MODE) == 1)
            name = mvn::textOf(c, MVN_PARAM_WIFI_AD_HOC_SSID);
    }
    bool const adHoc = V(WIFI_MODE) == 1;
    bool const named = name[0] != '\0';
    switch (number(c, id)) {
    case 0:
        put(text, text_size, "Disabled");
        break;
    case 1:
        put(text, text_size, "Searching...");
        break;
    case 2:
        if (adHoc)
            put(text, text_size, "Initializing...");
        else if (named)
            putf(text, text_size, "Connecting to %s...", name);
        else
            put(text, text_size, "Connecting...");
        break;
    case 3:
        if (adHoc)
            putf(text, text_size, "SSID: %s", named ? name : "N/A");
        else if (named)
            putf(text, text_size, "Connected: %s", name);
        else
            put(text, text_size, "Connected");
        break;
    case 4:
        put(text, text_size, "Lost");
        break;
    case 5:
        put(text, text_size, "Error");
        break;
    default:
        put(text, text_size, "---");
        break;
    }
    put(short_text, short_size, text);
}

// Calibration.

void _calibration_status_temperature_string(int32_t value, char* dst, size_t size, int32_t* status)
{
    put(dst, size, temperatureGrade(int16_t(value & 0xFFFF), status, "T-", "T", "T+"));
}

void _calibration_status_exposure_string(int32_t value, char* dst, size_t size, int32_t* status)
{
    if (uint32_t(value) > 0x6FFFFu) {
        setStatus(status, 5);
        put(dst, size, "---");
        return;
    }
    put(dst, size, temperatureGrade(int32_t(uint32_t(value) >> 16), status, "E-", "E", "E+"));
}

void _mvn_create_calibration_status_string(MVN_TEXT_ARGS)
{
    if (!c || !received(c, id))
        return;
    char t[5], e[5];
    _calibration_status_temperature_string(number(c, id), t, sizeof t, status);
    _calibration_status_exposure_string(number(c, id), e, sizeof e, status);
    putf(text, text_size, "CAL:%s/%s", t, e);
    putf(short_text, short_size, "%s/%s", t, e);
}

void _mvn_create_calibration_status_temperature_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id) || !received(c, MVN_PARAM_CALIBRATION_STATUS))
        return;
    _calibration_status_temperature_string(V(CALIBRATION_STATUS), text, text_size, status);
    put(short_text, short_size, text);
}

void _mvn_create_calibration_status_exposure_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id) || !received(c, MVN_PARAM_CALIBRATION_STATUS))
        return;
    _calibration_status_exposure_string(V(CALIBRATION_STATUS), text, text_size, status);
    put(short_text, short_size, text);
}

// Codecs.

void _mvn_get_mxf_compression_id_family_string(int32_t cid, char full[30], char brief[30])
{
    if (cid == 1235 || cid == 1237 || cid == 1238 || cid == 1253 || cid == 1256) {
        put(full, 30, "DNxHD");
        put(brief, 30, "HD");
    } else if (cid >= 1270 && cid <= 1274) {
        put(full, 30, "DNxHR");
        put(brief, 30, "HR");
    } else {
        put(full, 30, "Unknown");
        put(brief, 30, "Unknown");
    }
}

void _mvn_get_mxf_compression_id_string(int32_t cid, char full[30], char brief[30])
{
    const char* s = "Unknown";
    switch (cid) {
    case 1235:
    case 1271:
        s = "HQX";
        break;
    case 1237:
    case 1273:
        s = "SQ";
        break;
    case 1238:
    case 1272:
        s = "HQ";
        break;
    case 1253:
    case 1274:
        s = "LB";
        break;
    case 1256:
    case 1270:
        s = "444";
        break;
    default:
        break;
    }
    put(full, 30, s);
    put(brief, 30, s);
}

void _mvn_get_video_codec_string(int32_t codec, int32_t cid, char* text, size_t text_size, char* short_text,
                                 size_t short_size)
{
    static constexpr const char* kNames[] = {"4444", "4444 XQ", "422 HQ", "422", "422 LT"};
    if (codec >= 0 && codec <= 4) {
        put(text, text_size, kNames[codec]);
        put(short_text, short_size, kNames[codec]);
    } else if (codec >= 5 && codec <= 9) {
        char familyFull[30], familyShort[30], idFull[30], idShort[30];
        _mvn_get_mxf_compression_id_family_string(cid, familyFull, familyShort);
        _mvn_get_mxf_compression_id_string(cid, idFull, idShort);
        putf(text, text_size, "%s %s", familyFull, idFull);
        putf(short_text, short_size, "%s %s", familyShort, idShort);
    } else {
        put(text, text_size, "Unknown");
        put(short_text, short_size, "Unknown");
    }
}

void _mvn_create_mxf_compression_id_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    char familyFull[30], familyShort[30], idFull[30], idShort[30];
    _mvn_get_mxf_compression_id_family_string(number(c, id), familyFull, familyShort);
    _mvn_get_mxf_compression_id_string(number(c, id), idFull, idShort);
    putf(text, text_size, "%s %s", familyFull, idFull);
    putf(short_text, short_size, "%s %s", familyShort, idShort);
}

// Dimensions.

void _mvn_get_format_dimensions_string(char* dst, size_t size, int32_t width, int32_t height, int places,
                                       const char* unit, int form)
{
    if (places < 0)
        places = 0;
    if (places > 6)
        places = 6;
    float const scale = powf(10.0f, float(places));
    auto side = [&](int32_t value, char out[40]) {
        float const v = roundf(float(value) / 1000.0f * scale) / scale;
        int64_t const scaled = int64_t(v * scale);
        int decimals = 0;
        int64_t power = 1;
        for (int i = 1; i <= places; ++i) {
            power *= 10;
            if (scaled % power != 0)
                ++decimals;
        }
        snprintf(out, 40, "%.*f%s", decimals, double(v), unit ? unit : "");
    };
    char w[40], h[40];
    side(width, w);
    side(height, h);
    putf(dst, size, form == 0 ? "%s x %s" : "%sx%s", w, h);
}

void _mvn_create_sensor_physical_dimensions_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    _mvn_get_format_dimensions_string(text, text_size, V(SENSOR_WIDTH_PHY), V(SENSOR_HEIGHT_PHY), 2, "um", 0);
    _mvn_get_format_dimensions_string(short_text, short_size, V(SENSOR_WIDTH_PHY), V(SENSOR_HEIGHT_PHY), 2, "um", 1);
}

void _mvn_create_format_physical_dimensions_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    uint32_t w, h;
    formatRows(id, id == MVN_PARAM_SHADOW_FORMAT_DIMENSIONS_PHY, w, h, true);
    _mvn_get_format_dimensions_string(text, text_size, number(c, w) / 1000, number(c, h) / 1000, 1, "mm", 0);
    _mvn_get_format_dimensions_string(short_text, short_size, number(c, w) / 1000, number(c, h) / 1000, 1, "mm", 1);
}

void _mvn_create_format_pixel_dimensions_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    uint32_t w, h;
    formatRows(id, id == MVN_PARAM_SHADOW_FORMAT_DIMENSIONS_PIXELS, w, h, false);
    putf(text, text_size, "%d x %d", number(c, w), number(c, h));
    putf(short_text, short_size, "%dx%d", number(c, w), number(c, h));
}

void _mvn_create_prores_dimension_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    putf(text, text_size, "%dx%d", V(PRORES_WIDTH), V(PRORES_HEIGHT));
    put(short_text, short_size, text);
}

void _mvn_create_mxf_dimension_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    putf(text, text_size, "%dx%d", V(MXF_WIDTH), V(MXF_HEIGHT));
    put(short_text, short_size, text);
}

// Simple formats.

void _mvn_create_gyro_angle_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !received(c, id))
        return;
    float const v = float(number(c, id)) / 10000.0f;
    putf(text, text_size, "%.1f&deg;", double(v));
    putf(short_text, short_size, "%.0f", double(v));
}

void _mvn_create_fanspeed_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !received(c, id))
        return;
    if (number(c, id) == -1) {
        put(text, text_size, "---");
        put(short_text, short_size, "---");
        return;
    }
    putf(text, text_size, "%.0f%%", double(float(number(c, id))));
    putf(short_text, short_size, "%.0f", double(float(number(c, id))));
}

void _mvn_create_fixed_point_3_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !received(c, id))
        return;
    float const v = float(number(c, id)) / 1000.0f;
    putf(text, text_size, "%.3f", double(v));
    putf(short_text, short_size, "%.1f", double(v));
}

void _mvn_create_fixed_point_5_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !received(c, id))
        return;
    float const v = float(number(c, id)) / 100000.0f;
    putf(text, text_size, "%.5f", double(v));
    putf(short_text, short_size, "%.1f", double(v));
}

void _mvn_create_int_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !received(c, id))
        return;
    putf(text, text_size, "%d", number(c, id));
    putf(short_text, short_size, "%d", number(c, id));
}

void _mvn_create_focal_length_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !received(c, id))
        return;
    int const mm = int((int64_t(number(c, id)) + 50) / 100);
    putf(text, text_size, "%dmm", mm);
    putf(short_text, short_size, "%d", mm);
}

void _mvn_create_wifi_rssi_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !received(c, id))
        return;
    int32_t const v = number(c, id);
    int const quality = v < -99 ? 0 : v > -51 ? 100 : 2 * v + 200;
    putf(text, text_size, "%ddBm (%d%%)", v, quality);
    put(short_text, short_size, text);
}

void _mvn_create_clips_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id) || !received(c, id))
        return;
    putf(text, text_size, "%d clip%s", number(c, id), number(c, id) == 1 ? "" : "s");
    putf(short_text, short_size, "%d", number(c, id));
}

void _mvn_create_media_size_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    uint32_t const mib = uint32_t(number(c, id));
    if (mib < 1024)
        putf(text, text_size, "%u MiB", mib);
    else if (mib < 1048576)
        putf(text, text_size, "%.1f GiB", double(mib) / 1024.0);
    else
        putf(text, text_size, "%.1f TiB", double(mib) / 1048576.0);
    put(short_text, short_size, text);
}

void _mvn_create_media_percent_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    if (number(c, id) == -1)
        put(text, text_size, "N/A");
    else
        putf(text, text_size, "%d%%", number(c, id));
    put(short_text, short_size, text);
}

void _mvn_create_media_time_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    int32_t const v = number(c, id);
    if (v == -1)
        put(text, text_size, "Unknown");
    else
        putf(text, text_size, "%d:%02d", v / 60, v % 60);
    put(short_text, short_size, text);
}

void _mvn_create_runtime_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id) || !received(c, id))
        return;
    int32_t const v = number(c, id);
    int32_t const h = v / 3600, tenths = (v / 60 - 60 * h) / 6;
    putf(text, text_size, "%d.%d Hours", h, tenths);
    putf(short_text, short_size, "%d.%d", h, tenths);
}

void _mvn_create_ipaddress_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id) || !received(c, id))
        return;
    uint32_t const a = uint32_t(number(c, id));
    if (a == 0)
        put(text, text_size, "N/A");
    else
        putf(text, text_size, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    put(short_text, short_size, text);
}

void _mvn_create_date_time_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id) || !received(c, id))
        return;
    time_t const seconds = time_t(number(c, id));
    struct tm local;
    if (!localtime_r(&seconds, &local))
        return;
    if (text && text_size && strftime(text, text_size, "%c", &local) == 0)
        text[0] = '\0';
    if (short_text && short_size && strftime(short_text, short_size, "%Y-%m-%d %H:%M:%S", &local) == 0)
        short_text[0] = '\0';
}

void _mvn_create_metadata_date_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    const char* d = mvn::textOf(c, id);
    if (strlen(d) != 8)
        return;
    putf(text, text_size, "%.4s-%.2s-%.2s", d, d + 4, d + 6);
    put(short_text, short_size, text);
}

void _mvn_create_metadata_time_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    const char* t = mvn::textOf(c, id);
    if (strlen(t) != 6)
        return;
    putf(text, text_size, "%.2s:%.2s:%.2s", t, t + 2, t + 4);
    put(short_text, short_size, text);
}

void _mvn_create_timecode_offset_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id) || !received(c, id))
        return;
    int32_t const v = number(c, id);
    putf(text, text_size, "%02d:%02d:%02d:00", (v / 3600) % 24, (v / 60) % 60, v % 60);
    put(short_text, short_size, text);
}

void _mvn_create_format_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    put(text, text_size, mvn::textOf(c, MVN_PARAM_RECORD_FORMAT_NAME));
    put(short_text, short_size, mvn::textOf(c, MVN_PARAM_RECORD_FORMAT_NAME));
}

void _mvn_create_clip_name_string(MVN_TEXT_ARGS)
{
    if (!c || !deps(c, id))
        return;
    put(text, text_size, mvn::textOf(c, id));
    put(short_text, short_size, mvn::textOf(c, id));
    if (S(CLIP_NAME_STATUS) && V(CLIP_NAME_STATUS) != 0)
        setStatus(status, 2);
}

void _mvn_create_focus_dist_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !deps(c, id))
        return;
    decorated_string_create_focus_dist(text, text_size, 0, V(FOCUS_DIST_DISPLAY_MODE), V(FOCUS_DIST_NEAR),
                                       V(FOCUS_DIST_FAR));
    decorated_string_create_focus_dist(short_text, short_size, 1, V(FOCUS_DIST_DISPLAY_MODE), V(FOCUS_DIST_NEAR),
                                       V(FOCUS_DIST_FAR));
}

void _mvn_create_gamma_space_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !received(c, id))
        return;
    decorated_string_create_zarn_gamma(text, text_size, 0, number(c, id));
    decorated_string_create_zarn_gamma(short_text, short_size, 1, number(c, id));
}

void _mvn_create_color_space_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !received(c, id))
        return;
    decorated_string_create_zarn_color(text, text_size, 0, number(c, id));
    decorated_string_create_zarn_color(short_text, short_size, 1, number(c, id));
}

void _mvn_create_output_transform_string(MVN_TEXT_ARGS)
{
    (void)status;
    if (!c || !received(c, id))
        return;
    int32_t const v = number(c, id);
    if (v > 11) {
        put(text, text_size, "---");
        put(short_text, short_size, "---");
        return;
    }
    decorated_string_create_output_transform(text, text_size, 0, v);
    decorated_string_create_output_transform(short_text, short_size, 1, v);
}

} // extern "C"
