/*
 * Declares the message struct and the functions that create, build, parse, free, send and receive
 * it. A sender calls a create function, export_send_msg and then export_free_msg; a receiver calls
 * export_recv_msg and then export_free_msg. The build and parse functions handle the payload
 * alone, without the header, and are normally reached through the two dispatching functions that
 * choose by type.
 */
#pragma once
// Typed, length-prefixed messages between the application and the export helper: a 1-byte type, a 32-bit
// little-endian payload length, then the payload laid out by type.

#include <cstddef>
#include <cstdint>

// Only pointers to it are used here, so the socket headers need not be included.
struct sock_environment;

// The values travel as the first byte of a message and also index the builder and parser tables,
// so both sides must agree on them and they must stay consecutive.
enum export_msg_type : std::uint8_t
{
    EXPORT_MSG_INIT = 1,
    EXPORT_MSG_STOP = 2,
    EXPORT_MSG_READY = 3,
    EXPORT_MSG_RECV = 4,
    EXPORT_MSG_FRAME_RECV = 5,
    EXPORT_MSG_PCOM = 6,
    EXPORT_MSG_BCOM = 7,
    EXPORT_MSG_ABORT = 8,
    EXPORT_MSG_CANCEL = 9,
    EXPORT_MSG_ERROR = 10,
    EXPORT_MSG_DATA = 11,
};

// One type byte plus four length bytes. sizeof export_msg cannot replace it, because the struct
// has padding and pointers that are never sent.
constexpr std::size_t kExportMsgHeaderSize = 5;
// The most a received payload may announce; a larger length is refused before anything is allocated.
constexpr std::uint32_t kExportMsgMaxPayload = 64u << 20;

// Two independent byte buffers, not null-terminated by this code. A buffer is null while its
// length is zero.
struct export_msg_init
{
    std::uint32_t length1;
    std::uint8_t* buffer1;
    std::uint32_t length2;
    std::uint8_t* buffer2;
};
// Four plain values followed by one owned buffer; length counts only the buffer, not the values.
struct export_msg_ready
{
    std::uint32_t value1, value2, value3, value4;
    std::uint32_t length;
    std::uint8_t* buffer;
};
// One owned buffer with its own count, which is 4 less than the message length when built by the
// create function.
struct export_msg_data
{
    std::uint32_t length;
    std::uint8_t* buffer;
};
struct export_msg_frecv
{
    std::uint32_t frame;
};
struct export_msg_pcom
{
    std::uint32_t first, second;
};
using export_msg_bcom = export_msg_pcom;
// Used by both the cancel and the error message.
struct export_msg_cancel
{
    std::uint32_t code;
};

// Holds one message in memory. It has no destructor, and a plain copy shares the buffers, so only
// one copy may be passed to export_free_msg.
struct export_msg
{
    // Decides which union member is valid; changing it on a filled message would make the free and
    // build functions read the wrong one.
    std::uint8_t type;
    // Size of the encoded payload without the 5 header bytes. export_send_msg allocates by it and
    // passes it to the builder as the available space.
    std::uint32_t length;
    union {
        export_msg_init init;
        export_msg_ready ready;
        export_msg_data data;
        export_msg_frecv frecv;
        export_msg_pcom pcom;
        export_msg_bcom bcom;
        export_msg_cancel cancel;
    } payload;
};

// The create functions return 0 or a negative number when memory runs out. They copy the given
// bytes, so the caller may release its own at once.
int export_create_msg_init(export_msg* msg, void const* text1, std::uint32_t length1, void const* text2,
                           std::uint32_t length2);
int export_create_msg_stop(export_msg* msg);
int export_create_msg_ready(export_msg* msg, std::uint32_t v1, std::uint32_t v2, std::uint32_t v3,
                            std::uint32_t v4, void const* bytes, std::uint32_t length);
int export_create_msg_recv(export_msg* msg);
int export_create_msg_frame_recv(export_msg* msg, std::uint32_t frame);
int export_create_msg_processing_complete(export_msg* msg, std::uint32_t first, std::uint32_t second);
int export_create_msg_buffer_complete(export_msg* msg, std::uint32_t first, std::uint32_t second);
int export_create_msg_abort(export_msg* msg);
int export_create_msg_cancel(export_msg* msg, std::uint32_t code);
int export_create_msg_error(export_msg* msg, std::uint32_t code);
int export_create_msg_data(export_msg* msg, void const* bytes, std::uint32_t length);

// Builders and parsers return 0, or -1 when size is too small; parsers that copy a buffer also
// return -1 when memory runs out.
int export_build_init_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size);
int export_parse_init_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size);
int export_build_stop_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size);
int export_parse_stop_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size);
int export_build_ready_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size);
int export_parse_ready_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size);
int export_build_recv_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size);
int export_parse_recv_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size);
int export_build_frame_recv_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size);
int export_parse_frame_recv_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size);
int export_build_pcom_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size);
int export_parse_pcom_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size);
int export_build_bcom_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size);
int export_parse_bcom_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size);
int export_build_abort_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size);
int export_parse_abort_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size);
int export_build_cancel_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size);
int export_parse_cancel_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size);
int export_build_error_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size);
int export_parse_error_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size);
int export_build_data_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size);
int export_parse_data_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size);

// A type outside 1 to 11 writes or reads nothing and succeeds.
int export_build_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size);
// Call it with msg->type already set, as that selects the parser.
int export_parse_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size);

// These three trust the caller about the type; export_free_msg checks it first.
void export_free_init_msg_payload(export_msg* msg);
void export_free_ready_msg_payload(export_msg* msg);
void export_free_data_msg_payload(export_msg* msg);
void export_free_msg(export_msg* msg);

// 0; -1 no send buffer or the payload cannot be written; -2 the socket send failed.
int export_send_msg(sock_environment* env, export_msg const* msg);
// 1 whole message; 1000 peer closed; -1 no header; -2 no payload buffer (or a length over the cap);
// -3 no payload; -4 the payload did not parse.
int export_recv_msg(sock_environment* env, export_msg* msg);
