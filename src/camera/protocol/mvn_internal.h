#pragma once
// What the library's parts share among themselves; hosts use mvn_api.h.
#include "camera/protocol/mvn_api.h"
#include "camera/protocol/mvn_param_ids.h"

#ifdef __cplusplus
extern "C" {
#endif

void _mvn_log(const void* ignored, const char* function, int line, int level, mvn_camera_connection_t* connection,
              const char* format, ...) __attribute__((format(printf, 6, 7)));
#define MVN_LOG(level, connection, ...) _mvn_log(nullptr, __func__, __LINE__, level, connection, __VA_ARGS__)

int _mvn_create_and_send_packet(mvn_camera_connection_t* connection, char type, const char* name, int count, ...);
int _mvn_create_and_send_packet_v(mvn_camera_connection_t* connection, char type, const char* name, int count,
                                  const char* const* tokens);
int _mvn_create_uuid(char* buffer);
void _mvn_set_state(mvn_camera_connection_t* connection, int state);
// Enters COMMUNICATION_ERROR when a send failed during the call.
void _mvn_check_send_error(mvn_camera_connection_t* connection);
const mvn_received_name_t* _mvn_get_id_from_cur_msg(const char* name, size_t length);

void _mvn_state_cur_int(mvn_camera_connection_t* c, const mvn_cur_int_cb_data_t* data);
void _mvn_state_cur_uint(mvn_camera_connection_t* c, const mvn_cur_uint_cb_data_t* data);
void _mvn_state_cur_list(mvn_camera_connection_t* c, const mvn_cur_list_cb_data_t* data);
void _mvn_state_cur_str(mvn_camera_connection_t* c, const mvn_cur_str_cb_data_t* data);
void _mvn_state_camera_info(mvn_camera_connection_t* c, const mvn_camera_info_t* info);

void _mvn_process_packet(mvn_camera_connection_t* connection, const mvn_packet_t* packet);
void _mvn_process_packet_current_default(mvn_camera_connection_t* connection, const mvn_packet_t* packet,
                                         uint32_t id);

int _mvn_get(mvn_camera_connection_t* connection, uint32_t id);
int _mvn_get_list(mvn_camera_connection_t* connection, uint32_t id);
int _mvn_set_int(mvn_camera_connection_t* connection, uint32_t id, int32_t value);
int _mvn_set_uint(mvn_camera_connection_t* connection, uint32_t id, uint32_t value);
int _mvn_set_str(mvn_camera_connection_t* connection, uint32_t id, const char* text);

void _mvn_send_current_int(mvn_camera_connection_t* connection, uint32_t id);
void _mvn_send_current_uint(mvn_camera_connection_t* connection, uint32_t id);
void _mvn_send_current_str(mvn_camera_connection_t* connection, uint32_t id);
void _mvn_send_current_composite_string(mvn_camera_connection_t* connection, uint32_t id);
void _mvn_send_current_list(mvn_camera_connection_t* connection, uint32_t source_id, uint32_t reported_id);
void _mvn_send_current_status(mvn_camera_connection_t* connection, uint32_t id);
void _mvn_update_list_val_int(mvn_camera_connection_t* connection, uint32_t id, int32_t number);
int _mvn_set_list_from_relative(mvn_camera_connection_t* connection, uint32_t id, const char* list_text,
                                int32_t steps);
int _mvn_check_parameter_dependencies(mvn_camera_connection_t* connection, uint32_t id);
void _mvn_get_dependencies(mvn_camera_connection_t* connection, uint32_t id);
void _mvn_hw_cap_update_status(mvn_camera_connection_t* connection);

// Decimal text to int32 and uint32, saturating; white space and a sign skipped as the camera writes them.
int32_t _mvn_parse_int(const char* text);
uint32_t _mvn_parse_uint(const char* text);
int32_t _mvn_saturate_int(int64_t value);
uint32_t _mvn_saturate_uint(int64_t value);
// Whether the camera's parameter-set version meets a packed version (0 = no bound).
int _mvn_version_at_least(const mvn_camera_connection_t* connection, uint32_t packed);
void _mvn_copy_bounded(char* dst, size_t size, const char* src);
// A copy from mvn_malloc; none given copies "".
char* _mvn_copy_string(const char* text);

// File-transfer messages from the camera, and freeing what is left when the connection goes.
int _mvn_kftp_process_packet(mvn_camera_connection_t* connection, const mvn_packet_t* packet);
void _mvn_kftp_free_all(mvn_camera_connection_t* connection);
// "NOTIFY" from the camera, and freeing the queue with the connection.
void _mvn_notification_process_packet(mvn_camera_connection_t* connection, const mvn_packet_t* packet);
void _mvn_notification_free_all(mvn_camera_connection_t* connection);
// Histograms, clip information and frame tags; what follows a stored value or list; the older cameras'
// capability layout; the clip list freed with the connection.
void _mvn_process_camera_report(mvn_camera_connection_t* connection, uint32_t id, const mvn_packet_t* packet);
void _mvn_after_current_value(mvn_camera_connection_t* connection, uint32_t id);
void _mvn_after_list(mvn_camera_connection_t* connection, uint32_t id);
void _mvn_hw_cap_map_old_layout(mvn_camera_connection_t* connection);
void _mvn_clip_list_free(mvn_camera_connection_t* connection);
// Menus: the camera's menu messages, the open node sent again, the tree freed with the connection.
int _mvn_menu_process_packet(mvn_camera_connection_t* connection, const mvn_packet_t* packet);
void _mvn_menu_resend_open_node(mvn_camera_connection_t* connection);
void _mvn_menu_free_all(mvn_camera_connection_t* connection);
char* _mvn_allocate_and_format_menu_title(mvn_camera_connection_t* connection, const char* title, int32_t param_id);
// Key mapping: "USERKEY" from the camera, the action list rebuilt when one of its lists arrived, and what
// the connection holds of it freed.
void _mvn_key_mapping_process_packet(mvn_camera_connection_t* connection, const mvn_packet_t* packet);
void _mvn_key_mapping_updated_sub_list(mvn_camera_connection_t* connection, uint32_t id);
int _mvn_key_mapping_has_lists(const mvn_camera_connection_t* connection);
void _mvn_key_mapping_free_all(mvn_camera_connection_t* connection);
// The audio meter record, from the camera's message or, with none, from the cached values.
void _mvn_process_audio_vu_packet(mvn_camera_connection_t* connection, const mvn_packet_t* packet);
// "USER" and "USRMDREG" from the camera.
void _mvn_user_process_packet(mvn_camera_connection_t* connection, const mvn_packet_t* packet);

#ifdef __cplusplus
}
#endif
