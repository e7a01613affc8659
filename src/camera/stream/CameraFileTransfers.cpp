// The file-transfer queue: sends and retrievals one at a time, deletes and listings answered by signal.
#include "camera/protocol/host/mvn_hooks.h"
#include "camera/protocol/mvn_api.h"
#include "camera/stream/CameraImpl.h"
#include "core/Logger.h"
#include "core/MediaHelpers.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace K7QStreamServer {

namespace {

// A pending transfer is started only while its order is below this.
constexpr int kHighestOrder = 9999;
// Files to send are read whole into memory; larger ones are refused.
constexpr long long kMaxSendSize = 64ll * 1024 * 1024;

// The attribute lets the compiler check the arguments against the format: the format is parameter
// 2 and its values begin at parameter 3.
void log8(bool flushed, const char* format, ...) __attribute__((format(printf, 2, 3)));
void log8(bool flushed, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Logger::Instance().logList(flushed ? 8 | kFlush : 8, format, args);
    va_end(args);
}

// The three states a transfer does not leave again. Late reports are tested against this, so that
// a transfer ended here keeps its state and its reason.
bool ended(generic_file_transfer_state_t state)
{
    return state == TRANSFER_ERROR || state == TRANSFER_CANCELED || state == TRANSFER_COMPLETE;
}

std::string folderOf(const std::string& path)
{
    size_t const slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Reads a whole file; false when it cannot be opened or read, or is too large.
bool readWhole(const std::string& path, std::vector<unsigned char>& out, bool& tooLarge)
{
    tooLarge = false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long const size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok && size > kMaxSendSize) {
        tooLarge = true;
        ok = false;
    }
    if (ok) {
        out.resize(size_t(size));
        // An empty file counts as read without calling fread, since data() of an empty vector may
        // be null. A short read makes the whole call fail.
        ok = size == 0 || std::fread(out.data(), 1, out.size(), file) == out.size();
    }
    std::fclose(file);
    return ok;
}

// Why a transfer the camera ended with this code did not complete, in words.
std::string cameraErrorReason(int code, const generic_file_transfer_info& record)
{
    switch (code) {
    case KFTP_ERROR_FILE_NOT_FOUND:
        return "the camera has no such file";
    case KFTP_ERROR_FILE_EXISTS:
        return "the file already exists on the camera";
    case KFTP_ERROR_NO_READ_PERMISSION:
        return "the camera does not allow the file to be read";
    case KFTP_ERROR_NO_WRITE_PERMISSION:
        return "the camera does not allow the file to be written";
    case KFTP_ERROR_INVALID_PATH:
        return "the camera does not accept the path";
    // The same code speaks of different disks: a send runs out of room on the camera, a retrieval
    // on this computer.
    case KFTP_ERROR_NOT_ENOUGH_SPACE:
        return record.type == KFTP_TYPE_STORE ? "there is not enough space on the camera's media"
                                              : "there is not enough space on the disk";
    case KFTP_ERROR_CANNOT_CREATE:
        return "the file cannot be created";
    case KFTP_ERROR_BUSY:
        return "the camera is busy";
    default:
        return "the camera reported error " + std::to_string(code);
    }
}

// Why a retrieved file of `needed` bytes could not be written, in the words the log uses; asked while what
// was written of it still takes its room.
std::string writeReason(const generic_file_transfer_info& record, const RetrievedFile* file, int64_t needed)
{
    if (!file)
        return "it was not started";
    // Without a system error number there is nothing to work out from the disk, so the file's own
    // text is used. The same text stands in below when retrievalWriteFailure has no words for the
    // error.
    if (file->errorNumber() == 0)
        return file->error();
    std::string const why = retrievalWriteFailure(record.localPath, record.fileName, file->errorNumber(),
                                                  needed, -1, file->written());
    return why.empty() ? file->error() : why;
}

} // namespace

// Waiting transfers count as well as the running one, so true means that something is left to
// start or to finish.
bool CameraImpl::anyActive() const
{
    for (const generic_file_transfer_info& t : m_transfers)
        if (t.state == TRANSFER_PENDING || t.state == TRANSFER_IN_PROGRESS)
            return true;
    return false;
}

// A transfer has no UUID until it is started, so the empty string matches none. The pointer leads
// into m_transfers: use it only under m_queueLock and not after the queue has grown or shrunk.
generic_file_transfer_info* CameraImpl::findByUuid(const std::string& uuid)
{
    for (generic_file_transfer_info& t : m_transfers)
        if (!t.uuid.empty() && t.uuid == uuid)
            return &t;
    return nullptr;
}

// The first match is enough, because startNextFileTransfer starts nothing while a transfer is in
// progress.
generic_file_transfer_info* CameraImpl::findInProgress()
{
    for (generic_file_transfer_info& t : m_transfers)
        if (t.state == TRANSFER_IN_PROGRESS)
            return &t;
    return nullptr;
}

kftp_transfer_status_info_t CameraImpl::statusFor(const generic_file_transfer_info& record, int error,
                                                  int type, int percent) const
{
    std::lock_guard<std::recursive_mutex> guard(m_queueLock);
    kftp_transfer_status_info_t s;
    s.uuid = record.uuid;
    s.cameraPath = record.cameraPath;
    s.localPath = record.localPath;
    s.fileName = record.fileName;
    s.error = kftp_error_t(error);
    s.type = kftp_type_t(type);
    s.percent = percent;
    s.finishedCount = m_finishedCount;
    s.totalCount = int(m_transfers.size());
    // The last transfer at 100 gives exactly 100 in all. Added up from shares, as below, rounding
    // could leave the total at 99.
    if (percent == 100 && s.finishedCount == s.totalCount - 1) {
        s.totalPercent = 100;
    } else if (s.totalCount > 0) {
        // Each transfer weighs the same whatever its size. With 4 transfers, 1 finished and the
        // current one at 50 percent, the share is 25 and the total 12.5 + 25, cut to 37.
        float const share = 100.0f / float(s.totalCount);
        s.totalPercent = int(float(percent) / 100.0f * share + float(s.finishedCount) * share);
    }
    return s;
}

// Only appends a record; starting is left to startNextFileTransfer. The file name is what follows
// the last slash of the camera path, and stays empty if there is none. The same request queued
// twice gives two records.
void CameraImpl::queueFileTransfer(const kftp_queued_transfer_info_t& request)
{
    if (request.type != KFTP_TYPE_STORE && request.type != KFTP_TYPE_RETRIEVE) {
        log8(true, "ERROR: Invalid transfer type (%d) specified. Not queueing transfer.", int(request.type));
        return;
    }
    generic_file_transfer_info record;
    record.cameraPath = request.cameraPath;
    record.localPath = request.localPath;
    size_t const slash = request.cameraPath.find_last_of('/');
    if (slash != std::string::npos)
        record.fileName = request.cameraPath.substr(slash + 1);
    record.type = request.type;
    record.overwrite = request.overwrite;
    // Only pending records count, so the numbering starts over when none waits: pending orders 1
    // and 2 give 3, and a queue whose transfers have all ended gives 1.
    int highest = 0;
    for (const generic_file_transfer_info& t : m_transfers)
        if (t.state == TRANSFER_PENDING && t.order > highest)
            highest = t.order;
    record.order = highest + 1;
    m_transfers.push_back(record);
}

// Picks one pending transfer and asks the camera for it; the end of that transfer leads back here
// for the next one. The connection lock, the library's mutex and the queue lock are taken in this
// order, as in cancelFileTransfer, and must keep it. Signals fire with the locks held, so a
// listener must not wait for another thread that needs them.
void CameraImpl::startNextFileTransfer()
{
    std::unique_lock<std::recursive_mutex> connection(m_connectionLock);
    mvn_mutex_lock(0);
    std::unique_lock<std::recursive_mutex> queue(m_queueLock);
    auto unlockAll = [&] {
        queue.unlock();
        mvn_mutex_unlock(0);
        connection.unlock();
    };
    if (generic_file_transfer_info* running = findInProgress()) {
        log8(true, "Not starting next file transfer. File transfer \"%s\" is currently active.",
             running->uuid.c_str());
        unlockAll();
        return;
    }
    int chosen = -1;
    // A send whose old file has just been deleted goes first, whatever its order. The index is
    // checked against size and state, because the transfer may have been canceled while the delete
    // was under way.
    if (m_pendingOverwrite >= 0 && size_t(m_pendingOverwrite) < m_transfers.size() &&
        m_transfers[size_t(m_pendingOverwrite)].state == TRANSFER_PENDING) {
        chosen = m_pendingOverwrite;
        m_pendingOverwrite = -1;
    } else {
        for (size_t i = 0; i < m_transfers.size(); ++i) {
            const generic_file_transfer_info& t = m_transfers[i];
            if (t.state == TRANSFER_PENDING && t.order < kHighestOrder &&
                (chosen < 0 || t.order < m_transfers[size_t(chosen)].order))
                chosen = int(i);
        }
    }
    if (chosen < 0) {
        unlockAll();
        return;
    }
    if (m_streamHeld && m_transfers[size_t(chosen)].type == KFTP_TYPE_RETRIEVE && m_hasCameraInfo &&
        m_cameraInterface == 2) {
        // Its file would come through the stream the take is using; it starts when the take ends, and its
        // row says so meanwhile.
        generic_file_transfer_info& waiting = m_transfers[size_t(chosen)];
        // An empty reason means the wait has not been announced yet, so repeated calls signal and
        // log it once. The text is cleared when the transfer starts. Nothing behind this transfer
        // starts in the meantime.
        if (waiting.reason.empty()) {
            waiting.reason = "waits until the take recording through the stream ends";
            log8(false, "The retrieval of \"%s\" %s", waiting.cameraPath.c_str(), waiting.reason.c_str());
            m_camera.kftpTransferStateUpdated(waiting);
        }
        unlockAll();
        return;
    }
    // Counted anew at each start, and errors and cancels count as finished too. statusFor builds
    // the total percentage on this number until the next start.
    m_finishedCount = 0;
    for (const generic_file_transfer_info& t : m_transfers)
        m_finishedCount += ended(t.state) ? 1 : 0;
    generic_file_transfer_info& record = m_transfers[size_t(chosen)];
    mvn_uuid_t id{};
    bool started = false;
    std::string refusal;
    if (record.type == KFTP_TYPE_RETRIEVE) {
        // The folder is announced before the request leaves, so listeners know it before any data
        // can arrive.
        m_camera.transferOutputPathChanged(folderOf(record.localPath));
        bool const tethered = m_hasCameraInfo && m_cameraInterface == 2;
        // A file the destination's disk cannot take is refused as the camera states its size, before any
        // of it is read; 0 leaves the size unchecked where the disk cannot be asked, and a full disk still
        // takes an empty file.
        int64_t const free = tethered ? -1 : retrievalRoom(record.localPath);
        int64_t const room = free < 0 ? 0 : std::max<int64_t>(free, 1);
        int const code =
            tethered ? mvn_kftp_retrieve_file_tethered(m_connection, record.cameraPath.c_str(), 0, 0, &id)
                     : mvn_kftp_retrieve_file(m_connection, record.cameraPath.c_str(), room, 0, &id);
        if (code == 0) {
            log8(false,
                 "Sent %s file retrieval request for \"%s\" (uuid: \"%s\", max file size: %lld, compression "
                 "allowed: %s)",
                 tethered ? "tethered" : "non-tethered", record.cameraPath.c_str(), id.text, (long long)room,
                 "no");
            started = true;
            if (!tethered) {
                // pieces are accepted only for this UUID. The queue lock is held from before the
                // request until the record has its UUID too, so an answer that comes at once waits
                // for it in cameraCurrentKFTPData.
                m_retrievedUuid = id.text;
                m_retrievedFile = std::make_unique<RetrievedFile>(record.localPath);
                m_retrievedRoom = room;
            }
        } else {
            log8(true, "ERROR: MVN error %d occurred when trying to retrieve file \"%s\" %s", code,
                 record.cameraPath.c_str(), tethered ? "using tethering" : "not using tethering");
            refusal = "the retrieval could not be started (error " + std::to_string(code) + ")";
        }
    } else {
        // An overwriting send takes two rounds. The first notes its index and asks for the delete;
        // the camera's answer clears overwrite and calls this method again, which then sends. The
        // index is set before the request so that the answer finds it, and the path is copied
        // because record must not be used once the locks are released.
        if (record.overwrite && m_pendingOverwrite != chosen) {
            m_pendingOverwrite = chosen;
            std::string const path = record.cameraPath;
            unlockAll();
            if (!deleteFile(path)) {
                // No answer will come: the send goes ahead without its delete.
                {
                    std::lock_guard<std::recursive_mutex> again(m_queueLock);
                    if (size_t(m_pendingOverwrite) < m_transfers.size())
                        m_transfers[size_t(m_pendingOverwrite)].overwrite = false;
                }
                startNextFileTransfer();
            }
            return;
        }
        std::vector<unsigned char> data;
        bool tooLarge = false;
        if (!readWhole(record.localPath, data, tooLarge)) {
            if (tooLarge)
                log8(true, "ERROR: File \"%s\" is larger than 64 MiB and is not sent",
                     record.localPath.c_str());
            else
                log8(true, "ERROR: Unable to open file \"%s\"", record.localPath.c_str());
            refusal = tooLarge ? "the file is larger than 64 MiB" : "the file cannot be opened";
        } else {
            // The library keeps the pointer until the send ends; a zero-byte file still needs one.
            if (data.empty())
                data.reserve(1);
            int64_t const size = int64_t(data.size());
            int const code =
                mvn_kftp_send_file(m_connection, record.cameraPath.c_str(), data.data(), size, size, 0, &id);
            if (code == 0) {
                log8(false, "Sent request to send file \"%s\" to \"%s\" (uuid: \"%s\")",
                     record.localPath.c_str(), record.cameraPath.c_str(), id.text);
                // Moving the vector hands over its memory without copying it, so the pointer
                // already given to the library stays valid. finalizeFileTransfer releases it.
                m_sendBuffers[id.text] = std::move(data);
                started = true;
            } else {
                log8(true, "ERROR: MVN error %d occurred when trying to send file \"%s\" to \"%s\"", code,
                     record.localPath.c_str(), record.cameraPath.c_str());
                refusal = "the send could not be started (error " + std::to_string(code) + ")";
            }
        }
    }
    if (started) {
        record.uuid = id.text;
        record.state = TRANSFER_IN_PROGRESS;
        record.reason.clear();
        // The silence measured by checkStalledTransfer starts here, so time spent waiting in the
        // queue does not count.
        m_lastTransferActivity = std::chrono::steady_clock::now();
        m_camera.kftpTransferStateUpdated(record);
        unlockAll();
        return;
    }
    record.state = TRANSFER_ERROR;
    record.reason = refusal;
    m_camera.kftpTransferStateUpdated(record);
    // Copied because the reference into m_transfers is no longer protected after unlockAll.
    generic_file_transfer_info const failed = record;
    bool const more = anyActive();
    unlockAll();
    if (more) {
        startNextFileTransfer();
        return;
    }
    // A refused start sends a status only when nothing else is left. It carries no UUID, and its
    // total is set to 100 whatever the shares would give.
    kftp_transfer_status_info_t status = statusFor(failed, KFTP_ERROR_GENERIC, failed.type, 100);
    status.uuid.clear();
    status.totalPercent = 100;
    m_camera.kftpTransferStatusUpdated(status);
}

// A waiting transfer is canceled on the spot. For a running one only an abort request goes out,
// and its state changes when the answer or the stream's report comes in. Without a connection
// neither happens.
void CameraImpl::cancelFileTransfer(const generic_file_transfer_info& transfer)
{
    std::lock_guard<std::recursive_mutex> connection(m_connectionLock);
    if (!connected())
        return;
    mvn_mutex_lock(0);
    {
        std::lock_guard<std::recursive_mutex> queue(m_queueLock);
        if (transfer.uuid.empty()) {
            for (generic_file_transfer_info& t : m_transfers) {
                // With no UUID to go by, all the describing fields have to match. The order tells
                // apart two pending requests for the same file, and only the first match is
                // canceled.
                if (t.state == TRANSFER_PENDING && t.uuid.empty() && t.cameraPath == transfer.cameraPath &&
                    t.localPath == transfer.localPath && t.fileName == transfer.fileName &&
                    t.type == transfer.type && t.order == transfer.order) {
                    t.state = TRANSFER_CANCELED;
                    m_camera.kftpTransferStateUpdated(t);
                    log8(true, "Canceled transfer \"%s\" %s \"%s\" (UUID = \"%s\")", t.cameraPath.c_str(),
                         t.type == KFTP_TYPE_STORE ? "<-" : "->", t.localPath.c_str(), t.uuid.c_str());
                    break;
                }
            }
        } else if (generic_file_transfer_info* t = findByUuid(transfer.uuid)) {
            if (t->state == TRANSFER_IN_PROGRESS) {
                sendAbortRequest(t->uuid);
            } else {
                log8(true, "ERROR: Not sending abort request. File transfer \"%s\" is not active",
                     t->uuid.c_str());
            }
        } else {
            log8(true, "ERROR: Not sending abort request. Unable to find file transfer with UUID \"%s\"",
                 transfer.uuid.c_str());
        }
    }
    mvn_mutex_unlock(0);
}

// Sends the request and changes no state, so a failure is only logged. The callers hold
// m_connectionLock, which keeps the connection in place during the call.
void CameraImpl::sendAbortRequest(const std::string& uuid)
{
    mvn_uuid_t id{};
    std::snprintf(id.text, sizeof id.text, "%s", uuid.c_str());
    int const code = mvn_kftp_abort_transfer(m_connection, &id);
    if (code != 0)
        log8(true, "ERROR: MVN error %d occurred issuing an abort request for transfer with UUID \"%s\"", code,
             uuid.c_str());
    else
        log8(false, "Sent abort transfer request for transfer with UUID \"%s\"", uuid.c_str());
}

// True means only that the request went out. The outcome arrives in cameraCurrentKFTPData, which
// looks up the path by UUID to name the file in its signal, since the camera's answer is matched
// by UUID alone.
bool CameraImpl::deleteFile(const std::string& cameraPath)
{
    std::lock_guard<std::recursive_mutex> connection(m_connectionLock);
    if (!connected())
        return false;
    mvn_uuid_t id{};
    int const code = mvn_kftp_delete_file(m_connection, cameraPath.c_str(), &id);
    if (code != 0) {
        log8(true, "ERROR: MVN error %d occurred when issuing a delete request for \"%s\"", code,
             cameraPath.c_str());
        return false;
    }
    log8(false, "Sent delete request for \"%s\" (UUID = \"%s\")", cameraPath.c_str(), id.text);
    std::lock_guard<std::recursive_mutex> queue(m_queueLock);
    if (!m_deletePaths.emplace(id.text, cameraPath).second)
        log8(true,
             "ERROR: An error occurred inserting path \"%s\" for UUID \"%s\" to delete path map because it "
             "already "
             "exists",
             cameraPath.c_str(), id.text);
    return true;
}

bool CameraImpl::getKFTPList(const std::string& cameraPath)
{
    std::lock_guard<std::recursive_mutex> connection(m_connectionLock);
    if (!connected())
        return false;
    mvn_uuid_t id{};
    int const code = mvn_kftp_directory_listing(m_connection, cameraPath.c_str(), &id);
    if (code != 0) {
        log8(true, "ERROR: MVN error %d occurred when issuing a directory list request for \"%s\"", code,
             cameraPath.c_str());
        return false;
    }
    std::lock_guard<std::recursive_mutex> queue(m_queueLock);
    // The time of asking lets expireListings give up on a listing that gets no answer. It is kept
    // under the same UUID as the path, and both entries are removed together.
    m_directorySent[id.text] = std::chrono::steady_clock::now();
    if (!m_directoryPaths.emplace(id.text, cameraPath).second)
        log8(false,
             "ERROR: An error occurred inserting path \"%s\" for UUID \"%s\" to directory path map because "
             "it already "
             "exists",
             cameraPath.c_str(), id.text);
    return true;
}

// Entry point for the camera's file-transfer messages, with user being the CameraImpl. It sorts
// them by kind and takes the queue lock only for short look-ups, so the delete and listing signals
// here fire without it.
void CameraImpl::cameraCurrentKFTPData(const void* data, void* user)
{
    auto* d = static_cast<CameraImpl*>(user);
    const auto* r = static_cast<const mvn_cur_kftp_status_cb_data_t*>(data);
    logTetherInfo(11, "Received KFTP%s%s%s command from the camera.", "", "", "");
    std::string const uuid = r->id.text;
    int const error = r->result;
    Camera& camera = d->m_camera;
    {
        // Any message of this kind counts as a sign of life, even a listing or a delete answer
        // that arrives while a transfer runs.
        std::lock_guard<std::recursive_mutex> queue(d->m_queueLock);
        d->m_lastTransferActivity = std::chrono::steady_clock::now();
    }
    switch (r->kind) {
    case KFTP_TYPE_STORE:
        d->fileTransferUpdated(uuid, error, KFTP_TYPE_STORE, r->percent, r->size, true);
        break;
    case KFTP_TYPE_RETRIEVE:
        if (d->m_hasCameraInfo && d->m_cameraInterface == 2) {
            // A tethered file's bytes come through the stream, not in these messages. A stated
            // size is therefore only noted, and it neither moves nor ends the transfer.
            if (r->stated) {
                // What the stream must bring for it.
                std::lock_guard<std::recursive_mutex> queue(d->m_queueLock);
                if (generic_file_transfer_info* t = d->findByUuid(uuid))
                    t->statedSize = r->size;
            } else if (error >= 2) {
                bool found = false;
                {
                    std::lock_guard<std::recursive_mutex> queue(d->m_queueLock);
                    if (generic_file_transfer_info* t = d->findByUuid(uuid)) {
                        // After such a code no more is expected from the stream. Marking it done
                        // lets fileTransferUpdated end the retrieval, which otherwise waits for
                        // both the camera and the stream.
                        t->streamDone = true;
                        found = true;
                    }
                }
                if (found)
                    d->fileTransferUpdated(uuid, error, KFTP_TYPE_RETRIEVE, r->percent, r->size, true);
                else
                    log8(false,
                         "ERROR: Unable to handle tethered retrieve file transfer update correctly. Unable "
                         "to find "
                         "file transfer with UUID \"%s\"",
                         uuid.c_str());
            } else {
                // The camera's word is recorded without a status signal, since progress and end of
                // a tethered retrieval are reported from the stream side.
                d->fileTransferUpdated(uuid, error, KFTP_TYPE_RETRIEVE, r->percent, r->size, false);
            }
        } else if (r->piece) {
            d->retrievedPiece(uuid, r->piece, r->piece_size, r->size);
        } else {
            d->fileTransferUpdated(uuid, error, KFTP_TYPE_RETRIEVE, r->percent, r->size, true);
        }
        break;
    case KFTP_TYPE_STORE_ABORTED:
    case KFTP_TYPE_RETRIEVE_ABORTED: {
        std::string path;
        {
            std::lock_guard<std::recursive_mutex> queue(d->m_queueLock);
            if (generic_file_transfer_info* t = d->findByUuid(uuid))
                path = t->cameraPath;
            else
                log8(false,
                     "ERROR: Unable to handle file transfer abort correctly. Unable to find file transfer "
                     "with UUID "
                     "\"%s\"",
                     uuid.c_str());
        }
        camera.kftpAbortStatusUpdated(uuid, path, kftp_error_t(error), kftp_type_t(r->kind));
        bool const tethered = d->m_hasCameraInfo && d->m_cameraInterface == 2;
        // Code 0 means the abort took effect, and the transfer ends as canceled. A tethered
        // retrieval is left alone here, because its cancel is reported from the stream side; with
        // any other code the transfer carries on.
        if (error == 0 && !(r->kind == KFTP_TYPE_RETRIEVE_ABORTED && tethered))
            d->finalizeFileTransfer(uuid, r->kind, KFTP_ERROR_NONE);
        break;
    }
    case KFTP_TYPE_DELETE: {
        std::string path;
        bool found = false;
        int overwrite = -1;
        {
            std::lock_guard<std::recursive_mutex> queue(d->m_queueLock);
            auto it = d->m_deletePaths.find(uuid);
            if (it != d->m_deletePaths.end()) {
                path = it->second;
                found = true;
                d->m_deletePaths.erase(it);
            }
            overwrite = d->m_pendingOverwrite;
        }
        if (found)
            camera.kftpDeleteStatusUpdated(uuid, path, kftp_error_t(error));
        else
            log8(false, "ERROR: There is no delete path for UUID \"%s\"", uuid.c_str());
        // A send is waiting for a delete. It goes ahead whatever code the answer carries, and
        // clearing overwrite keeps startNextFileTransfer from asking for another delete. The index
        // is read again under the lock; if it has become -1, the cast makes it larger than any
        // queue size and nothing is touched.
        if (overwrite >= 0) {
            {
                std::lock_guard<std::recursive_mutex> queue(d->m_queueLock);
                if (size_t(d->m_pendingOverwrite) < d->m_transfers.size())
                    d->m_transfers[size_t(d->m_pendingOverwrite)].overwrite = false;
            }
            d->startNextFileTransfer();
        }
        break;
    }
    case KFTP_TYPE_LIST: {
        std::string path;
        bool found = false;
        {
            std::lock_guard<std::recursive_mutex> queue(d->m_queueLock);
            auto it = d->m_directoryPaths.find(uuid);
            if (it != d->m_directoryPaths.end()) {
                path = it->second;
                found = true;
                d->m_directoryPaths.erase(it);
                d->m_directorySent.erase(uuid);
            }
        }
        // A listing that expireListings has already given up is no longer in the map, so its late
        // answer is logged and not signaled a second time.
        if (found)
            camera.kftpListUpdated(uuid, path, r->listing ? r->listing : "", kftp_error_t(error));
        else
            log8(false, "ERROR: There is no directory path for UUID \"%s\"", uuid.c_str());
        break;
    }
    default:
        break;
    }
}

// Appends one piece of a retrieval that does not use the stream. Success changes nothing else; a
// failed write ends the transfer here, tells the camera to stop and moves on to the next one.
void CameraImpl::retrievedPiece(const std::string& uuid, const unsigned char* data, int64_t size,
                                int64_t total)
{
    generic_file_transfer_info copy;
    int code = KFTP_ERROR_CANNOT_CREATE;
    bool more = false;
    {
        std::lock_guard<std::recursive_mutex> queue(m_queueLock);
        generic_file_transfer_info* record = findByUuid(uuid);
        // Pieces may still arrive after a transfer has ended or after another file has taken its
        // place; they are dropped without a message.
        if (!record || ended(record->state) || !m_retrievedFile || m_retrievedUuid != uuid)
            return;
        if (m_retrievedFile->append(data, size))
            return;
        // Ended here, before the camera is asked to stop, so that its answer finds it ended in error.
        std::string const why = writeReason(*record, m_retrievedFile.get(), total);
        if (m_retrievedFile->noSpace())
            code = KFTP_ERROR_NOT_ENOUGH_SPACE;
        record->reason = why;
        log8(true,
             "ERROR: Unable to write file \"%s\" (%s); the retrieval is ended and nothing of it is kept",
             record->localPath.c_str(), why.c_str());
        // Only now, after writeReason has looked at the disk with the partial file still on it.
        // Letting go of the file removes what was written.
        m_retrievedFile.reset();
        record->state = TRANSFER_ERROR;
        m_camera.kftpTransferStateUpdated(*record);
        copy = *record;
        more = anyActive();
    }
    // Called from the library, which holds its own mutex: the abort is only a message to the camera.
    {
        std::lock_guard<std::recursive_mutex> connection(m_connectionLock);
        if (connected())
            sendAbortRequest(copy.uuid);
    }
    m_camera.kftpTransferStatusUpdated(statusFor(copy, code, copy.type, 0));
    if (more)
        startNextFileTransfer();
}

// Takes in a progress or end report from the camera. KFTP_ERROR_NONE is progress, and any other
// code is an end, good or bad. The record is updated and copied under the lock; writing the file
// into place, signaling and finishing happen after it is released.
void CameraImpl::fileTransferUpdated(const std::string& uuid, int error, int type, int percent, int64_t size,
                                     bool emitStatus)
{
    generic_file_transfer_info copy;
    bool mayFinish = false;
    std::unique_ptr<RetrievedFile> file;
    int64_t room = -1;
    {
        std::lock_guard<std::recursive_mutex> queue(m_queueLock);
        generic_file_transfer_info* record = findByUuid(uuid);
        if (!record) {
            log8(
                true,
                "ERROR: Unable to handle file transfer update. Unable to find file transfer with UUID \"%s\"",
                uuid.c_str());
            return;
        }
        // A transfer already ended here (it stalled) changes no more, whatever the camera says later.
        if (ended(record->state))
            return;
        record->cameraDone = error != KFTP_ERROR_NONE;
        bool const tethered = m_hasCameraInfo && m_cameraInterface == 2;
        // A tethered retrieval needs both sides: if the camera says complete while the stream is
        // still bringing the file, only cameraDone is noted and the transfer stays in progress.
        mayFinish = error != KFTP_ERROR_NONE && (!tethered || record->streamDone);
        copy = *record;
        if (type == KFTP_TYPE_RETRIEVE && mayFinish && m_retrievedUuid == uuid) {
            // Taking the file out of the member makes this call its sole owner, so commit can run
            // without the queue lock. A stored room of 0 stood for unchecked and is passed on as
            // -1, unknown.
            file = std::move(m_retrievedFile);
            room = m_retrievedRoom > 0 ? m_retrievedRoom : -1;
        }
    }
    bool const tethered = m_hasCameraInfo && m_cameraInterface == 2;
    int result = error;
    std::string reason = error > KFTP_ERROR_COMPLETE ? cameraErrorReason(error, copy) : std::string();
    // A completed retrieval whose file cannot be put in place did not reach this computer: it ends in
    // error, and its last report says so.
    if (type == KFTP_TYPE_RETRIEVE && mayFinish && error == KFTP_ERROR_COMPLETE && !tethered &&
        (!file || !file->commit(size))) {
        reason = writeReason(copy, file.get(), size);
        log8(true, "ERROR: Unable to write file \"%s\" (%s)", copy.localPath.c_str(), reason.c_str());
        // The camera's code was complete, so a code of our own replaces it. With no file at all,
        // as when it was never opened for this UUID, the result is that it cannot be created.
        result = file && file->noSpace() ? KFTP_ERROR_NOT_ENOUGH_SPACE : KFTP_ERROR_CANNOT_CREATE;
    }
    // Here the camera refused the file because it exceeds the room stated with the request. The
    // general text is replaced by one that names the folder, the size and the room.
    if (type == KFTP_TYPE_RETRIEVE && mayFinish && error == KFTP_ERROR_NOT_ENOUGH_SPACE && !tethered) {
        reason =
            MediaHelpers::notEnoughSpace(QFileInfo(QString::fromStdString(copy.localPath)).absolutePath(),
                                         size, QString::fromStdString(copy.fileName), room)
                .toStdString();
        log8(true, "ERROR: %s", reason.c_str());
    }
    file.reset(); // what did not reach its place goes
    // Goes out before the transfer is finalized, because that may start the next one, which
    // recounts m_finishedCount and would shift the total in this report.
    if (emitStatus)
        m_camera.kftpTransferStatusUpdated(statusFor(copy, result, type, percent));
    if (type == KFTP_TYPE_RETRIEVE && mayFinish) {
        finalizeFileTransfer(uuid, KFTP_TYPE_RETRIEVE, result, reason);
    } else if (type == KFTP_TYPE_STORE && error != KFTP_ERROR_NONE) {
        finalizeFileTransfer(uuid, KFTP_TYPE_STORE, error, reason);
    }
}

// Gives a transfer its final state, releases what it held and starts the next one. An unknown UUID
// is ignored. The type decides how the code is read: 0 after an abort means canceled, while a send
// or retrieval has to say complete to count as a success.
void CameraImpl::finalizeFileTransfer(const std::string& uuid, int type, int error, const std::string& reason)
{
    std::unique_lock<std::recursive_mutex> queue(m_queueLock);
    generic_file_transfer_info* record = findByUuid(uuid);
    if (!record)
        return;
    generic_file_transfer_state_t state = TRANSFER_ERROR;
    if (type == KFTP_TYPE_STORE || type == KFTP_TYPE_RETRIEVE) {
        state = error == KFTP_ERROR_COMPLETE ? TRANSFER_COMPLETE : TRANSFER_ERROR;
    } else if (type == KFTP_TYPE_STORE_ABORTED || type == KFTP_TYPE_RETRIEVE_ABORTED) {
        // The camera did not carry out the abort, so the transfer and its buffers stay as they
        // are.
        if (error != KFTP_ERROR_NONE)
            return;
        state = TRANSFER_CANCELED;
    }
    // The send has ended: the library no longer reads its data.
    m_sendBuffers.erase(uuid);
    if (m_retrievedUuid == uuid)
        m_retrievedFile.reset();
    // Comes after the buffers are released on purpose: endInError ends a send but leaves its data
    // to the library until the camera's answer brings it here.
    if (ended(record->state))
        return; // a second end report of one transfer changes nothing
    record->state = state;
    if (state == TRANSFER_ERROR)
        record->reason = reason.empty() ? cameraErrorReason(error, *record) : reason;
    m_camera.kftpTransferStateUpdated(*record);
    bool const more = anyActive();
    // Released first, because startNextFileTransfer takes the connection lock before the queue
    // lock, and holding this one would reverse that order.
    queue.unlock();
    if (more)
        startNextFileTransfer();
}

// Ends the waiting transfers as well as the running one when the connection is gone. The final
// statuses are collected in reports for the caller to send instead of being signaled here. With
// the maps emptied, answers to earlier deletes and listings no longer match anything.
void CameraImpl::closeTransfers(std::vector<kftp_transfer_status_info_t>& reports)
{
    m_pendingOverwrite = -1;
    m_retrievedFile.reset();
    m_directoryPaths.clear();
    m_directorySent.clear();
    m_deletePaths.clear();
    for (generic_file_transfer_info& t : m_transfers) {
        if (t.state != TRANSFER_PENDING && t.state != TRANSFER_IN_PROGRESS)
            continue;
        t.reason = "the connection to the camera was lost";
        log8(true, "ERROR: File transfer of \"%s\" ended: %s", t.cameraPath.c_str(), t.reason.c_str());
        t.state = TRANSFER_ERROR;
        m_camera.kftpTransferStateUpdated(t);
        reports.push_back(statusFor(t, KFTP_ERROR_GENERIC, t.type, 0));
    }
}

// Removes the ended records and keeps the others in their order. Listeners get the new queue only
// if something was removed.
void CameraImpl::dropEndedTransfers()
{
    mvn_mutex_lock(0);
    {
        std::lock_guard<std::recursive_mutex> queue(m_queueLock);
        auto const endedAt =
            std::remove_if(m_transfers.begin(), m_transfers.end(),
                           [](const generic_file_transfer_info& t) { return ended(t.state); });
        if (endedAt != m_transfers.end()) {
            m_transfers.erase(endedAt, m_transfers.end());
            // This is an index into the queue, and erasing shifts the records behind it, so the
            // old value could point at another transfer. The finished count goes to 0 because the
            // records it counted are gone.
            m_pendingOverwrite = -1;
            m_finishedCount = 0;
            m_camera.kftpTransferQueueUpdated(m_transfers);
        }
    }
    mvn_mutex_unlock(0);
}

// Ends the running transfer once the camera has been silent for the whole timeout. The decision is
// made under the queue lock, but endInError is called after its release, as it takes the
// connection lock.
void CameraImpl::checkStalledTransfer()
{
    std::string uuid;
    std::string reason;
    {
        std::lock_guard<std::recursive_mutex> queue(m_queueLock);
        generic_file_transfer_info* record = findInProgress();
        // A take holding the stream keeps the camera from pushing: that wait is no silence.
        if (record && m_streamHeld && record->type == KFTP_TYPE_RETRIEVE)
            m_lastTransferActivity = std::chrono::steady_clock::now();
        auto const silent = std::chrono::steady_clock::now() - m_lastTransferActivity;
        // With the default of 30 s, 29.9 s of silence passes and exactly 30 s ends the transfer.
        // The messages cut the timeout to whole seconds, so 1500 ms is shown as 1 s.
        if (!record || silent < m_transferStallTimeout.load())
            return;
        uuid = record->uuid;
        long long const seconds =
            std::chrono::duration_cast<std::chrono::seconds>(m_transferStallTimeout.load()).count();
        // A tethered file the camera says it has sent that did not come whole through the stream.
        reason = record->cameraDone && record->type == KFTP_TYPE_RETRIEVE
                     ? "the camera said it was sent, but it did not come whole through the stream"
                     : "nothing came from the camera for " + std::to_string(seconds) + " s";
        log8(true, "ERROR: File transfer \"%s\" of \"%s\" received nothing for %lld s and is ended",
             record->uuid.c_str(), record->cameraPath.c_str(), seconds);
    }
    endInError(uuid, reason);
}

// Gives up on listings that have waited as long as the stall timeout. They are taken out of both
// maps under the lock and reported after it is released, so a listener may ask for another listing
// straight away. The reason travels in the place of the listing text.
void CameraImpl::expireListings()
{
    std::vector<std::pair<std::string, std::string>> expired; // UUID, folder
    auto const timeout = m_transferStallTimeout.load();
    {
        std::lock_guard<std::recursive_mutex> queue(m_queueLock);
        auto const now = std::chrono::steady_clock::now();
        for (auto it = m_directorySent.begin(); it != m_directorySent.end();) {
            if (now - it->second < timeout) {
                ++it;
                continue;
            }
            auto const path = m_directoryPaths.find(it->first);
            if (path != m_directoryPaths.end()) {
                expired.emplace_back(it->first, path->second);
                m_directoryPaths.erase(path);
            }
            it = m_directorySent.erase(it);
        }
    }
    long long const seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    std::string const why = "the camera did not answer within " + std::to_string(seconds) + " s";
    for (const auto& [uuid, path] : expired) {
        log8(true, "ERROR: The listing of \"%s\" (UUID \"%s\") failed: %s", path.c_str(), uuid.c_str(),
             why.c_str());
        m_camera.kftpListUpdated(uuid, path, why, KFTP_ERROR_GENERIC);
    }
}

// Ends a running transfer from this side, without waiting for the camera to agree. The steps keep
// their order: state and reason first, then the abort request, the status, and last the next
// transfer.
void CameraImpl::endInError(const std::string& uuid, const std::string& reason)
{
    generic_file_transfer_info copy;
    bool more = false;
    {
        std::lock_guard<std::recursive_mutex> queue(m_queueLock);
        generic_file_transfer_info* record = findByUuid(uuid);
        // Checked again because the caller has let go of the lock since it chose this UUID; the
        // transfer may have completed in between and then keeps its result.
        if (!record || record->state != TRANSFER_IN_PROGRESS)
            return;
        // It ends here before the camera is asked to stop, so that the camera's answer to the abort, which
        // the connection's thread may take in at once, finds it ended and leaves it in error.
        record->state = TRANSFER_ERROR;
        record->reason = reason;
        m_camera.kftpTransferStateUpdated(*record);
        copy = *record;
        more = anyActive();
        if (m_retrievedUuid == copy.uuid)
            m_retrievedFile.reset();
    }
    log8(true, "ERROR: File transfer of \"%s\" ended: %s", copy.cameraPath.c_str(), reason.c_str());
    // The library's own transfer (and a send's data) goes with the camera's answer or with the connection.
    {
        std::lock_guard<std::recursive_mutex> connection(m_connectionLock);
        if (connected()) {
            mvn_mutex_lock(0);
            sendAbortRequest(copy.uuid);
            mvn_mutex_unlock(0);
        }
    }
    // Built from the copy, since the record in the queue may have been removed once the lock was
    // released.
    m_camera.kftpTransferStatusUpdated(statusFor(copy, KFTP_ERROR_GENERIC, copy.type, 0));
    if (more)
        startNextFileTransfer();
}

} // namespace K7QStreamServer
