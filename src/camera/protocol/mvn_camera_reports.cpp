/*
 * Handles camera reports that need more than storing a value. Histogram, frame tag and clip
 * packets are decoded and handed to their callbacks, while a new current value or list sets off
 * the work that depends on it, such as resending statuses. The clip list is fetched step by step:
 * a count is asked for, then one clip at a time, each reply causing the next request, with the
 * progress kept in the connection.
 */
#include "camera/protocol/mvn_rule_support.h"

#include "camera/protocol/decorated_string.h"
#include "camera/protocol/host/mvn_hooks.h"
#include "camera/protocol/mvn_dependency_index.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

using mvn::received;
using mvn::supported;

// Logs under a function name given by the caller, since the helpers serve several reports. Being a
// macro, it records the line where it is used.
#define LOG_AS(function, level, c, ...) _mvn_log(nullptr, function, __LINE__, level, c, __VA_ARGS__)

int hexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// Reads two hexadecimal digits; false when the text is too short or holds another character.
bool hexByte(const char*& p, const char* end, int& out)
{
    if (end - p < 2)
        return false;
    int const hi = hexDigit(p[0]), lo = hexDigit(p[1]);
    if (hi < 0 || lo < 0)
        return false;
    // Reached only with two valid digits, so a failed read leaves both the position and the result
    // unchanged.
    out = hi << 4 | lo;
    p += 2;
    return true;
}

// Bad is a malformed packet and is logged; Dropped is a failed allocation or base64 decode and
// passes silently. Neither reaches the callback.
enum class Histogram
{
    Ok,
    Bad,
    Dropped
};

// The text holds two header bytes in hex and then, for each channel, an offset byte, a count byte
// and the samples as base64 with four bits per sample.
Histogram decodeHistogram(const char* text, mvn_cur_hist_cb_data_t& d)
{
    const char* p = text;
    const char* const end = text + strlen(text);
    if (!hexByte(p, end, d.header_a) || !hexByte(p, end, d.header_b))
        return Histogram::Bad;
    for (auto& channel : d.channel) {
        int offset = 0, count = 0;
        if (!hexByte(p, end, offset) || !hexByte(p, end, count))
            return Histogram::Bad;
        // Two samples share a byte, and base64 turns each started group of 3 bytes into 4
        // characters: a count of 128 needs 64 bytes and so 88 characters.
        size_t const bytes = (size_t(count) + 1) / 2;
        size_t const chars = 4 * ((bytes + 2) / 3);
        // The camera's length is checked before anything of it is read.
        if (size_t(end - p) < chars)
            return Histogram::Bad;
        char* base64 = static_cast<char*>(mvn_malloc(chars + 1));
        if (!base64)
            return Histogram::Dropped;
        // The decoder is given no input length, so this channel's part is copied out and
        // terminated.
        memcpy(base64, p, chars);
        base64[chars] = '\0';
        p += chars;
        // The largest count, 255, needs 128 bytes, but its 172 characters can hold 129.
        unsigned char decoded[129];
        long const n = base64_decode(base64, decoded, sizeof decoded);
        // Freed before the result is looked at, so the failure return does not leak it.
        mvn_free(base64);
        if (n < 0)
            return Histogram::Dropped;
        // Limits the samples to what was really decoded, which may be less than the count
        // promised.
        size_t const nibbles = size_t(n > 128 ? 128 : n) * 2;
        for (int i = 0; i < 128; ++i) {
            channel[i] = 0;
            if (i > offset && i < offset + count && size_t(i - offset) < nibbles) {
                // An even distance from the offset takes the high half of a byte and an odd one
                // the low half: distances 2 and 3 both come from byte 1.
                unsigned char const b = decoded[(i - offset) / 2];
                channel[i] = (i - offset) % 2 == 0 ? b >> 4 : b & 0x0F;
            }
        }
    }
    return Histogram::Ok;
}

void processHistogram(mvn_camera_connection_t* c, uint32_t id, const mvn_packet_t* p)
{
    const mvn_callback_slot_t& slot = c->callbacks[MVN_CB_CUR_HIST];
    if (!slot.fn || c->state != MVN_STATE_CONNECTED)
        return;
    bool asked = false;
    // A missing HDR value is asked for but does not hold this histogram back; it goes out with its
    // track names left null.
    for (uint32_t source : {uint32_t(MVN_PARAM_HDR_MODE), uint32_t(MVN_PARAM_HDR_MONITOR_TRACK)}) {
        if (supported(c, source) && !received(c, source)) {
            _mvn_get(c, source);
            asked = true;
        }
    }
    // One record per thread is reused for each histogram, and its names point to local arrays, so
    // the callback must copy what it wants to keep.
    static thread_local mvn_cur_hist_cb_data_t d;
    memset(&d, 0, sizeof d);
    d.connection = c;
    d.id = id;
    char name[100] = "", shortName[100] = "";
    if (!asked) {
        if (mvn::number(c, MVN_PARAM_HDR_MODE) == 1) {
            bool const a = mvn::number(c, MVN_PARAM_HDR_MONITOR_TRACK) == 0;
            snprintf(name, sizeof name, "%s", a ? "A-Track" : "X-Track");
            snprintf(shortName, sizeof shortName, "%s", a ? "A" : "X");
        }
        d.track_name = d.track_name_2 = name;
        d.track_short_name = d.track_short_name_2 = shortName;
    }
    Histogram const result = p->token_count > 0 ? decodeHistogram(p->token[0], d) : Histogram::Bad;
    if (result == Histogram::Bad) {
        LOG_AS("_mvn_process_hist_packet", 0, c, "bad histogram packet\n");
        return;
    }
    if (result == Histogram::Ok)
        slot.fn(&d, slot.user);
}

// Accepts exactly three tokens. The tag number is read as unsigned decimal with strtoull because
// it may exceed 32 bits.
void processFrameTag(mvn_camera_connection_t* c, uint32_t id, const mvn_packet_t* p)
{
    if (p->token_count != 3)
        return;
    mvn_cur_tag_info_cb_data_t d;
    memset(&d, 0, sizeof d);
    d.connection = c;
    d.id = id;
    d.tag_number = strtoull(p->token[0], nullptr, 10);
    _mvn_copy_bounded(d.tag_text, sizeof d.tag_text, p->token[1]);
    d.tag_value = _mvn_parse_int(p->token[2]);
    const mvn_callback_slot_t& slot = c->callbacks[MVN_CB_CUR_TAG_INFO];
    if (c->state == MVN_STATE_CONNECTED && slot.fn)
        slot.fn(&d, slot.user);
}

// Clip list.

enum ClipListState
{
    // Clip packets are not stored in this state, and changes of recording, count or media label
    // start no fetch.
    kNoCallback = 0,
    kNotFetched = 1,
    kRecording = 2,
    // A count has been requested; clipCount handles the answer.
    kCountAsked = 3,
    kFetching = 4,
    kComplete = 5,
};

void freeClips(mvn_camera_connection_t* c)
{
    for (mvn_clip_node_t* n = c->clips_head; n;) {
        // The link is read before the node that holds it is freed.
        mvn_clip_node_t* next = n->next;
        mvn_free(n);
        n = next;
    }
    // The received and expected counts are left alone; a caller that starts over resets them.
    c->clips_head = c->clips_tail = nullptr;
}

// Status 0 means a fetch has begun, 1 that the list is complete, 2 that recording interrupted it.
// The list stays the connection's property and is freed by a later refetch, so the callback must
// copy what it needs.
void reportClips(mvn_camera_connection_t* c, int32_t status, bool withList)
{
    const mvn_callback_slot_t& slot = c->callbacks[MVN_CB_CUR_CLIP_LIST];
    if (!slot.fn)
        return;
    mvn_cur_clip_list_cb_data_t d{c, withList ? c->clips_head : nullptr, status};
    slot.fn(&d, slot.user);
}

// Leaves the stored clips in place, so that clipCount can go on from them and fetch just the new
// ones.
void askForCount(mvn_camera_connection_t* c)
{
    _mvn_create_get_message(c, mvn_param_def[MVN_PARAM_MEDIA_CLIP_COUNT].get_token);
    c->clip_list_state = kCountAsked;
}

// Starts over with an empty list, for when the stored clips can no longer be matched to what the
// camera holds.
void refetch(mvn_camera_connection_t* c, const char* function)
{
    freeClips(c);
    c->clips_received = 0;
    c->clips_expected = 0;
    LOG_AS(function, 2, c, "getting media clip list\n");
    askForCount(c);
}

// The number of stored clips is also the index of the next one, counted from 0: with 3 stored it
// asks for index 3.
void askForClip(mvn_camera_connection_t* c, const char* function)
{
    LOG_AS(function, 3, c, "asking for clip info for clip: %d\n", c->clips_received);
    char index[16];
    snprintf(index, sizeof index, "%d", c->clips_received);
    if (_mvn_create_and_send_packet(c, 'G', mvn_param_def[MVN_PARAM_MEDIA_CLIP_EXT_INFO].get_token, 1, index) != 0)
        LOG_AS(function, 0, c, "could not create get packet\n");
}

void recordStateChanged(mvn_camera_connection_t* c, bool recording)
{
    const char* const function = "_mvn_clip_list_handle_record_state_changed";
    int32_t const state = c->clip_list_state;
    if (recording) {
        // A complete list is left as it is when recording starts; only a list that is not finished
        // is put on hold.
        if (state == kNotFetched || state == kCountAsked || state == kFetching) {
            reportClips(c, 2, false);
            c->clip_list_state = kRecording;
        }
        return;
    }
    // After recording the count may have grown, so it is asked for again. With a count already on
    // its way, nothing is done.
    if (state == kFetching || state == kComplete)
        LOG_AS(function, 2, c, "updating media clip list count\n");
    else if (state == kNotFetched || state == kRecording)
        LOG_AS(function, 2, c, "getting media clip list\n");
    else
        return;
    askForCount(c);
}

void clipCount(mvn_camera_connection_t* c, int32_t count)
{
    const char* const function = "_mvn_handle_media_clip_count";
    // A negative count is no count; the list waits for the next one.
    if (count < 0)
        return;
    switch (c->clip_list_state) {
    case kFetching:
    case kComplete:
        // Outside a request of our own, a different count means the list is out of date, so it is
        // fetched again from the start.
        if (count != c->clips_expected) {
            LOG_AS(function, 3, c, "clip count mismatch\n");
            refetch(c, function);
        }
        break;
    case kCountAsked:
        // Answers our own request and compares with the clips already held: with 5 stored and a
        // count of 7, fetching goes on at index 5.
        c->clips_expected = count;
        if (count == 0) {
            freeClips(c);
            c->clips_received = 0;
            c->clip_list_state = kComplete;
            reportClips(c, 1, false);
        } else if (c->clips_received < count) {
            c->clip_list_state = kFetching;
            askForClip(c, function);
            reportClips(c, 0, false);
        } else if (c->clips_received == count) {
            // Nothing is left to fetch, and no callback is made here.
            c->clip_list_state = kComplete;
        } else {
            // More clips are held than the camera reports, so the stored ones cannot be relied on.
            LOG_AS(function, 0, c, "clip count mismatch\n");
            refetch(c, function);
        }
        break;
    default:
        break;
    }
}

// The fallback covers a token that is absent, not one that fails to parse.
int32_t tokenNumber(const mvn_packet_t* p, int index, int32_t fallback)
{
    return index < p->token_count ? _mvn_parse_int(p->token[index]) : fallback;
}

void tokenText(const mvn_packet_t* p, int index, char* dst, size_t size)
{
    _mvn_copy_bounded(dst, size, index < p->token_count ? p->token[index] : "");
}

// Later fields depend on how many tokens came: 9 are required, and 11, 12, 23 and 24 each unlock
// more. Fields beyond what was sent get defaults, and their texts stay empty from the memset.
bool parseClip(const mvn_packet_t* p, mvn_clip_info_t& clip)
{
    if (p->token_count < 9)
        return false;
    memset(&clip, 0, sizeof clip);
    clip.clip_index = _mvn_parse_int(p->token[0]);
    tokenText(p, 1, clip.text_a, sizeof clip.text_a);
    tokenText(p, 2, clip.text_b, sizeof clip.text_b);
    tokenText(p, 3, clip.text_c, sizeof clip.text_c);
    clip.number_a = tokenNumber(p, 4, 0);
    tokenText(p, 5, clip.text_d, sizeof clip.text_d);
    tokenText(p, 6, clip.text_e, sizeof clip.text_e);
    tokenText(p, 7, clip.text_f, sizeof clip.text_f);
    tokenText(p, 8, clip.text_g, sizeof clip.text_g);
    bool const eleven = p->token_count >= 11, twelve = p->token_count >= 12;
    bool const full = p->token_count >= 23;
    // Tokens 9 and 10 are taken as a pair, so a packet of exactly 10 tokens still gives 1 and 0
    // here.
    clip.number_b = eleven ? tokenNumber(p, 9, 1) : 1;
    clip.number_c = eleven ? tokenNumber(p, 10, 0) : 0;
    clip.number_d = twelve ? tokenNumber(p, 11, 0) : 0;
    clip.number_e = 10;
    clip.number_f = 2;
    if (full) {
        tokenText(p, 12, clip.text_h, sizeof clip.text_h);
        clip.number_e = tokenNumber(p, 13, 10);
        tokenText(p, 14, clip.text_i, sizeof clip.text_i);
        tokenText(p, 15, clip.text_j, sizeof clip.text_j);
        tokenText(p, 16, clip.text_k, sizeof clip.text_k);
        tokenText(p, 17, clip.text_l, sizeof clip.text_l);
        tokenText(p, 18, clip.text_m, sizeof clip.text_m);
        tokenText(p, 19, clip.text_n, sizeof clip.text_n);
        tokenText(p, 20, clip.text_o, sizeof clip.text_o);
        clip.number_f = tokenNumber(p, 21, 2);
        tokenText(p, 22, clip.text_p, sizeof clip.text_p);
    }
    clip.number_g = p->token_count >= 24 ? tokenNumber(p, 23, 0) : 0;
    return true;
}

// Adds a copy at the tail, which keeps the list in clip order, and counts it. The node belongs to
// the list until freeClips releases it. On failure list and count are unchanged.
bool appendClip(mvn_camera_connection_t* c, const mvn_clip_info_t& clip)
{
    auto* node = static_cast<mvn_clip_node_t*>(mvn_malloc(sizeof(mvn_clip_node_t)));
    if (!node)
        return false;
    node->info = clip;
    node->next = nullptr;
    if (c->clips_tail)
        c->clips_tail->next = node;
    else
        c->clips_head = node;
    c->clips_tail = node;
    ++c->clips_received;
    return true;
}

void clipInfo(mvn_camera_connection_t* c, const mvn_packet_t* p)
{
    const char* const function = "_mvn_handle_media_clip_ext_info";
    mvn_clip_info_t clip;
    if (!parseClip(p, clip)) {
        LOG_AS(function, 0, c, "unable to parse clip info packet\n");
        return;
    }
    // Takes just the next index in turn: with 3 stored, a repeated 2 or an early 4 is ignored,
    // which keeps duplicates and gaps out of the list.
    if (clip.clip_index != c->clips_received)
        return;
    if (c->clip_list_state == kFetching) {
        if (!appendClip(c, clip))
            return;
        // The last clip reports the whole list; any earlier one asks for its successor, which
        // keeps the fetch going.
        if (c->clips_received >= c->clips_expected) {
            c->clip_list_state = kComplete;
            reportClips(c, 1, true);
        } else {
            askForClip(c, function);
        }
    } else if (c->clip_list_state == kComplete) {
        // A clip recorded since the list was complete.
        if (!appendClip(c, clip))
            return;
        // Keeps the expected count in step; otherwise the next count from the camera would look
        // like a mismatch and cause a full refetch.
        c->clips_expected = c->clips_received;
        reportClips(c, 1, true);
    }
}

// Camera modes: their parameter, their slot of the remembered values and the mask bits that allow a
// parameter in that mode.
struct Mode
{
    uint32_t id;
    // Compared with status_mask in the parameter definitions.
    uint32_t bits;
};

// The position in this array is also the slot in the connection's mode_values, so the order and
// the size of 8 must match it.
constexpr Mode kModes[8] = {
    {MVN_PARAM_RECORD_STATE_BASE, 0x2},    {MVN_PARAM_TEST_PATTERN, 0x4},   {MVN_PARAM_MAGNIFY_STATE, 0x8},
    {MVN_PARAM_PLAYBACK_STATE, 0x130},     {MVN_PARAM_PLAYBACK_FILE_FORMAT, 0x30}, {MVN_PARAM_RAW_MODE, 0x40},
    {MVN_PARAM_VIDEO_SOURCE, 0x80},        {MVN_PARAM_OUTPUT_TRANSFORM, 0x80},
};

// Resends the status of supported parameters that lack at least one of the bits. For 0x130, a mask
// of 0x30 is still resent because bit 0x100 is missing.
void statusPass(mvn_camera_connection_t* c, uint32_t bits)
{
    for (uint32_t id = 0; id < MVN_PARAM_COUNT; ++id)
        if ((mvn_param_def[id].status_mask & bits) != bits && supported(c, id))
            _mvn_send_current_status(c, id);
}

void colorScience(mvn_camera_connection_t* c, int32_t value)
{
    c->color_science = value;
    for (uint32_t id = 0; id < MVN_PARAM_COUNT; ++id) {
        int32_t const cs = mvn_param_def[id].color_science;
        // 2 marks a parameter that does not depend on the colour science; its flags and status are
        // left alone.
        if (cs == 2)
            continue;
        mvn_param_entry_t& e = c->param[id];
        e.flags |= MVN_FLAG_CS_KNOWN;
        if (cs == value)
            e.flags |= MVN_FLAG_CS_MATCH;
        else
            e.flags &= uint16_t(~MVN_FLAG_CS_MATCH);
        // Sent after both flags are updated, so the status reflects the new match.
        _mvn_send_current_status(c, id);
    }
}

void mediaLabel(mvn_camera_connection_t* c)
{
    const char* label = mvn::textOf(c, MVN_PARAM_MEDIA_LABEL);
    char shortened[sizeof c->media_label];
    _mvn_copy_bounded(shortened, sizeof shortened, label);
    // Compares the label cut to the stored size. Comparing the uncut text would make a long label
    // look new each time and refetch the clips over and over.
    if (strcmp(shortened, c->media_label) == 0)
        return;
    memcpy(c->media_label, shortened, sizeof shortened);
    int32_t const s = c->clip_list_state;
    // A new label means other media, so a list that was asked for or held is discarded. In the
    // other states there is no fetch to restart.
    if (s == kCountAsked || s == kFetching || s == kComplete)
        refetch(c, "_mvn_handle_media_label_changed");
}

} // namespace

extern "C" {

void _mvn_process_camera_report(mvn_camera_connection_t* c, uint32_t id, const mvn_packet_t* p)
{
    // Chosen by the value type in the definition, not by the id; types without a case need nothing
    // here.
    switch (mvn_param_def[id].value_type) {
    case 3:
        processHistogram(c, id, p);
        break;
    case 5:
        if (c->clip_list_state != kNoCallback)
            clipInfo(c, p);
        else if (p->token_count < 9)
            LOG_AS("_mvn_handle_media_clip_ext_info", 0, c, "unable to parse clip info packet\n");
        break;
    case 6:
        processFrameTag(c, id, p);
        break;
    default:
        break;
    }
}

// Runs after a current value has been stored. The mode parameters are handled in the loop and
// return there; the switch deals with the rest. A repeated value ends early, except for the clip
// count, where even the same number matters as an answer to a request.
void _mvn_after_current_value(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || id >= MVN_PARAM_COUNT || !received(c, id))
        return;
    int32_t const value = mvn::number(c, id);
    for (size_t slot = 0; slot < 8; ++slot) {
        if (kModes[slot].id != id)
            continue;
        int32_t& remembered = c->mode_values[slot];
        // The record state counts as changed only between zero and non-zero, so going from 1 to 2
        // sets off nothing.
        bool const changed =
            id == MVN_PARAM_RECORD_STATE_BASE ? (remembered != 0) != (value != 0) : remembered != value;
        if (!changed)
            return;
        // Stored before anything is sent, so a callback that leads back here with the same value
        // finds no change and the pass does not repeat.
        remembered = value;
        statusPass(c, kModes[slot].bits);
        if (id == MVN_PARAM_RECORD_STATE_BASE && c->clip_list_state != kNoCallback)
            recordStateChanged(c, value != 0);
        if (id == MVN_PARAM_PLAYBACK_STATE)
            _mvn_menu_resend_open_node(c);
        return;
    }
    switch (id) {
    case MVN_PARAM_COLOR_SCIENCE:
        if (value != c->color_science)
            colorScience(c, value);
        break;
    case MVN_PARAM_MEDIA_LABEL:
        mediaLabel(c);
        break;
    case MVN_PARAM_MEDIA_CLIP_COUNT:
        clipCount(c, value);
        break;
    default:
        break;
    }
}

// Runs after a parameter's list has arrived and refreshes what depends on it: follow-up values,
// the status of dependent parameters, key mappings and the combined exposure list.
void _mvn_after_list(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || id >= MVN_PARAM_COUNT)
        return;
    if (id == MVN_PARAM_VT_MODE)
        _mvn_get(c, MVN_PARAM_ND_DISPLAY_VAL);
    else if (id == MVN_PARAM_RECORD_PROXY_BAKED_IN_SETTINGS)
        _mvn_get(c, id);
    for (uint32_t dependent : mvn::statusListDependencies().dependentsOf(id)) {
        if (mvn_param_def[dependent].status_fn) {
            mvn_param_def[dependent].status_fn(c, dependent);
        } else {
            // Without a status function of its own, the parameter counts as enabled as soon as the
            // list it depends on arrives.
            c->param[dependent].flags |= MVN_FLAG_ENABLED | MVN_FLAG_STATUS_KNOWN;
            _mvn_send_current_status(c, dependent);
        }
    }
    _mvn_key_mapping_updated_sub_list(c, id);
    // The exposure display takes its list from the angle or from the integration time, by shutter
    // mode: 1 for angle, 0 for time. The list that does not fit the mode is not passed on. While
    // the mode is unknown it is asked for, and nothing is passed on in this call.
    if ((id == MVN_PARAM_EXPOSURE_ANGLE || id == MVN_PARAM_EXPOSURE_INTEGRATION_TIME) &&
        supported(c, MVN_PARAM_EXPOSURE_DISPLAY)) {
        if (!received(c, MVN_PARAM_SHUTTER_DISPLAY_MODE))
            _mvn_get(c, MVN_PARAM_SHUTTER_DISPLAY_MODE);
        else if (mvn::number(c, MVN_PARAM_SHUTTER_DISPLAY_MODE) == (id == MVN_PARAM_EXPOSURE_ANGLE ? 1 : 0))
            _mvn_send_current_list(c, id, MVN_PARAM_EXPOSURE_DISPLAY);
    }
}

// Rewrites the capability bits of cameras older than version 6.50 in place, so that later checks
// can use one numbering. Bit k sits in word k / 32 at position k % 32: bit 76 is bit 12 of word 2.
void _mvn_hw_cap_map_old_layout(mvn_camera_connection_t* c)
{
    auto bit = [c](int k) { return (c->hw_capabilities[k / 32] >> (k % 32)) & 1u; };
    auto put = [c](int k, bool on) {
        if (on)
            c->hw_capabilities[k / 32] |= 1u << (k % 32);
        else
            c->hw_capabilities[k / 32] &= ~(1u << (k % 32));
    };
    uint32_t const major = c->version_major, minor = c->version_minor;
    if (major > 6 || (major == 6 && minor >= 50))
        return;
    if (major == 6 && minor >= 20 && minor <= 29) {
        put(55, bit(46));
        put(56, bit(46));
        put(57, bit(56) && bit(7));
    }
    // Up to version 6.40, bit 26 also stands for bit 76; from 6.41 to 6.49 bit 76 is left as the
    // camera sent it.
    if ((major < 6 || minor <= 40) && bit(26))
        put(76, true);
    put(74, true);
    put(75, true);
    put(105, true);
}

// Releases the nodes only; the list state and the counts stay as they are.
void _mvn_clip_list_free(mvn_camera_connection_t* c)
{
    if (c)
        freeClips(c);
}

} // extern "C"
