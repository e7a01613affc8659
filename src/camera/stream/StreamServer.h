// Receives one camera's UDP stream: acknowledges and orders its packets, records clips through the clip
// writer, feeds the preview decoder and takes the files the camera pushes through the file-transfer sink.
#pragma once

#include "camera/stream/PerFrameMetadata.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <list>
#include <memory>
#include <stdexcept>
#include <string>

namespace ZarnImageProcessing {
class CpuMemoryPool;
}

namespace K7QStreamServer {

class Camera;

class StreamException : public std::runtime_error
{
public:
    explicit StreamException(const std::string& message) : std::runtime_error(message) {}
};

class StreamServer
{
public:
    // Port 0 takes an ephemeral port (see port()).
    StreamServer(ZarnImageProcessing::CpuMemoryPool* pool, boost::shared_ptr<Camera> camera, int port);
    ~StreamServer();
    StreamServer(const StreamServer&) = delete;
    StreamServer& operator=(const StreamServer&) = delete;

    void start();
    void stop();
    // False when the port could not be bound; such a server receives nothing until listen() succeeds.
    bool isListening() const;
    // Tries the bind again (another program may have let the port go) and starts receiving; true when the
    // server listens. A stopped server does not bind again.
    bool listen();
    // Why the server does not listen, as logged; empty while it listens.
    std::string listenError() const;
    int port() const;

    void startRecord();
    void stopRecord();
    void streamingEnded();
    void setRecordMode(int mode);
    void setClipPerBurstEnabled(bool on);
    void setOutputPath(const std::string& path);
    std::string outputPath() const;
    void setKftpUUID(const std::string& uuid);
    std::list<std::string> getRecordedFileList();
    // Why the clip writer ended the last recording early, as the user is told; empty when it gave no
    // reason (the stream stopped) or nothing ended early since the last startRecord.
    std::string lastAbortReason() const;
    // Whether that was for lack of space in the output folder.
    bool lastAbortForLackOfSpace() const;
    // False, with the reason, while the output folder lacks the free space a new clip needs.
    bool hasRoomToRecord(std::string& reason) const;
    // The blocks the camera reported as dropped in the clip closed last.
    unsigned long long lastClipDroppedFrames() const;

    void setAutoPreviewEnabled(bool enabled);
    void setPreviewEnabled(bool enabled);
    bool isAutoPreviewEnabled() const;
    bool isPreviewEnabled() const;
    // A new stream begins: the preview prepares its decode settings again before the next frame.
    void newStream();
    void streamSupportsTmxDecoding(bool supported);
    void setCamerasCreative3DLUTName(const std::string& name);

    // Pixel buffer, its size in bytes, width, height, lens values, rgb (false: 4-byte ARGB pixels). The
    // callback runs on the preview decoder's thread.
    using DecoderCallback = boost::function<void(boost::shared_ptr<void>, unsigned long, unsigned long,
                                                 unsigned long, boost::shared_ptr<PerFrameMetadata>, bool)>;
    boost::signals2::connection connectDecoder(const DecoderCallback& callback);

    boost::signals2::connection connectOnAbortRecord(const boost::function<void()>& callback);
    boost::signals2::connection connectOnRecordFinished(const boost::function<void()>& callback);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace K7QStreamServer
