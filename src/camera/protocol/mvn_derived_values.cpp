/*
 * Computes parameters whose values follow from other parameters of the same connection, and routes
 * the exposure display to either the angle or the integration time. Most functions check that the
 * inputs are ready, compute a number and store it with the valid flag in the connection's
 * parameter table. When the inputs are not ready they return early and leave the entry as it was.
 * Two codec values are requested from the camera instead when the protocol is at least 6.43.
 */
#include "camera/protocol/mvn_rule_support.h"

#include <string.h>
#include <time.h>

namespace {

using mvn::number;
using mvn::received;
using mvn::supported;

// Both macros expect a connection pointer named c in the calling scope.
#define V(name) number(c, MVN_PARAM_##name)
#define S(name) supported(c, MVN_PARAM_##name)

// Does no checking of its own, so callers must have validated c and id. The value and its valid
// flag are set together.
void store(mvn_camera_connection_t* c, uint32_t id, int32_t value)
{
    c->param[id].value.number = value;
    c->param[id].flags |= MVN_FLAG_VALUE_VALID;
}

bool ready(mvn_camera_connection_t* c, uint32_t id)
{
    return c && id < MVN_PARAM_COUNT && _mvn_check_parameter_dependencies(c, id);
}

// Digits of a fixed-width date or time text; false when the text has another length or other characters.
bool digits(const char* text, size_t length, const int* widths, int* out)
{
    // Both checks run before anything is written, so on failure out keeps the caller's defaults.
    // The widths end with 0 and must add up to length: "20240131" with 4, 2, 2, 0 gives 2024, 1,
    // 31.
    if (strlen(text) != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    for (const char* p = text; *widths; p += *widths, ++widths, ++out) {
        *out = 0;
        for (int i = 0; i < *widths; ++i)
            *out = *out * 10 + (p[i] - '0');
    }
    return true;
}

// Newer cameras report the lowest codec themselves; it is asked for once.
void askCamera(mvn_camera_connection_t* c, uint32_t id, const char* token)
{
    mvn_param_entry_t& e = c->param[id];
    // A value already held or a request already under way ends the call, so repeated triggers do
    // not send the message again.
    if (e.flags & (MVN_FLAG_VALUE_VALID | MVN_FLAG_GET_PENDING))
        return;
    _mvn_create_get_message(c, token);
    e.flags |= MVN_FLAG_GET_PENDING;
}

void physicalSide(mvn_camera_connection_t* c, uint32_t id, uint32_t plain, uint32_t plainPixels, uint32_t shadow,
                  uint32_t shadowPixels, uint32_t sensor)
{
    // An id that is neither of the two expected ones has no formula here, so its value is marked
    // invalid rather than left looking current.
    if (id != plain && id != shadow) {
        c->param[id].flags &= uint16_t(~MVN_FLAG_VALUE_VALID);
        return;
    }
    if (!_mvn_check_parameter_dependencies(c, id))
        return;
    uint32_t const pixels = id == plain ? plainPixels : shadowPixels;
    // The product is formed in 64 bits and then saturated, since two large 32-bit factors could
    // overflow an int.
    store(c, id, _mvn_saturate_int(int64_t(number(c, pixels)) * number(c, sensor)));
}

} // namespace

extern "C" {

void _mvn_create_record_state_int(mvn_camera_connection_t* c, uint32_t id)
{
    if (!ready(c, id))
        return;
    // State 4 replaces base state 1 only when both extra parameters are supported, primary storage
    // is 1 and the server state is 0. With primary storage 0 the base state 1 is stored unchanged.
    bool const tethered = S(TETHERED_SERVER_STATE) && S(PRIMARY_STORAGE) && V(RECORD_STATE_BASE) == 1 &&
                          V(PRIMARY_STORAGE) == 1 && V(TETHERED_SERVER_STATE) == 0;
    store(c, id, tethered ? 4 : V(RECORD_STATE_BASE));
}

void _mvn_create_hdr_mode_int(mvn_camera_connection_t* c, uint32_t id)
{
    if (!ready(c, id))
        return;
    // In playback state 1 the mode comes from the clip's track count: two tracks give 1, one track
    // gives 0. In other states the recording mode is copied.
    if (V(PLAYBACK_STATE) == 1)
        store(c, id, V(PLAYBACK_NUM_HDR_TRACKS) > 1 ? 1 : 0);
    else
        store(c, id, V(RECORD_HDR_MODE));
}

void _mvn_create_exposure_display_int(mvn_camera_connection_t* c, uint32_t id)
{
    if (!ready(c, id))
        return;
    uint32_t source;
    if (V(SHUTTER_DISPLAY_MODE) == 1)
        source = MVN_PARAM_EXPOSURE_ANGLE;
    else if (V(SHUTTER_DISPLAY_MODE) == 0)
        source = MVN_PARAM_EXPOSURE_INTEGRATION_TIME;
    else
        return;
    mvn_param_entry_t& e = c->param[id];
    e.value.number = number(c, source);
    // The valid bit is copied from the source instead of being set, so the display value is never
    // marked valid while its source is not. Other flags of the entry are kept.
    e.flags = uint16_t((e.flags & ~MVN_FLAG_VALUE_VALID) | (c->param[source].flags & MVN_FLAG_VALUE_VALID));
}

void _mvn_create_metadata_date_time_int(mvn_camera_connection_t* c, uint32_t id)
{
    if (!ready(c, id))
        return;
    struct tm t;
    memset(&t, 0, sizeof t);
    static constexpr int kDate[] = {4, 2, 2, 0};
    static constexpr int kTime[] = {2, 2, 2, 0};
    int d[3] = {1900, 1, 0}, h[3] = {0, 0, 0};
    digits(mvn::textOf(c, MVN_PARAM_PLAYBACK_CLIP_DATE), 8, kDate, d);
    digits(mvn::textOf(c, MVN_PARAM_PLAYBACK_CLIP_TIME), 6, kTime, h);
    // struct tm counts years from 1900 and months from 0, so 2024 and 1 become 124 and 0.
    t.tm_year = d[0] - 1900;
    t.tm_mon = d[1] - 1;
    t.tm_mday = d[2];
    t.tm_hour = h[0];
    t.tm_min = h[1];
    t.tm_sec = h[2];
    // A negative value lets mktime work out whether daylight saving applies; the fields are read
    // as local time.
    t.tm_isdst = -1;
    store(c, id, _mvn_saturate_int(int64_t(mktime(&t))));
}

void _mvn_create_min_record_codec_int(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || id >= MVN_PARAM_COUNT)
        return;
    // This test comes before ready, so the request does not depend on the parameters used by the
    // older calculation below.
    if (_mvn_protocol_at_least(c, 6, 43)) {
        askCamera(c, id, "MIVCODEC");
        return;
    }
    if (ready(c, id))
        store(c, id, V(RECORD_VIDEO_CODEC_RESOLUTION) != 0 ? 2 : 0);
}

void _mvn_create_min_record_mxf_codec_int(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || id >= MVN_PARAM_COUNT)
        return;
    if (_mvn_protocol_at_least(c, 6, 43)) {
        askCamera(c, id, "MVMCODEC");
        return;
    }
    if (ready(c, id))
        store(c, id, V(RECORD_VIDEO_MXF_CODEC_RESOLUTION) != 0 ? 6 : 5);
}

void _mvn_create_format_phy_width_int(mvn_camera_connection_t* c, uint32_t id)
{
    if (c && id < MVN_PARAM_COUNT)
        physicalSide(c, id, MVN_PARAM_FORMAT_WIDTH_PHY, MVN_PARAM_FORMAT_WIDTH_PIXELS, MVN_PARAM_SHADOW_FORMAT_WIDTH_PHY,
                     MVN_PARAM_SHADOW_FORMAT_WIDTH_PIXELS, MVN_PARAM_SENSOR_WIDTH_PHY);
}

void _mvn_create_format_phy_height_int(mvn_camera_connection_t* c, uint32_t id)
{
    if (c && id < MVN_PARAM_COUNT)
        physicalSide(c, id, MVN_PARAM_FORMAT_HEIGHT_PHY, MVN_PARAM_FORMAT_HEIGHT_PIXELS,
                     MVN_PARAM_SHADOW_FORMAT_HEIGHT_PHY, MVN_PARAM_SHADOW_FORMAT_HEIGHT_PIXELS,
                     MVN_PARAM_SENSOR_HEIGHT_PHY);
}

void _mvn_create_dropped_frames_int(mvn_camera_connection_t* c, uint32_t id)
{
    if (!ready(c, id))
        return;
    int64_t frames = V(K7Q_DROPPED_FRAMES);
    // Unless all three parameters are supported, the K7Q count is stored alone. Otherwise formats
    // 1 and 3 replace it and formats 2 and 4 add to it: with K7Q 3 and QT 4, format 1 gives 4 and
    // format 2 gives 7.
    if (S(RECORD_FILE_FORMAT) && S(QT_DROPPED_FRAMES) && S(MXF_DROPPED_FRAMES)) {
        switch (V(RECORD_FILE_FORMAT)) {
        case 0:
            break;
        case 1:
            frames = V(QT_DROPPED_FRAMES);
            break;
        case 2:
            frames += V(QT_DROPPED_FRAMES);
            break;
        case 3:
            frames = V(MXF_DROPPED_FRAMES);
            break;
        case 4:
            frames += V(MXF_DROPPED_FRAMES);
            break;
        default:
            frames = 0;
            break;
        }
    }
    store(c, id, _mvn_saturate_int(frames));
}

void _mvn_create_exposure_display_list(mvn_camera_connection_t* c, uint32_t id, uint32_t source)
{
    if (!c || !supported(c, id))
        return;
    // Without the mode there is no telling which list applies, so the mode is requested and this
    // call ends without a list.
    if (!received(c, MVN_PARAM_SHUTTER_DISPLAY_MODE)) {
        _mvn_get(c, MVN_PARAM_SHUTTER_DISPLAY_MODE);
        return;
    }
    int32_t const mode = V(SHUTTER_DISPLAY_MODE);
    uint32_t const selected = mode == 1 ? MVN_PARAM_EXPOSURE_ANGLE
                              : mode == 0 ? MVN_PARAM_EXPOSURE_INTEGRATION_TIME
                                          : MVN_PARAM_COUNT;
    if (selected == MVN_PARAM_COUNT)
        return;
    // When source is the display parameter itself, the underlying list is requested. When it is
    // the selected parameter, that parameter's current list is sent on under the display id. A
    // source that the mode does not select is ignored.
    if (source == id)
        _mvn_get_list(c, selected);
    else if (source == selected)
        _mvn_send_current_list(c, source, id);
}

// Forwards the value to the parameter chosen by the display mode and stores nothing under id. The
// result is 0 on every path, so callers cannot tell from it whether a value was sent.
int _mvn_set_int_exposure_display(mvn_camera_connection_t* c, uint32_t id, int32_t value)
{
    (void)id;
    if (!c)
        return 0;
    if (!received(c, MVN_PARAM_SHUTTER_DISPLAY_MODE)) {
        MVN_LOG(1, c, "cannot set exposure display value, shutter display mode not known.\n");
        _mvn_get(c, MVN_PARAM_SHUTTER_DISPLAY_MODE);
        return 0;
    }
    if (V(SHUTTER_DISPLAY_MODE) == 1)
        _mvn_set_int(c, MVN_PARAM_EXPOSURE_ANGLE, value);
    else if (V(SHUTTER_DISPLAY_MODE) == 0)
        _mvn_set_int(c, MVN_PARAM_EXPOSURE_INTEGRATION_TIME, value);
    return 0;
}

} // extern "C"
