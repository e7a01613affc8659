#include "camera/stream/Camera.h"

#include "camera/protocol/host/mvn_hooks.h"
#include "camera/protocol/mvn_api.h"
#include "camera/stream/CameraImpl.h"
#include "core/Logger.h"

namespace K7QStreamServer {

namespace {

constexpr int kAttempts = 6;

} // namespace

Camera::Camera(const std::string& clientName, const std::string& clientVersion, int port)
    : Camera(clientName, clientVersion, std::string(), port)
{
}

Camera::Camera(const std::string& clientName, const std::string& clientVersion, const std::string& cameraIP,
               int port)
    : m_impl(std::make_unique<CameraImpl>(*this, clientName, clientVersion, cameraIP, port))
{
}

Camera::~Camera()
{
    m_impl->shutdown();
    m_impl.reset();
}

void Camera::connect()
{
    m_impl->startConnectThread();
}

bool Camera::doConnect()
{
    busyChanged(true);
    m_impl->m_reconnectCount = 0;
    int attempts = 0;
    while (attempts < kAttempts && !m_impl->m_closing && !m_impl->m_connectStopped) {
        ++attempts;
        if (qlm2DoConnect())
            break;
        if (m_impl->m_connectStopped)
            break;
        std::string why = connectFailure();
        if (why.empty()) {
            why = m_impl->m_peerAnswered && !m_impl->m_protocolHeard
                      ? "what answered at " + std::string(cameraIP()) + " (port " +
                            std::to_string(m_impl->m_port) + ") is not a camera this program speaks to"
                      : "the camera did not answer. Ensure \"Enable External Control\" is set on the camera";
            m_impl->setConnectFailure(why);
        }
        connectTryFailed(attempts, kAttempts, why);
        if (attempts < kAttempts && !m_impl->pause(1000))
            break;
    }
    if (isConnected())
        m_impl->setConnectFailure(std::string());
    if (isConnected())
        Logger::Instance().log(8, "Successfully connected to the camera on QLM2 try %d.", attempts);
    else
        Logger::Instance().log(8, "Failed to connect to the camera after %d tries.", attempts);
    return tetheredQueriesAnswered();
}

bool Camera::qlm2DoConnect()
{
    CameraImpl& d = *m_impl;
    bool const remembered = d.m_autoReconnect;
    d.m_autoReconnect = true;
    Logger::Instance().log(11, "Attempting to connect to camera...");
    d.m_peerAnswered = false;
    d.m_protocolHeard = false;
    // Each try says why it failed: a version the camera reports replaces a guess from an earlier try.
    d.setConnectFailure(std::string());
    d.run();
    // A peer that answered in something else is named as the window names it, not as a camera that is slow.
    auto const notACamera = [&] {
        return d.m_peerAnswered && !d.m_protocolHeard
                   ? "What answered at " + std::string(cameraIP()) + " (port " + std::to_string(d.m_port) +
                         ") is not a camera this program speaks to."
                   : std::string();
    };
    // A peer that answered but is no camera is named as the window names it; otherwise the camera's error
    // or timeout.
    auto const failed = [&](char const* error, char const* timeout) {
        d.postClose();
        std::string const other = notACamera();
        if (!other.empty())
            Logger::Instance().log(1 | kFlush, "%s", other.c_str());
        else
            Logger::Instance().log(1 | kFlush, "%s", d.m_connectError ? error : timeout);
    };
    if (!d.waitFor([&] { return d.m_protocolState == MVN_STATE_CONNECTED; }))
        failed("Error initializing while connecting to camera.  Ensure \"Enable External Control\" is set on "
               "the camera.",
               "Timeout while initially connecting to camera.  Ensure \"Enable External Control\" is set on "
               "the camera.");
    setIntValue("MVN_PARAM_PRIMARY_STORAGE", 1);
    setIntValue("MVN_PARAM_TETHERED_SERVER_STATE", 0);
    for (const char* name :
         {"MVN_PARAM_TETHERING_SUPPORTED", "MVN_PARAM_TETHERING_SUPPORTED_ON_THIS_INTERFACE",
          "MVN_PARAM_PRIMARY_STORAGE", "MVN_PARAM_MEDIA_FORMAT_CAMERA_ID", "MVN_PARAM_MEDIA_FORMAT_REEL_NO",
          "MVN_PARAM_MEDIA_FORMAT_CAMERA_POS", "MVN_PARAM_CAMERA_FIRMWARE_VERSION",
          "MVN_PARAM_CAMERA_FIRMWARE_SVN_REVISION"})
        getValue(name);
    if (!d.waitFor([&] { return tetheredQueriesAnswered(); }))
        failed("Error while connecting to camera.  Ensure \"Enable External Control\" is set on the camera.",
               "Timeout while connecting to camera.  Ensure \"Enable External Control\" is set on the camera.");
    // The destructor has turned reconnection off for good.
    if (!d.m_closing)
        d.m_autoReconnect = remembered;
    return tetheredQueriesAnswered();
}

void Camera::disconnect()
{
    CameraImpl& d = *m_impl;
    Logger::Instance().log(11 | kFlush, "Disconnecting from camera...");
    d.m_connectStopped = true;
    std::lock_guard<std::recursive_mutex> guard(d.m_connectionLock);
    if (d.m_streaming && d.m_connection)
        mvn_set_int(d.m_connection, mvn_get_id(d.m_connection, "MVN_PARAM_RECORD_STATE"), 0);
    // Inside mvn_process_data the connection is still in use; the posted close deletes it.
    if (d.m_processingThread != std::this_thread::get_id())
        d.deleteConnection();
    // A camera let go stays let go: automatic reconnection is for a link that was lost. The next
    // connect clears this.
    d.m_stopIo = true;
    d.postClose();
}

void Camera::enableAutoReconnect(bool on)
{
    if (!m_impl->m_closing)
        m_impl->m_autoReconnect = on;
}

std::string Camera::connectFailure() const
{
    std::lock_guard<std::mutex> guard(m_impl->m_textMutex);
    return m_impl->m_connectFailure;
}

bool Camera::isConnected() const
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->m_connectionLock);
    return m_impl->connected();
}

bool Camera::tetheredQueriesAnswered() const
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->m_connectionLock);
    return m_impl->tetherReady();
}

bool Camera::isTetherSupported() const
{
    return tetheredQueriesAnswered();
}

bool Camera::cameraSupportsStreaming(std::string& reason)
{
    if (!tetheredQueriesAnswered()) {
        reason = "Camera not connected";
        return false;
    }
    if (!m_impl->m_tetherSupported) {
        reason = "Tethering is not supported by this camera.";
        return false;
    }
    if (!m_impl->m_tetherOnInterface) {
        reason = "Tethering is only supported on the camera's Gig-E port";
        return false;
    }
    reason.clear();
    return true;
}

int Camera::connectionInterface() const
{
    return m_impl->m_hasCameraInfo ? m_impl->m_cameraInterface.load() : 0;
}

std::string Camera::remoteAddress() const
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->m_connectionLock);
    return m_impl->m_transportUp ? m_impl->m_remoteAddress : std::string();
}

void Camera::setCameraIP(const std::string& address)
{
    m_impl->setCameraIPAddress(address);
}

const std::string& Camera::cameraIP() const
{
    std::lock_guard<std::mutex> guard(m_impl->m_textMutex);
    return m_impl->m_cameraIP;
}

void Camera::setServerIP()
{
    CameraImpl& d = *m_impl;
    std::lock_guard<std::recursive_mutex> guard(d.m_connectionLock);
    if (!d.tetherReady() || !d.m_socket)
        return;
    boost::system::error_code error;
    auto const local = d.m_socket->local_endpoint(error);
    if (error)
        return;
    std::string const address = local.address().to_string();
    mvn_set_str(d.m_connection, mvn_get_id(d.m_connection, "MVN_PARAM_TETHERED_SERVER_ADDRESS"),
                address.c_str());
}

void Camera::setOutputDirectory(const std::string& folder)
{
    {
        std::lock_guard<std::mutex> guard(m_impl->m_textMutex);
        m_impl->m_outputDirectory = folder;
    }
    if (tetheredQueriesAnswered())
        m_impl->sendSpaceInfo();
}

void Camera::setStreamingEnabled(int on)
{
    m_impl->m_streaming = on != 0;
}

void Camera::setRecordFormat(VideoFormat format)
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->m_connectionLock);
    if (m_impl->tetherReady())
        mvn_set_int(m_impl->m_connection, m_impl->idOf("MVN_PARAM_RECORD_FORMAT"), int(format));
}

void Camera::getValue(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->m_connectionLock);
    if (m_impl->connected())
        mvn_get(m_impl->m_connection, m_impl->idOf(name));
}

void Camera::getList(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->m_connectionLock);
    if (m_impl->connected())
        mvn_get_list(m_impl->m_connection, m_impl->idOf(name));
}

void Camera::setIntValue(const std::string& name, int value)
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->m_connectionLock);
    if (m_impl->connected())
        mvn_set_int(m_impl->m_connection, m_impl->idOf(name), value);
}

void Camera::setUIntValue(const std::string& name, unsigned value)
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->m_connectionLock);
    if (m_impl->connected())
        mvn_set_uint(m_impl->m_connection, m_impl->idOf(name), value);
}

void Camera::setStringValue(const std::string& name, const std::string& value)
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->m_connectionLock);
    if (m_impl->connected())
        mvn_set_str(m_impl->m_connection, m_impl->idOf(name), value.c_str());
}

bool Camera::supportsCommand(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->m_connectionLock);
    if (!m_impl->connected())
        return false;
    return mvn_get_is_supported(m_impl->m_connection, m_impl->idOf(name), nullptr) != 0;
}

std::string Camera::getCommandName(const std::string& name)
{
    const char* text = mvn_get_name(nullptr, mvn_get_id(nullptr, name.c_str()));
    return text ? text : std::string();
}

std::string Camera::getCommandLabel(const std::string& name)
{
    // The table's own label; labels built for a connection come with the library's label functions.
    uint32_t const id = mvn_get_id(nullptr, name.c_str());
    if (id >= MVN_PARAM_COUNT || !mvn_param_def[id].label)
        return std::string();
    return mvn_param_def[id].label;
}

void Camera::queueFileTransfers(const std::vector<kftp_queued_transfer_info_t>& requests)
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->m_queueLock);
    for (const kftp_queued_transfer_info_t& request : requests)
        m_impl->queueFileTransfer(request);
    kftpTransferQueueUpdated(m_impl->m_transfers);
}

void Camera::startFileTransfers()
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_impl->m_queueLock);
        if (m_impl->findInProgress())
            return;
    }
    m_impl->startNextFileTransfer();
}

void Camera::cancelFileTransfer(const generic_file_transfer_info& transfer)
{
    m_impl->cancelFileTransfer(transfer);
}

void Camera::clearFileTransferQueue()
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->m_queueLock);
    if (m_impl->anyActive())
        return;
    m_impl->m_transfers.clear();
    m_impl->m_pendingOverwrite = -1;
    m_impl->m_finishedCount = 0;
    kftpTransferQueueUpdated(m_impl->m_transfers);
}

void Camera::setFileTransferStallTimeout(std::chrono::milliseconds timeout)
{
    m_impl->m_transferStallTimeout = timeout;
}

bool Camera::allQueuedFileTransfersComplete()
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->m_queueLock);
    return !m_impl->anyActive();
}

std::vector<generic_file_transfer_info> Camera::fileTransfers() const
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->m_queueLock);
    return m_impl->m_transfers;
}

bool Camera::deleteFile(const std::string& cameraPath)
{
    return m_impl->deleteFile(cameraPath);
}

bool Camera::getKFTPList(const std::string& cameraPath)
{
    return m_impl->getKFTPList(cameraPath);
}

namespace {

std::string inProgressUuid(CameraImpl& d)
{
    std::lock_guard<std::recursive_mutex> guard(d.m_queueLock);
    generic_file_transfer_info* record = d.findInProgress();
    return record ? record->uuid : std::string();
}

} // namespace

void Camera::activeTetheredFileTransferUpdated(kftp_error_t error, kftp_type_t, int percent)
{
    if (!tetheredQueriesAnswered())
        return;
    std::string const uuid = inProgressUuid(*m_impl);
    if (uuid.empty()) {
        Logger::Instance().log(8 | kFlush,
                               "ERROR: Unable to handle file transfer update. Unable to find active "
                               "tethered file transfer.");
        return;
    }
    tetheredFileTransferUpdated(uuid, error, percent);
}

void Camera::handleActiveTetheredFileTransferAbort()
{
    std::string const uuid = inProgressUuid(*m_impl);
    if (!uuid.empty())
        tetheredFileTransferCanceled(uuid);
}

void Camera::abortActiveTetheredFileTransfer()
{
    std::string const uuid = inProgressUuid(*m_impl);
    if (!uuid.empty())
        tetheredFileTransferFailed(uuid, "the file could not be received through the stream");
}

bool Camera::activeTetheredRetrieval(generic_file_transfer_info& out) const
{
    CameraImpl& d = *m_impl;
    if (!d.m_hasCameraInfo || d.m_cameraInterface != 2)
        return false;
    std::lock_guard<std::recursive_mutex> guard(d.m_queueLock);
    generic_file_transfer_info* record = d.findInProgress();
    if (!record || record->type != KFTP_TYPE_RETRIEVE)
        return false;
    out = *record;
    return true;
}

void Camera::tetheredFileTransferUpdated(const std::string& uuid, kftp_error_t error, int percent)
{
    CameraImpl& d = *m_impl;
    if (!tetheredQueriesAnswered())
        return;
    generic_file_transfer_info copy;
    {
        std::lock_guard<std::recursive_mutex> guard(d.m_queueLock);
        generic_file_transfer_info* record = d.findByUuid(uuid);
        if (!record || record->state != TRANSFER_IN_PROGRESS) {
            Logger::Instance().log(8 | kFlush,
                                   "ERROR: Unable to handle file transfer update. The tethered file transfer "
                                   "\"%s\" is not in progress.",
                                   uuid.c_str());
            return;
        }
        record->streamDone = error != KFTP_ERROR_NONE;
        d.m_lastTransferActivity = std::chrono::steady_clock::now();
        copy = *record;
    }
    kftpTransferStatusUpdated(d.statusFor(copy, error, KFTP_TYPE_RETRIEVE, percent));
    if (copy.cameraDone && error != KFTP_ERROR_NONE)
        d.finalizeFileTransfer(copy.uuid, KFTP_TYPE_RETRIEVE, error);
}

void Camera::tetheredFileTransferCanceled(const std::string& uuid)
{
    m_impl->finalizeFileTransfer(uuid, KFTP_TYPE_RETRIEVE_ABORTED, KFTP_ERROR_NONE);
}

void Camera::tetheredFileTransferFailed(const std::string& uuid, const std::string& reason)
{
    if (!tetheredQueriesAnswered())
        return;
    m_impl->endInError(uuid, reason);
}

void Camera::holdTetheredRetrievals(bool held)
{
    CameraImpl& d = *m_impl;
    bool waiting = false;
    {
        std::lock_guard<std::recursive_mutex> guard(d.m_queueLock);
        if (d.m_streamHeld == held)
            return;
        waiting = d.anyActive() && !d.findInProgress();
        d.m_streamHeld = held;
        // The wait for the take was no silence of the retrieval under way.
        d.m_lastTransferActivity = std::chrono::steady_clock::now();
    }
    if (held) {
        Logger::Instance().log(10, "Tethered retrievals wait while a take records through the stream");
        return;
    }
    Logger::Instance().log(10, "The take has ended: tethered retrievals go on");
    if (waiting && isConnected())
        d.startNextFileTransfer();
}

bool Camera::tetheredRetrievalsHeld() const
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->m_queueLock);
    return m_impl->m_streamHeld;
}

} // namespace K7QStreamServer
