/*
 * Declares the C interface through which an application talks to a camera over a connection:
 * feeding in received bytes, reading and setting parameters, moving files, and working with menus,
 * keys, notifications and user data. Apart from the discovery group, the version call and the
 * table, each function is given the connection it acts on. Parameters are named by a numeric id,
 * which is also the index into the shared definition table.
 */
#pragma once
// The public calls of the camera-control library. Every call that touches a connection is serialised by
// lock 0; callbacks run on the calling thread inside it and may call back in.
#include "camera/protocol/mvn_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Indexed by parameter id, so an id must be below MVN_PARAM_COUNT before it is used here.
// Reordering entries changes which definition an id selects.
extern const mvn_param_def_t mvn_param_def[MVN_PARAM_COUNT];

// Gives the handle that the connection calls take; hand it to mvn_delete_camera_connection when
// finished and do not use it afterwards.
mvn_camera_connection_t* mvn_create_camera_connection(const mvn_camera_connection_info_t* info);
void mvn_delete_camera_connection(mvn_camera_connection_t* connection);
int mvn_camera_connection_stats(const mvn_camera_connection_t* connection, mvn_connection_stats_t* stats);
int mvn_is_get_pending(const mvn_camera_connection_t* connection, uint32_t id);
int mvn_is_get_target_pending(const mvn_camera_connection_t* connection, uint32_t id);

// Entry point for bytes received from the camera. The caller does its own reading from the
// transport and passes the length along. Callbacks can run before this call returns.
void mvn_process_data(mvn_camera_connection_t* connection, const char* bytes, size_t length);

// Goes from name to id; mvn_get_name goes the other way.
uint32_t mvn_get_id(const mvn_camera_connection_t* connection, const char* name);
// The details come back through info; the return value is separate from them.
int mvn_get_is_supported(mvn_camera_connection_t* connection, uint32_t id, mvn_param_info_t* info);
int mvn_get_update_list_only_on_close(mvn_camera_connection_t* connection, uint32_t id);

const char* mvn_get_name(const mvn_camera_connection_t* connection, uint32_t id);
// The parameter's label, made for this camera where it depends on it; null when there is none yet.
const char* mvn_get_label(mvn_camera_connection_t* connection, uint32_t id);
// Makes a request. The int returned is not the parameter's value, which arrives from the camera
// later.
int mvn_get(mvn_camera_connection_t* connection, uint32_t id);
int mvn_get_default(mvn_camera_connection_t* connection, uint32_t id);
int mvn_get_list(mvn_camera_connection_t* connection, uint32_t id);
int mvn_get_periodic_is_supported(const mvn_camera_connection_t* connection);
int mvn_get_periodic_on(mvn_camera_connection_t* connection, uint32_t id);
int mvn_get_periodic_off(mvn_camera_connection_t* connection, uint32_t id);
int mvn_get_status(mvn_camera_connection_t* connection, uint32_t id);
int mvn_send(mvn_camera_connection_t* connection, uint32_t id);
// The setters differ by the type of the value: signed, unsigned, text or a list given as text.
// Choose the one that fits the parameter.
int mvn_set_int(mvn_camera_connection_t* connection, uint32_t id, int32_t value);
int mvn_set_uint(mvn_camera_connection_t* connection, uint32_t id, uint32_t value);
int mvn_set_str(mvn_camera_connection_t* connection, uint32_t id, const char* text);
int mvn_set_list(mvn_camera_connection_t* connection, uint32_t id, const char* list_text);
int mvn_set_int_relative(mvn_camera_connection_t* connection, uint32_t id, int32_t steps);
// The step count is signed here too, although the parameter is unsigned, so that it can express a
// step down.
int mvn_set_uint_relative(mvn_camera_connection_t* connection, uint32_t id, int32_t steps);
int mvn_set_list_relative(mvn_camera_connection_t* connection, uint32_t id, int32_t steps);

int mvn_kftp_is_supported(const mvn_camera_connection_t* connection);
int mvn_kftp_tethered_is_supported(const mvn_camera_connection_t* connection);
// Takes the same arguments as mvn_kftp_send_file plus a fragment size. The sizes are 64-bit, so a
// file may be larger than 2 GB.
int mvn_kftp_send_file_v2(mvn_camera_connection_t* connection, const char* path, const unsigned char* data,
                          int64_t size, int64_t compressed_size, int compressed, int64_t fragment_size,
                          mvn_uuid_t* id);
int mvn_kftp_send_file(mvn_camera_connection_t* connection, const char* path, const unsigned char* data,
                       int64_t size, int64_t compressed_size, int compressed, mvn_uuid_t* id);
// Retrieval takes a 64-bit max_size in place of the data pointer and sizes used for sending.
int mvn_kftp_retrieve_file(mvn_camera_connection_t* connection, const char* path, int64_t max_size,
                           int compression, mvn_uuid_t* id);
int mvn_kftp_retrieve_file_tethered(mvn_camera_connection_t* connection, const char* path, int64_t max_size,
                                    int compression, mvn_uuid_t* id);
// The id is read-only here, whereas the calls that start a transfer take a writable one: keep the
// id from the start in order to abort.
int mvn_kftp_abort_transfer(mvn_camera_connection_t* connection, const mvn_uuid_t* id);
int mvn_kftp_delete_file(mvn_camera_connection_t* connection, const char* path, mvn_uuid_t* id);
int mvn_kftp_directory_listing(mvn_camera_connection_t* connection, const char* path, mvn_uuid_t* id);

int mvn_menu_is_supported(const mvn_camera_connection_t* connection);
int mvn_menu_node_status_is_supported(const mvn_camera_connection_t* connection);
int mvn_menu_get_children(mvn_camera_connection_t* connection, int32_t node_id);
int mvn_menu_get_node_status(mvn_camera_connection_t* connection, int32_t node_id);
int mvn_menu_get_multi_action_list_leaf_flags(const mvn_camera_connection_t* connection, int32_t n);

int mvn_key_mapping_is_supported(const mvn_camera_connection_t* connection);
int mvn_key_mapping_get_action_list(mvn_camera_connection_t* connection);
int mvn_key_mapping_get_mapping(mvn_camera_connection_t* connection, int32_t key_code);
// Binds an action number, with a text beside it, to a key code; mvn_key_mapping_get_mapping asks
// by the same key code.
int mvn_key_mapping_set_mapping(mvn_camera_connection_t* connection, int32_t key_code, int32_t action,
                                const char* text);

int mvn_notification_get(mvn_camera_connection_t* connection);
// Notifications are identified by text, unlike file transfers, which use mvn_uuid_t.
int mvn_notification_timeout(mvn_camera_connection_t* connection, const char* id);
int mvn_notification_response(mvn_camera_connection_t* connection, const char* id, int answer);

const char* mvn_api_get_version(void);
int mvn_user_is_supported(const mvn_camera_connection_t* connection);
int mvn_user_metadata_is_supported(const mvn_camera_connection_t* connection);
int mvn_user_send_set(mvn_camera_connection_t* connection, const char* id, const char* value);
int mvn_user_send_get(mvn_camera_connection_t* connection, const char* id, const char* value);
int mvn_user_send_current(mvn_camera_connection_t* connection, const char* id, const char* value);
// Registers a name together with a number; unregistering and sending refer to the entry by name
// alone.
int mvn_user_metadata_register(mvn_camera_connection_t* connection, const char* name, uint32_t number);
int mvn_user_metadata_unregister(mvn_camera_connection_t* connection, const char* name);
int mvn_user_metadata_send(mvn_camera_connection_t* connection, const char* name, const char* value);

// Discovery takes no connection, so it can be used before one exists. The library sends through
// the function given here, and the host passes the answers in through mvn_discovery_process_data.
void mvn_discovery_start(mvn_discovery_send_fn send, void* user);
void mvn_discovery_step(void);
void mvn_discovery_process_data(const char* bytes, size_t length, const char* address);
// Give the list back through mvn_discovery_free_list, not through free, because the library's
// memory comes from the host's allocation hooks.
mvn_discovery_cam_info_t* mvn_discovery_get_list(void);
void mvn_discovery_free_list(mvn_discovery_cam_info_t* list);
void mvn_discovery_end(void);

#ifdef __cplusplus
}
#endif
