#pragma once
// One control session with one camera over the camera-control protocol on TCP. Signals fire on the
// session's own threads; listeners that touch widgets hand the work to their thread.
#include "camera/stream/CameraRecords.h"

#include <boost/signals2/signal.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace K7QStreamServer {

class CameraImpl;

class Camera
{
public:
    // The camera's record-format codes, passed through unchanged.
    enum VideoFormat : int
    {
    };

    Camera(const std::string& clientName, const std::string& clientVersion, int port);
    Camera(const std::string& clientName, const std::string& clientVersion, const std::string& cameraIP,
           int port);
    virtual ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    boost::signals2::signal<void(bool)> busyChanged;
    boost::signals2::signal<void(bool)> connectionStateChanged;
    // A try of a connect procedure failed: its number, the procedure's tries in all, and why in words.
    boost::signals2::signal<void(int, int, const std::string&)> connectTryFailed;
    boost::signals2::signal<void(const std::string&, int, int, const std::string&)> intValueChanged;
    boost::signals2::signal<void(const std::string&, unsigned, unsigned, const std::string&)>
        uintValueChanged;
    boost::signals2::signal<void(const std::string&, std::multimap<int, ListEntry>&)> listValueChanged;
    boost::signals2::signal<void(const std::string&, const std::string&)> stringValueChanged;
    boost::signals2::signal<void(const std::string&, bool)> enabledStateChanged;
    boost::signals2::signal<void(const std::string&)> transferOutputPathChanged;
    boost::signals2::signal<void(const kftp_transfer_status_info_t&)> kftpTransferStatusUpdated;
    boost::signals2::signal<void(const std::string&, const std::string&, kftp_error_t, kftp_type_t)>
        kftpAbortStatusUpdated;
    boost::signals2::signal<void(const std::string&, const std::string&, kftp_error_t)>
        kftpDeleteStatusUpdated;
    // UUID, folder, listing text, error: a failed listing's text says why where the session knows it.
    boost::signals2::signal<void(const std::string&, const std::string&, const std::string&, kftp_error_t)>
        kftpListUpdated;
    boost::signals2::signal<void(const std::vector<generic_file_transfer_info>&)> kftpTransferQueueUpdated;
    boost::signals2::signal<void(const generic_file_transfer_info&)> kftpTransferStateUpdated;

    // Connection.
    void connect();
    // Also ends a running connect procedure after its current try.
    void disconnect();
    void enableAutoReconnect(bool on);
    // Why the last connect procedure's last try failed, in words; empty after a success.
    std::string connectFailure() const;
    bool isConnected() const;
    bool tetheredQueriesAnswered() const;
    bool isTetherSupported() const;
    bool cameraSupportsStreaming(std::string& reason);
    int connectionInterface() const;
    void setCameraIP(const std::string& address);
    const std::string& cameraIP() const;
    // The address the control connection reached, empty while not connected.
    std::string remoteAddress() const;
    void setServerIP();
    void setOutputDirectory(const std::string& folder);
    void setStreamingEnabled(int on);
    void setRecordFormat(VideoFormat format);

    // Parameters by their symbolic names.
    void getValue(const std::string& name);
    void getList(const std::string& name);
    void setIntValue(const std::string& name, int value);
    void setUIntValue(const std::string& name, unsigned value);
    void setStringValue(const std::string& name, const std::string& value);
    bool supportsCommand(const std::string& name);
    std::string getCommandName(const std::string& name);
    std::string getCommandLabel(const std::string& name);

    // File transfers.
    void queueFileTransfers(const std::vector<kftp_queued_transfer_info_t>& requests);
    void startFileTransfers();
    void cancelFileTransfer(const generic_file_transfer_info& transfer);
    void clearFileTransferQueue();
    bool allQueuedFileTransfersComplete();
    // A copy of the queue as it stands.
    std::vector<generic_file_transfer_info> fileTransfers() const;
    // A running send or retrieval that hears nothing for this long ends in error (30 s by default).
    void setFileTransferStallTimeout(std::chrono::milliseconds timeout);
    bool deleteFile(const std::string& cameraPath);
    bool getKFTPList(const std::string& cameraPath);
    // The stream side's reports on the tethered retrieval in progress.
    void activeTetheredFileTransferUpdated(kftp_error_t error, kftp_type_t type, int percent);
    void handleActiveTetheredFileTransferAbort();
    void abortActiveTetheredFileTransfer();
    // The tethered retrieval in progress, whose file the stream brings; false when none runs.
    bool activeTetheredRetrieval(generic_file_transfer_info& out) const;
    // The stream side's reports on the tethered retrieval of that UUID: its progress and end, its cancel,
    // and its failure with why (it ends in error at once and the camera is asked to stop). A report for a
    // retrieval that is no longer in progress changes nothing.
    void tetheredFileTransferUpdated(const std::string& uuid, kftp_error_t error, int percent);
    void tetheredFileTransferCanceled(const std::string& uuid);
    void tetheredFileTransferFailed(const std::string& uuid, const std::string& reason);
    // The camera has one stream: while a take holds it (the stream server says so), tethered retrievals
    // wait in the queue, and the one under way does not count the take's time as silence. Letting it go
    // starts the next pending transfer.
    void holdTetheredRetrievals(bool held);
    bool tetheredRetrievalsHeld() const;

private:
    friend class CameraImpl;
    bool doConnect();
    bool qlm2DoConnect();

    std::unique_ptr<CameraImpl> m_impl;
};

} // namespace K7QStreamServer
