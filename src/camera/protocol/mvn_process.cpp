/*
 * Turns received bytes into packets, and packets into cached values and calls to the client.
 * mvn_process_data feeds the parser under lock 0 and passes each complete packet to
 * _mvn_process_packet, which offers it to the special handlers in a fixed order. What they leave
 * goes to processParameterReport, which finds the table rows carrying the packet's name and stores
 * a current value, a list or a default in the connection. The store functions clear the pending
 * flag, update the cache and only then notify and start follow-up requests. Texts are copied,
 * because the tokens belong to the packet.
 */
#include "camera/protocol/mvn_internal.h"

#include "camera/protocol/c_list.h"
#include "camera/protocol/decorated_string.h"
#include "camera/protocol/mvn_framing.h"
#include "camera/protocol/host/mvn_hooks.h"

#include <string.h>

namespace {

// Both are positions in the parameter table and must move with its rows.
constexpr uint32_t kShutdown = 13;
constexpr uint32_t kCameraInfo = 178;

// Null equals nothing, not even another null, so a packet without a name matches no handler name.
bool equals(const char* a, const char* b)
{
    return a && b && strcmp(a, b) == 0;
}

bool oneOf(const char* name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (equals(name, n))
            return true;
    return false;
}

// Three tokens are required and the fifth and sixth are optional. mvn_enabled_valid tells a
// reported 0 from a value that was not sent.
void processCameraInfo(mvn_camera_connection_t* c, const mvn_packet_t* p)
{
    if (p->token_count < 3) {
        MVN_LOG(0, c, "invalid number of arguments in camera info packet\n");
        return;
    }
    mvn_camera_info_t info;
    memset(&info, 0, sizeof info);
    _mvn_copy_bounded(info.id, sizeof info.id, p->sender);
    _mvn_copy_bounded(info.pin, sizeof info.pin, p->token[0]);
    _mvn_copy_bounded(info.name, sizeof info.name, p->token[1]);
    _mvn_copy_bounded(info.type, sizeof info.type, p->token[2]);
    if (p->token_count >= 5)
        info.interface = _mvn_parse_int(p->token[4]);
    if (p->token_count >= 6) {
        info.mvn_enabled = _mvn_parse_int(p->token[5]);
        info.mvn_enabled_valid = 1;
    }
    // The comparison relies on the numeric order of the states: past MVN_STATE_CONNECTED the
    // report is dropped.
    if (c->state <= MVN_STATE_CONNECTED)
        _mvn_state_camera_info(c, &info);
}

// Accepts bare hex digits only, so "1F" gives 31 and "0x1F" fails. On failure out keeps its value.
bool parseHexWord(const char* text, uint32_t& out)
{
    if (!text || !*text)
        return false;
    uint64_t v = 0;
    for (const char* s = text; *s; ++s) {
        int d = (*s >= '0' && *s <= '9') ? *s - '0'
              : (*s >= 'a' && *s <= 'f') ? *s - 'a' + 10
              : (*s >= 'A' && *s <= 'F') ? *s - 'A' + 10
                                         : -1;
        if (d < 0)
            return false;
        // Beyond eight digits only the last eight count: "123456789" gives 0x23456789.
        v = (v << 4 | uint64_t(d)) & 0xFFFFFFFFull;
    }
    out = uint32_t(v);
    return true;
}

void processHardwareCapabilities(mvn_camera_connection_t* c, const mvn_packet_t* p, uint32_t id)
{
    mvn_param_entry_t& e = c->param[id];
    // The first report counts as a change even if its words equal the stored ones, so the
    // follow-up work runs at least once.
    bool changed = !(e.flags & MVN_FLAG_VALUE_VALID);
    e.flags |= MVN_FLAG_VALUE_VALID;
    for (int i = 0; i < 4 && i < p->token_count; ++i) {
        uint32_t word = 0;
        // A missing or malformed word leaves the stored one as it was.
        if (parseHexWord(p->token[i], word) && word != c->hw_capabilities[i]) {
            c->hw_capabilities[i] = word;
            changed = true;
        }
    }
    if (changed) {
        _mvn_hw_cap_map_old_layout(c);
        _mvn_hw_cap_update_status(c);
        if (_mvn_key_mapping_has_lists(c) && _mvn_get_list(c, MVN_PARAM_KEY_MAPPING_ACTION_LIST) != 0)
            _mvn_log(nullptr, "_mvn_key_mapping_hw_cap_changed", __LINE__, 0, c, "cannot get action list\n");
    }
    // While the required parameters are being fetched, the state machine is told even if nothing
    // changed. The words themselves are not passed on; the value in the structure stays 0.
    if (c->state == MVN_STATE_GET_REQUIRED_PARAMS) {
        mvn_cur_uint_cb_data_t d;
        memset(&d, 0, sizeof d);
        d.connection = c;
        d.id = id;
        d.cur_val_valid = 1;
        _mvn_state_cur_uint(c, &d);
    }
}

// A text value; 5.x cameras write version-1 decorated texts, which get exactly the room their conversion needs.
void storeText(mvn_camera_connection_t* c, uint32_t id, const char* token)
{
    mvn_param_entry_t& e = c->param[id];
    // The pointer is cleared before the allocation, so a failure there leaves null and not a freed
    // text.
    mvn_free(e.value.text);
    e.value.text = nullptr;
    const char* s = token ? token : "";
    bool const convert = c->version_major == 5;
    size_t const size = convert ? decorated_string_1_to_2_size(s) : strlen(s) + 1;
    e.value.text = static_cast<char*>(mvn_malloc(size));
    if (e.value.text) {
        if (convert)
            decorated_string_1_to_2(s, e.value.text, size);
        else
            memcpy(e.value.text, s, size);
        e.flags |= MVN_FLAG_VALUE_VALID;
    }
    _mvn_send_current_str(c, id);
}

void storeList(mvn_camera_connection_t* c, uint32_t id, const mvn_packet_t* p)
{
    mvn_param_entry_t& e = c->param[id];
    // The old list is invalidated first, so each failure below ends with MVN_FLAG_LIST_VALID
    // clear.
    e.flags &= uint16_t(~(MVN_FLAG_LIST_GET_PENDING | MVN_FLAG_LIST_VALID | MVN_FLAG_LIST_VALUE_MATCH));
    mvn_free(e.list_text);
    e.list_text = nullptr;
    const char* token = p->token_count > 0 ? p->token[0] : "";
    // Only 5.x lists are taken apart, to convert the text of each entry; others are cached exactly
    // as received.
    if (c->version_major != 5) {
        size_t const n = strlen(token) + 1;
        e.list_text = static_cast<char*>(mvn_malloc(n));
        if (e.list_text) {
            memcpy(e.list_text, token, n);
            e.flags |= MVN_FLAG_LIST_VALID;
        }
    } else if (c_list_t* list = c_list_create(&mvn_malloc, &mvn_free)) {
        if (c_list_import_from_string(list, token) != C_LIST_OK) {
            _mvn_log(nullptr, "_mvn_process_packet_current_list", __LINE__, 0, c, "c_list_import_from_string failed\n");
        } else {
            // The estimate is 20 bytes plus, per entry, twice its converted length and 12 more.
            // Entries of 5 and 8 characters give 20 + 22 + 28 = 70.
            size_t room = 20;
            unsigned long const n = c_list_get_length(list);
            for (unsigned long i = 0; i < n; ++i) {
                c_list_entry_t entry;
                c_list_get_entry(list, i, &entry);
                char converted[C_LIST_STR_SIZE];
                decorated_string_1_to_2(entry.str, converted, sizeof converted);
                memcpy(entry.str, converted, sizeof converted);
                if (c_list_set_entry(list, i, &entry) != C_LIST_OK)
                    _mvn_log(nullptr, "_mvn_process_packet_current_list", __LINE__, 0, c, "c_list_set_entry failed\n");
                // Escaping can double a text; the compressed fallback never needs more than that.
                room += 2 * strlen(converted) + 12;
            }
            char* exported = static_cast<char*>(mvn_malloc(room));
            if (exported && c_list_export_to_string(list, exported, room) == C_LIST_OK) {
                // The cache gets a copy of the exact length, and the oversized export buffer is
                // freed below.
                size_t const n = strlen(exported) + 1;
                e.list_text = static_cast<char*>(mvn_malloc(n));
                if (e.list_text) {
                    memcpy(e.list_text, exported, n);
                    e.flags |= MVN_FLAG_LIST_VALID;
                }
            } else {
                _mvn_log(nullptr, "_mvn_process_packet_current_list", __LINE__, 0, c,
                         "c_list_export_to_string failed\n");
            }
            mvn_free(exported);
        }
        c_list_delete(list);
    }
    // Both calls are made after a failed store too.
    _mvn_send_current_list(c, id, id);
    _mvn_after_list(c, id);
}

// Without a value token the old value stays and the client is not called, except for shutdown. The
// pending flag is still cleared and the follow-up calls at the end still run.
void storeCurrent(mvn_camera_connection_t* c, uint32_t id, const char* valueToken, bool& shutdownGoesOn)
{
    const mvn_param_def_t& row = mvn_param_def[id];
    mvn_param_entry_t& e = c->param[id];
    e.flags &= uint16_t(~MVN_FLAG_GET_PENDING);
    switch (row.value_type) {
    case 1:
        if (valueToken) {
            e.value.number = _mvn_parse_int(valueToken);
            e.flags |= MVN_FLAG_VALUE_VALID;
            _mvn_send_current_int(c, id);
        }
        break;
    case 2:
        if (valueToken) {
            // Unsigned values share the signed field by bit pattern: 4294967295 is kept as -1 and
            // has to be cast back when read.
            e.value.number = int32_t(_mvn_parse_uint(valueToken));
            e.flags |= MVN_FLAG_VALUE_VALID;
            _mvn_send_current_uint(c, id);
        }
        break;
    case 4:
        if (valueToken)
            storeText(c, id, valueToken);
        break;
    case 0:
    case 5:
        // This report needs no value token: its arrival is the event, stored as 1.
        if (id == kShutdown) {
            e.value.number = 1;
            e.flags |= MVN_FLAG_VALUE_VALID;
            _mvn_send_current_int(c, id);
            shutdownGoesOn = true;
        }
        break;
    default:
        break;
    }
    // Comes after the switch, so that follow-up requests see the new value.
    _mvn_get_dependencies(c, id);
    _mvn_after_current_value(c, id);
}

// The type letter selects the column: C brings a current value, E a default and D a list. One name
// can belong to several neighbouring rows, and to the main and the target column at once, so the
// two columns are tracked separately.
void processParameterReport(mvn_camera_connection_t* c, const mvn_packet_t* p)
{
    const char type = p->type ? p->type[0] : '\0';
    if (type != 'C' && type != 'D' && type != 'E')
        return;
    // The name table only supplies a starting point. An unknown name is logged and the scan then
    // begins at row 0. For a known name the earlier rows are never examined, so its entry must
    // point to the first row of the run.
    uint32_t start = 0;
    if (p->name) {
        const mvn_received_name_t* found = _mvn_get_id_from_cur_msg(p->name, strlen(p->name));
        if (!found)
            MVN_LOG(3, c, "current message %s not found in hash table\n", p->name);
        else
            start = uint32_t(found->id);
    }
    if (start >= MVN_PARAM_COUNT)
        return;
    const char* first = p->token_count > 0 ? p->token[0] : nullptr;
    const char* second = p->token_count > 1 ? p->token[1] : nullptr;
    bool matchedMain = false;
    bool matchedTarget = false;
    bool doneMain = false;
    bool doneTarget = false;
    for (uint32_t id = start; id < MVN_PARAM_COUNT && p->name; ++id) {
        const mvn_param_def_t& row = mvn_param_def[id];
        if (type == 'C' || type == 'E') {
            if (row.current_token && !doneMain) {
                if (equals(row.current_token, p->name)) {
                    matchedMain = true;
                    if (type == 'E') {
                        _mvn_process_packet_current_default(c, p, id);
                    } else {
                        bool const indexed = row.index_info & 1;
                        // For indexed rows the first token is the list position and the second the
                        // value. With index_info 5, only a packet whose first token reads as 2 is
                        // stored in this row.
                        bool matches = !indexed || (first && _mvn_parse_int(first) == (row.index_info >> 1));
                        if (matches) {
                            bool goesOn = false;
                            if (row.value_type == 7 && id == kCameraInfo) {
                                c->param[id].flags &= uint16_t(~MVN_FLAG_GET_PENDING);
                                processCameraInfo(c, p);
                            } else if (row.value_type == 9) {
                                c->param[id].flags &= uint16_t(~MVN_FLAG_GET_PENDING);
                                processHardwareCapabilities(c, p, id);
                            } else if (row.value_type == 8) {
                                _mvn_process_audio_vu_packet(c, p);
                            } else if (row.value_type == 3 || row.value_type == 5 || row.value_type == 6) {
                                c->param[id].flags &= uint16_t(~MVN_FLAG_GET_PENDING);
                                _mvn_process_camera_report(c, id, p);
                            } else {
                                storeCurrent(c, id, indexed ? second : first, goesOn);
                            }
                        }
                    }
                } else if (matchedMain) {
                    // Only a row that has a different name in this column ends the run; rows with
                    // an empty column are passed over.
                    doneMain = true;
                }
            }
            if (row.target_current_token && !doneTarget) {
                if (equals(row.target_current_token, p->name)) {
                    matchedTarget = true;
                    mvn_param_entry_t& e = c->param[id];
                    if (type == 'E') {
                        _mvn_process_packet_current_default(c, p, id);
                    } else {
                        // The target value has its own pending and valid flags, so it does not
                        // disturb the main value of the same row.
                        e.flags &= uint16_t(~MVN_FLAG_TARGET_GET_PENDING);
                        if (row.value_type == 1 && first) {
                            e.target_value = _mvn_parse_int(first);
                            e.flags |= MVN_FLAG_TARGET_VALID;
                            _mvn_send_current_int(c, id);
                        } else if (row.value_type == 2 && first) {
                            e.target_value = int32_t(_mvn_parse_uint(first));
                            e.flags |= MVN_FLAG_TARGET_VALID;
                            _mvn_send_current_uint(c, id);
                        }
                        _mvn_get_dependencies(c, id);
                    }
                } else if (matchedTarget) {
                    doneTarget = true;
                }
            }
        } else if (row.list_current_token && !doneMain) {
            if (equals(row.list_current_token, p->name)) {
                matchedMain = true;
                // Each row of the run gets its own copy of the list.
                storeList(c, id, p);
            } else if (matchedMain) {
                doneMain = true;
            }
        }
        // A run of rows sharing the name ends at the first later row with another name in that column.
        bool const mainOver = !matchedMain || doneMain;
        // A column that has not matched yet counts as over. If the main run covers rows 40 to 42
        // and row 43 ends it, the scan stops there, so a target match that begins later would not
        // be reached.
        bool const targetOver = !matchedTarget || doneTarget;
        if ((matchedMain || matchedTarget) && mainOver && targetOver)
            break;
    }
}

} // namespace

extern "C" {

// Bit 0 of the first token says whether the default is valid: "1" and "50" store 50, while "0" and
// "50" store 0 with the flag clear. The client is told in both cases, but only in the connected
// state.
void _mvn_process_packet_current_default(mvn_camera_connection_t* c, const mvn_packet_t* p, uint32_t id)
{
    mvn_param_entry_t& e = c->param[id];
    const mvn_param_def_t& row = mvn_param_def[id];
    e.flags &= uint16_t(~MVN_FLAG_DEFAULT_VALID);
    if (p->token_count > 0 && (_mvn_parse_int(p->token[0]) & 1))
        e.flags |= MVN_FLAG_DEFAULT_VALID;
    bool const valid = e.flags & MVN_FLAG_DEFAULT_VALID;
    const char* token = p->token_count > 1 ? p->token[1] : nullptr;
    // Stays -1 for rows that are neither signed nor unsigned integers; for them only the flag
    // changes and no callback is made.
    int slot = -1;
    if (row.value_type == 1) {
        e.default_value = (valid && token) ? _mvn_parse_int(token) : 0;
        slot = MVN_CB_DEFAULT_INT;
    } else if (row.value_type == 2) {
        e.default_value = (valid && token) ? int32_t(_mvn_parse_uint(token)) : 0;
        slot = MVN_CB_DEFAULT_UINT;
    }
    if (slot >= 0 && c->state == MVN_STATE_CONNECTED && c->callbacks[slot].fn) {
        mvn_default_cb_data_t d{c, id, e.default_value, valid ? 1 : 0};
        c->callbacks[slot].fn(&d, c->callbacks[slot].user);
    }
}

// The order matters: the first handler to accept a packet ends its processing, and only packets
// that none of them took are looked up in the parameter table.
void _mvn_process_packet(mvn_camera_connection_t* c, const mvn_packet_t* p)
{
    if (!c || !p)
        return;
    const char* name = p->name;
    if (_mvn_kftp_process_packet(c, p))
        return;
    if (equals(name, "NOTIFY")) {
        _mvn_notification_process_packet(c, p);
        return;
    }
    if (oneOf(name, {"USER", "USRMDREG"})) {
        _mvn_user_process_packet(c, p);
        return;
    }
    if (_mvn_menu_process_packet(c, p))
        return;
    if (equals(name, "USERKEY")) {
        _mvn_key_mapping_process_packet(c, p);
        return;
    }
    // Dropped here so that it does not reach the table lookup.
    if (equals(name, "WHO"))
        return;
    if (equals(name, "MVNPING")) {
        // Only a ping carrying this client's id from its 17th character on is echoed; others are
        // ignored. The id must therefore have at least 16 characters.
        if (p->token_count > 0 && equals(p->token[0], c->client_id + 16) &&
            _mvn_create_and_send_packet(c, 'S', "MVNPING", 1, p->token[0]) != 0)
            MVN_LOG(0, c, "cannot create set str packet\n");
        return;
    }
    processParameterReport(c, p);
}

// A packet may be split over several calls or share one with others, as the parser keeps its state
// in the connection between bytes.
void mvn_process_data(mvn_camera_connection_t* c, const char* bytes, size_t length)
{
    mvn_mutex_lock(0);
    if (c && bytes) {
        c->bytes_received += length;
        for (size_t i = 0; i < length; ++i) {
            // Read before the byte is parsed, because the parser overwrites its status. A parser
            // not yet initialised has no status to compare and counts as incomplete.
            int const before = c->parser.initialized ? c->parser.status : MVN_INCOMPLETE;
            int r = MVN_get_and_parse_packet(&c->parser, (unsigned char)bytes[i]);
            if (r == MVN_OK) {
                c->packets_received++;
                // The packet lives inside the parser, so it is processed fully before the next
                // byte is fed in.
                _mvn_process_packet(c, &c->parser.packet);
            } else if (r != MVN_INCOMPLETE && r != before) {
                // One line per bad packet: the status repeats for every byte until the next "#".
                MVN_LOG(0, c, "MVN parser error: %d\n", r);
            }
        }
        _mvn_check_send_error(c);
    }
    mvn_mutex_unlock(0);
}

} // extern "C"
