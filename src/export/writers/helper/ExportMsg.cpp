/*
 * Turns export messages into bytes and back, and moves them over the connection held in a
 * sock_environment. To send, a create function fills an export_msg and copies any buffer into it,
 * export_send_msg lays out header and payload in one temporary block, and export_free_msg then
 * releases the copies. To receive, export_recv_msg reads the header, then the payload, and
 * export_parse_msg_payload picks the parser by type. A nonzero length beside a buffer marks that
 * buffer as owned, which the free functions rely on. A reset noticed while receiving is kept in
 * env->reset and stops later sends.
 */
#include "export/writers/helper/ExportMsg.h"

#include "export/writers/helper/SockEnvironment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Writes the lowest byte first by shifting, so the result does not depend on the machine's byte
// order or on the alignment of the target. For example, 300 becomes 44, 1, 0, 0. The caller has to
// make sure that four bytes are there.
void put32(std::uint8_t* at, std::uint32_t v)
{
    at[0] = std::uint8_t(v), at[1] = std::uint8_t(v >> 8), at[2] = std::uint8_t(v >> 16),
    at[3] = std::uint8_t(v >> 24);
}

// Reverses put32: 44, 1, 0, 0 gives 44 + 1 * 256 = 300.
std::uint32_t get32(std::uint8_t const* at)
{
    // The bytes are widened before the shift; otherwise they would be promoted to signed int, and
    // a top byte of 128 or more would be shifted into the sign bit.
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 |
           std::uint32_t(at[3]) << 24;
}

// A copy of length bytes; an empty text owns nothing.
bool copyOut(std::uint8_t** to, void const* from, std::uint32_t length)
{
    *to = nullptr;
    // malloc(0) may return null or a pointer, so asking for it would make an empty buffer look
    // like a failure on some platforms.
    if (length == 0)
        return true;
    *to = static_cast<std::uint8_t*>(std::malloc(length));
    if (!*to)
        return false;
    std::memcpy(*to, from, length);
    return true;
}

// Zeroing the whole message leaves null pointers and zero lengths in the payload, so freeing a
// message whose creation failed is harmless. Nothing is released here: a message that still owns
// buffers must go through export_free_msg before it is filled again.
void start(export_msg* msg, std::uint8_t type, std::uint32_t length)
{
    std::memset(msg, 0, sizeof *msg);
    msg->type = type;
    msg->length = length;
}

// Takes the same parameters as the other builders so that the payload-free types fit the same
// function table.
int buildEmpty(export_msg const*, std::uint8_t*, std::size_t)
{
    return 0;
}
// Accepts whatever size was announced and ignores the bytes, so a payload on such a type is not an
// error.
int parseEmpty(export_msg*, std::uint8_t const*, std::size_t)
{
    return 0;
}

// Exactly four bytes are written; a larger size is accepted and the rest of the buffer is left as
// it was.
int buildOne(std::uint32_t v, std::uint8_t* out, std::size_t size)
{
    if (size < 4)
        return -1;
    put32(out, v);
    return 0;
}

int buildTwo(std::uint32_t a, std::uint32_t b, std::uint8_t* out, std::size_t size)
{
    if (size < 8)
        return -1;
    put32(out, a);
    put32(out + 4, b);
    return 0;
}

} // namespace

// The 8 added to the payload length covers the two 32-bit length fields that go in front of the
// texts: texts of 3 and 2 bytes give 13. Returns -1 when the first copy fails and -2 when the
// second does; in both cases the message owns nothing afterwards.
int export_create_msg_init(export_msg* msg, void const* text1, std::uint32_t length1, void const* text2,
                           std::uint32_t length2)
{
    start(msg, EXPORT_MSG_INIT, length1 + length2 + 8);
    msg->payload.init.length1 = length1;
    msg->payload.init.length2 = length2;
    if (!copyOut(&msg->payload.init.buffer1, text1, length1)) {
        // The length goes back to zero so that it agrees with the null pointer, since the free
        // functions judge ownership by the length.
        msg->payload.init.length1 = 0;
        return -1;
    }
    if (!copyOut(&msg->payload.init.buffer2, text2, length2)) {
        msg->payload.init.length2 = 0;
        // The first copy already succeeded and would leak here. length2 was cleared just before,
        // so only buffer1 is released.
        export_free_msg(msg);
        return -2;
    }
    return 0;
}

int export_create_msg_stop(export_msg* msg)
{
    start(msg, EXPORT_MSG_STOP, 0);
    return 0;
}

// The 20 added to the length stands for five 32-bit fields: the four values and the length of the
// bytes. With 6 bytes the payload length is 26.
int export_create_msg_ready(export_msg* msg, std::uint32_t v1, std::uint32_t v2, std::uint32_t v3,
                            std::uint32_t v4, void const* bytes, std::uint32_t length)
{
    start(msg, EXPORT_MSG_READY, length + 20);
    auto& r = msg->payload.ready;
    r.value1 = v1, r.value2 = v2, r.value3 = v3, r.value4 = v4;
    r.length = length;
    if (!copyOut(&r.buffer, bytes, length)) {
        r.length = 0;
        return -1;
    }
    return 0;
}

int export_create_msg_recv(export_msg* msg)
{
    start(msg, EXPORT_MSG_RECV, 0);
    return 0;
}

int export_create_msg_frame_recv(export_msg* msg, std::uint32_t frame)
{
    start(msg, EXPORT_MSG_FRAME_RECV, 4);
    msg->payload.frecv.frame = frame;
    return 0;
}

int export_create_msg_processing_complete(export_msg* msg, std::uint32_t first, std::uint32_t second)
{
    start(msg, EXPORT_MSG_PCOM, 8);
    msg->payload.pcom = {first, second};
    return 0;
}

int export_create_msg_buffer_complete(export_msg* msg, std::uint32_t first, std::uint32_t second)
{
    start(msg, EXPORT_MSG_BCOM, 8);
    msg->payload.bcom = {first, second};
    return 0;
}

int export_create_msg_abort(export_msg* msg)
{
    start(msg, EXPORT_MSG_ABORT, 0);
    return 0;
}

int export_create_msg_cancel(export_msg* msg, std::uint32_t code)
{
    start(msg, EXPORT_MSG_CANCEL, 4);
    msg->payload.cancel.code = code;
    return 0;
}

// Stores the code in the cancel member of the union, because both types share one layout; only the
// type byte tells them apart.
int export_create_msg_error(export_msg* msg, std::uint32_t code)
{
    start(msg, EXPORT_MSG_ERROR, 4);
    msg->payload.cancel.code = code;
    return 0;
}

// The payload length counts the 4-byte length prefix as well, so 10 bytes of data give 14.
int export_create_msg_data(export_msg* msg, void const* bytes, std::uint32_t length)
{
    start(msg, EXPORT_MSG_DATA, length + 4);
    msg->payload.data.length = length;
    if (!copyOut(&msg->payload.data.buffer, bytes, length)) {
        msg->payload.data.length = 0;
        return -1;
    }
    return 0;
}

// Lays out length1, text 1, length2, text 2 without padding. With texts of 3 and 2 bytes, length2
// lands at offset 4 + 3 = 7 and the second text at 8 + 3 = 11, ending at 13.
int export_build_init_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size)
{
    auto const& i = msg->payload.init;
    // The sum is done in size_t, so on a 64-bit platform two large 32-bit lengths cannot wrap
    // around and pass the check.
    if (size < std::size_t(i.length1) + i.length2 + 8)
        return -1;
    put32(out, i.length1);
    // An empty text has a null buffer, which must not be handed to memcpy even for zero bytes.
    if (i.length1)
        std::memcpy(out + 4, i.buffer1, i.length1);
    put32(out + 4 + i.length1, i.length2);
    if (i.length2)
        std::memcpy(out + 8 + i.length1, i.buffer2, i.length2);
    return 0;
}

// Both lengths come from the other side, so neither is used before it has been compared with what
// is left of the input. Bytes after the second text are ignored.
int export_parse_init_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size)
{
    auto& i = msg->payload.init;
    // Overwrites old pointers without freeing them, so the message must not own buffers on entry.
    i = {};
    if (size < 4)
        return -1;
    std::uint32_t const a = get32(in);
    // Subtracting from size keeps the sums from overflowing: the first test proves that size - 4 -
    // a cannot go below zero, and the second that four more bytes exist for the next length. With
    // size 13 and a = 3, 9 covers 3 and the remaining 6 covers 4.
    if (size - 4 < a || size - 4 - a < 4)
        return -1;
    std::uint32_t const b = get32(in + 4 + a);
    if (size - 8 - a < b)
        return -1;
    if (!copyOut(&i.buffer1, in + 4, a))
        return -1;
    // Set only after the copy succeeded. From here export_free_init_msg_payload knows that buffer1
    // has to be released, which the failure path below depends on.
    i.length1 = a;
    if (!copyOut(&i.buffer2, in + 8 + a, b)) {
        export_free_init_msg_payload(msg);
        return -1;
    }
    i.length2 = b;
    return 0;
}

int export_build_stop_msg_payload(export_msg const* m, std::uint8_t* o, std::size_t s)
{
    return buildEmpty(m, o, s);
}
int export_parse_stop_msg_payload(export_msg* m, std::uint8_t const* i, std::size_t s)
{
    return parseEmpty(m, i, s);
}
int export_build_recv_msg_payload(export_msg const* m, std::uint8_t* o, std::size_t s)
{
    return buildEmpty(m, o, s);
}
int export_parse_recv_msg_payload(export_msg* m, std::uint8_t const* i, std::size_t s)
{
    return parseEmpty(m, i, s);
}
int export_build_abort_msg_payload(export_msg const* m, std::uint8_t* o, std::size_t s)
{
    return buildEmpty(m, o, s);
}
int export_parse_abort_msg_payload(export_msg* m, std::uint8_t const* i, std::size_t s)
{
    return parseEmpty(m, i, s);
}

// The fixed part takes the first 20 bytes, with the byte count at offset 16 and the bytes
// themselves from offset 20.
int export_build_ready_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size)
{
    auto const& r = msg->payload.ready;
    if (size < std::size_t(r.length) + 20)
        return -1;
    put32(out, r.value1);
    put32(out + 4, r.value2);
    put32(out + 8, r.value3);
    put32(out + 12, r.value4);
    put32(out + 16, r.length);
    if (r.length)
        std::memcpy(out + 20, r.buffer, r.length);
    return 0;
}

// Reads the byte count first and the four values last, so a failed parse leaves the ready payload
// all zero instead of half filled.
int export_parse_ready_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size)
{
    auto& r = msg->payload.ready;
    r = {};
    if (size < 20)
        return -1;
    std::uint32_t const n = get32(in + 16);
    if (size - 20 < n)
        return -1;
    if (!copyOut(&r.buffer, in + 20, n))
        return -1;
    r.value1 = get32(in), r.value2 = get32(in + 4), r.value3 = get32(in + 8), r.value4 = get32(in + 12);
    r.length = n;
    return 0;
}

int export_build_frame_recv_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size)
{
    return buildOne(msg->payload.frecv.frame, out, size);
}

// Owns no memory, so the payload is not cleared first; on a short input the old frame value stays
// in place.
int export_parse_frame_recv_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size)
{
    if (size < 4)
        return -1;
    msg->payload.frecv.frame = get32(in);
    return 0;
}

int export_build_pcom_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size)
{
    return buildTwo(msg->payload.pcom.first, msg->payload.pcom.second, out, size);
}

int export_parse_pcom_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size)
{
    if (size < 8)
        return -1;
    msg->payload.pcom = {get32(in), get32(in + 4)};
    return 0;
}

int export_build_bcom_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size)
{
    return buildTwo(msg->payload.bcom.first, msg->payload.bcom.second, out, size);
}

int export_parse_bcom_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size)
{
    if (size < 8)
        return -1;
    msg->payload.bcom = {get32(in), get32(in + 4)};
    return 0;
}

int export_build_cancel_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size)
{
    return buildOne(msg->payload.cancel.code, out, size);
}

int export_parse_cancel_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size)
{
    if (size < 4)
        return -1;
    msg->payload.cancel.code = get32(in);
    return 0;
}

int export_build_error_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size)
{
    return buildOne(msg->payload.cancel.code, out, size);
}

// Shares the cancel parser because the code is kept in the same union member.
int export_parse_error_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size)
{
    return export_parse_cancel_msg_payload(msg, in, size);
}

int export_build_data_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size)
{
    auto const& d = msg->payload.data;
    if (size < std::size_t(d.length) + 4)
        return -1;
    put32(out, d.length);
    if (d.length)
        std::memcpy(out + 4, d.buffer, d.length);
    return 0;
}

// Works like the ready parser with a 4-byte prefix: a size of 14 leaves 10 bytes, so an announced
// count of 11 is refused and one of 10 or less is copied.
int export_parse_data_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size)
{
    auto& d = msg->payload.data;
    d = {};
    if (size < 4)
        return -1;
    std::uint32_t const n = get32(in);
    if (size - 4 < n)
        return -1;
    if (!copyOut(&d.buffer, in + 4, n))
        return -1;
    d.length = n;
    return 0;
}

int export_build_msg_payload(export_msg const* msg, std::uint8_t* out, std::size_t size)
{
    using Build = int (*)(export_msg const*, std::uint8_t*, std::size_t);
    // Indexed by the type byte itself, so the order must follow export_msg_type and the empty slot
    // 0 has to stay. A new type needs an entry here and in the parser table, and a higher upper
    // limit in both range checks.
    static Build const builders[] = {
        nullptr,
        export_build_init_msg_payload,
        export_build_stop_msg_payload,
        export_build_ready_msg_payload,
        export_build_recv_msg_payload,
        export_build_frame_recv_msg_payload,
        export_build_pcom_msg_payload,
        export_build_bcom_msg_payload,
        export_build_abort_msg_payload,
        export_build_cancel_msg_payload,
        export_build_error_msg_payload,
        export_build_data_msg_payload,
    };
    // Keeps slot 0 and anything beyond the table from being called.
    if (msg->type < 1 || msg->type > 11)
        return 0;
    return builders[msg->type](msg, out, size) == 0 ? 0 : -1;
}

int export_parse_msg_payload(export_msg* msg, std::uint8_t const* in, std::size_t size)
{
    using Parse = int (*)(export_msg*, std::uint8_t const*, std::size_t);
    static Parse const parsers[] = {
        nullptr,
        export_parse_init_msg_payload,
        export_parse_stop_msg_payload,
        export_parse_ready_msg_payload,
        export_parse_recv_msg_payload,
        export_parse_frame_recv_msg_payload,
        export_parse_pcom_msg_payload,
        export_parse_bcom_msg_payload,
        export_parse_abort_msg_payload,
        export_parse_cancel_msg_payload,
        export_parse_error_msg_payload,
        export_parse_data_msg_payload,
    };
    // The type comes straight from the received header and may be any byte, so this test must come
    // before the table lookup.
    if (msg->type < 1 || msg->type > 11)
        return 0;
    return parsers[msg->type](msg, in, size) == 0 ? 0 : -1;
}

// Clearing pointer and length after the release makes a second call do nothing. The two texts are
// handled separately because one may be empty, or not yet copied, while the other is owned.
void export_free_init_msg_payload(export_msg* msg)
{
    auto& i = msg->payload.init;
    if (i.length1) {
        std::free(i.buffer1);
        i.buffer1 = nullptr;
        i.length1 = 0;
    }
    if (i.length2) {
        std::free(i.buffer2);
        i.buffer2 = nullptr;
        i.length2 = 0;
    }
}

void export_free_ready_msg_payload(export_msg* msg)
{
    auto& r = msg->payload.ready;
    if (r.length) {
        std::free(r.buffer);
        r.buffer = nullptr;
        r.length = 0;
    }
}

void export_free_data_msg_payload(export_msg* msg)
{
    auto& d = msg->payload.data;
    if (d.length) {
        std::free(d.buffer);
        d.buffer = nullptr;
        d.length = 0;
    }
}

// The switch is needed because the payload is a union: read as another member, a frame number
// would look like a length and lead to freeing a bogus pointer. The types in the default case own
// no memory. Type and total length are left unchanged.
void export_free_msg(export_msg* msg)
{
    switch (msg->type) {
    case EXPORT_MSG_INIT:
        export_free_init_msg_payload(msg);
        break;
    case EXPORT_MSG_READY:
        export_free_ready_msg_payload(msg);
        break;
    case EXPORT_MSG_DATA:
        export_free_data_msg_payload(msg);
        break;
    default:
        break;
    }
}

// Header and payload go out from one block, so a message with two 32-bit values is 5 + 8 = 13
// bytes. The message stays the caller's and is not freed.
int export_send_msg(sock_environment* env, export_msg const* msg)
{
    std::size_t const total = std::size_t(msg->length) + kExportMsgHeaderSize;
    auto* buffer = static_cast<std::uint8_t*>(std::malloc(total));
    if (!buffer)
        return -1;
    buffer[0] = msg->type;
    put32(buffer + 1, msg->length);
    int result = 0;
    // The payload is built even after a reset, so -1 is still reported then. With env->reset set
    // the send is skipped and the result stays 0.
    if (export_build_msg_payload(msg, buffer + kExportMsgHeaderSize, msg->length) != 0)
        result = -1;
    else if (!env->reset && sock_send_all(env->connection, buffer, total) != 0)
        result = -2;
    std::free(buffer);
    return result;
}

// Clears the message first without freeing it, so the previous one must be released before the
// same struct is reused. On success the caller owns the parsed buffers; on the failure paths the
// message owns none.
int export_recv_msg(sock_environment* env, export_msg* msg)
{
    std::memset(msg, 0, sizeof *msg);
    std::uint8_t header[kExportMsgHeaderSize];
    int got = sock_recv_all(env->connection, header, sizeof header);
    if (got == 1000)
        return 1000;
    if (got != 0) {
        // A -2 from sock_recv_all means the peer reset the connection; remembering it keeps
        // export_send_msg from writing to it.
        if (got == -2)
            env->reset = 1;
        return -1;
    }
    msg->type = header[0];
    msg->length = get32(header + 1);
    // Refusing here leaves the payload unread in the socket, so the next read would not start at a
    // header. A length of exactly 67108864 is still accepted.
    if (msg->length > kExportMsgMaxPayload) {
        report_error("export_recv_msg: payload of %u bytes refused", unsigned(msg->length));
        return -2;
    }
    std::uint8_t* payload = nullptr;
    if (msg->length) {
        payload = static_cast<std::uint8_t*>(std::malloc(msg->length));
        if (!payload)
            return -2;
        got = sock_recv_all(env->connection, payload, msg->length);
        if (got != 0) {
            std::free(payload);
            // The peer can also close between header and payload; the caller then gets the same
            // 1000 as for a close before a message.
            if (got == 1000)
                return 1000;
            if (got == -2)
                env->reset = 1;
            return -3;
        }
    }
    // For a zero length payload is still null. The parsers cope because they compare the size
    // before reading. A type outside the table also succeeds here, with its payload already
    // consumed, so the next read begins at the following header.
    int const parsed = export_parse_msg_payload(msg, payload, msg->length);
    std::free(payload);
    return parsed == 0 ? 1 : -4;
}
