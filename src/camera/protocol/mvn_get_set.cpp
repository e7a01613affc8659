#include "camera/protocol/mvn_internal.h"

#include "camera/protocol/host/mvn_hooks.h"

#include <stdio.h>
#include <string.h>

namespace {

constexpr uint32_t kVersion650 = 6 + (50u << 16);
constexpr uint32_t kVersion630 = 6 + (30u << 16);

// The frame of the locked calls: lock 0, the call's log line, the work, the send-error check.
template <typename Work>
int locked(mvn_camera_connection_t* c, uint32_t id, const char* what, Work work)
{
    mvn_mutex_lock(0);
    MVN_LOG(2, c, "%s: %s\n", what, id < MVN_PARAM_COUNT ? mvn_param_def[id].name : "");
    int r = work();
    _mvn_check_send_error(c);
    mvn_mutex_unlock(0);
    return r;
}

struct IndexToken
{
    char text[8];
};

IndexToken indexToken(const mvn_param_def_t& row)
{
    IndexToken t;
    snprintf(t.text, sizeof t.text, "%d", row.index_info >> 1);
    return t;
}

int sendWithIndex(mvn_camera_connection_t* c, char type, const char* token, const mvn_param_def_t& row)
{
    if (row.index_info & 1) {
        IndexToken t = indexToken(row);
        return _mvn_create_and_send_packet(c, type, token, 1, t.text);
    }
    return _mvn_create_and_send_packet(c, type, token, 0);
}

const char* targetFirstToken(const mvn_camera_connection_t* c, const mvn_param_def_t& row)
{
    if (row.target_set_token && _mvn_version_at_least(c, row.target_version.min))
        return row.target_set_token;
    return row.set_token;
}

void deliverFromCache(mvn_camera_connection_t* c, uint32_t id, uint16_t validBit)
{
    switch (mvn_param_def[id].value_type) {
    case 1:
        _mvn_send_current_int(c, id);
        break;
    case 2:
        _mvn_send_current_uint(c, id);
        break;
    case 4:
        if (validBit == MVN_FLAG_VALUE_VALID) {
            _mvn_send_current_str(c, id);
            break;
        }
        [[fallthrough]];
    default:
        MVN_LOG(3, c, "todo: get value from cache for %s!\n", mvn_param_def[id].name);
        c->param[id].flags &= uint16_t(~validBit);
        break;
    }
}

} // namespace

extern "C" {

int _mvn_get(mvn_camera_connection_t* c, uint32_t id)
{
    mvn_param_info_t info;
    if (!c || !mvn_get_is_supported(c, id, &info))
        return 1;
    if (!info.can_get)
        return 2; // the audio meter record is rebuilt by a feature of its own
    const mvn_param_def_t& row = mvn_param_def[id];
    mvn_param_entry_t& e = c->param[id];
    bool cachedCurrent = false;
    bool sentCurrent = false;
    if ((row.get_flags & 1) && (e.flags & MVN_FLAG_VALUE_VALID)) {
        cachedCurrent = true;
        deliverFromCache(c, id, MVN_FLAG_VALUE_VALID);
    } else if (row.get_token) {
        if (!(e.flags & MVN_FLAG_GET_PENDING) && sendWithIndex(c, 'G', row.get_token, row) != 0)
            MVN_LOG(0, c, "could not create get packet\n");
        sentCurrent = true;
    }
    bool cachedTarget = false;
    bool sentTarget = false;
    if ((row.get_flags & 2) && (e.flags & MVN_FLAG_TARGET_VALID)) {
        cachedTarget = true;
        deliverFromCache(c, id, MVN_FLAG_TARGET_VALID);
    } else if (row.target_get_token && _mvn_version_at_least(c, row.target_version.min)) {
        if (!(e.flags & MVN_FLAG_TARGET_GET_PENDING) && sendWithIndex(c, 'G', row.target_get_token, row) != 0)
            MVN_LOG(0, c, "could not create get packet\n");
        sentTarget = true;
    }
    if (!cachedCurrent && !sentCurrent && !cachedTarget && !sentTarget) {
        if (id == MVN_PARAM_AUDIO_VU_DATA) {
            _mvn_process_audio_vu_packet(c, nullptr);
            return 0;
        }
        if (!row.int_fn && !row.display_string_fn)
            return 2;
        if (row.int_fn) {
            row.int_fn(c, id);
            if (e.flags & MVN_FLAG_VALUE_VALID) {
                _mvn_send_current_int(c, id);
                _mvn_get_dependencies(c, id);
            }
        }
        if (row.display_string_fn)
            _mvn_send_current_composite_string(c, id);
    }
    if (sentCurrent && (row.get_flags & 1))
        e.flags |= MVN_FLAG_GET_PENDING;
    if (sentTarget && (row.get_flags & 2))
        e.flags |= MVN_FLAG_TARGET_GET_PENDING;
    return 0;
}

int _mvn_get_list(mvn_camera_connection_t* c, uint32_t id)
{
    mvn_param_info_t info;
    if (!c || !mvn_get_is_supported(c, id, &info))
        return 1;
    if (!info.has_list)
        return 3;
    const mvn_param_def_t& row = mvn_param_def[id];
    mvn_param_entry_t& e = c->param[id];
    if (!row.list_get_token) {
        if (!row.list_fn)
            return 3;
        row.list_fn(c, id, id);
        return 0;
    }
    bool const listValid = e.flags & MVN_FLAG_LIST_VALID;
    bool const valueOk = !(row.get_flags & 1) || (e.flags & MVN_FLAG_VALUE_VALID);
    if ((row.get_flags & 4) && listValid && valueOk) {
        _mvn_send_current_list(c, id, id);
        return 0;
    }
    for (int32_t pre : row.list_prereq_id)
        if (pre != MVN_PARAM_COUNT)
            _mvn_get(c, uint32_t(pre));
    if ((row.get_flags & 4) && listValid) {
        if ((row.get_flags & 1) && !(e.flags & MVN_FLAG_VALUE_VALID))
            _mvn_get(c, id);
        return 0;
    }
    if (!(e.flags & MVN_FLAG_LIST_GET_PENDING)) {
        e.flags |= MVN_FLAG_LIST_GET_PENDING;
        if (_mvn_create_and_send_packet(c, 'H', row.list_get_token, 0) != 0)
            MVN_LOG(0, c, "could not create get packet\n");
    }
    return 0;
}

} // extern "C"

namespace {
// Sends a number set with the target token first; `indexed` puts the entry index in front.
int sendNumberSet(mvn_camera_connection_t* c, const mvn_param_def_t& row, const char* text, bool indexed,
                  const char* failure)
{
    const char* token = targetFirstToken(c, row);
    if (!token) {
        MVN_LOG(0, c, "cannot set parameter: %s\n", row.name);
        return 6;
    }
    int r;
    if (indexed) {
        IndexToken t = indexToken(row);
        r = _mvn_create_and_send_packet(c, 'S', token, 2, t.text, text);
    } else {
        r = _mvn_create_and_send_packet(c, 'S', token, 1, text);
    }
    if (r != 0) {
        MVN_LOG(0, c, "%s", failure);
        return r;
    }
    c->param[row.id].flags &= uint16_t(~(MVN_FLAG_VALUE_VALID | MVN_FLAG_TARGET_VALID));
    return 0;
}
} // namespace

extern "C" {

int _mvn_set_int(mvn_camera_connection_t* c, uint32_t id, int32_t value)
{
    mvn_param_info_t info;
    if (!c || !mvn_get_is_supported(c, id, &info))
        return 1;
    if (!info.can_set_int)
        return 7;
    const mvn_param_def_t& row = mvn_param_def[id];
    if (row.set_type != 1) {
        if (row.set_int_fn) {
            row.set_int_fn(c, id, value);
            return 0;
        }
        MVN_LOG(0, c, "incorrect type for parameter %s\n", row.name);
        return 7;
    }
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return sendNumberSet(c, row, text, row.index_info & 1, "cannot create set int packet\n");
}

int _mvn_set_uint(mvn_camera_connection_t* c, uint32_t id, uint32_t value)
{
    mvn_param_info_t info;
    if (!c || !mvn_get_is_supported(c, id, &info))
        return 1;
    if (!info.can_set_uint)
        return 7;
    const mvn_param_def_t& row = mvn_param_def[id];
    if (row.set_type != 2) {
        MVN_LOG(0, c, "incorrect type for parameter %s\n", row.name);
        return 7;
    }
    char text[16];
    snprintf(text, sizeof text, "%u", value);
    return sendNumberSet(c, row, text, false, "cannot create set uint packet\n");
}

int _mvn_set_str(mvn_camera_connection_t* c, uint32_t id, const char* text)
{
    mvn_param_info_t info;
    if (!c || !mvn_get_is_supported(c, id, &info))
        return 1;
    if (!info.can_set_str)
        return 7;
    const mvn_param_def_t& row = mvn_param_def[id];
    if (row.set_type != 4) {
        MVN_LOG(0, c, "incorrect type for parameter %s\n", row.name);
        return 7;
    }
    if (!row.set_token) {
        MVN_LOG(0, c, "cannot set parameter: %s\n", row.name);
        return 6;
    }
    int r = _mvn_create_and_send_packet(c, 'S', row.set_token, 1, text ? text : "");
    if (r != 0) {
        MVN_LOG(0, c, "cannot create set str packet\n");
        return r;
    }
    c->param[id].flags &= uint16_t(~MVN_FLAG_VALUE_VALID);
    return 0;
}

int mvn_get(mvn_camera_connection_t* c, uint32_t id)
{
    return locked(c, id, "get", [&] { return _mvn_get(c, id); });
}

int mvn_get_list(mvn_camera_connection_t* c, uint32_t id)
{
    return locked(c, id, "get list", [&] { return _mvn_get_list(c, id); });
}

int mvn_get_default(mvn_camera_connection_t* c, uint32_t id)
{
    return locked(c, id, "get default", [&]() -> int {
        if (!c || !mvn_get_is_supported(c, id, nullptr))
            return 1;
        if (!_mvn_version_at_least(c, kVersion650))
            return 5;
        const mvn_param_def_t& row = mvn_param_def[id];
        if (row.set_type != row.value_type || (row.set_type != 1 && row.set_type != 2))
            return 5;
        const char* token;
        if (row.target_set_token && _mvn_version_at_least(c, row.target_version.min)) {
            if (!row.target_get_token || !row.target_current_token)
                return 5;
            token = row.target_set_token;
        } else {
            if (!row.set_token || !row.get_token || !row.current_token)
                return 5;
            token = row.set_token;
        }
        mvn_param_entry_t& e = c->param[id];
        if (!(e.flags & MVN_FLAG_DEFAULT_VALID)) {
            if (_mvn_create_and_send_packet(c, 'J', token, 0) != 0)
                MVN_LOG(0, c, "could not create get default packet\n");
            return 0;
        }
        int const slot = row.value_type == 1 ? MVN_CB_DEFAULT_INT : MVN_CB_DEFAULT_UINT;
        if (c->state == MVN_STATE_CONNECTED && c->callbacks[slot].fn) {
            mvn_default_cb_data_t d{c, id, e.default_value, 1};
            c->callbacks[slot].fn(&d, c->callbacks[slot].user);
        }
        return 0;
    });
}

int mvn_get_periodic_is_supported(const mvn_camera_connection_t* c)
{
    return (c && _mvn_version_at_least(c, kVersion630)) ? 1 : 0;
}

namespace {
int periodic(mvn_camera_connection_t* c, uint32_t id, const char* on)
{
    // Lock 0 like every other call that sends: the packet sender and send_error are shared.
    mvn_mutex_lock(0);
    mvn_param_info_t info;
    int r;
    if (!c || !mvn_get_is_supported(c, id, &info))
        r = 1;
    else if (!info.periodic)
        r = 4;
    else
        r = _mvn_create_and_send_packet(c, 'I', mvn_param_def[id].periodic_token, 1, on);
    mvn_mutex_unlock(0);
    return r;
}
} // namespace

int mvn_get_periodic_on(mvn_camera_connection_t* c, uint32_t id)
{
    return periodic(c, id, "1");
}

int mvn_get_periodic_off(mvn_camera_connection_t* c, uint32_t id)
{
    return periodic(c, id, "0");
}

int mvn_get_status(mvn_camera_connection_t* c, uint32_t id)
{
    return locked(c, id, "get status", [&]() -> int {
        if (id >= MVN_PARAM_COUNT || !c)
            return 1;
        if (mvn_param_def[id].status_fn) {
            mvn_param_def[id].status_fn(c, id);
        } else {
            c->param[id].flags |= MVN_FLAG_ENABLED | MVN_FLAG_STATUS_KNOWN;
            _mvn_send_current_status(c, id);
        }
        return 0;
    });
}

int mvn_send(mvn_camera_connection_t* c, uint32_t id)
{
    return locked(c, id, "send", [&]() -> int {
        mvn_param_info_t info;
        if (!c || !mvn_get_is_supported(c, id, &info))
            return 1;
        if (!info.can_send)
            return 7;
        return sendWithIndex(c, 'S', mvn_param_def[id].set_token, mvn_param_def[id]);
    });
}

int mvn_set_int(mvn_camera_connection_t* c, uint32_t id, int32_t value)
{
    return locked(c, id, "set int", [&] { return _mvn_set_int(c, id, value); });
}

int mvn_set_uint(mvn_camera_connection_t* c, uint32_t id, uint32_t value)
{
    return locked(c, id, "set int", [&] { return _mvn_set_uint(c, id, value); });
}

int mvn_set_str(mvn_camera_connection_t* c, uint32_t id, const char* text)
{
    return locked(c, id, "set str", [&] { return _mvn_set_str(c, id, text); });
}

int mvn_set_list(mvn_camera_connection_t* c, uint32_t id, const char* list_text)
{
    return locked(c, id, "set list", [&]() -> int {
        mvn_param_info_t info;
        if (!c || !mvn_get_is_supported(c, id, &info))
            return 1;
        const mvn_param_def_t& row = mvn_param_def[id];
        if (!info.can_set_list || !row.list_set_token) {
            MVN_LOG(0, c, "cannot set list for parameter: %s\n", row.name);
            return 6;
        }
        if (_mvn_create_and_send_packet(c, 'T', row.list_set_token, 1, list_text ? list_text : "") != 0) {
            MVN_LOG(0, c, "cannot create set str packet\n");
            return 11;
        }
        return 0;
    });
}

namespace {
// The camera applies relative steps itself when it offers the token at its version.
bool sendSteps(mvn_camera_connection_t* c, char type, const char* token, mvn_version_range_t version, int32_t steps)
{
    if (!token || !_mvn_version_at_least(c, version.min))
        return false;
    char text[16];
    snprintf(text, sizeof text, "%d", steps);
    if (_mvn_create_and_send_packet(c, type, token, 1, text) != 0)
        MVN_LOG(0, c, "cannot create set int packet\n");
    return true;
}

int relative(mvn_camera_connection_t* c, uint32_t id, int32_t steps, bool isUnsigned)
{
    mvn_param_info_t info;
    if (!c || !mvn_get_is_supported(c, id, &info))
        return 1;
    if (!(isUnsigned ? info.can_set_uint_relative : info.can_set_int_relative))
        return 7;
    const mvn_param_def_t& row = mvn_param_def[id];
    if (sendSteps(c, 'U', row.relative_token, row.relative_version, steps))
        return 0;
    mvn_param_entry_t& e = c->param[id];
    e.rel_delta = _mvn_saturate_int(int64_t(e.rel_delta) + steps);
    if (e.rel_delta == 0)
        return 0;
    if ((row.get_flags & 1) && (e.flags & MVN_FLAG_VALUE_VALID)) {
        int r;
        if (isUnsigned) {
            uint32_t const v = _mvn_saturate_uint(int64_t(uint32_t(e.value.number)) + e.rel_delta);
            e.rel_expected = int32_t(v);
            e.rel_retries = 25;
            r = _mvn_set_uint(c, id, v);
        } else {
            int32_t const v = _mvn_saturate_int(int64_t(e.value.number) + e.rel_delta);
            e.rel_expected = v;
            e.rel_retries = 25;
            r = _mvn_set_int(c, id, v);
        }
        if (r != 0)
            MVN_LOG(0, c, "failed to set relative value for parameter: %s\n", row.name);
        e.rel_delta = 0;
    } else {
        e.rel_retries = 0;
        if (_mvn_get(c, id) != 0)
            MVN_LOG(0, c, "failed to get value for %s\n", row.name);
    }
    return 0;
}
} // namespace

int mvn_set_int_relative(mvn_camera_connection_t* c, uint32_t id, int32_t steps)
{
    return locked(c, id, "set int relative", [&] { return relative(c, id, steps, false); });
}

int mvn_set_uint_relative(mvn_camera_connection_t* c, uint32_t id, int32_t steps)
{
    return locked(c, id, "set uint relative", [&] { return relative(c, id, steps, true); });
}

int mvn_set_list_relative(mvn_camera_connection_t* c, uint32_t id, int32_t steps)
{
    return locked(c, id, "set list relative", [&]() -> int {
        mvn_param_info_t info;
        if (!c || !mvn_get_is_supported(c, id, &info))
            return 1;
        if (!info.can_set_list_relative)
            return 7;
        const mvn_param_def_t& row = mvn_param_def[id];
        if (sendSteps(c, 'V', row.list_relative_token, row.list_relative_version, steps))
            return 0;
        mvn_param_entry_t& e = c->param[id];
        e.list_rel_delta = _mvn_saturate_int(int64_t(e.list_rel_delta) + steps);
        if (e.list_rel_delta == 0)
            return 0;
        bool const valueOk = !(row.get_flags & 1) || (e.flags & MVN_FLAG_VALUE_VALID);
        if ((row.get_flags & 4) && (e.flags & MVN_FLAG_LIST_VALID) && valueOk) {
            if (_mvn_set_list_from_relative(c, id, e.list_text, e.list_rel_delta) != 0)
                MVN_LOG(0, c, "failed to set relative list value for parameter: %s\n", row.name);
            e.list_rel_delta = 0;
        } else if (_mvn_get_list(c, id) != 0) {
            MVN_LOG(0, c, "cannot get list for %s\n", row.name);
        }
        return 0;
    });
}

} // extern "C"
