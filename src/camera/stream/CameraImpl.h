#pragma once
// The session's transport and bookkeeping: one IO service and TCP socket, the IO thread, the connect
// threads, the space-information thread, the protocol connection and the file-transfer queue.
#include "camera/protocol/mvn_types.h"
#include "camera/stream/Camera.h"
#include "camera/stream/RetrievedFile.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace K7QStreamServer {

// Logger's flush bit (level words of the session's messages).
inline constexpr int kFlush = 0x40000000;

class CameraImpl
{
public:
    CameraImpl(Camera& camera, const std::string& clientName, const std::string& clientVersion,
               const std::string& cameraIP, int port);
    ~CameraImpl();
    // Ends every thread of the session; the connect threads still reach the session while it runs.
    void shutdown();

    using Socket = boost::asio::ip::tcp::socket;

    // Connection (CameraImpl.cpp).
    void run();
    void doRun();
    void handleConnect(const std::shared_ptr<Socket>& socket, const boost::system::error_code& error);
    void handleRead(const std::shared_ptr<Socket>& socket, const boost::system::error_code& error,
                    size_t bytes);
    void sendCommand(const std::string& text);
    void doWrite(const std::string& text);
    void handleWrite(const std::shared_ptr<Socket>& socket, const boost::system::error_code& error);
    void postClose();
    void doClose();
    void spaceInfoThread();
    void sendSpaceInfo();
    void setCameraIPAddress(const std::string& address);
    void startConnectThread();
    void deleteConnection();
    // Sleeps up to `ms` milliseconds; false when the session is being destroyed or the connect stopped.
    bool pause(int ms);
    // Polls every 50 ms for up to 4.5 s; false on timeout or destruction.
    template <typename Ready> bool waitFor(Ready ready);

    bool connected() const { return m_connection && m_protocolState == MVN_STATE_CONNECTED; }
    bool tetherReady() const
    {
        return connected() && m_tetherSupportedAnswered && m_tetherOnInterfaceAnswered;
    }
    // The protocol id of a name, under the connection lock.
    uint32_t idOf(const std::string& name) const;

    static std::string getDisplayableCommand(const std::string& text);
    static void logTetherInfo(int levelWord, const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Callbacks of the library (CameraParameterTraffic.cpp, CameraFileTransfers.cpp).
    static int sendDataToCameraCallback(const char* bytes, size_t length, void* user);
    static void cameraCurrentIntData(const void* record, void* user);
    static void cameraCurrentUIntData(const void* record, void* user);
    static void cameraCurrentListData(const void* record, void* user);
    static void cameraCurrentHistData(const void* record, void* user);
    static void cameraCurrentStringData(const void* record, void* user);
    static void cameraCurrentClipList(const void* record, void* user);
    static void cameraCurrentTagData(const void* record, void* user);
    static void cameraCurrentStatusData(const void* record, void* user);
    static void cameraCurrentStateData(const mvn_state_data_t* record, void* user);
    static void cameraCurrentKFTPData(const void* record, void* user);
    void onCurrentIntReceived(const std::string& name, int value);
    void onCurrentStringReceived(const std::string& name, const std::string& value);

    // File transfers (CameraFileTransfers.cpp).
    void queueFileTransfer(const kftp_queued_transfer_info_t& request);
    void startNextFileTransfer();
    // A transfer ended in error keeps the reason given, or the camera's code in words.
    void finalizeFileTransfer(const std::string& uuid, int type, int error, const std::string& reason = {});
    // `size`: a completed retrieval's size, or the size that did not fit its disk.
    void fileTransferUpdated(const std::string& uuid, int error, int type, int percent, int64_t size,
                             bool emitStatus);
    void cancelFileTransfer(const generic_file_transfer_info& transfer);
    // Asks the camera to stop a running transfer; the caller holds the connection lock and the library's
    // mutex.
    void sendAbortRequest(const std::string& uuid);
    bool deleteFile(const std::string& cameraPath);
    bool getKFTPList(const std::string& cameraPath);
    // The connection has gone: every pending or running record ends in error and stays in the queue, so its
    // row shows how it ended until the queue is cleared; requests without a record are dropped. Under the
    // queue lock; the status reports to fire once it is released are added to `reports`.
    void closeTransfers(std::vector<kftp_transfer_status_info_t>& reports);
    // The camera is back (its connected state, on the IO thread): the rows that ended with an earlier
    // connection go.
    void dropEndedTransfers();
    // Ends the running send or retrieval in error when it heard nothing for the stall time-out.
    void checkStalledTransfer();
    // Ends each listing the camera has not answered within the stall time-out, as failed, with why in its
    // listing text.
    void expireListings();
    // Ends the transfer of that UUID in error with the reason, if it is in progress, and asks the camera to
    // stop it; the next pending one starts.
    void endInError(const std::string& uuid, const std::string& reason);
    bool anyActive() const;
    generic_file_transfer_info* findByUuid(const std::string& uuid);
    generic_file_transfer_info* findInProgress();
    kftp_transfer_status_info_t statusFor(const generic_file_transfer_info& record, int error, int type,
                                          int percent) const;
    // A piece of the running retrieval: written to its file; a piece that cannot be written ends it.
    void retrievedPiece(const std::string& uuid, const unsigned char* data, int64_t size, int64_t total);

    Camera& m_camera;
    int m_port;
    // Read by the IO and space threads, written by callers.
    mutable std::mutex m_textMutex;
    std::string m_cameraIP;
    std::string m_outputDirectory;

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_ioEnded{true};
    std::thread m_spaceThread;
    std::mutex m_spaceMutex;
    std::condition_variable m_spaceWake;

    // Replaced with each IO thread, so that handlers of an earlier one never run on the next socket.
    std::unique_ptr<boost::asio::io_context> m_io;
    std::shared_ptr<boost::asio::ip::tcp::resolver> m_resolver;
    std::shared_ptr<Socket> m_socket;
    std::thread m_ioThread;
    std::array<char, 4096> m_receiveBuffer{};
    std::deque<std::string> m_writes; // IO thread only; the front one is being written

    mvn_camera_connection_info_t m_info{};
    mvn_camera_connection_t* m_connection = nullptr;
    std::thread::id m_processingThread; // the thread inside mvn_process_data, if any

    std::atomic<int> m_protocolState{0};
    std::atomic<bool> m_hasCameraInfo{false};
    std::atomic<int> m_cameraInterface{0};
    std::atomic<bool> m_tetherSupported{false};
    std::atomic<bool> m_tetherSupportedAnswered{false};
    std::atomic<bool> m_tetherOnInterface{false};
    std::atomic<bool> m_tetherOnInterfaceAnswered{false};
    std::atomic<bool> m_streaming{false};
    std::atomic<bool> m_connectError{false};
    std::atomic<bool> m_transportUp{false}; // the current socket has connected
    // This attempt's peer sent bytes, and whether any of them spoke the camera protocol: a peer that
    // answers in something else is no camera this program speaks to.
    std::atomic<bool> m_peerAnswered{false};
    std::atomic<bool> m_protocolHeard{false};

    mutable std::recursive_mutex m_queueLock;
    mutable std::recursive_mutex m_connectionLock;
    std::string m_remoteAddress; // the connected peer, under the connection lock

    std::atomic<bool> m_autoReconnect{false};
    std::atomic<int> m_reconnectCount{0};

    struct ConnectThread
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex m_connectMutex;
    std::list<ConnectThread> m_connectThreads; // at most one runs
    std::mutex m_runMutex;                     // one IO thread at a time
    std::atomic<bool> m_stopIo{false};         // the running IO thread must not restart its transport
    std::atomic<bool> m_closing{false};        // the session is being destroyed
    std::atomic<bool> m_connectStopped{false}; // the user let the running connect procedure go

    // Why the last try failed, in words for the window (under the text mutex).
    std::string m_connectFailure;
    void setConnectFailure(const std::string& why);

    int m_pendingOverwrite = -1; // index into m_transfers
    std::vector<generic_file_transfer_info> m_transfers;
    int m_finishedCount = 0;
    std::map<std::string, std::string> m_directoryPaths;
    // When each listing was asked for, by its UUID: one the camera never answers ends after the stall
    // time-out, so that a walk of the camera's folders always ends.
    std::map<std::string, std::chrono::steady_clock::time_point> m_directorySent;
    std::map<std::string, std::string> m_deletePaths;
    // When the running transfer last started or heard from the camera or the stream side.
    std::chrono::steady_clock::time_point m_lastTransferActivity{};
    // A take holds the camera's stream: tethered retrievals wait (under the queue lock).
    bool m_streamHeld = false;
    std::atomic<std::chrono::milliseconds> m_transferStallTimeout{std::chrono::seconds(30)};
    // The data of each running send, by UUID; the library reads it until the send ends.
    std::map<std::string, std::vector<unsigned char>> m_sendBuffers;
    // The file of the running retrieval over this connection, by its UUID; dropped, with what it holds,
    // when the retrieval ends without it being whole.
    std::string m_retrievedUuid;
    std::unique_ptr<RetrievedFile> m_retrievedFile;
    int64_t m_retrievedRoom = 0; // bytes free on its disk when it was asked for; 0 unknown

    std::string m_clientName;
    std::string m_clientVersion;
};

template <typename Ready> bool CameraImpl::waitFor(Ready ready)
{
    // A monotonic clock: a change of the wall clock must not cut or stretch the wait.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(4500);
    while (!ready()) {
        if (m_closing || m_connectStopped || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace K7QStreamServer
