/*
 * Keeps a TCP link to one camera and layers an mvn library connection on it. An IO thread runs the
 * loop in doRun, which resolves, connects and serves the socket until it closes, and may then try
 * again. Received bytes go from handleRead into mvn_process_data; bytes the library wants sent
 * come back through sendDataToCameraCallback and are queued for the IO thread. m_connectionLock
 * guards the socket, m_io and the library connection, and is recursive because closing and
 * callbacks enter it again. A companion thread reports disk space and checks transfers while doRun
 * lives. shutdown joins the threads in an order that lets none start again.
 */
#include "camera/stream/CameraImpl.h"

#include "camera/protocol/host/mvn_hooks.h"
#include "camera/protocol/mvn_api.h"
#include "core/Logger.h"
#include "core/PooledWork.h"
#include "core/ThreadName.h"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <sys/statvfs.h>

#include <cstdio>

namespace K7QStreamServer {

namespace {

// ORed into a level word by logTetherInfo, so it must stay clear of the bits that callers pass.
constexpr int kCommunication = 0x10000;
// Restarts after the first attempt: with m_reconnectCount at 0 the loop in doRun passes its test
// at 0, 1, 2 and 3 and stops at 4, which makes five attempts.
constexpr int kTransportRestarts = 4;

} // namespace

CameraImpl::CameraImpl(Camera& camera, const std::string& clientName, const std::string& clientVersion,
                       const std::string& cameraIP, int port)
    : m_camera(camera), m_port(port), m_cameraIP(cameraIP), m_io(std::make_unique<boost::asio::io_context>()),
      m_clientName(clientName), m_clientVersion(clientVersion)
{
    // setupCamera: the record is filled once; the library copies it.
    m_info.client_name = m_clientName.c_str();
    // These pointers lead into the member strings rather than the constructor's arguments, so they
    // stay valid after the caller's strings are gone.
    m_info.client_version = m_clientVersion.c_str();
    m_info.client_info = "";
    // Each entry pairs a static function with this object; the pointer comes back as the user
    // argument and is cast back to CameraImpl there.
    m_info.send_data = {&CameraImpl::sendDataToCameraCallback, this};
    m_info.callbacks[MVN_CB_CUR_INT] = {&CameraImpl::cameraCurrentIntData, this};
    m_info.callbacks[MVN_CB_CUR_UINT] = {&CameraImpl::cameraCurrentUIntData, this};
    m_info.callbacks[MVN_CB_CUR_LIST] = {&CameraImpl::cameraCurrentListData, this};
    m_info.callbacks[MVN_CB_CUR_HIST] = {&CameraImpl::cameraCurrentHistData, this};
    m_info.callbacks[MVN_CB_CUR_STR] = {&CameraImpl::cameraCurrentStringData, this};
    m_info.callbacks[MVN_CB_CUR_CLIP_LIST] = {&CameraImpl::cameraCurrentClipList, this};
    m_info.callbacks[MVN_CB_CUR_TAG_INFO] = {&CameraImpl::cameraCurrentTagData, this};
    m_info.callbacks[MVN_CB_CUR_STATUS] = {&CameraImpl::cameraCurrentStatusData, this};
    m_info.callbacks[MVN_CB_KFTP_STATUS] = {&CameraImpl::cameraCurrentKFTPData, this};
    m_info.state_changed = {&CameraImpl::cameraCurrentStateData, this};
    // The slots capture a bare this, so they must be disconnected before the object goes; shutdown
    // does that.
    m_camera.intValueChanged.connect([this](const std::string& name, int current, int, const std::string&) {
        onCurrentIntReceived(name, current);
    });
    m_camera.stringValueChanged.connect(
        [this](const std::string& name, const std::string& value) { onCurrentStringReceived(name, value); });
}

CameraImpl::~CameraImpl()
{
    shutdown();
}

void CameraImpl::shutdown()
{
    // The exchange lets one caller through, so the destructor may follow an explicit shutdown
    // without harm. The caller must not be a connect thread or the IO thread, because both are
    // joined below.
    if (m_closing.exchange(true))
        return;
    // No restart, no new attempt, and every wait of a running connect procedure ends now.
    m_autoReconnect = false;
    {
        std::lock_guard<std::mutex> guard(m_connectMutex);
        for (ConnectThread& c : m_connectThreads)
            if (c.thread.joinable())
                c.thread.join();
        m_connectThreads.clear();
    }
    {
        // run() tests m_closing under this same mutex: either it sees the flag and starts nothing,
        // or its new thread is already in m_ioThread and is joined here.
        std::lock_guard<std::mutex> guard(m_runMutex);
        // Set before stop(), since doRun reads it once the IO run returns and would otherwise go
        // round for another attempt.
        m_stopIo = true;
        m_io->stop();
        if (m_ioThread.joinable())
            m_ioThread.join();
    }
    // Needed besides doClose, which returns early on a closed socket and so would leave behind a
    // connection that was kept during a callback.
    deleteConnection();
    doClose();
    // Comes after doClose so that its closing reports still reach the listeners. From here on no
    // slot can be called into this object.
    m_camera.busyChanged.disconnect_all_slots();
    m_camera.connectionStateChanged.disconnect_all_slots();
    m_camera.connectTryFailed.disconnect_all_slots();
    m_camera.intValueChanged.disconnect_all_slots();
    m_camera.uintValueChanged.disconnect_all_slots();
    m_camera.listValueChanged.disconnect_all_slots();
    m_camera.stringValueChanged.disconnect_all_slots();
    m_camera.enabledStateChanged.disconnect_all_slots();
    m_camera.transferOutputPathChanged.disconnect_all_slots();
    m_camera.kftpTransferStatusUpdated.disconnect_all_slots();
    m_camera.kftpAbortStatusUpdated.disconnect_all_slots();
    m_camera.kftpDeleteStatusUpdated.disconnect_all_slots();
    m_camera.kftpListUpdated.disconnect_all_slots();
    m_camera.kftpTransferQueueUpdated.disconnect_all_slots();
    m_camera.kftpTransferStateUpdated.disconnect_all_slots();
    std::lock_guard<std::recursive_mutex> guard(m_connectionLock);
    // Socket and resolver refer to m_io, so they are released while it still exists.
    m_socket.reset();
    m_resolver.reset();
}

void CameraImpl::startConnectThread()
{
    if (m_closing)
        return;
    std::lock_guard<std::mutex> guard(m_connectMutex);
    // A listener of an ended attempt's reports may ask from that attempt's own thread: it is joined later.
    for (auto it = m_connectThreads.begin(); it != m_connectThreads.end();) {
        // A thread cannot join itself, so an ended attempt that asks from its own thread keeps its
        // entry until a later call removes it.
        if (*it->done && it->thread.get_id() != std::this_thread::get_id()) {
            it->thread.join();
            it = m_connectThreads.erase(it);
        } else {
            ++it;
        }
    }
    // Two procedures would take the transport from each other at every attempt.
    if (std::any_of(m_connectThreads.begin(), m_connectThreads.end(),
                    [](const ConnectThread& c) { return !*c.done; })) {
        Logger::Instance().log(8, "Not connecting: a connection attempt is already in progress.");
        return;
    }
    // Shared between the list entry and the thread, so the flag stays valid for both whichever
    // goes first.
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_connectStopped = false;
    setConnectFailure(std::string());
    // The attempt counts as ended before its reports go out: a connect asked for once the display says
    // the attempt failed must start a new one, not meet this thread still finishing.
    m_connectThreads.push_back({std::thread([this, done] {
                                    bool up = false;
                                    if (!PooledWork::ranWhole([&] { up = m_camera.doConnect(); }))
                                        PooledWork::ranWhole([this] {
                                            Logger::Instance().log(
                                                3, "Error connecting to camera: not enough memory");
                                            setConnectFailure("not enough memory");
                                        });
                                    *done = true;
                                    m_camera.connectionStateChanged(up);
                                    m_camera.busyChanged(false);
                                }),
                                done});
}

// Waits in slices of 20 ms so that closing or a stopped connect is noticed quickly. True means the
// wait ran its course: pause(50) sleeps about three slices and returns after some 60 ms. False
// tells the caller to give up.
bool CameraImpl::pause(int ms)
{
    auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (m_closing || m_connectStopped)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !m_closing && !m_connectStopped;
}

// The id is looked up in the current connection, so m_connection must stay put during the call;
// sendSpaceInfo holds m_connectionLock around it.
uint32_t CameraImpl::idOf(const std::string& name) const
{
    return mvn_get_id(m_connection, name.c_str());
}

// doRun copies the address at the start of each attempt, so a change takes effect at the next
// attempt and leaves a running connection alone.
void CameraImpl::setCameraIPAddress(const std::string& address)
{
    Logger::Instance().log(11, "Camera IP set to: %s", address.c_str());
    std::lock_guard<std::mutex> guard(m_textMutex);
    m_cameraIP = address;
}

void CameraImpl::setConnectFailure(const std::string& why)
{
    std::lock_guard<std::mutex> guard(m_textMutex);
    m_connectFailure = why;
}

// Clears the pointer under the lock, so a second call finds null and does nothing. The library
// mutex is taken after m_connectionLock, the same order as in handleConnect and doClose.
void CameraImpl::deleteConnection()
{
    std::lock_guard<std::recursive_mutex> guard(m_connectionLock);
    if (!m_connection)
        return;
    {
        MvnMutexGuard library(0);
        mvn_delete_camera_connection(m_connection);
    }
    m_connection = nullptr;
}

// Starts a fresh transport run and returns at once; the result shows up later through signals and
// m_connectError. m_runMutex keeps two callers from replacing the IO thread together.
void CameraImpl::run()
{
    std::lock_guard<std::mutex> runGuard(m_runMutex);
    if (m_closing)
        return;
    Logger::Instance().log(8, "Connecting...");
    m_tetherSupported = false;
    m_tetherSupportedAnswered = false;
    m_tetherOnInterface = false;
    m_tetherOnInterfaceAnswered = false;
    // Never two IO threads on one socket: the earlier one stops before the next starts.
    m_stopIo = true;
    // Makes the earlier run return even with operations pending; without it the join below could
    // wait for as long as the camera stays connected.
    m_io->stop();
    if (m_ioThread.joinable())
        m_ioThread.join();
    {
        std::lock_guard<std::recursive_mutex> guard(m_connectionLock);
        doClose();
        m_socket.reset();
        m_resolver.reset();
        m_writes.clear();
        // The old context is replaced after its thread has been joined and the socket and resolver
        // built on it are released. The lock keeps sendCommand and postClose from posting to a
        // context that is being destroyed.
        m_io = std::make_unique<boost::asio::io_context>();
    }
    m_stopIo = false;
    m_ioThread = std::thread([this] { doRun(); });
}

void CameraImpl::doRun()
{
    VOS::thread_setname("Camera Communication Thread");
    bool ownsSpaceThread = false;
    if (!m_running) {
        m_running = true;
        // Holds the space thread idle until an IO run really begins.
        m_ioEnded = true;
        m_spaceThread = std::thread([this] { spaceInfoThread(); });
        ownsSpaceThread = true;
    }
    do {
        Logger::Instance().log(8, "Connect Attempt: %d", m_reconnectCount.load());
        m_connectError = false;
        // A context that has stopped or run out of work returns from run() at once until it is
        // restarted, so each pass of the loop needs this.
        m_io->restart();
        std::string host;
        {
            std::lock_guard<std::mutex> guard(m_textMutex);
            host = m_cameraIP;
        }
        std::shared_ptr<Socket> socket;
        boost::asio::ip::tcp::resolver::results_type endpoints;
        boost::system::error_code error;
        {
            std::lock_guard<std::recursive_mutex> guard(m_connectionLock);
            // A new socket object for each attempt gives it an identity: handlers carry their own
            // shared pointer, which keeps the socket alive, and compare it with m_socket to
            // recognise that they belong to an earlier attempt.
            m_socket = std::make_shared<Socket>(*m_io);
            m_resolver = std::make_shared<boost::asio::ip::tcp::resolver>(*m_io);
            m_writes.clear();
            socket = m_socket;
            endpoints = m_resolver->resolve(host, std::to_string(m_port),
                                            boost::asio::ip::resolver_base::address_configured, error);
        }
        if (error) {
            // An address that cannot be resolved counts as a failed transport run.
            Logger::Instance().log(3, "Error connecting to camera: %s", error.message().c_str());
            setConnectFailure(error.message());
            m_connectError = true;
        } else {
            // Must be started before the context runs, because run() returns as soon as there is
            // no work. From then on the pending read keeps it running, and closing the socket lets
            // it end.
            boost::asio::async_connect(
                *socket, endpoints,
                [this, socket](const boost::system::error_code& e, const boost::asio::ip::tcp::endpoint&) {
                    handleConnect(socket, e);
                });
            Logger::Instance().log(11, "Camera IO Service Starting.");
            m_ioEnded = false;
            // A handler that finds no memory ends the connection as a lost one, and the next attempt follows.
            if (!PooledWork::ranWhole([&] { m_io->run(error); }))
                PooledWork::ranWhole([this] {
                    Logger::Instance().log(3, "Error connecting to camera: not enough memory");
                    setConnectFailure("not enough memory");
                    m_connectError = true;
                    doClose();
                });
            m_ioEnded = true;
            Logger::Instance().log(11 | kFlush, "Camera IO Service Ending.");
        }
    } while (!m_stopIo && !m_closing && m_autoReconnect && m_reconnectCount++ < kTransportRestarts);
    if (ownsSpaceThread) {
        {
            // Changing the flag under the mutex the waiter holds while testing it prevents a
            // missed wake-up, which would delay the join by up to a second.
            std::lock_guard<std::mutex> guard(m_spaceMutex);
            m_running = false;
        }
        m_spaceWake.notify_all();
        m_spaceThread.join();
    }
}

void CameraImpl::handleConnect(const std::shared_ptr<Socket>& socket, const boost::system::error_code& error)
{
    if (error) {
        Logger::Instance().log(3, "Error connecting to camera: %s", error.message().c_str());
        setConnectFailure(error.message());
        m_connectError = true;
        return;
    }
    // The first read can be started before the library connection exists, because its handler runs
    // on this same IO thread and so not before this function returns.
    socket->async_read_some(
        boost::asio::buffer(m_receiveBuffer),
        [this, socket](const boost::system::error_code& e, size_t n) { handleRead(socket, e, n); });
    std::lock_guard<std::recursive_mutex> guard(m_connectionLock);
    if (socket != m_socket)
        return;
    // A connection left over from a close inside a library callback is removed here, before the
    // new one takes its place.
    if (m_connection)
        deleteConnection();
    boost::system::error_code peerError;
    const auto peer = socket->remote_endpoint(peerError);
    m_remoteAddress = peerError ? std::string() : peer.address().to_string();
    // Marks that there is something to report as lost; doClose clears it and sends the signal at
    // most once per completed connect.
    m_transportUp = true;
    MvnMutexGuard library(0);
    m_connection = mvn_create_camera_connection(&m_info);
}

void CameraImpl::handleRead(const std::shared_ptr<Socket>& socket, const boost::system::error_code& error,
                            size_t bytes)
{
    std::lock_guard<std::recursive_mutex> guard(m_connectionLock);
    if (socket != m_socket)
        return;
    if (error) {
        if (m_connection)
            Logger::Instance().log(3, "Error reading data from camera: %s", error.message().c_str());
        // Posted rather than called, so the close runs as a handler of its own after this one has
        // returned.
        postClose();
        return;
    }
    std::string const text(m_receiveBuffer.data(), bytes);
    if (bytes > 0)
        m_peerAnswered = true;
    if (text.find("RECTLFR") != std::string::npos || text.find("RECTLINT") != std::string::npos ||
        text.find("RECPOST") != std::string::npos)
        Logger::Instance().log(11 | kFlush, "Received MVN Message: %s", text.c_str());
    // Tells doClose that the library is at work on this thread, so a listener that closes the link
    // from a callback does not delete the connection still in use.
    m_processingThread = std::this_thread::get_id();
    mvn_process_data(m_connection, text.data(), text.size());
    m_processingThread = std::thread::id();
    // A listener may have closed the socket from inside the callbacks.
    if (socket == m_socket && socket->is_open())
        socket->async_read_some(
            boost::asio::buffer(m_receiveBuffer),
            [this, socket](const boost::system::error_code& e, size_t n) { handleRead(socket, e, n); });
}

// Called by the library with bytes for the camera. Zero means the text was queued, not that it was
// sent; a later write error closes the link through handleWrite. A closed socket gives 8.
int CameraImpl::sendDataToCameraCallback(const char* bytes, size_t length, void* user)
{
    auto* d = static_cast<CameraImpl*>(user);
    std::string const text(bytes, length);
    std::string const shown = getDisplayableCommand(text);
    std::lock_guard<std::recursive_mutex> guard(d->m_connectionLock);
    if (!d->m_socket || !d->m_socket->is_open()) {
        Logger::Instance().log(11 | kFlush,
                               "Unable to send |%s|, %d bytes to the camera.  The socket is closed.",
                               shown.c_str(), int(length));
        return 8;
    }
    logTetherInfo(11 | kFlush, "Sending |%s|, %d bytes to the camera.", shown.c_str(), int(length));
    d->sendCommand(text);
    return 0;
}

// May be called from other threads: the text is copied into the handler, and the queue is then
// touched on the IO thread. The lock is for m_io, which run() replaces.
void CameraImpl::sendCommand(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> guard(m_connectionLock);
    boost::asio::post(*m_io, [this, text] { doWrite(text); });
}

void CameraImpl::doWrite(const std::string& text)
{
    std::shared_ptr<Socket> const socket = m_socket;
    if (!socket)
        return;
    // The queue owns the bytes, and the front entry must stay until its write completes. With A
    // being written, B and C just wait behind it; overlapping writes could mix their bytes on the
    // stream.
    m_writes.push_back(text);
    if (m_writes.size() > 1)
        return; // the running write starts the next when it completes
    boost::asio::async_write(
        *socket, boost::asio::buffer(m_writes.front()),
        [this, socket](const boost::system::error_code& e, size_t) { handleWrite(socket, e); });
}

void CameraImpl::handleWrite(const std::shared_ptr<Socket>& socket, const boost::system::error_code& error)
{
    if (socket != m_socket)
        return;
    if (error) {
        Logger::Instance().log(3, "Error writing command to camera: %s", error.message().c_str());
        // What is still queued belongs to the failed stream and is dropped, not carried over to
        // the next connection.
        m_writes.clear();
        postClose();
        return;
    }
    if (!m_writes.empty())
        m_writes.pop_front();
    if (!m_writes.empty())
        boost::asio::async_write(
            *socket, boost::asio::buffer(m_writes.front()),
            [this, socket](const boost::system::error_code& e, size_t) { handleWrite(socket, e); });
}

void CameraImpl::postClose()
{
    std::lock_guard<std::recursive_mutex> guard(m_connectionLock);
    boost::asio::post(*m_io, [this] { doClose(); });
}

// Closes the link and reports the loss; on a socket already closed it does nothing. The signals go
// out with m_connectionLock held, so a listener may call back in on this thread, while other
// threads wait for it.
void CameraImpl::doClose()
{
    std::lock_guard<std::recursive_mutex> guard(m_connectionLock);
    if (!m_socket || !m_socket->is_open())
        return;
    boost::system::error_code ignored;
    m_socket->close(ignored);
    // A socket whose connect never completed was never up.
    if (m_transportUp.exchange(false))
        m_camera.connectionStateChanged(false);
    m_protocolState = 0;
    // Every transfer the camera took with it ends in error and says so.
    std::vector<kftp_transfer_status_info_t> lost;
    // A copy of the queue, so the signal at the end can run without m_queueLock.
    std::vector<generic_file_transfer_info> ended;
    {
        MvnMutexGuard library(0);
        std::lock_guard<std::recursive_mutex> queue(m_queueLock);
        closeTransfers(lost);
        ended = m_transfers;
    }
    // Sent after the library and queue locks are released, so that listeners do not run while
    // holding them.
    for (const kftp_transfer_status_info_t& status : lost)
        m_camera.kftpTransferStatusUpdated(status);
    if (m_processingThread != std::this_thread::get_id())
        deleteConnection();
    {
        // The library no longer holds any send data.
        std::lock_guard<std::recursive_mutex> queue(m_queueLock);
        // If the connection was kept because its callback is still running, the library may still
        // refer to these buffers, so they stay.
        if (!m_connection)
            m_sendBuffers.clear();
    }
    m_camera.kftpTransferQueueUpdated(ended);
}

// Wakes about once a second. After an IO run begins, six passes only count up; from the seventh
// on, space is sent on every pass until the run ends and resets the count. The mutex is dropped
// around the work so that doRun can clear m_running meanwhile.
void CameraImpl::spaceInfoThread()
{
    int ticks = 0;
    std::unique_lock<std::mutex> lock(m_spaceMutex);
    while (m_running) {
        if (m_ioEnded) {
            ticks = 0;
        } else if (ticks < 6) {
            ++ticks;
        } else {
            lock.unlock();
            sendSpaceInfo();
            lock.lock();
            if (!m_running)
                break;
        }
        if (!m_ioEnded) {
            lock.unlock();
            checkStalledTransfer();
            expireListings();
            lock.lock();
            if (!m_running)
                break;
        }
        m_spaceWake.wait_for(lock, std::chrono::seconds(1), [this] { return !m_running; });
    }
}

// Sends total and remaining space in MiB, or zeros if no folder is set or statvfs fails. The file
// system is asked before m_connectionLock is taken, so a slow disk does not hold up the
// connection.
void CameraImpl::sendSpaceInfo()
{
    uint32_t total = 0;
    uint32_t remaining = 0;
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(m_textMutex);
        folder = m_outputDirectory;
    }
    struct statvfs info
    {
    };
    if (!folder.empty() && ::statvfs(folder.c_str(), &info) == 0) {
        // Block counts are in units of f_frsize, with f_bsize standing in when that is zero.
        // Widening to 64 bits avoids overflow: 25,000,000 blocks of 4096 bytes give 97656 MiB.
        uint64_t const unit = info.f_frsize ? info.f_frsize : info.f_bsize;
        total = uint32_t(uint64_t(info.f_blocks) * unit / 1048576u);
        remaining = uint32_t(uint64_t(info.f_bavail) * unit / 1048576u);
    }
    std::lock_guard<std::recursive_mutex> guard(m_connectionLock);
    if (m_connection && m_running && !m_ioEnded) {
        mvn_set_uint(m_connection, idOf("MVN_PARAM_TETHERED_SERVER_SPACE_TOTAL"), total);
        // Tested again because the IO run can end between the two calls; m_ioEnded is not changed
        // under m_connectionLock.
        if (m_running && !m_ioEnded)
            mvn_set_uint(m_connection, idOf("MVN_PARAM_TETHERED_SERVER_SPACE_REMAINING"), remaining);
    }
}

std::string CameraImpl::getDisplayableCommand(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // The signed comparison also catches bytes from 0x80 up, which are negative here. A line
        // feed becomes <0xa>, and 0xE9 is sign-extended to <0xffffffe9>, 12 characters that fit in
        // the buffer.
        if (static_cast<signed char>(c) < 32) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "<0x%x>", unsigned(int(static_cast<signed char>(c))));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// Takes printf-style arguments and hands them on as a list, so the format must match the arguments
// exactly.
void CameraImpl::logTetherInfo(int levelWord, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Logger::Instance().logList(levelWord | kCommunication, format, args);
    va_end(args);
}

} // namespace K7QStreamServer
