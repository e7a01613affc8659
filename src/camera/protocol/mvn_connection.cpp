/*
 * Runs a camera connection from creation to deletion: it builds and sends checksummed packets,
 * steps through the start-up states and hands camera values to the host. _mvn_set_state is the
 * hub: it notifies the host and then runs the entry handler of the new state, which sends that
 * state's requests. Replies come in through the _mvn_state_* handlers, which in INIT collect two
 * version numbers and the camera info, in GET_REQUIRED_PARAMS wait for the required parameters,
 * and in CONNECTED pass values to the host callbacks. link_flags and the per-parameter flags
 * record what has arrived so far, so replies may come in different orders. A failed send is only
 * stored in send_error, and _mvn_check_send_error later turns it into a state change.
 */
#include "camera/protocol/mvn_internal.h"

#include "camera/protocol/decorated_string.h"
#include "camera/protocol/mvn_framing.h"
#include "camera/protocol/host/mvn_hooks.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {

// Copied into mode_values at creation and again on entry to GET_REQUIRED_PARAMS. Both copies take
// sizeof kInitialModes, 32 bytes, so the array and mode_values must change size together.
constexpr int32_t kInitialModes[8] = {5, 4, 2, 2, 2, 2, 21, 12};
// enterGetRequired requests these ids and checkComplete waits for them. An id the camera supports
// but does not answer keeps the connection in GET_REQUIRED_PARAMS, so add one only if an answer is
// certain.
constexpr uint32_t kRequiredValues[] = {26, 152, 64, 98, 780, 57, 739, 999, 960, 931, 637};
// Kept apart from the values because these are requested with _mvn_get_list and count as arrived
// on MVN_FLAG_LIST_VALID, not MVN_FLAG_VALUE_VALID.
constexpr uint32_t kRequiredLists[] = {838, 889, 930};
// This id and kColorScience are also in kRequiredValues, so on a camera that supports them their
// values are in before checkComplete lets enterConnected run.
constexpr uint32_t kHardwareCapabilities = 637;
constexpr uint32_t kColorScience = 960;

// Indexed directly by the state number in _mvn_set_state, so the order must follow the MVN_STATE_
// constants.
const char* const kStateNames[] = {"INIT",
                                   "GET_REQUIRED_PARAMS",
                                   "CONNECTED",
                                   "ERROR_MVN_VERSION_MISMATCH",
                                   "ERROR_MVN_PARAMETER_SET_VERSION_MISMATCH",
                                   "MVN_DISABLED_ON_INTERFACE",
                                   "COMMUNICATION_ERROR",
                                   "NONE"};


void enterInit(mvn_camera_connection_t* c)
{
    MVN_LOG(2, c, "requesting camera info\n");
    // The replies to 22 and 23 set link_flags 0x4 and 0x2 in the handlers below. Start-up leaves
    // INIT once those two and the camera info's 0x8 are all set.
    for (uint32_t id : {178u, 22u, 23u})
        _mvn_get(c, id);
}

// Moves on to CONNECTED once nothing required is outstanding. It is called after each valid value
// or list and rescans everything, so no counter has to be kept and a repeated reply does no harm.
void checkComplete(mvn_camera_connection_t* c)
{
    // The handlers and enterGetRequired may call this after the state has already moved, for
    // instance when a reply was handled during the requests. Only the waiting state may lead to
    // CONNECTED from here.
    if (c->state != MVN_STATE_GET_REQUIRED_PARAMS)
        return;
    // Parameters the camera does not support are skipped, since no reply to them will set the
    // valid flag and the wait would not end.
    for (uint32_t id : kRequiredValues)
        if (mvn_get_is_supported(c, id, nullptr) && !(c->param[id].flags & MVN_FLAG_VALUE_VALID))
            return;
    for (uint32_t id : kRequiredLists)
        if (mvn_get_is_supported(c, id, nullptr) && !(c->param[id].flags & MVN_FLAG_LIST_VALID))
            return;
    _mvn_set_state(c, MVN_STATE_CONNECTED);
}

// Starts the required-parameter phase in a fixed order: identify the client, forget old values,
// request the new ones, then test for completion. Clearing after the requests could wipe the valid
// flag of a reply that had already been handled.
void enterGetRequired(mvn_camera_connection_t* c)
{
    // True from version 6.50 on: 6.49 skips the message, while 6.50 and 7.0 would both send it.
    if (c->version_major > 6 || (c->version_major == 6 && c->version_minor > 49)) {
        MVN_LOG(2, c, "setting client id\n");
        // client_id holds 16 raw bytes followed by their base64 text, so + 16 selects the text.
        // The other strings can be null when their copy failed at creation, hence the empty
        // fallbacks.
        const char* tokens[5] = {c->client_id + 16, c->client_name ? c->client_name : "",
                                 c->client_version ? c->client_version : "", c->client_info ? c->client_info : "",
                                 MVN_LIBRARY_VERSION};
        _mvn_create_and_send_packet_v(c, 'S', "MVNID", 5, tokens);
    }
    MVN_LOG(2, c, "clearing cached values\n");
    for (mvn_param_entry_t& e : c->param) {
        // Keeps just these four flags. Dropping the valid flags makes checkComplete wait for fresh
        // replies, and dropping MVN_FLAG_HW_KNOWN lets enterConnected treat the row as undecided
        // again.
        e.flags &= MVN_FLAG_ENABLED | MVN_FLAG_HW_CAPABLE | MVN_FLAG_CS_MATCH | MVN_FLAG_DEFAULT_VALID;
        e.rel_delta = 0;
        e.rel_retries = 0;
        e.list_rel_delta = 0;
    }
    memcpy(c->mode_values, kInitialModes, sizeof kInitialModes);
    c->color_science = 2;
    MVN_LOG(2, c, "requesting required parameters\n");
    for (uint32_t id : kRequiredValues)
        if (mvn_get_is_supported(c, id, nullptr))
            _mvn_get(c, id);
    for (uint32_t id : kRequiredLists)
        if (mvn_get_is_supported(c, id, nullptr))
            _mvn_get_list(c, id);
    // Needed for a camera that supports none of the required ids: no reply would then trigger the
    // check, and the connection would stay in this state.
    checkComplete(c);
}

// Settles the hardware and color science flags, with fallbacks for cameras that do not report
// them, and then asks for the current notification. The state is already CONNECTED here, so values
// handled from now on go to the host callbacks.
void enterConnected(mvn_camera_connection_t* c)
{
    if (mvn_get_is_supported(c, kHardwareCapabilities, nullptr)) {
        _mvn_hw_cap_update_status(c);
    } else {
        // Without a capability report each of the bits 0 to 107 is taken as present: three full
        // words cover 0 to 95, and the fourth gets (1 << 12) - 1 = 0xFFF for the remaining twelve.
        c->hw_capabilities[0] = c->hw_capabilities[1] = c->hw_capabilities[2] = 0xFFFFFFFFu;
        c->hw_capabilities[3] = (1u << (108 - 96)) - 1; // bits 96 to 107
        for (uint32_t id = 0; id < MVN_PARAM_COUNT; ++id) {
            // Rows already marked known keep their result. Only newly decided rows get a status
            // message, so the host is not told twice.
            if (!(c->param[id].flags & MVN_FLAG_HW_KNOWN)) {
                c->param[id].flags |= MVN_FLAG_HW_CAPABLE | MVN_FLAG_HW_KNOWN;
                _mvn_send_current_status(c, id);
            }
        }
    }
    // A camera without this parameter is treated as color science 0. Rows for 0 then match, rows
    // for another value lose the match flag, and rows marked 2 are left alone because they do not
    // depend on it.
    if (!mvn_get_is_supported(c, kColorScience, nullptr)) {
        c->color_science = 0;
        for (uint32_t id = 0; id < MVN_PARAM_COUNT; ++id) {
            int32_t const cs = mvn_param_def[id].color_science;
            if (cs == 2)
                continue;
            c->param[id].flags |= MVN_FLAG_CS_KNOWN;
            if (cs == c->color_science)
                c->param[id].flags |= MVN_FLAG_CS_MATCH;
            else
                c->param[id].flags &= uint16_t(~MVN_FLAG_CS_MATCH);
            _mvn_send_current_status(c, id);
        }
    }
    MVN_LOG(2, c, "requesting current notification\n");
    // A nonzero result means the packet could not be built. A failing send callback still gives 0
    // here and shows up in send_error instead.
    if (_mvn_create_and_send_packet(c, 'G', "NOTIFY", 0) != 0)
        MVN_LOG(0, c, "could not create get packet\n");
}

// Leaves INIT once both versions and the camera info are in. An mvn_enabled that is not marked
// valid counts as enabled, so only an explicit 0 stops the start-up.
void goOn(mvn_camera_connection_t* c)
{
    if (c->camera_info.mvn_enabled_valid && c->camera_info.mvn_enabled == 0)
        _mvn_set_state(c, MVN_STATE_MVN_DISABLED_ON_INTERFACE);
    else
        _mvn_set_state(c, MVN_STATE_GET_REQUIRED_PARAMS);
}

// The mask 0xE is 0x2 (parameter set version), 0x4 (MVN version) and 0x8 (camera info). Bit 0x1, a
// parameter set newer than this library, is left out because it does not hold up the start-up.
bool initComplete(const mvn_camera_connection_t* c)
{
    return c->state == MVN_STATE_INIT && (c->link_flags & 0xE) == 0xE;
}

} // namespace

extern "C" {

void _mvn_log(const void* ignored, const char* function, int line, int level, mvn_camera_connection_t* connection,
              const char* format, ...)
{
    (void)ignored;
    // Read before the static below is set up, so the first call uses this very value as the start
    // and logs an elapsed time of zero.
    uint32_t const now = mvn_timestamp();
    // The log's clock starts with the first line, which names the library version.
    static const uint32_t start = [now, connection] {
        mvn_log(2, connection, "[0:00:00:000] mvn_api:_mvn_log: MVN SDK Version: " MVN_LIBRARY_VERSION "\n");
        return now;
    }();
    // Unsigned subtraction stays correct when the timestamp wraps round once. An elapsed 3725042
    // is printed as 1:02:05:042.
    uint32_t const elapsed = now - start;
    char text[1024];
    int n = snprintf(text, sizeof text, "[%d:%02d:%02d:%03d] %s:%s (%d): ", int(elapsed / 3600000),
                     int(elapsed / 60000 % 60), int(elapsed / 1000 % 60), int(elapsed % 1000), "mvn_api",
                     function ? function : "", line);
    // The message is added only if the prefix fitted, because n is the length snprintf wanted
    // rather than what it wrote. vsnprintf then cuts a long message to the space left and still
    // terminates it.
    if (n >= 0 && size_t(n) < sizeof text) {
        va_list args;
        va_start(args, format);
        vsnprintf(text + n, sizeof text - size_t(n), format, args);
        va_end(args);
    }
    mvn_log(level, connection, text);
}

// Writes a random version 4 UUID as 16 raw bytes followed by its base64 text, so the buffer needs
// 41 bytes: 16, then 24 characters and a terminator. It returns 1 for success, the reverse of the
// packet functions, where 0 is success.
int _mvn_create_uuid(char* buffer)
{
    if (!buffer)
        return 0;
    unsigned char bytes[16];
    for (unsigned char& b : bytes)
        b = (unsigned char)(mvn_rand() & 0xFF);
    // These two lines set the version and variant bits of the UUID and leave the other bits
    // random: a byte 6 of 0xAB becomes 0x4B, and a byte 8 of 0xFF becomes 0xBF.
    bytes[6] = (unsigned char)((bytes[6] & 0x0F) | 0x40);
    bytes[8] = (unsigned char)((bytes[8] & 0x3F) | 0x80);
    memcpy(buffer, bytes, 16);
    return base64_encode(bytes, 16, buffer + 16, 25) ? 1 : 0;
}

// Builds and sends one packet. Each field ends in a colon, and reserved characters in the name and
// tokens get a backslash so they cannot be read as separators. Type G with name NOTIFY and no
// tokens gives #$API:G:NOTIFY:*02 and a newline. It returns 1 for a null connection and 11 when
// the packet does not fit, and in both cases nothing is sent.
int _mvn_create_and_send_packet_v(mvn_camera_connection_t* c, char type, const char* name, int count,
                                  const char* const* tokens)
{
    if (!c)
        return 1;
    char packet[MVN_RECEIVE_BUFFER_SIZE];
    size_t pos = 0;
    auto put = [&](char ch) {
        if (pos + 1 > sizeof packet)
            return false;
        packet[pos++] = ch;
        return true;
    };
    // A null token is written as an empty field, so the positions of the fields after it do not
    // shift.
    auto putEscaped = [&](const char* text) {
        for (const char* s = text ? text : ""; *s; ++s)
            if ((_mvn_is_reserved(*s) && !put('\\')) || !put(*s))
                return false;
        return put(':');
    };
    bool ok = put('#') && put('$') && put('A') && put('P') && put('I') && put(':') && put(type) && put(':') &&
              putEscaped(name);
    for (int i = 0; ok && i < count; ++i)
        ok = putEscaped(tokens[i]);
    if (!ok) {
        MVN_LOG(0, c, "cannot add parameter to MVN packet\n");
        return 11;
    }
    // Five more bytes are needed: the asterisk, two hex digits, the newline and the terminator.
    // The terminator is not counted in the length given to the callback.
    if (pos + 5 > sizeof packet) {
        MVN_LOG(0, c, "cannot add checksum to MVN packet\n");
        return 11;
    }
    // XOR of everything after the leading # up to and including the last colon. The asterisk and
    // the digits are not part of it.
    uint8_t sum = 0;
    for (size_t i = 1; i < pos; ++i)
        sum ^= uint8_t(packet[i]);
    packet[pos++] = '*';
    packet[pos++] = _mvn_hex_digit(sum >> 4);
    packet[pos++] = _mvn_hex_digit(sum);
    packet[pos++] = '\n';
    packet[pos] = '\0';
    // Without a send callback the packet is dropped, the counters stay as they are and the result
    // is still 0. With one, the packet is counted before the callback's result is known.
    if (c->send_data.fn) {
        c->packets_sent++;
        c->bytes_sent += pos;
        // The packet lives on this stack frame, so the callback must send or copy it before
        // returning. A failure is stored rather than acted on here, which keeps the state from
        // changing in the middle of an entry handler that is still sending; a later success does
        // not clear it.
        int r = c->send_data.fn(packet, pos, c->send_data.user);
        if (r != 0)
            c->send_error = r;
    }
    return 0;
}

// Collects the variable arguments into an array for the _v form. Each one must be a const char*,
// and count must match the number passed, since va_arg cannot check either.
int _mvn_create_and_send_packet(mvn_camera_connection_t* c, char type, const char* name, int count, ...)
{
    const char* tokens[MVN_MAX_TOKENS];
    if (count < 0 || count > MVN_MAX_TOKENS)
        return 11;
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i)
        tokens[i] = va_arg(args, const char*);
    va_end(args);
    return _mvn_create_and_send_packet_v(c, type, name, count, tokens);
}

void _mvn_set_state(mvn_camera_connection_t* c, int state)
{
    // Requests for the current state are ignored, so an entry handler does not run twice in a row.
    // The range check keeps the kStateNames index valid and means MVN_STATE_NONE cannot be entered
    // through this function.
    if (!c || c->state == state || state < 0 || state > MVN_STATE_COMMUNICATION_ERROR)
        return;
    // Set before the callback so that a nested _mvn_set_state from the host compares against the
    // new state.
    c->state = state;
    MVN_LOG(2, c, "entering state: %s\n", kStateNames[state]);
    if (c->state_changed.fn) {
        // The record is on the stack and points into the connection, so a host that needs it later
        // must copy what it wants during the callback.
        mvn_state_data_t data{c,
                              state,
                              c->version_major,
                              c->version_minor,
                              (c->link_flags & 0x1) ? 1 : 0,
                              (c->link_flags & 0x2) ? 1 : 0,
                              &c->camera_info};
        c->state_changed.fn(&data, c->state_changed.user);
    }
    // A callback may have moved the state on already.
    if (c->state != state)
        return;
    // Entry handlers can change the state again: enterGetRequired may reach CONNECTED through
    // checkComplete before it returns. Code added after this chain must not assume the connection
    // is still in the state passed in.
    if (state == MVN_STATE_INIT)
        enterInit(c);
    else if (state == MVN_STATE_GET_REQUIRED_PARAMS)
        enterGetRequired(c);
    else if (state == MVN_STATE_CONNECTED)
        enterConnected(c);
}

// Turns a stored send failure into the COMMUNICATION_ERROR state. It is separate from sending so
// that the caller can choose a point where no handler is half done.
void _mvn_check_send_error(mvn_camera_connection_t* c)
{
    if (c && c->send_error != 0 && c->state != MVN_STATE_COMMUNICATION_ERROR)
        _mvn_set_state(c, MVN_STATE_COMMUNICATION_ERROR);
}

// Returns a copy that the caller must release with mvn_free, or null when memory runs out. A null
// text gives an allocated empty string.
char* _mvn_copy_string(const char* text)
{
    const char* s = text ? text : "";
    size_t n = strlen(s) + 1;
    char* copy = static_cast<char*>(mvn_malloc(n));
    if (copy)
        memcpy(copy, s, n);
    return copy;
}

// Allocates and fills a connection and starts it. Entering INIT at the end calls the host's state
// and send callbacks before this function returns, so they may run before the host has stored the
// returned pointer.
mvn_camera_connection_t* mvn_create_camera_connection(const mvn_camera_connection_info_t* info)
{
    MVN_LOG(2, nullptr, "creating camera connection\n");
    if (!info) {
        MVN_LOG(0, nullptr, "null info passed in\n");
        return nullptr;
    }
    auto* c = static_cast<mvn_camera_connection_t*>(mvn_malloc(sizeof(mvn_camera_connection_t)));
    if (!c)
        return nullptr;
    // Zeroing makes the list, label and string pointers null and the flags and counters zero, the
    // start that the flag tests and the cleanup rely on.
    memset(c, 0, sizeof *c);
    // The zeroed state has the same number as INIT, so without this the _mvn_set_state call at the
    // end would see no change and send no requests.
    c->state = MVN_STATE_NONE;
    c->send_data = info->send_data;
    memcpy(c->callbacks, info->callbacks, sizeof c->callbacks);
    c->state_changed = info->state_changed;
    for (uint32_t id = 0; id < MVN_PARAM_COUNT; ++id)
        c->param[id].edit_info = mvn_param_def[id].edit_info;
    // The parser points into the connection itself, so a connection must not be copied or moved as
    // plain bytes.
    c->parser.buffer = c->receive_buffer;
    c->parser.size = MVN_RECEIVE_BUFFER_SIZE;
    c->parser.initialized = 0;
    c->clip_list_state = info->callbacks[MVN_CB_CUR_CLIP_LIST].fn ? 1 : 0;
    memcpy(c->mode_values, kInitialModes, sizeof kInitialModes);
    c->color_science = 2;
    if (!_mvn_create_uuid(c->client_id))
        MVN_LOG(0, c, "cannot create UUID\n");
    c->client_name = _mvn_copy_string(info->client_name);
    c->client_version = _mvn_copy_string(info->client_version);
    c->client_info = _mvn_copy_string(info->client_info);
    MVN_LOG(2, c, "camera connection created\n");
    _mvn_set_state(c, MVN_STATE_INIT);
    return c;
}

// Frees everything the connection owns and then the connection, all with lock 0 held. The pointer
// must not be used afterwards.
void mvn_delete_camera_connection(mvn_camera_connection_t* c)
{
    mvn_mutex_lock(0);
    MVN_LOG(2, c, "deleting camera connection\n");
    if (!c) {
        MVN_LOG(0, nullptr, "null camera connection passed in\n");
        mvn_mutex_unlock(0);
        return;
    }
    for (uint32_t id = 0; id < MVN_PARAM_COUNT; ++id) {
        mvn_free(c->param[id].list_text);
        mvn_free(c->param[id].label);
        // Only rows of value type 4 own heap text in their value; for other rows there is nothing
        // to free there.
        if (mvn_param_def[id].value_type == 4)
            mvn_free(c->param[id].value.text);
    }
    // These helpers take the connection to find what they free, so they must run before
    // mvn_free(c).
    _mvn_kftp_free_all(c);
    _mvn_notification_free_all(c);
    _mvn_clip_list_free(c);
    _mvn_menu_free_all(c);
    _mvn_key_mapping_free_all(c);
    mvn_free(c->client_name);
    mvn_free(c->client_version);
    mvn_free(c->client_info);
    mvn_free(c);
    mvn_mutex_unlock(0);
}

int mvn_camera_connection_stats(const mvn_camera_connection_t* c, mvn_connection_stats_t* stats)
{
    // With no stats record the result just tells whether the connection pointer is set. With one,
    // it is zeroed first, so a null connection leaves zeros rather than old contents.
    if (!stats)
        return c ? 0 : 1;
    memset(stats, 0, sizeof *stats);
    if (!c)
        return 1;
    stats->packets_sent = c->packets_sent;
    stats->bytes_sent = c->bytes_sent;
    stats->packets_received = c->packets_received;
    stats->bytes_received = c->bytes_received;
    return 0;
}

// Gives 0 for a null connection or an id outside the table as well as for a request that is not
// pending.
int mvn_is_get_pending(const mvn_camera_connection_t* c, uint32_t id)
{
    return (c && id < MVN_PARAM_COUNT && (c->param[id].flags & MVN_FLAG_GET_PENDING)) ? 1 : 0;
}

int mvn_is_get_target_pending(const mvn_camera_connection_t* c, uint32_t id)
{
    return (c && id < MVN_PARAM_COUNT && (c->param[id].flags & MVN_FLAG_TARGET_GET_PENDING)) ? 1 : 0;
}

// State handlers: INIT and GET_REQUIRED_PARAMS feed the start-up; CONNECTED forwards to the host.
void _mvn_state_cur_int(mvn_camera_connection_t* c, const mvn_cur_int_cb_data_t* d)
{
    if (c->state == MVN_STATE_CONNECTED) {
        if (c->callbacks[MVN_CB_CUR_INT].fn)
            c->callbacks[MVN_CB_CUR_INT].fn(d, c->callbacks[MVN_CB_CUR_INT].user);
        return;
    }
    // Only a valid value of id 22 counts in INIT. The flag is set before initComplete looks at it,
    // so whichever of the three replies comes last starts the next phase.
    if (c->state == MVN_STATE_INIT && d->id == 22 && d->cur_val_valid) {
        c->mvn_version = d->cur_val;
        c->link_flags |= 0x4;
        MVN_LOG(2, c, "MVN version: %d\n", d->cur_val);
        // Only version 2 is accepted. The mismatch state is entered at once, without waiting for
        // the other replies.
        if (d->cur_val != 2)
            _mvn_set_state(c, MVN_STATE_ERROR_MVN_VERSION_MISMATCH);
        else if (initComplete(c))
            goOn(c);
        return;
    }
    // The value itself is not needed: checkComplete reads the parameter flags, so those must be
    // updated before this handler is called.
    if (c->state == MVN_STATE_GET_REQUIRED_PARAMS && d->cur_val_valid)
        checkComplete(c);
}

void _mvn_state_cur_uint(mvn_camera_connection_t* c, const mvn_cur_uint_cb_data_t* d)
{
    if (c->state == MVN_STATE_CONNECTED) {
        if (c->callbacks[MVN_CB_CUR_UINT].fn)
            c->callbacks[MVN_CB_CUR_UINT].fn(d, c->callbacks[MVN_CB_CUR_UINT].user);
        return;
    }
    if (c->state == MVN_STATE_INIT && d->id == 23 && d->cur_val_valid) {
        // The major version is in the upper 16 bits: 0x00060034 gives 6.52, which is above 6.51
        // and so sets the newer flag 0x1, yet the start-up goes on.
        uint32_t const v = d->cur_val;
        c->version_major = uint16_t(v >> 16);
        c->version_minor = uint16_t(v & 0xFFFF);
        c->link_flags |= 0x2;
        MVN_LOG(2, c, "MVN parameter set version: %d.%d\n", int(c->version_major), int(c->version_minor));
        if (c->version_major == 6 && c->version_minor > 51) {
            MVN_LOG(2, c, "camera parameter set version is newer than API; upgrade API.\n");
            c->link_flags |= 0x1;
        }
        // Major versions 5 and 6 are accepted whatever the minor. Any other major ends the
        // start-up in the mismatch state.
        if (c->version_major == 5 || c->version_major == 6) {
            if (initComplete(c))
                goOn(c);
        } else {
            _mvn_set_state(c, MVN_STATE_ERROR_MVN_PARAMETER_SET_VERSION_MISMATCH);
        }
        return;
    }
    if (c->state == MVN_STATE_GET_REQUIRED_PARAMS && d->cur_val_valid)
        checkComplete(c);
}

// Lists play no part in INIT. While required parameters are outstanding a valid list can complete
// the set; in CONNECTED the host gets the data whether or not it is valid.
void _mvn_state_cur_list(mvn_camera_connection_t* c, const mvn_cur_list_cb_data_t* d)
{
    if (c->state == MVN_STATE_CONNECTED) {
        if (c->callbacks[MVN_CB_CUR_LIST].fn)
            c->callbacks[MVN_CB_CUR_LIST].fn(d, c->callbacks[MVN_CB_CUR_LIST].user);
    } else if (c->state == MVN_STATE_GET_REQUIRED_PARAMS && d->list_valid) {
        checkComplete(c);
    }
}

// Unlike the number handlers this one tests the stored parameter flag, so d->id must be within the
// table and the flag must be set before the call.
void _mvn_state_cur_str(mvn_camera_connection_t* c, const mvn_cur_str_cb_data_t* d)
{
    if (c->state == MVN_STATE_CONNECTED) {
        if (c->callbacks[MVN_CB_CUR_STR].fn)
            c->callbacks[MVN_CB_CUR_STR].fn(d, c->callbacks[MVN_CB_CUR_STR].user);
    } else if (c->state == MVN_STATE_GET_REQUIRED_PARAMS && (c->param[d->id].flags & MVN_FLAG_VALUE_VALID)) {
        checkComplete(c);
    }
}

void _mvn_state_camera_info(mvn_camera_connection_t* c, const mvn_camera_info_t* info)
{
    // The disabled and error states come after CONNECTED, so camera info arriving there is dropped
    // and cannot bring the connection back.
    if (c->state > MVN_STATE_CONNECTED)
        return;
    c->camera_info = *info;
    c->link_flags |= 0x8;
    if (c->state == MVN_STATE_INIT) {
        // Bit 0x8 has just been set, so testing the two version bits is enough. If a version is
        // still missing, its handler calls goOn later.
        if ((c->link_flags & 0x6) == 0x6)
            goOn(c);
    } else if (info->mvn_enabled_valid && info->mvn_enabled == 0) {
        _mvn_set_state(c, MVN_STATE_MVN_DISABLED_ON_INTERFACE);
    }
}

} // extern "C"
