// File transfers over the control connection: store, retrieve (also tethered), delete and list.
#include "camera/protocol/decorated_string.h"
#include "camera/protocol/host/mvn_hooks.h"
#include "camera/protocol/mvn_internal.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The first version number sits in the low 16 bits and the second above it, so 6 and 30 pack to
// 1966086.
constexpr uint32_t kVersion630 = 6u | (30u << 16);
constexpr uint32_t kVersion640 = 6u | (40u << 16);
// Counted in base64 characters, not bytes: 3072 characters carry 3072 / 4 * 3 = 2304 bytes.
constexpr int64_t kMaxFragmentText = 3072;
// Number of store fragments that may be on the way without an acknowledgement.
constexpr int kWindow = 4;

// A null on either side is never equal, not even to another null, so absent names and types need
// no test of their own.
bool equals(const char* a, const char* b)
{
    return a && b && strcmp(a, b) == 0;
}

// Null and text without digits both give 0, which the handlers here read as success when it stands
// in a code field.
int64_t parseInt64(const char* text)
{
    return text ? strtoll(text, nullptr, 10) : 0;
}

// Covers the aborted kind too: removeTransfer relies on this to free the buffer of a retrieve
// whose kind was changed by an abort.
bool isRetrieve(const mvn_kftp_transfer_t* t)
{
    return t->kind == KFTP_TYPE_RETRIEVE || t->kind == KFTP_TYPE_RETRIEVE_ABORTED;
}

bool isStore(const mvn_kftp_transfer_t* t)
{
    return t->kind == KFTP_TYPE_STORE || t->kind == KFTP_TYPE_STORE_ABORTED;
}

// Returns null for an id no longer in the list, which is how callers find out that a transfer was
// freed in the meantime.
mvn_kftp_transfer_t* findTransfer(mvn_camera_connection_t* c, const char* idText)
{
    for (mvn_kftp_transfer_t* t = c->kftp_transfers; t; t = t->next)
        if (equals(t->id.text, idText))
            return t;
    return nullptr;
}

// Walks the links rather than the nodes, so the first transfer needs no special case. Only a
// retrieve owns its data; for a store the pointer belongs to the caller and must not be freed
// here.
void removeTransfer(mvn_camera_connection_t* c, mvn_kftp_transfer_t* gone)
{
    for (mvn_kftp_transfer_t** link = &c->kftp_transfers; *link; link = &(*link)->next) {
        if (*link == gone) {
            *link = gone->next;
            if (isRetrieve(gone))
                mvn_free(gone->data);
            mvn_free(gone);
            return;
        }
    }
}

void report(mvn_camera_connection_t* c, const mvn_cur_kftp_status_cb_data_t& d)
{
    const mvn_callback_slot_t& slot = c->callbacks[MVN_CB_KFTP_STATUS];
    if (slot.fn)
        slot.fn(&d, slot.user);
}

// Fills the fields common to all reports and leaves the others zero. The id is copied, so the
// record does not depend on the transfer for it.
mvn_cur_kftp_status_cb_data_t record(mvn_camera_connection_t* c, const mvn_kftp_transfer_t* t, int result)
{
    mvn_cur_kftp_status_cb_data_t d{};
    d.connection = c;
    d.id = t->id;
    d.result = result;
    d.kind = t->kind;
    d.compressed = t->compressed;
    d.paused = t->paused;
    return d;
}

// Logs the reason, tells the client and frees the transfer. The caller must not touch t
// afterwards.
void endTransfer(mvn_camera_connection_t* c, mvn_kftp_transfer_t* t, int code)
{
    switch (code) {
    case KFTP_ERROR_FILE_NOT_FOUND: MVN_LOG(0, c, "File not found.\n"); break;
    case KFTP_ERROR_FILE_EXISTS: MVN_LOG(0, c, "File already exists.\n"); break;
    case KFTP_ERROR_NO_READ_PERMISSION: MVN_LOG(0, c, "File does not have read permission.\n"); break;
    case KFTP_ERROR_NO_WRITE_PERMISSION:
        MVN_LOG(0, c, "%s does not have write permission.\n", t->kind == KFTP_TYPE_STORE ? "Directory" : "File");
        break;
    case KFTP_ERROR_INVALID_PATH: MVN_LOG(0, c, "Invalid file path specified.\n"); break;
    case KFTP_ERROR_NOT_ENOUGH_SPACE: MVN_LOG(0, c, "Not enough space.\n"); break;
    case KFTP_ERROR_CANNOT_CREATE: MVN_LOG(0, c, "Unable to create file.\n"); break;
    case KFTP_ERROR_GENERIC: MVN_LOG(0, c, "An error occurred.\n"); break;
    default: break;
    }
    mvn_cur_kftp_status_cb_data_t d = record(c, t, code);
    // A store passes the caller's own data pointer back with the result, as nothing here releases
    // it.
    if (isStore(t)) {
        d.data = t->data;
        d.size = t->total_size;
    } else if (code == KFTP_ERROR_NOT_ENOUGH_SPACE) {
        d.size = t->total_size; // the size that did not fit, for the client's message
    }
    report(c, d);
    removeTransfer(c, t);
}

// Works out the progress, reports it when it changed, and on 100 percent logs the speed and frees
// the transfer. Callers therefore make this their last use of t.
void updateStatus(mvn_camera_connection_t* c, mvn_kftp_transfer_t* t)
{
    int percent = 0;
    bool always = false;
    if (isRetrieve(t)) {
        // The bytes of a tethered retrieve do not pass through here, so progress is either 0 or
        // 100, and it is reported each time even if it did not change.
        if (t->tethered) {
            percent = t->tethered_done ? 100 : 0;
            always = true;
        } else if (t->received >= t->total_size) {
            percent = 100;
        } else {
            percent = int(t->received * 100 / t->total_size);
            if (percent >= 100)
                percent = 99;
        }
    } else if (isStore(t)) {
        // Nothing has been acknowledged yet, so there is no progress to tell.
        if (t->acked_fragment < 0)
            return;
        // Progress counts acknowledged fragments from index 0 to the last: with 5 fragments and
        // index 2 acknowledged it is 2 * 100 / 4 = 50.
        if (t->fragment_count <= 1 || t->acked_fragment >= t->fragment_count - 1) {
            percent = 100;
        } else {
            percent = int(t->acked_fragment * 100 / (t->fragment_count - 1));
            if (percent >= 100)
                percent = 99;
        }
    } else {
        return;
    }
    // percent starts at -1, so a first value of 0 still counts as a change.
    if (percent == t->percent && !always)
        return;
    t->percent = percent;
    mvn_cur_kftp_status_cb_data_t d = record(c, t, percent == 100 ? KFTP_ERROR_COMPLETE : 0);
    d.percent = percent;
    d.file_text = t->file_text;
    // A finished retrieve has handed its data over in pieces: only its size goes with the end.
    if (isStore(t)) {
        d.data = t->data;
        d.size = t->total_size;
    } else if (percent == 100) {
        d.size = t->total_size;
    }
    report(c, d);
    if (percent != 100)
        return;
    // Milliseconds since the camera accepted the transfer. A transfer within one millisecond
    // counts as 1, which keeps the division in the log line valid; 5000000 bytes in 2000 ms give
    // 2500000 bytes/s.
    int32_t elapsed = int32_t(mvn_timestamp()) - t->start_ms;
    if (elapsed == 0)
        elapsed = 1;
    MVN_LOG(3, c, "bytes %s: %lld, time: %dms, bytes/s: %lld\n", isStore(t) ? "sent" : "received",
            (long long)t->total_size, elapsed, (long long)(t->total_size * 1000 / elapsed));
    removeTransfer(c, t);
}

// Sends the next store fragment while the window allows; 1 when one went out.
int sendDataFragment(mvn_camera_connection_t* c, mvn_kftp_transfer_t* t)
{
    // acked_fragment starts at -1, so fragments 0 to 3 go out first. Once fragment 0 is
    // acknowledged the limit rises to 4 and one more may follow.
    if (t->sent_fragments >= t->fragment_count || t->sent_fragments > t->acked_fragment + kWindow)
        return 0;
    // The cursor marks the first byte not yet sent; the last fragment is cut to what is left.
    int64_t const offset = t->cursor - t->data;
    int64_t n = t->total_size - offset;
    if (n > t->fragment_size)
        n = t->fragment_size;
    // Base64 turns each started group of 3 bytes into 4 characters, plus the terminating zero:
    // 2304 bytes need 3073 and 392 bytes need 525.
    size_t const textSize = size_t((n + 2) / 3 * 4 + 1);
    char* text = static_cast<char*>(mvn_malloc(textSize));
    if (!text) {
        MVN_LOG(0, c, "cannot allocate memory for base64 data\n");
        endTransfer(c, t, KFTP_ERROR_GENERIC);
        return 0;
    }
    if (!base64_encode(t->cursor, size_t(n), text, textSize)) {
        MVN_LOG(0, c, "cannot base64 encode data\n");
        mvn_free(text);
        endTransfer(c, t, KFTP_ERROR_GENERIC);
        return 0;
    }
    char index[24];
    snprintf(index, sizeof index, "%lld", (long long)t->sent_fragments);
    if (_mvn_create_and_send_packet(c, 'S', "KFTPDATA", 3, t->id.text, index, text) != 0)
        MVN_LOG(0, c, "cannot create kftp data fragment packet\n");
    mvn_free(text);
    // Set with the first fragment, because onDataCurrent takes acknowledgements for a store only
    // in this phase.
    t->phase = 2;
    t->cursor += n;
    t->sent_fragments++;
    return 1;
}

void sendFragments(mvn_camera_connection_t* c, mvn_kftp_transfer_t* t)
{
    // A failed fragment ends and frees the transfer, so the loop must not look at it again.
    while (findTransfer(c, t->id.text) == t && sendDataFragment(c, t)) {
    }
}

// Creates a transfer with a fresh id and appends it to the connection's list, which owns it from
// then on. Returns null when memory or the id cannot be had, with nothing linked.
mvn_kftp_transfer_t* newTransfer(mvn_camera_connection_t* c, int kind)
{
    auto* t = static_cast<mvn_kftp_transfer_t*>(mvn_malloc(sizeof(mvn_kftp_transfer_t)));
    if (!t)
        return nullptr;
    // Phase starts at 0 and stays there for list and delete requests. Phase 1 waits for the
    // KFTPSTOR answer, 2 has fragments on the way, 3 waits for the KFTPRETR answer and 4 receives.
    memset(t, 0, sizeof *t);
    t->kind = kind;
    // These three start at -1 because 0 is a real value for them: 0 percent, fragment 0 and no
    // fragments.
    t->percent = -1;
    t->acked_fragment = -1;
    t->fragment_count = -1;
    if (!_mvn_create_uuid(reinterpret_cast<char*>(&t->id))) {
        mvn_free(t);
        return nullptr;
    }
    mvn_kftp_transfer_t** link = &c->kftp_transfers;
    while (*link)
        link = &(*link)->next;
    *link = t;
    return t;
}

// The camera's answer to a store request: token 1 is the result code and token 2 the number of
// characters it accepts per fragment.
void onStore(mvn_camera_connection_t* c, const mvn_packet_t* p, mvn_kftp_transfer_t* t)
{
    if (t->phase != 1) {
        MVN_LOG(0, c, "STORE: invalid state\n");
        return;
    }
    int64_t const code = parseInt64(p->token[1]);
    if (code != 0) {
        endTransfer(c, t, int(code));
        return;
    }
    int64_t const offer = parseInt64(p->token[2]);
    // Below 4 characters a fragment would carry no bytes; without data there is nothing to send.
    if (offer < 4 || !t->data || t->total_size < 0) {
        endTransfer(c, t, KFTP_ERROR_GENERIC);
        return;
    }
    // The fragment size asked for by the client is also in characters and counts only up to the
    // camera's offer; 0 takes the offer.
    int64_t chars = (t->fragment_size < 1 || t->fragment_size > offer) ? offer : t->fragment_size;
    if (chars > kMaxFragmentText)
        chars = kMaxFragmentText;
    // From here on fragment_size is in bytes. An offer of 4000 with no size asked is capped to
    // 3072 characters or 2304 bytes, and 5000 bytes then take three fragments of 2304, 2304 and
    // 392.
    t->fragment_size = chars / 4 * 3;
    t->fragment_count = t->total_size / t->fragment_size + (t->total_size % t->fragment_size ? 1 : 0);
    t->start_ms = int32_t(mvn_timestamp());
    sendFragments(c, t);
}

// Handles the camera's answers to sent fragments and, for a tethered retrieve, its word on whether
// the file is through.
void onDataCurrent(mvn_camera_connection_t* c, const mvn_packet_t* p, mvn_kftp_transfer_t* t)
{
    int64_t const code = parseInt64(p->token[1]);
    if (t->phase == 2 && isStore(t)) {
        // Codes 0 and 1 let the transfer go on; anything above is an error and ends it.
        if (code > 1) {
            endTransfer(c, t, int(code));
            return;
        }
        int64_t const index = parseInt64(p->token[2]);
        // Only a fragment already sent can be acknowledged, and the window never moves back.
        if (index < 0 || index >= t->sent_fragments || index < t->acked_fragment) {
            endTransfer(c, t, KFTP_ERROR_GENERIC);
            return;
        }
        // An acknowledgement stands for the earlier fragments as well, since the window is counted
        // from this index. A repeated index is accepted and changes nothing.
        t->acked_fragment = index;
        if (index != t->fragment_count - 1)
            sendFragments(c, t);
        // sendFragments may have freed the transfer, so the lookup uses the id from the packet and
        // not the one in t.
        if (findTransfer(c, p->token[0]) == t)
            updateStatus(c, t);
    } else if (t->phase == 4 && t->tethered) {
        if (code > 1) {
            endTransfer(c, t, int(code));
            return;
        }
        // For a tethered retrieve code 1 means finished, which updateStatus turns into 100
        // percent.
        t->tethered_done = code == 1;
        updateStatus(c, t);
    } else {
        MVN_LOG(0, c, "DATA: invalid state\n");
    }
}

// A retrieve holds at most this much of its file: the rest has been handed to the client piece by piece, so
// the size a camera states is never committed at once.
constexpr int64_t kRetrievePiece = 1 << 20;

// Hands the bytes gathered since the last piece to the client; the transfer stays as it was.
void handOverPiece(mvn_camera_connection_t* c, mvn_kftp_transfer_t* t)
{
    // The bytes waiting are those between data and cursor. Resetting the cursor at the end makes
    // the whole buffer free again, so the client has to take what it needs during the callback.
    int64_t const n = t->cursor - t->data;
    if (n <= 0)
        return;
    mvn_cur_kftp_status_cb_data_t d = record(c, t, 0);
    // Before the first progress report percent is still -1; the client sees 0 instead.
    d.percent = t->percent < 0 ? 0 : t->percent;
    d.piece = t->data;
    d.piece_size = n;
    d.size = t->total_size;
    report(c, d);
    t->cursor = t->data;
}

// Takes one fragment of a retrieve: token 1 is its index and token 2 the base64 text.
void onDataSet(mvn_camera_connection_t* c, const mvn_packet_t* p, mvn_kftp_transfer_t* t)
{
    if (t->phase != 4) {
        MVN_LOG(0, c, "DATA: invalid state\n");
        return;
    }
    // A tethered retrieve has no buffer: its data travels outside this connection.
    if (t->tethered || !t->data) {
        endTransfer(c, t, KFTP_ERROR_GENERIC);
        return;
    }
    const char* text = p->token[2];
    // An upper bound for the decoded size, with 3 extra bytes for an incomplete last group: 8
    // characters give 9.
    size_t const room = strlen(text) / 4 * 3 + 3;
    auto* decoded = static_cast<unsigned char*>(mvn_malloc(room));
    // A failed allocation is turned into -1, so it takes the same way out as text that does not
    // decode.
    long n = decoded ? base64_decode(text, decoded, room) : -1;
    if (n < 0) {
        MVN_LOG(0, c, "an error occurred base64 decoding \"%s\"\n", text);
        mvn_free(decoded);
        endTransfer(c, t, KFTP_ERROR_GENERIC);
        return;
    }
    // More bytes than the camera announced end the transfer before anything is stored.
    if (n > t->total_size - t->received) {
        mvn_free(decoded);
        endTransfer(c, t, KFTP_ERROR_GENERIC);
        return;
    }
    // Copied because the client's callback runs while a piece is handed over; if the transfer is
    // gone afterwards, the lookup below does not have to read its id from freed memory.
    mvn_uuid_t const id = t->id;
    if (n > t->capacity - (t->cursor - t->data))
        handOverPiece(c, t);
    memcpy(t->cursor, decoded, size_t(n));
    mvn_free(decoded);
    t->cursor += n;
    t->received += n;
    // The last piece is usually smaller than the buffer, so reaching the stated size hands it over
    // too.
    if (t->received == t->total_size || t->cursor - t->data == t->capacity)
        handOverPiece(c, t);
    if (findTransfer(c, id.text) != t)
        return;
    // The answer repeats the fragment's index, and "1" tells the camera that the file is complete.
    // It must be sent before updateStatus, which frees the transfer at 100 percent.
    if (_mvn_create_and_send_packet(c, 'C', "KFTPDATA", 3, t->id.text,
                                    t->received == t->total_size ? "1" : "0", p->token[1]) != 0)
        MVN_LOG(0, c, "cannot create kftp data ack packet\n");
    updateStatus(c, t);
}

// The camera's answer to a retrieve request: result code, size, compressed size, compression flag
// and, if present, a text about the file. Each outcome except a refusal by the camera is answered
// in turn.
void onRetrieve(mvn_camera_connection_t* c, const mvn_packet_t* p, mvn_kftp_transfer_t* t)
{
    if (t->phase != 3) {
        MVN_LOG(0, c, "RETRIEVE: invalid state\n");
        return;
    }
    // Kept for the answer below, which is also sent after endTransfer has freed t.
    mvn_uuid_t const id = t->id;
    int64_t const code = parseInt64(p->token[1]);
    if (code != 0) {
        endTransfer(c, t, int(code));
        return;
    }
    int const compressed = int(parseInt64(p->token[4]));
    // Progress and limits count the bytes that really travel, so a compressed file is measured by
    // its compressed size.
    int64_t const size = compressed ? parseInt64(p->token[3]) : parseInt64(p->token[2]);
    const char* answer = "0";
    if (size < 0) {
        endTransfer(c, t, KFTP_ERROR_GENERIC);
        answer = "10";
    } else if (t->max_size && t->max_size < size) {
        t->total_size = size;
        endTransfer(c, t, KFTP_ERROR_NOT_ENOUGH_SPACE);
        answer = "7";
    } else {
        if (!t->tethered) {
            // Room for one piece; one byte more so an empty file still has a buffer.
            t->capacity = std::min<int64_t>(size, kRetrievePiece);
            t->data = static_cast<unsigned char*>(mvn_malloc(size_t(t->capacity) + 1));
            if (!t->data) {
                endTransfer(c, t, KFTP_ERROR_GENERIC);
                answer = "10";
            }
        }
        // The refusals "10" and "7" start with other characters, so the first one is enough to
        // tell acceptance.
        if (answer[0] == '0') {
            t->phase = 4;
            t->total_size = size;
            // For a tethered retrieve both pointers stay null, which onDataSet checks before it
            // writes.
            t->cursor = t->data;
            t->compressed = compressed;
            t->start_ms = int32_t(mvn_timestamp());
            t->received = 0;
            _mvn_copy_bounded(t->file_text, sizeof t->file_text, p->token_count > 5 ? p->token[5] : "");
            // The client learns the size before the camera is told to stream the file, so that it can
            // check what arrives against it.
            if (t->tethered) {
                mvn_cur_kftp_status_cb_data_t d = record(c, t, 0);
                d.size = size;
                d.stated = 1;
                d.file_text = t->file_text;
                report(c, d);
            }
        }
    }
    if (_mvn_create_and_send_packet(c, 'C', "KFTPRETR", 2, id.text, answer) != 0)
        MVN_LOG(0, c, "cannot create kftp retr ack packet\n");
    // An empty file has no data fragments to wait for: it is complete with the answer.
    if (answer[0] == '0' && size == 0 && !t->tethered)
        updateStatus(c, t);
}

// Checked before a handler runs, so the handlers can index their required tokens without testing
// the count again.
bool argumentsOk(mvn_camera_connection_t* c, const mvn_packet_t* p, int count, bool atLeast = false)
{
    if (atLeast ? p->token_count >= count : p->token_count == count)
        return true;
    MVN_LOG(0, c, "incorrect number of arguments\n");
    return false;
}

// Returns 1 without a connection and 10 when the camera's version is too low. Tethered retrieves
// need the higher of the two versions.
int startCheck(const mvn_camera_connection_t* c, bool tethered)
{
    if (!c)
        return 1;
    return _mvn_version_at_least(c, tethered ? kVersion640 : kVersion630) ? 0 : 10;
}

// Common to plain and tethered retrieves. Returns 0 once the transfer is registered, 9 when a
// tethered one is already running and 11 when none could be created; the outcome comes through the
// status callback.
int retrieve(mvn_camera_connection_t* c, const char* path, int64_t max_size, int compression, int tethered,
             mvn_uuid_t* id)
{
    if (int r = startCheck(c, tethered))
        return r;
    mvn_mutex_lock(0);
    int result = 0;
    bool busy = false;
    // One tethered retrieve may run at a time. One that is done or has been asked to abort no
    // longer blocks the next, even while it is still in the list.
    if (tethered)
        for (mvn_kftp_transfer_t* t = c->kftp_transfers; t; t = t->next)
            busy = busy || (t->tethered && !t->tethered_done && !t->abort_requested);
    if (busy) {
        result = 9;
    } else if (mvn_kftp_transfer_t* t = newTransfer(c, KFTP_TYPE_RETRIEVE)) {
        t->max_size = max_size;
        t->tethered = tethered;
        if (path) {
            char flag[12];
            snprintf(flag, sizeof flag, "%d", compression);
            int const sent = tethered ? _mvn_create_and_send_packet(c, 'S', "KFTPRETR", 5, t->id.text, path, "3072",
                                                                    flag, "1")
                                      : _mvn_create_and_send_packet(c, 'S', "KFTPRETR", 4, t->id.text, path, "3072",
                                                                    flag);
            if (sent != 0)
                MVN_LOG(0, c, "cannot create kftp retr packet\n");
        }
        t->phase = 3;
        if (id)
            *id = t->id;
    } else {
        result = 11;
    }
    mvn_mutex_unlock(0);
    return result;
}

// Delete and list have no data phase: one request, one answer, and the transfer record only ties
// the two together by id.
int simpleRequest(mvn_camera_connection_t* c, const char* path, mvn_uuid_t* id, int kind)
{
    if (int r = startCheck(c, false))
        return r;
    mvn_mutex_lock(0);
    mvn_kftp_transfer_t* t = newTransfer(c, kind);
    if (t) {
        if (path) {
            bool const list = kind == KFTP_TYPE_LIST;
            if (_mvn_create_and_send_packet(c, list ? 'G' : 'S', list ? "KFTPLIST" : "KFTPDELE", 2, t->id.text,
                                            path) != 0)
                MVN_LOG(0, c, list ? "cannot create kftp list packet\n" : "cannot create kftp dele packet\n");
        }
        if (id)
            *id = t->id;
    }
    mvn_mutex_unlock(0);
    return t ? 0 : 11;
}

} // namespace

extern "C" {

int mvn_kftp_is_supported(const mvn_camera_connection_t* c)
{
    return c && _mvn_version_at_least(c, kVersion630) ? 1 : 0;
}

int mvn_kftp_tethered_is_supported(const mvn_camera_connection_t* c)
{
    return c && _mvn_version_at_least(c, kVersion640) ? 1 : 0;
}

// The data is not copied. The caller has to keep it alive and unchanged until the status callback
// reports the end of the transfer.
int mvn_kftp_send_file_v2(mvn_camera_connection_t* c, const char* path, const unsigned char* data, int64_t size,
                          int64_t compressed_size, int compressed, int64_t fragment_size, mvn_uuid_t* id)
{
    if (int r = startCheck(c, false))
        return r;
    mvn_mutex_lock(0);
    mvn_kftp_transfer_t* t = newTransfer(c, KFTP_TYPE_STORE);
    if (t) {
        // The bytes to send are the compressed ones if there are any, so fragments and progress
        // are counted on that size.
        t->total_size = compressed ? compressed_size : size;
        // Stores only read the caller's data; the field is shared with the owned retrieve buffer.
        t->data = const_cast<unsigned char*>(data);
        t->cursor = t->data;
        t->compressed = compressed;
        t->fragment_size = fragment_size;
        if (path) {
            char sizeText[24], compressedText[24], flag[12];
            snprintf(sizeText, sizeof sizeText, "%lld", (long long)size);
            snprintf(compressedText, sizeof compressedText, "%lld", (long long)compressed_size);
            snprintf(flag, sizeof flag, "%d", compressed);
            if (_mvn_create_and_send_packet(c, 'S', "KFTPSTOR", 5, t->id.text, path, sizeText, compressedText,
                                            flag) != 0)
                MVN_LOG(0, c, "cannot create kftp stor packet\n");
        }
        t->phase = 1;
        if (id)
            *id = t->id;
    }
    mvn_mutex_unlock(0);
    return t ? 0 : 11;
}

int mvn_kftp_send_file(mvn_camera_connection_t* c, const char* path, const unsigned char* data, int64_t size,
                       int64_t compressed_size, int compressed, mvn_uuid_t* id)
{
    // A fragment size of 0 leaves the choice to the camera's offer.
    return mvn_kftp_send_file_v2(c, path, data, size, compressed_size, compressed, 0, id);
}

int mvn_kftp_retrieve_file(mvn_camera_connection_t* c, const char* path, int64_t max_size, int compression,
                           mvn_uuid_t* id)
{
    return retrieve(c, path, max_size, compression, 0, id);
}

int mvn_kftp_retrieve_file_tethered(mvn_camera_connection_t* c, const char* path, int64_t max_size,
                                    int compression, mvn_uuid_t* id)
{
    return retrieve(c, path, max_size, compression, 1, id);
}

// Only asks the camera to abort. The transfer stays in the list until the camera's KFTPABOR
// message ends it. An unknown id is logged and still gives 0.
int mvn_kftp_abort_transfer(mvn_camera_connection_t* c, const mvn_uuid_t* id)
{
    if (!c || !id)
        return 1;
    if (int r = startCheck(c, false))
        return r;
    mvn_mutex_lock(0);
    if (mvn_kftp_transfer_t* t = findTransfer(c, id->text)) {
        if (_mvn_create_and_send_packet(c, 'S', "KFTPABOR", 2, t->id.text, "1") != 0)
            MVN_LOG(0, c, "cannot create kftp abor packet\n");
        else
            t->abort_requested = 1;
    } else {
        MVN_LOG(0, c, "ABORT: uuid \"%s\" is not a valid transfer\n", id->text);
    }
    mvn_mutex_unlock(0);
    return 0;
}

int mvn_kftp_delete_file(mvn_camera_connection_t* c, const char* path, mvn_uuid_t* id)
{
    return simpleRequest(c, path, id, KFTP_TYPE_DELETE);
}

int mvn_kftp_directory_listing(mvn_camera_connection_t* c, const char* path, mvn_uuid_t* id)
{
    return simpleRequest(c, path, id, KFTP_TYPE_LIST);
}

// Returns 0 when the message is not a file-transfer one, so the caller can try elsewhere, and 1
// when it was taken, even if it was malformed or named an unknown transfer.
int _mvn_kftp_process_packet(mvn_camera_connection_t* c, const mvn_packet_t* p)
{
    const char* name = p->name;
    // KFTPDATA is used in both directions: type "S" carries file data for a retrieve, other types
    // answer what was sent.
    bool const dataSet = equals(name, "KFTPDATA") && equals(p->type, "S");
    struct Message
    {
        const char* name;
        // The count includes the id in token 0. KFTPRETR is the one message that may carry more,
        // for its optional file text.
        int tokens;
        bool atLeast;
        // Null where the text depends on more than the name; those two messages are worded in the
        // branch for unknown ids.
        const char* missing;
    };
    static const Message messages[] = {
        {"KFTPSTOR", 3, false, "STORE: uuid \"%s\" is not a valid transfer\n"},
        {"KFTPDATA", 3, false, nullptr},
        {"KFTPRETR", 5, true, "RETRIEVE: uuid \"%s\" is not a valid transfer\n"},
        {"KFTPLIST", 3, false, "LIST: uuid \"%s\" is not a valid transfer\n"},
        {"KFTPDELE", 2, false, "DELETE: uuid \"%s\" is not valid a transfer\n"},
        {"KFTPABOR", 2, false, "ABORT: uuid \"%s\" is not a valid transfer\n"},
        {"KFTPPAUS", 2, false, nullptr},
    };
    const Message* m = nullptr;
    for (const Message& candidate : messages)
        if (equals(name, candidate.name))
            m = &candidate;
    if (!m)
        return 0;
    if (!argumentsOk(c, p, m->tokens, m->atLeast))
        return 1;
    mvn_kftp_transfer_t* t = findTransfer(c, p->token[0]);
    if (!t) {
        if (equals(name, "KFTPDATA"))
            MVN_LOG(dataSet ? 0 : 3, c,
                    dataSet ? "DATA SET: uuid \"%s\" is not a valid transfer\n"
                            : "DATA CURRENT: uuid \"%s\" is not a valid transfer\n",
                    p->token[0]);
        else if (equals(name, "KFTPPAUS"))
            MVN_LOG(0, c, "%s: uuid \"%s\" is not valid a transfer\n", parseInt64(p->token[1]) ? "PAUSE" : "RESUME",
                    p->token[0]);
        else
            _mvn_log(nullptr, __func__, __LINE__, 0, c, m->missing, p->token[0]);
        return 1;
    }
    if (equals(name, "KFTPSTOR")) {
        onStore(c, p, t);
    } else if (dataSet) {
        onDataSet(c, p, t);
    } else if (equals(name, "KFTPDATA")) {
        onDataCurrent(c, p, t);
    } else if (equals(name, "KFTPRETR")) {
        onRetrieve(c, p, t);
    } else if (equals(name, "KFTPLIST") || equals(name, "KFTPDELE")) {
        // One answer completes a listing or a deletion: code 0 is reported and the transfer
        // removed, anything else goes through endTransfer.
        int64_t const code = parseInt64(p->token[1]);
        if (code != 0) {
            endTransfer(c, t, int(code));
        } else {
            mvn_cur_kftp_status_cb_data_t d = record(c, t, 0);
            if (t->kind == KFTP_TYPE_LIST)
                d.listing = p->token[2];
            report(c, d);
            removeTransfer(c, t);
        }
    } else if (equals(name, "KFTPABOR")) {
        int64_t const code = parseInt64(p->token[1]);
        // The kind changes before the report so that the client can tell an abort from a failure.
        // The aborted kinds still count as retrieve or store, so buffers are handled as before.
        if (isRetrieve(t)) {
            t->kind = KFTP_TYPE_RETRIEVE_ABORTED;
            if (code == 0)
                t->tethered_done = 1;
        } else if (isStore(t)) {
            t->kind = KFTP_TYPE_STORE_ABORTED;
        }
        endTransfer(c, t, int(code));
    } else {
        // What is left is KFTPPAUS: nonzero means paused and 0 resumed. The transfer stays in the
        // list and the client hears of the change.
        t->paused = int32_t(parseInt64(p->token[1]));
        report(c, record(c, t, 0));
    }
    return 1;
}

// Frees each transfer without telling the client. removeTransfer unlinks the head each time, so
// the loop ends with an empty list.
void _mvn_kftp_free_all(mvn_camera_connection_t* c)
{
    while (c->kftp_transfers)
        removeTransfer(c, c->kftp_transfers);
}

} // extern "C"
