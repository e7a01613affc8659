/*
 * Lays down the plain C data shared by the library and its host. A constant mvn_param_def_t row
 * describes each parameter, and the mvn_param_entry_t at the same index in a connection holds what
 * is currently known about it. Results reach the host through callback slots, each passing a
 * record that names its connection. Many values are paired with a validity field or flag, which
 * has to be checked before the value is used.
 */
#pragma once
// Records of the camera-control library: packets, the parameter table, connections and callbacks.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Valid ids run from 0 to 1036. The count also serves as the marker for no such parameter, so an
// id has to be compared with it before it indexes a table.
#define MVN_PARAM_COUNT 1037
#define MVN_MAX_TOKENS 30
#define MVN_RECEIVE_BUFFER_SIZE 8220
#define MVN_LIBRARY_VERSION "6.51.0"

// Framing result codes.
enum {
    MVN_OK = 0,
    MVN_ERR_NO_START = -1,
    MVN_ERR_NO_CHECKSUM = -2,
    MVN_ERR_CHECKSUM = -3,
    MVN_ERR_TARGET = -4,
    MVN_ERR_NO_NAME = -5,
    MVN_ERR_NO_VALUE = -6,
    MVN_ERR_TOO_SMALL = -7,
    MVN_ERR_TRUNCATED = -8,
    MVN_ERR_NO_TYPE = -9,
    // Also negative, so a plain test for a result below 0 catches it together with the codes named
    // as errors.
    MVN_INCOMPLETE = -10,
    MVN_ERR_TOO_MANY_TOKENS = -11,
    MVN_ERR_RESERVED = -12
};

// Holds pointers only. The characters live in some other buffer, which must stay unchanged for as
// long as the packet is read.
typedef struct mvn_packet_t {
    char* type;
    char* target;
    char* sender;
    char* name;
    char* token[MVN_MAX_TOKENS];
    char* checksum_digits;
    // Cannot exceed MVN_MAX_TOKENS; the last usable index is 29.
    int32_t token_count;
} mvn_packet_t;

// Carries everything needed to continue between calls, so a packet may arrive in several parts.
// The buffer is given by pointer and size and is not part of the parser.
typedef struct mvn_packet_parser_t {
    char* buffer;
    uint32_t size;
    int32_t initialized;
    uint32_t length;
    int32_t escape;
    uint8_t checksum;
    int32_t status;
    int32_t binary_remaining;
    mvn_packet_t packet;
    int32_t state;
} mvn_packet_parser_t;

typedef struct mvn_msg_ctx_t {
    char* sender;
    char* target;
    char* buffer;
    char* cursor;
    int32_t length;
} mvn_msg_ctx_t;

// Keeps pointers to two tokens only, unlike mvn_packet_t with its array of 30.
typedef struct mvn_packet_buffer_t {
    uint32_t length;
    char* buffer;
    uint32_t size;
    int32_t escape;
    int32_t in_packet;
    char* type;
    char* target;
    char* sender;
    char* name;
    char* token0;
    char* token1;
    int32_t binary;
    int32_t binary_remaining;
} mvn_packet_buffer_t;

// Declared ahead of its definition so that the function types and records below can refer to a
// connection.
typedef struct mvn_camera_connection_t mvn_camera_connection_t;
// Only the name is known here; code using just this header can pass such a list on but not look
// inside it.
struct c_list_t;

// A parameter row has several of these, so that setting, relative changes and targets can have
// version limits of their own.
typedef struct mvn_version_range_t {
    uint32_t min;
    uint32_t max;
} mvn_version_range_t;

// The functions and records that hang off the parameter rows.
typedef void (*mvn_label_fn)(mvn_camera_connection_t*, uint32_t id);
// Writes into two buffers of the caller, each with its own size, and gives the display status
// through the last pointer.
typedef void (*mvn_display_string_fn)(mvn_camera_connection_t*, uint32_t id, char* text, size_t text_size,
                                      char* short_text, size_t short_size, int32_t* display_status);
typedef void (*mvn_int_fn)(mvn_camera_connection_t*, uint32_t id);
typedef void (*mvn_list_fn)(mvn_camera_connection_t*, uint32_t id, uint32_t source_id);
// The only row function that returns a result; the others have nothing to hand back to their
// caller.
typedef int (*mvn_set_int_fn)(mvn_camera_connection_t*, uint32_t id, int32_t value);
// The status rules have this form. They return nothing because the result goes into the entry's
// flags and is sent from there.
typedef void (*mvn_status_fn)(mvn_camera_connection_t*, uint32_t id);
typedef void (*mvn_edit_info_fn)(mvn_camera_connection_t*, uint32_t id);

// Both kinds of edit information start with the version they apply from (0.0: every version).
typedef struct mvn_edit_info_int_t {
    // The version fields have the same types and order in both edit records. Keep it so, since a
    // row refers to either kind through an untyped pointer.
    uint16_t min_major;
    uint16_t min_minor;
    int32_t min;
    int32_t max;
    int32_t divider;
    int32_t precision;
    int32_t step;
    const char* prefix;
    const char* prefix_plain;
    const char* suffix;
    const char* suffix_plain;
} mvn_edit_info_int_t;

typedef struct mvn_edit_info_str_t {
    uint16_t min_major;
    uint16_t min_minor;
    uint64_t min_length;
    uint64_t max_length;
    int32_t masked;
    const char* allowed_chars;
} mvn_edit_info_str_t;

// The fixed description of one parameter, the same for all cameras; whatever changes while
// connected belongs in mvn_param_entry_t.
typedef struct mvn_param_def_t {
    int32_t id;
    uint8_t index_info;
    int32_t list_param_id;
    uint32_t list_entry_mask;
    // More than a caption: the status rules take output numbers, guide kinds and zebra numbers
    // from this text, so renaming a row can change its behaviour.
    const char* name;
    mvn_version_range_t version;
    mvn_version_range_t set_version;
    const char* label;
    mvn_label_fn label_fn;
    int32_t set_type;
    // Decides which member of the entry's value union is in use: 4 means text, anything else a
    // number.
    int32_t value_type;
    uint32_t get_flags;
    const char* set_token;
    const char* get_token;
    const char* current_token;
    const char* periodic_token;
    const char* relative_token;
    mvn_version_range_t relative_version;
    const char* list_relative_token;
    mvn_version_range_t list_relative_version;
    const char* target_set_token;
    const char* target_get_token;
    const char* target_current_token;
    mvn_version_range_t target_version;
    const char* list_set_token;
    const char* list_get_token;
    const char* list_current_token;
    // Room for two prerequisites, matching the two prerequisite values in mvn_cur_list_cb_data_t.
    int32_t list_prereq_id[2];
    mvn_display_string_fn display_string_fn;
    mvn_int_fn int_fn;
    mvn_list_fn list_fn;
    mvn_set_int_fn set_int_fn;
    // Several rows may share one function. Some rules compare this pointer with their own address
    // to leave other rows alone, so wrapping a rule in another function would make it skip its
    // rows.
    mvn_status_fn status_fn;
    // An mvn_edit_info_str_t for text parameters (value_type 4), else an mvn_edit_info_int_t.
    const void* edit_info;
    mvn_edit_info_fn edit_info_fn;
    uint32_t status_mask;
    int32_t color_science;
    int32_t hw_cap_bit;
} mvn_param_def_t;

typedef struct mvn_param_info_t {
    const char* name;
    const char* label;
    int32_t can_get;
    int32_t has_list;
    int32_t version_ok;
    int32_t periodic;
    int32_t can_send;
    int32_t can_set_int;
    int32_t can_set_int_relative;
    int32_t can_set_uint;
    int32_t can_set_uint_relative;
    int32_t can_set_str;
    int32_t can_set_list;
    int32_t can_set_list_relative;
    int32_t has_display_string;
    int32_t has_edit_info;
    int32_t update_list_only_on_close;
} mvn_param_info_t;

typedef struct mvn_received_name_t {
    const char* text;
    int32_t id;
} mvn_received_name_t;

// Zero is MVN_STATE_INIT, so a zeroed connection starts in that state; the value for no state is
// 7.
enum mvn_state_t {
    MVN_STATE_INIT = 0,
    MVN_STATE_GET_REQUIRED_PARAMS = 1,
    MVN_STATE_CONNECTED = 2,
    MVN_STATE_ERROR_MVN_VERSION_MISMATCH = 3,
    MVN_STATE_ERROR_MVN_PARAMETER_SET_VERSION_MISMATCH = 4,
    MVN_STATE_MVN_DISABLED_ON_INTERFACE = 5,
    MVN_STATE_COMMUNICATION_ERROR = 6,
    MVN_STATE_NONE = 7
};

// The texts are stored inside the record, so a plain assignment copies it completely. Each needs
// room for its terminator: id holds at most 8 characters, name and type at most 49.
typedef struct mvn_camera_info_t {
    char id[9];
    char pin[12];
    char name[50];
    char type[50];
    int32_t interface;
    int32_t mvn_enabled;
    int32_t mvn_enabled_valid;
} mvn_camera_info_t;

typedef struct mvn_state_data_t {
    mvn_camera_connection_t* connection;
    int state;
    unsigned int parameter_set_version_major;
    unsigned int parameter_set_version_minor;
    int parameter_set_newer;
    int parameter_set_version_known;
    const mvn_camera_info_t* camera_info;
} mvn_state_data_t;

// Current value, target value, text and edit information each have their own validity field,
// because they can become known separately. A 0 in cur_val means something only when cur_val_valid
// is set.
typedef struct mvn_cur_int_cb_data_t {
    mvn_camera_connection_t* connection;
    uint32_t id;
    int32_t cur_val;
    int32_t cur_val_valid;
    int32_t target_val;
    int32_t target_val_valid;
    char* text;
    char* text_plain;
    char* short_text;
    char* short_text_plain;
    int32_t display_status;
    int32_t text_valid;
    int32_t text_from_list;
    // The limits are copied into the record, but the prefix and suffix texts in it are still
    // pointers to storage elsewhere.
    mvn_edit_info_int_t edit_info;
    int32_t edit_info_valid;
} mvn_cur_int_cb_data_t;

// Has the same fields as the signed record, with unsigned values. The same 32 bits that read as -1
// there read as 4294967295 here.
typedef struct mvn_cur_uint_cb_data_t {
    mvn_camera_connection_t* connection;
    uint32_t id;
    uint32_t cur_val;
    int32_t cur_val_valid;
    uint32_t target_val;
    int32_t target_val_valid;
    char* text;
    char* text_plain;
    char* short_text;
    char* short_text_plain;
    int32_t display_status;
    int32_t text_valid;
    int32_t text_from_list;
    mvn_edit_info_int_t edit_info;
    int32_t edit_info_valid;
} mvn_cur_uint_cb_data_t;

// Has no separate current value: for a text parameter the text itself is the value.
typedef struct mvn_cur_str_cb_data_t {
    mvn_camera_connection_t* connection;
    uint32_t id;
    char* text;
    char* text_plain;
    char* short_text;
    char* short_text_plain;
    int32_t display_status;
    mvn_edit_info_str_t edit_info;
    int32_t edit_info_valid;
} mvn_cur_str_cb_data_t;

// The list travels as text and has to be imported into a c_list_t before its entries can be read.
typedef struct mvn_cur_list_cb_data_t {
    mvn_camera_connection_t* connection;
    uint32_t id;
    char* list_text;
    int32_t list_valid;
    int32_t text_from_list;
    int32_t prereq1_val;
    int32_t prereq1_valid;
    int32_t prereq2_val;
    int32_t prereq2_valid;
    int32_t can_set_int;
    int32_t can_set_uint;
    int32_t can_set_str;
    int32_t update_list_only_on_close;
} mvn_cur_list_cb_data_t;

// Look at valid before enabled: a row whose rule still waits for values is neither enabled nor
// disabled. Support is reported separately from both.
typedef struct mvn_cur_status_cb_data_t {
    mvn_camera_connection_t* connection;
    uint32_t id;
    int32_t enabled;
    int32_t valid;
    int32_t supported;
} mvn_cur_status_cb_data_t;

// The channels are stored in the record, 4 x 128 x 4 = 2048 bytes, so hand it on by pointer rather
// than by value.
typedef struct mvn_cur_hist_cb_data_t {
    mvn_camera_connection_t* connection;
    uint32_t id;
    int32_t channel[4][128];
    int32_t header_a;
    int32_t header_b;
    const char* track_name;
    const char* track_name_2;
    const char* track_short_name;
    const char* track_short_name_2;
} mvn_cur_hist_cb_data_t;

// One clip of the camera's media, as its clip-information report gives it.
typedef struct mvn_clip_info_t {
    // All texts of the clip are fixed arrays, so the record owns no other memory and can be copied
    // by assignment. The usable length is one less than each array size.
    int32_t clip_index;
    char text_a[20];
    char text_b[12];
    char text_c[10];
    int32_t number_a;
    char text_d[14];
    char text_e[14];
    char text_f[14];
    char text_g[14];
    int32_t number_b;
    int32_t number_c;
    int32_t number_d;
    char text_h[12];
    int32_t number_e;
    char text_i[5];
    char text_j[30];
    char text_k[20];
    char text_l[20];
    char text_m[20];
    char text_n[20];
    char text_o[10];
    int32_t number_f;
    char text_p[20];
    int32_t number_g;
} mvn_clip_info_t;

// The clip is held by value, so one allocation covers both the node and its data.
typedef struct mvn_clip_node_t {
    mvn_clip_info_t info;
    struct mvn_clip_node_t* next;
} mvn_clip_node_t;

typedef struct mvn_cur_clip_list_cb_data_t {
    mvn_camera_connection_t* connection;
    // Read-only for the receiver, which must not change or free the nodes.
    const mvn_clip_node_t* clips;
    int32_t clip_list_status; // 0 fetching, 1 complete, 2 invalid while recording
} mvn_cur_clip_list_cb_data_t;

typedef struct mvn_cur_tag_info_cb_data_t {
    mvn_camera_connection_t* connection;
    uint32_t id;
    uint64_t tag_number;
    int32_t tag_value;
    char tag_text[14];
} mvn_cur_tag_info_cb_data_t;

typedef struct mvn_default_cb_data_t {
    mvn_camera_connection_t* connection;
    uint32_t id;
    int32_t default_value;
    int32_t valid;
} mvn_default_cb_data_t;

// The text form has room for 24 characters and a terminator; the usual 36-character hyphenated
// form does not fit.
typedef struct mvn_uuid_t {
    unsigned char bytes[16];
    char text[25];
} mvn_uuid_t;

// Starts at 1, so a zeroed record does not name a valid kind.
enum kftp_type_t {
    KFTP_TYPE_STORE = 1,
    KFTP_TYPE_RETRIEVE = 2,
    KFTP_TYPE_STORE_ABORTED = 3,
    KFTP_TYPE_RETRIEVE_ABORTED = 4,
    KFTP_TYPE_DELETE = 5,
    KFTP_TYPE_LIST = 6
};

// KFTP_ERROR_COMPLETE is 1, so a nonzero value is not in itself a failure; compare with the
// individual codes.
enum kftp_error_t {
    KFTP_ERROR_NONE = 0,
    KFTP_ERROR_COMPLETE = 1,
    KFTP_ERROR_FILE_NOT_FOUND = 2,
    KFTP_ERROR_FILE_EXISTS = 3,
    KFTP_ERROR_NO_READ_PERMISSION = 4,
    KFTP_ERROR_NO_WRITE_PERMISSION = 5,
    KFTP_ERROR_INVALID_PATH = 6,
    KFTP_ERROR_NOT_ENOUGH_SPACE = 7,
    KFTP_ERROR_CANNOT_CREATE = 8,
    KFTP_ERROR_BUSY = 9,
    KFTP_ERROR_GENERIC = 10
};

typedef struct mvn_kftp_transfer_t {
    int32_t kind;
    int32_t phase;
    mvn_uuid_t id;
    // Sizes and fragment counts are signed 64-bit, so files of 2 GB and more can be counted.
    int64_t total_size;
    unsigned char* data;
    unsigned char* cursor;
    int32_t compressed;
    int32_t percent;
    int32_t start_ms;
    int32_t paused;
    int64_t acked_fragment;
    int64_t sent_fragments;
    int64_t fragment_size;
    int64_t fragment_count;
    int64_t received;
    int64_t max_size;
    int32_t tethered;
    int32_t tethered_done;
    char file_text[33];
    // Transfers form a singly linked list whose head is kept in the connection.
    struct mvn_kftp_transfer_t* next;
    /* retrieve: bytes the piece buffer holds room for; the file passes through it, never held whole */
    int64_t capacity;
    /* the client asked the camera to abort it: a tethered retrieve no longer keeps the next one waiting */
    int32_t abort_requested;
} mvn_kftp_transfer_t;

// One record serves all kinds of transfer, so look at kind and result first to see which of the
// other fields apply.
typedef struct mvn_cur_kftp_status_cb_data_t {
    mvn_camera_connection_t* connection;
    mvn_uuid_t id;
    int32_t result;
    int32_t kind;
    const unsigned char* data;
    int64_t size;
    int32_t compressed;
    int32_t percent;
    const char* listing;
    const char* file_text;
    int32_t paused;
    /* retrieve: the next bytes of the file, in order, when a piece of it is handed over (`size` is then the
       whole file's); none otherwise */
    const unsigned char* piece;
    int64_t piece_size;
    /* tethered retrieve: nonzero in the one report that carries, in `size`, the size the camera states for
       the file, before any of it is streamed */
    int32_t stated;
} mvn_cur_kftp_status_cb_data_t;

// Linked both ways, so an entry can be unlinked without walking the list; a change at the front
// must also update the connection's head pointer.
typedef struct mvn_notification_t {
    char* id;
    char* title;
    char* message;
    int32_t notify_kind;
    int32_t notify_flags;
    char* options;
    int32_t timed;
    int32_t group;
    struct mvn_notification_t* prev;
    struct mvn_notification_t* next;
} mvn_notification_t;

enum mvn_notification_event_t {
    MVN_NOTIFICATION_SHOWN = 0,
    MVN_NOTIFICATION_UPDATED = 1,
    MVN_NOTIFICATION_REMOVED = 2
};

typedef struct mvn_notification_cb_data_t {
    mvn_camera_connection_t* connection;
    int32_t event;
    const mvn_notification_t* notification;
} mvn_notification_cb_data_t;

// One item of the camera's menu, as the camera describes it.
typedef struct mvn_menu_item_t {
    int32_t kind;
    // The bits combine: 3 means the item is shown both in and outside playback.
    int32_t flags; // bit 0 shown outside playback, bit 1 in playback
    int32_t node_id;
    int32_t parent_id;
    char* title;
    int32_t status_value;
    int32_t status_valid;
    int32_t status2_value;
    int32_t status2_valid;
    int32_t param_id;
    struct c_list_t* items;
    int32_t tail_value_1;
    int32_t tail_value_2;
    int32_t extra_value;
    int32_t can_set_int;
    int32_t can_set_uint;
    int32_t can_set_str;
} mvn_menu_item_t;

// The links are separate from the items, so the same item can appear in several lists at once,
// such as a path and a list of children.
typedef struct mvn_menu_item_list_t {
    const mvn_menu_item_t* item;
    struct mvn_menu_item_list_t* next;
} mvn_menu_item_list_t;

typedef struct mvn_menu_cb_data_t {
    mvn_camera_connection_t* connection;
    int32_t node_id;
    const mvn_menu_item_list_t* children;
    const mvn_menu_item_list_t* path;
} mvn_menu_cb_data_t;

typedef struct mvn_menu_node_status_cb_data_t {
    mvn_camera_connection_t* connection;
    int32_t node_id;
    int32_t status_value;
    int32_t status_valid;
    int32_t status2_value;
    int32_t status2_valid;
} mvn_menu_node_status_cb_data_t;

typedef struct mvn_action_list_cb_data_t {
    mvn_camera_connection_t* connection;
    const struct c_list_t* action_list;
} mvn_action_list_cb_data_t;

typedef struct mvn_key_mapping_cb_data_t {
    mvn_camera_connection_t* connection;
    const struct c_list_t* action_list;
    int32_t key_code;
    int32_t action;
    const char* argument;
} mvn_key_mapping_cb_data_t;

// There are ten levels, as many as the 4 channel names and 6 output names together.
typedef struct mvn_audio_vu_cb_data_t {
    mvn_camera_connection_t* connection;
    int32_t levels[10];
    int32_t levels_valid;
    int32_t no_mode_label;
    const char* channel_names[4];
    const char* output_names[6];
    int32_t meter_source;
    const char* mode_label;
    const char* project_label;
    int32_t ch12_state;
    int32_t ch12_state_2;
    int32_t ch34_state;
    int32_t ch34_state_2;
    int32_t bwf_valid;
} mvn_audio_vu_cb_data_t;

typedef struct mvn_user_cb_data_t {
    mvn_camera_connection_t* connection;
    const char* id;
    const char* value;
} mvn_user_cb_data_t;

typedef struct mvn_user_metadata_cb_data_t {
    mvn_camera_connection_t* connection;
    const char* name;
    int32_t registered;
    int32_t value;
} mvn_user_metadata_cb_data_t;

typedef struct mvn_discovery_cam_info_t {
    mvn_camera_info_t camera_info;
    // Fits a dotted IPv4 address, at most 15 characters and the terminator; an IPv6 address can be
    // longer than that.
    char address[16];
    struct mvn_discovery_cam_info_t* next;
} mvn_discovery_cam_info_t;

typedef void (*mvn_discovery_send_fn)(const char* bytes, size_t length, void* user);

typedef struct mvn_connection_stats_t {
    uint64_t packets_sent;
    uint64_t bytes_sent;
    uint64_t packets_received;
    uint64_t bytes_received;
} mvn_connection_stats_t;

// A callback slot: the function (its record type depends on the slot) and the host's pointer.
typedef int (*mvn_send_data_fn)(const char* bytes, size_t length, void* user);
// The record comes untyped, so the function must cast it to the type belonging to the slot it was
// registered in. A function in the wrong slot still compiles.
typedef void (*mvn_callback_fn)(const void* record, void* user);
typedef void (*mvn_state_changed_fn)(const mvn_state_data_t* state, void* user);

// Sending data and state changes have slot types of their own because their functions take other
// arguments than the general callbacks.
typedef struct mvn_send_data_slot_t {
    mvn_send_data_fn fn;
    void* user;
} mvn_send_data_slot_t;

typedef struct mvn_callback_slot_t {
    mvn_callback_fn fn;
    void* user;
} mvn_callback_slot_t;

typedef struct mvn_state_changed_slot_t {
    mvn_state_changed_fn fn;
    void* user;
} mvn_state_changed_slot_t;

// The values are indexes into the callbacks array, so a new one must go before MVN_CB_COUNT, which
// then grows by itself. Code built against the old numbering has to be rebuilt.
enum mvn_callback_index_t {
    MVN_CB_CUR_INT = 0,
    MVN_CB_CUR_UINT,
    MVN_CB_CUR_LIST,
    MVN_CB_CUR_HIST,
    MVN_CB_CUR_STR,
    MVN_CB_CUR_CLIP_LIST,
    MVN_CB_CUR_TAG_INFO,
    MVN_CB_CUR_STATUS,
    MVN_CB_NOTIFICATION,
    MVN_CB_AUDIO_VU,
    MVN_CB_MENU,
    MVN_CB_MENU_NODE_STATUS,
    MVN_CB_KFTP_STATUS,
    MVN_CB_USER_SET,
    MVN_CB_USER_GET,
    MVN_CB_USER_CURRENT,
    MVN_CB_USER_METADATA,
    MVN_CB_DEFAULT_INT,
    MVN_CB_DEFAULT_UINT,
    MVN_CB_KEY_MAPPING_ACTION_LIST,
    MVN_CB_KEY_MAPPING,
    MVN_CB_COUNT // 21 slots after send_data
};

// The slots have the same types as those in the connection and can be copied over directly. The
// client texts are only borrowed pointers here.
typedef struct mvn_camera_connection_info_t {
    const char* client_name;
    const char* client_version;
    const char* client_info;
    mvn_send_data_slot_t send_data;
    mvn_callback_slot_t callbacks[MVN_CB_COUNT];
    mvn_state_changed_slot_t state_changed;
} mvn_camera_connection_info_t;

// Everything known about one parameter of one camera; the entry's index is the parameter id.
typedef struct mvn_param_entry_t {
    // Number and text share the same bytes. Reading the number of a text parameter would return
    // part of a pointer, so check the definition's value_type first.
    union {
        int32_t number;
        char* text;
    } value;
    int32_t target_value;
    int32_t default_value;
    // Use it only when MVN_FLAG_LIST_VALID is set and the pointer is not null; listLength() tests
    // both.
    char* list_text;
    int32_t list_value;
    int32_t rel_delta;
    int32_t rel_expected;
    int32_t rel_retries;
    int32_t list_rel_delta;
    const void* edit_info;
    char* label;
    // Sixteen bits wide with 0x2000 as the highest flag in use, which leaves room for two more.
    uint16_t flags;
} mvn_param_entry_t;

// The first flags come in pairs of a result and a known bit. A result bit means nothing until its
// known bit is set, so a zeroed entry reads as unknown and not as disabled.
enum mvn_param_flag_t {
    MVN_FLAG_ENABLED = 0x1,
    MVN_FLAG_STATUS_KNOWN = 0x2,
    MVN_FLAG_HW_CAPABLE = 0x4,
    MVN_FLAG_HW_KNOWN = 0x8,
    MVN_FLAG_CS_MATCH = 0x10,
    MVN_FLAG_CS_KNOWN = 0x20,
    // This is what the status rules mean by received; without it the cached number may be just its
    // initial content.
    MVN_FLAG_VALUE_VALID = 0x40,
    MVN_FLAG_TARGET_VALID = 0x80,
    MVN_FLAG_LIST_VALID = 0x100,
    MVN_FLAG_LIST_VALUE_MATCH = 0x200,
    MVN_FLAG_DEFAULT_VALID = 0x400,
    MVN_FLAG_GET_PENDING = 0x800,
    MVN_FLAG_TARGET_GET_PENDING = 0x1000,
    MVN_FLAG_LIST_GET_PENDING = 0x2000
};

// A large object: with 64-bit pointers the entries alone take 1037 x 72 = 74664 bytes, and the
// receive buffer adds 8220. Allocate it on the heap rather than on a small thread stack.
struct mvn_camera_connection_t {
    int32_t state;
    mvn_send_data_slot_t send_data;
    mvn_callback_slot_t callbacks[MVN_CB_COUNT];
    mvn_state_changed_slot_t state_changed;
    mvn_param_entry_t param[MVN_PARAM_COUNT];
    mvn_packet_parser_t parser;
    char receive_buffer[MVN_RECEIVE_BUFFER_SIZE];
    int32_t clip_list_state;
    int32_t clips_received;
    int32_t clips_expected;
    // Head and tail belong together: the tail allows appending without walking the list, and
    // emptying the list must reset both.
    mvn_clip_node_t* clips_head;
    mvn_clip_node_t* clips_tail;
    char media_label[20];
    int32_t mode_values[8];
    int32_t color_science;
    int32_t mvn_version;
    uint16_t version_major;
    uint16_t version_minor;
    uint8_t link_flags;
    int32_t send_error;
    mvn_camera_info_t camera_info;
    mvn_notification_t* notifications;
    // Untyped here, so only code that knows the real type can use or release it.
    void* menu_tree;
    void* key_mapping;
    uint64_t packets_sent;
    uint64_t bytes_sent;
    uint64_t packets_received;
    uint64_t bytes_received;
    mvn_kftp_transfer_t* kftp_transfers;
    // Four words hold capability bits 0 to 127; bit n is bit n % 32 of word n / 32.
    uint32_t hw_capabilities[4];
    // The 25 equals the size of the text in mvn_uuid_t, terminator included, which leaves 16
    // characters for anything put with it.
    char client_id[16 + 25];
    char* client_name;
    char* client_version;
    char* client_info;
};

#ifdef __cplusplus
}
#endif
