// Free-form user messages and user metadata fields exchanged with the camera, and the library's version.
#include "camera/protocol/host/mvn_hooks.h"
#include "camera/protocol/mvn_internal.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kVersion640 = 6u | (40u << 16);
constexpr uint32_t kVersion650 = 6u | (50u << 16);

int sendUser(mvn_camera_connection_t* c, char type, const char* id, const char* value, const char* line)
{
    mvn_mutex_lock(0);
    MVN_LOG(2, c, line, id ? id : "");
    int result = 1;
    if (c && id)
        result = value ? _mvn_create_and_send_packet(c, type, "USER", 2, id, value)
                       : _mvn_create_and_send_packet(c, type, "USER", 1, id);
    _mvn_check_send_error(c);
    mvn_mutex_unlock(0);
    return result;
}

int sendMetadata(mvn_camera_connection_t* c, const char* name, const char* message, const char* second)
{
    mvn_mutex_lock(0);
    MVN_LOG(2, c, "send user metadata: %s\n", name ? name : "");
    int result = 1;
    if (c && name)
        result = second ? _mvn_create_and_send_packet(c, 'S', message, 2, name, second)
                        : _mvn_create_and_send_packet(c, 'S', message, 1, name);
    _mvn_check_send_error(c);
    mvn_mutex_unlock(0);
    return result;
}

} // namespace

extern "C" {

const char* mvn_api_get_version(void)
{
    return MVN_LIBRARY_VERSION;
}

int mvn_user_is_supported(const mvn_camera_connection_t* c)
{
    return c && _mvn_version_at_least(c, kVersion640) ? 1 : 0;
}

int mvn_user_metadata_is_supported(const mvn_camera_connection_t* c)
{
    return c && _mvn_version_at_least(c, kVersion650) ? 1 : 0;
}

int mvn_user_send_set(mvn_camera_connection_t* c, const char* id, const char* value)
{
    return sendUser(c, 'S', id, value, "user set: %s\n");
}

int mvn_user_send_get(mvn_camera_connection_t* c, const char* id, const char* value)
{
    return sendUser(c, 'G', id, value, "user get: %s\n");
}

int mvn_user_send_current(mvn_camera_connection_t* c, const char* id, const char* value)
{
    return sendUser(c, 'C', id, value, "user current: %s\n");
}

int mvn_user_metadata_register(mvn_camera_connection_t* c, const char* name, uint32_t number)
{
    char text[12];
    snprintf(text, sizeof text, "%u", number);
    return sendMetadata(c, name, "USRMDREG", text);
}

int mvn_user_metadata_unregister(mvn_camera_connection_t* c, const char* name)
{
    return sendMetadata(c, name, "USRMDUNR", nullptr);
}

int mvn_user_metadata_send(mvn_camera_connection_t* c, const char* name, const char* value)
{
    if (!value) {
        mvn_mutex_lock(0);
        MVN_LOG(2, c, "send user metadata: %s\n", name ? name : "");
        mvn_mutex_unlock(0);
        return 1;
    }
    return sendMetadata(c, name, "USRMDSET", value);
}

void _mvn_user_process_packet(mvn_camera_connection_t* c, const mvn_packet_t* p)
{
    if (strcmp(p->name, "USRMDREG") == 0) {
        if (p->token_count < 2) {
            MVN_LOG(0, c, "bad user message detected\n");
            return;
        }
        const mvn_callback_slot_t& slot = c->callbacks[MVN_CB_USER_METADATA];
        int32_t const value = _mvn_parse_int(p->token[1]);
        mvn_user_metadata_cb_data_t d{c, p->token[0], value != 0, value};
        if (slot.fn)
            slot.fn(&d, slot.user);
        return;
    }
    if (p->token_count < 1) {
        MVN_LOG(0, c, "bad user message detected, no id given\n");
        return;
    }
    int slotIndex = -1;
    if (p->type && strcmp(p->type, "S") == 0)
        slotIndex = MVN_CB_USER_SET;
    else if (p->type && strcmp(p->type, "G") == 0)
        slotIndex = MVN_CB_USER_GET;
    else if (p->type && strcmp(p->type, "C") == 0)
        slotIndex = MVN_CB_USER_CURRENT;
    if (slotIndex < 0 || !c->callbacks[slotIndex].fn)
        return;
    mvn_user_cb_data_t d{c, p->token[0], p->token_count > 1 ? p->token[1] : nullptr};
    c->callbacks[slotIndex].fn(&d, c->callbacks[slotIndex].user);
}

} // extern "C"
