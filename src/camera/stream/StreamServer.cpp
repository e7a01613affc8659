/*
 * Receives the camera's UDP stream on one thread and turns it into recorded clips, pushed files
 * and preview frames. A start packet sets the stream type and ends the current sink; data packets
 * are put in serial order and go to the push's sink, or by block kind to the clip writer and the
 * decoder sink. startRecord and stopRecord set flags that the next file header acts on.
 * packetMutex guards sink and packet state; session calls made while it is held are queued in
 * afterPacket and run once it is released.
 */
#include "camera/stream/StreamServer.h"

#include "camera/stream/Camera.h"
#include "camera/stream/GenericFile.h"
#include "camera/stream/K7QDecoderSink.h"
#include "camera/stream/K7QFile.h"
#include "camera/stream/K7QFilenameProvider.h"
#include "camera/stream/RTSData.h"
#include "camera/stream/RetrievedFile.h"
#include "core/Logger.h"
#include "core/ThreadName.h"
#include "core/ThreadPriority.h"
#include "imaging/core/JobQueue.h"

#include <boost/asio/error.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/system/system_error.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

namespace K7QStreamServer {

namespace fs = boost::filesystem;
using boost::asio::ip::udp;

namespace {

// A datagram is a 12-byte header followed by the payload: 12 + 1024 = 1036.
constexpr size_t kPacketSize = 1036;
constexpr size_t kPayloadSize = 1024;
// Room for sixteen payloads. It is also a multiple of 4096, so a kept header padded by pad4k still
// ends inside the buffer.
constexpr size_t kHeaderBufferSize = 16384;
// A clip whose camera has gone quiet this long is closed as it stands.
constexpr auto kStreamSilence = std::chrono::seconds(5);

uint32_t readBe32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The serials are big-endian, while the sizes in a file start and the fragment CRC are
// little-endian, hence both kinds of reader.
uint32_t readLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int64_t readLe64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return int64_t(v);
}

// Rounds up to a multiple of 4096: 1 gives 4096, 4096 stays, 4097 gives 8192, and 0 stays 0.
unsigned long pad4k(unsigned long n)
{
    return (n + 4095ul) & ~4095ul;
}

// The job itself does nothing: the queue's worth lies in the reference it holds. Letting that go
// off the receive thread lets a sink finish its writes without delaying packets.
void doAutoDeleteSharedPtrInThreadJob(const boost::shared_ptr<K7QSink>&, int) {}

// Why a pushed file is not the one the retrieval in progress asked for, in words; empty when it is.
std::string pushRefusal(const generic_file_transfer_info& transfer, const std::string& pushedName,
                        int64_t pushedSize, bool compressed)
{
    if (pushedName != transfer.fileName)
        return "the camera sent \"" + pushedName + "\" in its place";
    if (transfer.statedSize < 0)
        return "the camera did not state its size";
    if (compressed)
        return "the camera sent it compressed, which was not asked for";
    if (pushedSize != transfer.statedSize)
        return "the camera sent " + std::to_string(pushedSize) + " bytes of the " +
               std::to_string(transfer.statedSize) + " it stated";
    // A file the disk cannot take is refused before any of it is written, as a pull is.
    const int64_t room = retrievalRoom(transfer.localPath);
    // An unknown room (-1) does not refuse the push; a full disk then shows up when the file is
    // written.
    if (room >= 0 && pushedSize > room)
        return retrievalWriteFailure(transfer.localPath, pushedName, ENOSPC, pushedSize, room);
    return {};
}

} // namespace

// Lock order where two are held: packetMutex, then pathMutex. Methods that use currentSink without
// locking expect their caller to hold packetMutex, which is not recursive.
class StreamServer::Impl
{
public:
    // Only in Normal is a packet's payload processed. In the other two states packets are dropped
    // until the expected serial arrives.
    enum RecordState
    {
        Normal,
        MissingPackets,
        DuplicatePackets,
    };

    Impl(ZarnImageProcessing::CpuMemoryPool* pool, boost::shared_ptr<Camera> camera, int port);
    ~Impl();

    void run();
    void close();
    // Binds the stream port; false (and `listenError` says why) when another program holds it.
    bool bind();
    void streamingEnded();
    // The clip writer's reason, when it gave one, is kept for the window (lastAbortReason).
    void onSinkAbort(K7QSink::Status status);
    void onSinkAbort(K7QSink::Status status, const std::string& reason, bool lackOfSpace);
    void setAbortReason(const std::string& reason, bool lackOfSpace);
    std::list<std::string> recordedFileList();

    ZarnImageProcessing::CpuMemoryPool* pool;
    boost::shared_ptr<Camera> camera;
    boost::shared_ptr<K7QDecoderSink> decoderSink;
    // Set by startRecord, on the caller's thread, and met by the next file header, which opens the
    // clip. It is also set again here to start the next clip of a burst recording.
    std::atomic<bool> recordRequest{false};
    // Has precedence over recordRequest in fileHeader. A sink's abort sets it too, so a failed
    // take is closed in the same way as a stopped one.
    std::atomic<bool> stopRequest{false};
    boost::asio::io_context io;
    // Null when binding failed, which run takes as a reason not to start the thread.
    std::shared_ptr<udp::socket> socket;
    // Filled in by each receive. fromCamera checks it and reply sends to it, so it must stay
    // unchanged until the packet has been handled.
    udp::endpoint sender;
    boost::asio::steady_timer silenceTimer{io};
    boost::thread thread;
    // close holds this while it joins the io thread, so code running on that thread must not take
    // it or both would wait forever.
    std::mutex ioMutex;
    std::atomic<bool> listening{false};
    std::atomic<bool> closed{false}; // stopped for good: no later bind
    int requestedPort = 0;
    int boundPort = 0;
    std::string listenError;  // in words for the window, under ioMutex
    std::string listenLogged; // the last failure logged

    // One buffer serves all receives, so the next receive is started only when the current
    // datagram is finished with.
    uint8_t receiveBuffer[kPacketSize] = {};
    size_t received = 0;
    // reply fills in byte 7, the kind, and bytes 8 to 11, the serial; the others stay as they are
    // here.
    uint8_t replyBuffer[12] = {'Z', 'R', 'N', 'F', 0, 0, 0, 0, 0, 0, 0, 0};
    uint32_t serial = 0;
    RecordState recordState = Normal;
    // One past the last accepted serial. processFilePacket takes the serial of the packet in hand
    // as this minus one.
    uint32_t expectedSerial = 0;

    boost::signals2::signal<void()> recordAborted;
    boost::signals2::signal<void()> recordFinished;

    // A K7QFile while a take is written, a GenericFile while a file is pushed, or empty. The
    // dynamic casts throughout tell the two apart.
    boost::shared_ptr<K7QSink> currentSink;
    // Says the same as openTake() but without packetMutex, for updateStreamHold and onSilence,
    // which check it unlocked.
    std::atomic<bool> clipOpen{false};
    // The camera's stream-end block came after the open clip's last frame: a file it pushes now closes
    // the clip instead of cutting it. Under the packet mutex.
    bool streamEndSeen = false;
    // Written by handleReceive and read by onSilence, both on the io thread, so it needs no lock.
    std::chrono::steady_clock::time_point lastDatagram{};

    mutable std::mutex pathMutex;
    std::string outputPath;   // where takes go: the folder the user chose
    std::string transferPath; // where the files of the camera's retrievals go
    std::string abortReason; // under pathMutex
    std::atomic<bool> abortForSpace{false};
    K7QFilenameProvider filenameProvider;

    // True from a file header until the next recognised block: the payloads between them continue
    // that header and are kept in headerBuffer.
    bool headerCollect = false;
    std::vector<uint8_t> headerBuffer = std::vector<uint8_t>(kHeaderBufferSize);
    unsigned long headerLength = 0;

    // 0 and 1 are recording streams, 2 is a file for a retrieval, 3 a 3D LUT, -1 none. It is
    // atomic because a sink's report may change it without packetMutex.
    std::atomic<int> streamType{-1};
    // The serial just before the current fragment's first packet, from which a fragment with a bad
    // CRC is asked for again.
    uint32_t fragmentStartSerial = 0;
    // While true, data packets are dropped unanswered; the next accepted start clears it.
    std::atomic<bool> transferEnded{false};
    // The retrieval whose push has the stream; empty for a 3D LUT, which belongs to none.
    std::string kftpUuid;
    // Set once the current push's sink is retired, so that its last reports change nothing.
    std::shared_ptr<std::atomic<bool>> pushSuperseded;

    std::mutex packetMutex;
    // Whether the session was told that a take holds the stream; under holdMutex, which orders the tellings.
    std::mutex holdMutex;
    bool holdTold = false;
    // The streaming run ended before the camera met the record request: the request no longer holds the
    // stream (it stays, as the next file header may still meet it).
    std::atomic<bool> requestHoldEnded{false};
    // Work that must run once the packet mutex is released: session calls and signals.
    std::vector<std::function<void()>> afterPacket;

    GenericFileWriteQueue fileWriteQueue;
    K7QFileWriteQueue clipWriteQueue;
    ZarnImageProcessing::JobQueue<boost::shared_ptr<K7QSink>> completionQueue;

    std::list<std::string> recordedClips;
    std::atomic<bool> clipPerBurst{false};
    std::atomic<int> recordMode{0};
    std::atomic<bool> autoPreview{true};
    std::atomic<unsigned long long> lastClipDropped{0};
    std::atomic<bool> preview{false};

    RTSData rtsData;
    bool rtsCollect = false;
    // Grows with each 3D LUT pushed, is handed to every new clip, and is emptied by
    // streamingEnded, which deletes the files.
    std::vector<fs::path> lutPaths;
    std::unique_ptr<UuidGenerator> uuidGenerator;

    std::vector<boost::signals2::scoped_connection> sessionConnections;

private:
    void receive();
    void handleReceive(const boost::system::error_code& error, size_t bytes);
    bool fromCamera() const;
    void handleStart();
    void qualifyPacket();
    int parseBlockHeader(const uint8_t* payload) const;
    void processPacket();
    void processFilePacket(const uint8_t* payload);
    void dispatchBlock(uint8_t* payload);
    void fileHeader(uint8_t* payload);
    void continuation(uint8_t* payload);
    void bothSinks(K7QSink::Status (K7QSink::*op)(char*, unsigned long), uint8_t* payload);
    void newClipWriter();
    void retireSink();
    // Ends and retires the current sink; the UUID of a push it broke off, whose retrieval has not had its
    // file, or empty.
    std::string endCurrentSink();
    // A push broken off for another start, unless that start goes on with its own retrieval.
    void failBrokenOffPush(const std::string& uuid, const std::string& continuing = {},
                           const std::string& why = "the camera broke off sending it");
    // A file start that came while a take records: refused without a reply, the take's stream untouched.
    void refusePushDuringTake(int type);
    void reply(uint8_t kind, uint32_t replySerial);
    void armSilenceTimer();
    void onSilence(const boost::system::error_code& error);
    void runAfterPacket();

public:
    // Tells the session whether a take holds the stream (asked for or recording): tethered retrievals wait
    // for it, since their files would come through the same stream. Never under the packet mutex.
    void updateStreamHold();

private:
    // The current sink as the open take's clip writer, or none.
    boost::shared_ptr<K7QFile> openTake() const;
    // A take's clip is open and its stream has not ended.
    bool takeRecording() const { return openTake() && !streamEndSeen; }
    // A take ended before its stop: said in the log and the window, naming it.
    void takeCutShort(const std::string& why);
    void onKFTPTransferStatusUpdated(const kftp_transfer_status_info_t& info);
    void onKFTPAbortStatusUpdated(const std::string& uuid, kftp_error_t error, kftp_type_t type);
    // A sink's report, for the retrieval of that UUID (none for a 3D LUT) into `localPath`; `current`:
    // the sink still has the stream.
    void onGenericFileTransferStatusUpdated(const GenericFile::GenericTransferStatusCBData& data, int type,
                                            const std::string& uuid, const std::string& localPath,
                                            const std::string& fileName, bool current);
    void transferEndedLocked();
    void setServerState(int value);
};

namespace {

// The functions hold a plain pointer, which stays valid because Impl keeps a shared pointer to the
// same camera beside the provider that uses them. Without a camera they stay empty.
K7QFilenameProvider::CameraLink linkTo(const boost::shared_ptr<Camera>& camera)
{
    K7QFilenameProvider::CameraLink link;
    if (!camera)
        return link;
    Camera* c = camera.get();
    link.isTetherSupported = [c] { return c->isTetherSupported(); };
    link.setIntValue = [c](const std::string& name, int value) { c->setIntValue(name, value); };
    link.getValue = [c](const std::string& name) { c->getValue(name); };
    return link;
}

} // namespace

// `cam` is moved into the member first, and linkTo is given the member. This relies on `camera`
// being declared before filenameProvider, since members are initialised in the order of their
// declaration.
StreamServer::Impl::Impl(ZarnImageProcessing::CpuMemoryPool* pool, boost::shared_ptr<Camera> cam, int port)
    : pool(pool), camera(std::move(cam)), decoderSink(boost::make_shared<K7QDecoderSink>(pool)),
      filenameProvider(linkTo(camera)), fileWriteQueue(
                                            writeDataToFile, [] {}, 1, "GenericFileWriterThread"),
      clipWriteQueue(
          writeK7QDataToFile, [] {}, 1, "K7QFileWriterThread"),
      completionQueue(
          doAutoDeleteSharedPtrInThreadJob, [] {}, 1, "Delete K7QFile Thread"),
      rtsData(pool)
{
    uuidGenerator = std::make_unique<UuidGenerator>();
    completionQueue.setDroppedJobFunction([](const boost::shared_ptr<K7QSink>&) {});
    completionQueue.start();
    fileWriteQueue.start();
    decoderSink->setAutoPreviewEnabled(true);
    decoderSink->setPreviewEnabled(false);
    clipWriteQueue.start();
    // Transfer reports are posted to the io thread, so their handlers do not run inside the
    // session's signal, where taking packetMutex could deadlock. The value and connection signals
    // go straight to the filename provider, which has its own lock.
    if (camera) {
        sessionConnections.emplace_back(
            camera->kftpTransferStatusUpdated.connect([this](const kftp_transfer_status_info_t& info) {
                boost::asio::post(io, [this, info] { onKFTPTransferStatusUpdated(info); });
            }));
        sessionConnections.emplace_back(camera->kftpAbortStatusUpdated.connect(
            [this](const std::string& uuid, const std::string&, kftp_error_t error, kftp_type_t type) {
                boost::asio::post(io,
                                  [this, uuid, error, type] { onKFTPAbortStatusUpdated(uuid, error, type); });
            }));
        sessionConnections.emplace_back(camera->intValueChanged.connect(
            [this](const std::string& name, int value, int, const std::string&) {
                filenameProvider.onCameraIntValueChanged(name, unsigned(value));
            }));
        sessionConnections.emplace_back(
            camera->connectionStateChanged.connect([this](bool up) { filenameProvider.onConnection(up); }));
    }
    // A failed bind does not throw out of the constructor; the object stays usable and listen()
    // tries again.
    requestedPort = port;
    bind();
}

bool StreamServer::Impl::bind()
{
    std::lock_guard<std::mutex> guard(ioMutex);
    if (listening || closed)
        return listening;
    int const port = requestedPort;
    try {
        socket =
            std::make_shared<udp::socket>(io, udp::endpoint(udp::v4(), static_cast<unsigned short>(port)));
        boost::asio::socket_base::receive_buffer_size size;
        socket->get_option(size);
        // The system's buffer is enlarged to 1 MiB when smaller, so that bursts are not lost while
        // a packet is being handled; a larger one is left as it is.
        if (size.value() < 1048576) {
            socket->set_option(boost::asio::socket_base::receive_buffer_size(1048576));
            Logger::Instance().log(11, "Set receive buffer size to %u", 1048576u);
        }
        // Read back from the socket, because a requested port of 0 lets the system pick one.
        boundPort = socket->local_endpoint().port();
        Logger::Instance().log(11, "Waiting to receive on UDP port: %d", boundPort);
        listening = true;
        listenError.clear();
        // This only registers the receive; datagrams are handled once run() has started the
        // thread.
        receive();
    } catch (const std::exception& e) {
        char text[512];
        std::snprintf(text, sizeof text, "Unable to receive the camera stream on UDP port %d: %s", port,
                      e.what());
        // A second program retrying every few seconds logs its failure once.
        if (listenLogged != text)
            Logger::Instance().log(1, "%s", text);
        listenLogged = text;
        // The window shows this one: in words, and with what the user can do.
        auto const* system = dynamic_cast<const boost::system::system_error*>(&e);
        if (system && system->code() == boost::asio::error::address_in_use)
            std::snprintf(text, sizeof text,
                          "Another program is using UDP port %d, where the camera's stream arrives. Close "
                          "that program; recording comes back on its own.",
                          port);
        else
            std::snprintf(text, sizeof text,
                          "The camera's stream cannot be received on UDP port %d (%s). This is tried again "
                          "every few seconds.",
                          port, system ? system->code().message().c_str() : e.what());
        listenError = text;
        // Also frees the port when a socket option failed after the bind had succeeded, so that
        // the next try can bind it again.
        socket.reset();
    }
    return listening;
}

StreamServer::Impl::~Impl()
{
    // Disconnected first, so that signals the session emits from here on no longer reach this
    // object.
    sessionConnections.clear();
    close();
    // The session may outlive this server: no take of it holds the stream any more.
    if (camera) {
        // Releases a hold this server had placed, since otherwise the session's retrievals would
        // go on waiting for a take that no longer exists.
        std::lock_guard<std::mutex> guard(holdMutex);
        if (holdTold)
            camera->holdTetheredRetrievals(false);
        holdTold = false;
    }
    // Declared outside the locked scope, so the sink's destructor runs with packetMutex released.
    boost::shared_ptr<K7QSink> last;
    {
        std::lock_guard<std::mutex> guard(packetMutex);
        // An open take gets its footer and so ends as a proper clip; an unfinished push is ended
        // as not completed.
        if (boost::dynamic_pointer_cast<K7QFile>(currentSink))
            currentSink->addFileFooter(nullptr, 0);
        else if (currentSink)
            currentSink->finalizeTransfer(false);
        last.swap(currentSink);
        // Steps still waiting would call into the session or emit signals on behalf of a server
        // that is going away, so they are dropped.
        afterPacket.clear();
    }
    // Sinks finish their writes in their destructors, so every one goes while the write queues still run:
    // the last here, those still queued for retiring as the completion queue ends.
    last.reset();
    completionQueue.endAndWait();
    fileWriteQueue.endAndWait();
    clipWriteQueue.endAndWait();
}

void StreamServer::Impl::run()
{
    // A second call is harmless: with a thread already running, or no socket, nothing happens.
    std::lock_guard<std::mutex> guard(ioMutex);
    if (thread.joinable() || !socket)
        return;
    thread = boost::thread([this] {
        VOS::thread_setname("K7Q Stream Server Thread");
        zarn::SetThreadPriority(2);
        Logger::Instance().log(11, "Starting Stream Server IO Service.");
        // io.run lets a handler's exception out but can be entered again to go on with the
        // remaining work, which is what the loop does. It leaves the loop on a normal return, as
        // after close() stops the service.
        for (;;) {
            try {
                io.run();
                break;
            } catch (const std::exception& e) {
                // One bad datagram must not end reception.
                Logger::Instance().log(3, "Exception in stream server: %s", e.what());
            }
        }
        Logger::Instance().log(11, "Ending Stream Server IO Service.");
    });
}

// Ends reception for good: `closed` makes later binds fail. The thread is joined before the socket
// is closed, so no handler is still using it. Must not be called on the io thread, which cannot
// join itself.
void StreamServer::Impl::close()
{
    std::lock_guard<std::mutex> guard(ioMutex);
    closed = true;
    io.stop();
    if (thread.joinable())
        thread.join();
    if (socket) {
        boost::system::error_code ignored;
        socket->close(ignored);
    }
    listening = false;
}

// One receive is outstanding at a time, since the buffer and `sender` are shared; handleReceive
// starts the next one when it is done.
void StreamServer::Impl::receive()
{
    socket->async_receive_from(boost::asio::buffer(receiveBuffer, kPacketSize), sender,
                               [this](const boost::system::error_code& e, size_t n) { handleReceive(e, n); });
}

// Compares the address and not the port. The session's remote address is preferred, with the
// configured camera IP as fallback; text that does not parse as an address matches nothing. A
// sender given as an IPv4-mapped IPv6 address is first turned into IPv4, as the two forms would
// compare unequal.
bool StreamServer::Impl::fromCamera() const
{
    if (!camera)
        return false;
    std::string expected = camera->remoteAddress();
    if (expected.empty())
        expected = camera->cameraIP();
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(expected, error);
    if (error)
        return false;
    auto from = sender.address();
    if (from.is_v6() && from.to_v6().is_v4_mapped())
        from = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, from.to_v6());
    return from == address;
}

void StreamServer::Impl::handleReceive(const boost::system::error_code& error, size_t bytes)
{
    // Returning without a new receive ends the chain, so io.run can finish once the socket is
    // cancelled or closed. After other errors reception goes on.
    if (error == boost::asio::error::operation_aborted || !socket || !socket->is_open())
        return;
    if (error) {
        Logger::Instance().log(3, "Stream receive failed: %s", error.message().c_str());
    } else if (bytes > 0 && fromCamera()) {
        received = bytes;
        // Each datagram from the camera counts as a sign of life, also a duplicate or one that is
        // dropped below.
        lastDatagram = std::chrono::steady_clock::now();
        // Byte 7 is the packet kind: 0 starts a stream, 1 carries data. Other kinds take part in
        // the serial check but their payload is not processed.
        if (receiveBuffer[7] == 0) {
            handleStart();
        } else {
            std::lock_guard<std::mutex> guard(packetMutex);
            if (!transferEnded) {
                serial = readBe32(receiveBuffer + 8);
                qualifyPacket();
                if (recordState == Normal && receiveBuffer[7] == 1)
                    processPacket();
            }
        }
        runAfterPacket();
    }
    receive();
}

void StreamServer::Impl::runAfterPacket()
{
    // The list is swapped out under the lock and run without it, so a step may itself take
    // packetMutex. A step queued meanwhile waits for the next call.
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> guard(packetMutex);
        work.swap(afterPacket);
    }
    for (auto& step : work)
        step();
    // The packet or the steps may have opened or closed a clip, which changes the hold.
    updateStreamHold();
}

void StreamServer::Impl::updateStreamHold()
{
    if (!camera)
        return;
    std::lock_guard<std::mutex> guard(holdMutex);
    // A request holds the stream at once; when its file header opens the clip, clipOpen takes
    // over. stopRecord before any header releases the hold immediately, but with a clip open the
    // hold lasts until the clip is closed.
    const bool held = (recordRequest && !stopRequest && !requestHoldEnded) || clipOpen;
    if (held == holdTold)
        return;
    // The session is called with holdMutex still held, so two threads cannot deliver "held" and
    // "released" in the wrong order. Unchanged states are not reported.
    holdTold = held;
    camera->holdTetheredRetrievals(held);
}

boost::shared_ptr<K7QFile> StreamServer::Impl::openTake() const
{
    return boost::dynamic_pointer_cast<K7QFile>(currentSink);
}

void StreamServer::Impl::takeCutShort(const std::string& why)
{
    // The name comes from the current sink, so callers must call this before they end that sink.
    const auto take = openTake();
    const std::string name = take ? take->takeName() : std::string();
    const std::string text =
        (name.empty() ? std::string("The take") : "The take " + name) + " ended early: " + why;
    Logger::Instance().log(3, "ERROR: %s", text.c_str());
    setAbortReason(text, false);
    afterPacket.emplace_back([this] { recordAborted(); });
}

void StreamServer::Impl::handleStart()
{
    // A start too short to carry the file fields counts as type 0. The byte is read as signed, so
    // 255 becomes -1. Types outside 0 to 3 end no sink; they set the stream type, restart the
    // serials and are answered.
    const int type = received < 18 ? 0 : int(int8_t(receiveBuffer[12]));
    std::lock_guard<std::mutex> guard(packetMutex);
    // A file pushed while a take records would end the take: the push is refused and the take goes on
    // as it was, its stream state untouched.
    if ((type == 2 || type == 3) && takeRecording()) {
        refusePushDuringTake(type);
        return;
    }
    streamType = type;
    transferEnded = false;
    rtsCollect = false;
    if (type == 0 || type == 1) {
        Logger::Instance().log(10, type == 0 ? "Received K7Q Stream Start Packet"
                                             : "Received QT Stream Start Packet");
        // With a stop already requested the restart is no surprise, and the take is not reported
        // as cut short.
        if (takeRecording() && !stopRequest)
            takeCutShort("the camera started its stream again before the take's stop");
        streamEndSeen = false;
        failBrokenOffPush(endCurrentSink(), {},
                          recordRequest ? "the camera stopped sending it to record a take"
                                        : "the camera stopped sending it to stream its picture (the preview "
                                          "or a take started on the camera)");
        if (type == 0)
            rtsData.reset();
    } else if (type == 2 || type == 3) {
        // The compressed flag, the fragment size and the name are used only when the datagram
        // reaches that far; otherwise they default to not compressed, 0 and an empty name.
        const int64_t uncompressed = readLe64(receiveBuffer + 17);
        const int64_t compressed = readLe64(receiveBuffer + 25);
        const bool isCompressed = received > 33 && receiveBuffer[33] != 0;
        const int64_t fragment = received >= 42 ? readLe64(receiveBuffer + 34) : 0;
        std::string base;
        if (received > 42) {
            const char* name = reinterpret_cast<const char*>(receiveBuffer + 42);
            // The name may fill the datagram without a terminating zero, so its length is limited:
            // a 50-byte datagram holds at most 8 characters of it.
            base.assign(name, strnlen(name, received - 42));
        }
        // Any folders in the camera's name are dropped, so "a/b/clip.mov" becomes "clip.mov" and
        // the name cannot lead out of the output folder. Results that name a folder are emptied.
        std::string fileName = fs::path(base).filename().string();
        if (fileName == "." || fileName == ".." || fileName == "/")
            fileName.clear();
        // The leading dot hides the LUT file among the takes: "look.cube" becomes ".look.cube".
        if (type == 3 && !fileName.empty())
            fileName = "." + fileName;
        // A pushed file belongs to the tethered retrieval in progress and lands in its place; a 3D LUT goes
        // beside the takes it belongs to.
        generic_file_transfer_info transfer;
        const bool forTransfer = type == 2 && camera && camera->activeTetheredRetrieval(transfer);
        // For a pushed file this is the folder of the retrieval's own path, empty when no
        // retrieval runs. A LUT falls back on the transfer folder when no output folder is set.
        const std::string folder = [this, type, &transfer] {
            if (type == 2)
                return fs::path(transfer.localPath).parent_path().string();
            std::lock_guard<std::mutex> g(pathMutex);
            return outputPath.empty() ? transferPath : outputPath;
        }();
        Logger::Instance().log(
            10,
            "Received File Stream Start Packet (streamType = %d, uncompressed size = %lld, "
            "compressed size = %lld, compressed = %s, fragment size = %lld, base filename = "
            "\"%s\", output path = \"%s\")",
            type, (long long)uncompressed, (long long)compressed, isCompressed ? "yes" : "no",
            (long long)fragment, fileName.c_str(), folder.c_str());
        // The old sink ends before the new start is judged, so even a refused push ends the one
        // before it.
        const std::string brokenOff = endCurrentSink();
        // Checked against the compressed size, as that is the number of bytes that will arrive.
        std::string refusal = GenericFile::checkStart(fileName, fragment, compressed);
        if (refusal.empty() && type == 2)
            refusal = forTransfer ? pushRefusal(transfer, fileName, compressed, isCompressed)
                                  : "no retrieval from the camera is running";
        if (refusal.empty() && folder.empty())
            refusal = "there is no output folder";
        // When the camera starts the file of the same retrieval over, the broken-off push is not
        // reported as failed. If the new start is refused, nothing continues the retrieval, so it
        // is.
        failBrokenOffPush(brokenOff, refusal.empty() && forTransfer ? transfer.uuid : std::string());
        if (!refusal.empty()) {
            // Nothing is acknowledged, so the camera does not send data into a transfer that cannot land.
            Logger::Instance().log(3, "Refused the file \"%s\" pushed by the camera: %s", fileName.c_str(),
                                   refusal.c_str());
            // Data packets that still arrive for the refused file are ignored until another start
            // comes.
            streamType = -1;
            transferEnded = true;
            if (forTransfer)
                afterPacket.emplace_back([c = camera, uuid = transfer.uuid, refusal] {
                    c->tetheredFileTransferFailed(uuid, refusal);
                });
            return;
        }
        const fs::path target = type == 2 ? fs::path(transfer.localPath) : fs::path(folder) / fileName;
        if (type == 3)
            lutPaths.push_back(target);
        kftpUuid = transfer.uuid;
        // Each push has a flag of its own, shared with its callback. A late report of a retired
        // sink therefore sees its own flag set, not the clear one of its successor.
        pushSuperseded = std::make_shared<std::atomic<bool>>(false);
        auto sink = boost::make_shared<GenericFile>(
            pool, target.string(), fragment, uncompressed, compressed, isCompressed, fileWriteQueue,
            [this, type, uuid = transfer.uuid, local = transfer.localPath, name = transfer.fileName,
             superseded = pushSuperseded](GenericFile::GenericTransferStatusCBData data) {
                onGenericFileTransferStatusUpdated(data, type, uuid, local, name, !*superseded);
            });
        currentSink = sink;
        // No data packet will follow for a file of 0 bytes, so nothing else would complete it.
        // currentSink is already set, as for any other push.
        if (compressed == 0)
            sink->completeEmpty();
    }
    // Each accepted start begins a new count, so the first data packet is expected with serial 0.
    // The start itself is acknowledged with the serial it carried.
    recordState = Normal;
    expectedSerial = 0;
    reply(2, readBe32(receiveBuffer + 8));
}

// Decides through recordState whether the packet may be processed. With 5 expected: 5 is taken and
// 6 is expected next; 7 is reported as a gap after 4 and dropped; 3 is a repeat and dropped.
void StreamServer::Impl::qualifyPacket()
{
    const uint32_t got = serial;
    const bool wantsAck = receiveBuffer[5] & 1;
    if (recordState == DuplicatePackets) {
        if (got != expectedSerial) {
            if (wantsAck)
                reply(2, got);
        } else {
            Logger::Instance().log(11, "RecordState WAS: DuplicatePackets. Now: Normal.");
            recordState = Normal;
        }
    } else if (recordState == MissingPackets && got == expectedSerial) {
        Logger::Instance().log(11, "RecordState WAS: MissingPackets.  NOW: Normal.");
        recordState = Normal;
    }
    // Serial 0 restarts the count whatever was expected before.
    if (got == expectedSerial || got == 0) {
        expectedSerial = got + 1;
        return;
    }
    if (got > expectedSerial) {
        // Names the last serial that arrived in order. Each further packet beyond the gap repeats
        // the request, until the expected one comes and the state returns to Normal.
        reply(4, expectedSerial - 1);
        recordState = MissingPackets;
        Logger::Instance().log(11, "Setting record state to MissingPackets. Expected serial %lu, got %lu",
                               (unsigned long)expectedSerial, (unsigned long)got);
        return;
    }
    // A repeat was already taken. It is acknowledged again when the camera asks, as the earlier
    // reply may have been lost.
    if (wantsAck)
        reply(2, got);
    recordState = DuplicatePackets;
    Logger::Instance().log(11, "Setting record state to DuplicatePackets.  Expected serial %lu, got %lu",
                           (unsigned long)expectedSerial, (unsigned long)got);
}

// Returns the kind that dispatchBlock switches on, or 0 for a payload that continues the block
// before it. The tag at byte 4 and the presence of "Z2" must both fit the table entry: a payload
// with "ZNI" but no "Z2" is continuation data. Three-letter tags accept any fourth character.
int StreamServer::Impl::parseBlockHeader(const uint8_t* p) const
{
    struct Kind
    {
        const char* tag;
        size_t length;
        bool z2;
        int kind;
    };
    // The header family carries "Z2" at bytes 10-11; the streaming blocks do not.
    static constexpr Kind kinds[] = {
        {"ZRN2", 4, true, 1},  {"ZNP1", 4, true, 10},  {"ZNI", 3, true, 4},   {"ZNA", 3, true, 5},
        {"ZNX", 3, true, 6},   {"ZRO", 3, true, 8},    {"ZSIH", 4, false, 2}, {"ZSIF", 4, false, 3},
        {"ZSEF", 4, false, 9}, {"ZSRF", 4, false, 11},
    };
    const bool z2 = p[10] == 'Z' && p[11] == '2';
    for (const Kind& k : kinds)
        if (k.z2 == z2 && std::memcmp(p + 4, k.tag, k.length) == 0)
            return k.kind;
    return 0;
}

void StreamServer::Impl::processPacket()
{
    uint8_t* payload = receiveBuffer + 12;
    // A short datagram's payload is read as 1024 bytes; what it did not carry reads as zero.
    if (received < kPacketSize)
        std::memset(receiveBuffer + received, 0, kPacketSize - received);
    const int type = streamType;
    if (type == 2 || type == 3)
        processFilePacket(payload);
    else
        dispatchBlock(payload);
}

void StreamServer::Impl::processFilePacket(const uint8_t* payload)
{
    // qualifyPacket has just accepted this packet and moved the expected serial one past it.
    const uint32_t got = expectedSerial - 1;
    const bool wantsAck = receiveBuffer[5] & 1;
    if (!currentSink) {
        if (wantsAck)
            reply(2, got);
        return;
    }
    const char* data = reinterpret_cast<const char*>(payload);
    // The length is not cut at the end of the file: the last payload goes to the sink with its
    // zero filling, and the sink was told the file's size when it was made.
    unsigned long n = kPayloadSize;
    // The first packet of a fragment begins with this tag and the CRC, 8 bytes in all, which
    // leaves 1016 bytes of file data.
    if (std::memcmp(payload, "KFTH", 4) == 0) {
        currentSink->setFragmentCRC32(readLe32(payload + 4));
        // For a fragment that begins with packet 9 this is 8. On a CRC mismatch packet 9 is
        // expected again and the reply names 8, so the whole fragment is asked for. Later packets
        // already under way then count as beyond a gap and are dropped.
        fragmentStartSerial = got - 1;
        data += 8;
        n -= 8;
    }
    const K7QSink::Status status = currentSink->addData(const_cast<char*>(data), n);
    if (status == K7QSink::Ok) {
        if (wantsAck)
            reply(2, got);
    } else if (status == K7QSink::FragmentCrcMismatch) {
        expectedSerial = fragmentStartSerial + 1;
        reply(5, fragmentStartSerial);
    } else {
        // Any other status ends the push. The failure is queued before the sink is finalised and
        // runs at the end of this datagram's handling; the sink's own report to the session is
        // posted and comes later, so the session hears this reason first.
        transferEnded = true;
        if (camera && !kftpUuid.empty())
            afterPacket.emplace_back([c = camera, uuid = kftpUuid] {
                c->tetheredFileTransferFailed(uuid, "the camera sent more than the size it stated");
            });
        currentSink->finalizeTransfer(false);
    }
}

// Passes one whole payload to the same virtual method of the recording sink, if any, and of the
// decoder sink, which keeps the preview running when nothing is recorded. The returned statuses
// are not used; a clip writer has its abort callback to report a failure.
void StreamServer::Impl::bothSinks(K7QSink::Status (K7QSink::*op)(char*, unsigned long), uint8_t* payload)
{
    if (currentSink)
        ((*currentSink).*op)(reinterpret_cast<char*>(payload), kPayloadSize);
    ((*decoderSink).*op)(reinterpret_cast<char*>(payload), kPayloadSize);
}

void StreamServer::Impl::dispatchBlock(uint8_t* payload)
{
    const int kind = parseBlockHeader(payload);
    // The camera gets its reply before the block is handled, so it does not wait for the sinks.
    // Kind 11 is answered with 8 instead of 2.
    if (receiveBuffer[5] & 1)
        reply(kind == 11 ? 8 : 2, serial);
    if (kind != 0)
        headerCollect = false;
    switch (kind) {
    case 0:
        continuation(payload);
        break;
    case 1:
        fileHeader(payload);
        break;
    case 2:
        // An image header with 1 in byte 17 opens a clip when no sink has the stream. The clip
        // still needs a file header, so it gets the kept copy of the last one, padded with zeros:
        // 5120 bytes collected are passed as 8192.
        if (payload[17] == 1 && !currentSink) {
            retireSink();
            newClipWriter();
            const K7QSink::Status status =
                currentSink->addFileHeader(reinterpret_cast<char*>(headerBuffer.data()), pad4k(headerLength));
            if (status != K7QSink::Ok) {
                // onSinkAbort takes the reason from currentSink, so it must come before
                // retireSink.
                onSinkAbort(status);
                retireSink();
                Logger::Instance().log(11, "Stopping and closing file.");
                break;
            }
        }
        bothSinks(&K7QSink::addStreamingImageHeader, payload);
        break;
    case 3:
        bothSinks(&K7QSink::addStreamingImageFooter, payload);
        // In this mode a footer with 5 in byte 8 ends a burst: the clip is closed and a new one
        // requested at once, which the next file header opens.
        if (recordMode == 2 && clipPerBurst && payload[8] == 5 && currentSink) {
            currentSink->addFileFooter(reinterpret_cast<char*>(payload), kPayloadSize);
            recordRequest = true;
        }
        break;
    case 4:
        bothSinks(&K7QSink::addImageHeader, payload);
        break;
    case 5:
        bothSinks(&K7QSink::addAudioHeader, payload);
        break;
    case 6:
        bothSinks(&K7QSink::addAuxHeader, payload);
        break;
    case 7:
        bothSinks(&K7QSink::addImageIndexHeader, payload);
        break;
    case 8:
        bothSinks(&K7QSink::addFileFooter, payload);
        break;
    case 10:
        rtsCollect = true;
        // The first four bytes hold the block's size, without the top bit, which is masked off:
        // 0x80001001 gives 4097, so 8192 bytes are reserved.
        rtsData.create(pad4k(readBe32(payload) & 0x7FFFFFFFu));
        rtsData.addData(payload, kPayloadSize);
        break;
    case 9:
        streamEndSeen = true;
        break;
    case 11:
        // From here on continuation payloads go to the sinks again instead of the RTS block.
        rtsCollect = false;
        break;
    default:
        break;
    }
}

void StreamServer::Impl::continuation(uint8_t* payload)
{
    if (headerCollect) {
        // The last payload that fits starts at 16384 - 1024 = 15360. Beyond that the kept copy
        // stays as it is, while the payload itself is still passed on below.
        if (headerLength <= kHeaderBufferSize - kPayloadSize) {
            std::memcpy(headerBuffer.data() + headerLength, payload, kPayloadSize);
            headerLength += kPayloadSize;
        } else {
            Logger::Instance().log(4,
                                   "Header data exceeds header buffer size (data pos = %u, buffer size = %u)",
                                   unsigned(headerLength), unsigned(kHeaderBufferSize));
        }
    }
    if (rtsCollect)
        rtsData.addData(payload, kPayloadSize);
    else
        bothSinks(&K7QSink::addData, payload);
}

void StreamServer::Impl::fileHeader(uint8_t* payload)
{
    std::memcpy(headerBuffer.data(), payload, kPayloadSize);
    // Cleared so that the padded copy used for a later clip holds no remains of a longer, earlier
    // header.
    std::memset(headerBuffer.data() + kPayloadSize, 0, kHeaderBufferSize - kPayloadSize);
    headerLength = kPayloadSize;
    headerCollect = true;
    // A stop is carried out here, at the start of the next file, and not when it is requested. It
    // also cancels a pending record request. This header reaches neither sink.
    if (stopRequest) {
        Logger::Instance().log(11, "Stopping and closing file.");
        setServerState(0);
        // The null footer closes the clip without a footer block from the camera. It must come
        // before retireSink, which lets go of the clip.
        if (currentSink)
            currentSink->addFileFooter(nullptr, 0);
        stopRequest = false;
        retireSink();
        recordRequest = false;
        afterPacket.emplace_back([this] { recordFinished(); });
        return;
    }
    if (recordRequest) {
        Logger::Instance().log(11, "New file created");
        setServerState(1);
        retireSink();
        newClipWriter();
        // Cleared after newClipWriter has set clipOpen. In the other order updateStreamHold on
        // another thread could find both false and release the stream for a moment.
        recordRequest = false;
    }
    if (currentSink) {
        const K7QSink::Status status =
            currentSink->addFileHeader(reinterpret_cast<char*>(payload), kPayloadSize);
        if (status != K7QSink::Ok) {
            onSinkAbort(status);
            retireSink();
            Logger::Instance().log(11, "Stopping and closing file.");
            return;
        }
    }
    decoderSink->addFileHeader(reinterpret_cast<char*>(payload), kPayloadSize);
}

// The callers hold packetMutex, so the session call is queued in afterPacket and not made here.
void StreamServer::Impl::setServerState(int value)
{
    if (camera)
        afterPacket.emplace_back(
            [c = camera, value] { c->setIntValue("MVN_PARAM_TETHERED_SERVER_STATE", value); });
}

void StreamServer::Impl::newClipWriter()
{
    // Copied under the lock, as the user may change the folder from another thread; the clip keeps
    // the folder it started with.
    const std::string folder = [this] {
        std::lock_guard<std::mutex> g(pathMutex);
        return outputPath;
    }();
    auto clip = boost::make_shared<K7QFile>(pool, folder, filenameProvider, clipWriteQueue, recordedClips,
                                            *uuidGenerator, &rtsData, lutPaths);
    // The callback lives in the clip, so the clip outlives each call.
    clip->setAbortCallback([this, writer = clip.get()](K7QSink::Status status) {
        onSinkAbort(status, writer->endReason(), writer->endedForLackOfSpace());
    });
    currentSink = clip;
    clipOpen = true;
    streamEndSeen = false;
    // Arming again cancels an earlier wait, so one timer serves however many clips are opened.
    armSilenceTimer();
}

// Hands the current sink to the completion queue, whose thread then drops it. It writes no footer
// and finalises nothing: callers do that first where it is needed. The dropped-block count is
// saved here, since the clip cannot be asked later.
void StreamServer::Impl::retireSink()
{
    if (const auto clip = boost::dynamic_pointer_cast<K7QFile>(currentSink))
        lastClipDropped = clip->droppedBlockCount();
    completionQueue.addJob(currentSink);
    currentSink.reset();
    clipOpen = false;
}

// A clip gets its footer; a push is finalised as not completed. The UUID is returned only for a
// push whose bytes had not all arrived. One that arrived whole can still finish writing and report
// to its own retrieval.
std::string StreamServer::Impl::endCurrentSink()
{
    if (!currentSink)
        return {};
    std::string brokenOff;
    if (boost::dynamic_pointer_cast<K7QFile>(currentSink)) {
        currentSink->addFileFooter(nullptr, 0);
    } else {
        const auto push = boost::dynamic_pointer_cast<GenericFile>(currentSink);
        if (push && !push->receivedWhole())
            brokenOff = kftpUuid;
        // The next start has taken the stream: its last reports reach the session only, and no report on
        // its retrieval ends what comes next.
        if (pushSuperseded)
            *pushSuperseded = true;
        kftpUuid.clear();
        currentSink->finalizeTransfer(false);
    }
    retireSink();
    return brokenOff;
}

void StreamServer::Impl::failBrokenOffPush(const std::string& uuid, const std::string& continuing,
                                           const std::string& why)
{
    // The UUID is empty when nothing was broken off or the push was a 3D LUT. It equals
    // `continuing` when the new start resumes the same retrieval.
    if (!camera || uuid.empty() || uuid == continuing)
        return;
    afterPacket.emplace_back([c = camera, uuid, why] { c->tetheredFileTransferFailed(uuid, why); });
}

void StreamServer::Impl::refusePushDuringTake(int type)
{
    std::string name;
    if (received > 42) {
        const char* text = reinterpret_cast<const char*>(receiveBuffer + 42);
        name = fs::path(std::string(text, strnlen(text, received - 42))).filename().string();
    }
    // The caller has checked takeRecording under the same lock, so there is a take to ask. Its
    // name may still be empty.
    const std::string take = openTake()->takeName();
    const std::string why = "the camera sent it while the take " +
                            (take.empty() ? std::string("now starting") : take) +
                            " was recording through the stream";
    Logger::Instance().log(3, "Refused the file \"%s\" pushed by the camera: %s", name.c_str(), why.c_str());
    generic_file_transfer_info transfer;
    // A refused 3D LUT belongs to no retrieval, so it is only logged.
    if (type == 2 && camera && camera->activeTetheredRetrieval(transfer))
        afterPacket.emplace_back(
            [c = camera, uuid = transfer.uuid, why] { c->tetheredFileTransferFailed(uuid, why); });
}

void StreamServer::Impl::armSilenceTimer()
{
    // The wait is checked once a second, so a silence of 5 s is noticed within about 6 s of the
    // last datagram.
    silenceTimer.expires_after(std::chrono::seconds(1));
    silenceTimer.async_wait([this](const boost::system::error_code& e) { onSilence(e); });
}

void StreamServer::Impl::onSilence(const boost::system::error_code& error)
{
    // A cancelled wait, or one that outlived its clip, ends here without arming again; the next
    // clip arms the timer anew.
    if (error || !clipOpen)
        return;
    if (std::chrono::steady_clock::now() - lastDatagram < kStreamSilence) {
        armSilenceTimer();
        return;
    }
    {
        std::lock_guard<std::mutex> guard(packetMutex);
        // Checked again under the lock, because streamingEnded on another thread may have closed
        // the clip since clipOpen was read.
        if (!boost::dynamic_pointer_cast<K7QFile>(currentSink))
            return;
        Logger::Instance().log(4, "The camera stream stopped in the middle of a clip; closing the clip.");
        takeCutShort(
            "nothing came from the camera for " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kStreamSilence).count()) + " s");
        endCurrentSink();
        // Both requests are dropped, so a file header that comes after the silence neither opens a
        // clip nor reports a finished take.
        recordRequest = false;
        stopRequest = false;
        setServerState(0);
    }
    // No packet is at hand whose handling would run the queued steps, so they are run here.
    runAfterPacket();
}

// Kind 2 acknowledges, 4 reports a gap, 5 a fragment with a bad CRC, and 8 answers kind 11 blocks.
// The serial is big-endian: 258 is sent as 0, 0, 1, 2. A failed send is logged and does not throw.
void StreamServer::Impl::reply(uint8_t kind, uint32_t replySerial)
{
    replyBuffer[7] = kind;
    replyBuffer[8] = uint8_t(replySerial >> 24);
    replyBuffer[9] = uint8_t(replySerial >> 16);
    replyBuffer[10] = uint8_t(replySerial >> 8);
    replyBuffer[11] = uint8_t(replySerial);
    boost::system::error_code error;
    socket->send_to(boost::asio::buffer(replyBuffer, sizeof replyBuffer), sender, 0, error);
    if (error)
        Logger::Instance().log(3, "Unable to reply to the camera: %s", error.message().c_str());
}

void StreamServer::Impl::streamingEnded()
{
    // Set even when no clip is open: a request the camera did not meet would otherwise keep
    // retrievals waiting.
    requestHoldEnded = true;
    {
        std::lock_guard<std::mutex> guard(packetMutex);
        // A push that followed the stream goes on: its retrieval ends with its file.
        if (openTake()) {
            currentSink->addFileFooter(nullptr, 0);
            // The clip was given the LUT paths, so it is finished before those files are deleted
            // below. Packets wait for packetMutex meanwhile.
            currentSink->waitUntilFinished();
            retireSink();
        }
        decoderSink->clearBuffers();
        for (const auto& lut : lutPaths) {
            boost::system::error_code error;
            if (fs::remove(lut, error) && !error)
                Logger::Instance().log(10, "Deleted 3D LUT \"%s\"", lut.string().c_str());
            else
                Logger::Instance().log(4, "Unable to delete 3D LUT \"%s\"", lut.string().c_str());
        }
        lutPaths.clear();
    }
    runAfterPacket();
}

void StreamServer::Impl::setAbortReason(const std::string& reason, bool lackOfSpace)
{
    std::lock_guard<std::mutex> g(pathMutex);
    abortReason = reason;
    abortForSpace = lackOfSpace;
}

// For a failure returned by a sink call, not reported through the callback. The clip must still be
// the current sink, or its reason is lost.
void StreamServer::Impl::onSinkAbort(K7QSink::Status status)
{
    const auto clip = boost::dynamic_pointer_cast<K7QFile>(currentSink);
    onSinkAbort(status, clip ? clip->endReason() : std::string(), clip && clip->endedForLackOfSpace());
}

void StreamServer::Impl::onSinkAbort(K7QSink::Status status, const std::string& reason, bool lackOfSpace)
{
    setAbortReason(reason, lackOfSpace);
    static const char* const texts[] = {
        "Tether Error: Sink Aborted.",
        "Tether Error: Write Error",
        "Tether Error: Read Only Error",
        "Tether Error: Error Creating Output File",
        "Tether Error: File Info Empty",
        "Tether Error: File Already Closed",
        "Tether Error: Could Not Make Output Directory Visible",
    };
    // Ok and FragmentCrcMismatch have no text. Status 4 selects texts[3], the output file that
    // could not be created.
    if (status >= 1 && status <= 7)
        Logger::Instance().sendException(texts[status - 1], false);
    // The clip stays open for now; the next file header closes it as after a normal stop.
    stopRequest = true;
    recordAborted();
}

void StreamServer::Impl::onKFTPTransferStatusUpdated(const kftp_transfer_status_info_t& info)
{
    if (!camera || camera->connectionInterface() != 2 || info.type != 2 || info.error < 2)
        return;
    std::lock_guard<std::mutex> guard(packetMutex);
    // Only the push of the retrieval that failed stops; never a take.
    if (kftpUuid.empty() || info.uuid != kftpUuid || !boost::dynamic_pointer_cast<GenericFile>(currentSink))
        return;
    // Set before the sink is finalised, so that no further packet is fed to it.
    transferEnded = true;
    if (currentSink)
        currentSink->finalizeTransfer(false);
}

void StreamServer::Impl::onKFTPAbortStatusUpdated(const std::string& uuid, kftp_error_t error,
                                                  kftp_type_t type)
{
    if (!camera || error != 0 || type != 4 || camera->connectionInterface() != 2)
        return;
    bool pushing = false;
    {
        std::lock_guard<std::mutex> guard(packetMutex);
        pushing =
            !kftpUuid.empty() && uuid == kftpUuid && boost::dynamic_pointer_cast<GenericFile>(currentSink);
        if (pushing) {
            transferEnded = true;
            if (currentSink)
                currentSink->finalizeTransfer(!currentSink->isOpen());
        }
    }
    // No push of it is under way: the camera's word ends it, as its sink's would.
    if (!pushing)
        camera->tetheredFileTransferCanceled(uuid);
}

void StreamServer::Impl::onGenericFileTransferStatusUpdated(
    const GenericFile::GenericTransferStatusCBData& data, int type, const std::string& uuid,
    const std::string& localPath, const std::string& fileName, bool current)
{
    const bool lut = type == 3;
    const int state = data.status;
    if (state < 0 || state > 3)
        return;
    // A retired sink's progress and cancel say nothing of the stream's next transfer; its end still
    // reaches its own retrieval.
    if (!current && (state == GenericFile::InProgress || state == GenericFile::Canceled))
        return;
    // Session calls go to the receive thread, where no packet is being handled at that moment. Each names
    // the retrieval its sink was made for, so a report never reaches the next one.
    const auto toSession = [this, lut, uuid](std::function<void(Camera&, const std::string&)> call) {
        // A LUT, or a push without a UUID, has no retrieval, so the session hears nothing of it.
        if (camera && !lut && !uuid.empty())
            boost::asio::post(io, [c = camera, call, uuid] { call(*c, uuid); });
    };
    if (state == GenericFile::InProgress) {
        toSession([p = data.transferPercent](Camera& c, const std::string& id) {
            c.tetheredFileTransferUpdated(id, kftp_error_t(0), p);
        });
        Logger::Instance().log(11, "Transfer: %3d%% (%lld / %lld) | Write: %3d%% (%lld / %lld)",
                               data.transferPercent, (long long)data.bytesTransferred,
                               (long long)data.compressedSize, data.writePercent,
                               (long long)data.bytesWritten, (long long)data.compressedSize);
        return;
    }
    if (current) {
        transferEnded = true;
        streamType = -1;
        // Posted because finalizeTransfer and completeEmpty are called with packetMutex held, and
        // a report made inside them would deadlock on it. By the time this runs another push may
        // have begun, so the UUID is cleared only if it is still this one's.
        boost::asio::post(io, [this, uuid] {
            std::lock_guard<std::mutex> guard(packetMutex);
            fragmentStartSerial = 0;
            if (kftpUuid == uuid)
                kftpUuid.clear();
        });
    }
    if (state == GenericFile::Completed) {
        toSession([](Camera& c, const std::string& id) {
            c.tetheredFileTransferUpdated(id, kftp_error_t(1), 100);
        });
        if (lut && current)
            boost::asio::post(io, [this] {
                // The paths are copied so that the decoder sink is called without packetMutex.
                std::vector<fs::path> paths;
                {
                    std::lock_guard<std::mutex> guard(packetMutex);
                    paths = lutPaths;
                }
                decoderSink->set3DLutPaths(paths);
            });
        Logger::Instance().log(10, "Transfer completed successfully");
    } else if (state == GenericFile::Canceled) {
        toSession([](Camera& c, const std::string& id) { c.tetheredFileTransferCanceled(id); });
        Logger::Instance().log(10, "Transfer canceled");
    } else {
        // Worded as the retrievals over the control connection word theirs: the whole file, what of it the
        // disk took and the room it had left then, not the room once its part is gone.
        const int64_t written = data.writtenWhenStopped >= 0 ? data.writtenWhenStopped : data.bytesWritten;
        // When no reason can be worded, the text falls back on naming the path that was not
        // written.
        std::string why = retrievalWriteFailure(localPath, fileName, data.errorNumber, data.compressedSize,
                                                data.roomWhenStopped, written);
        if (why.empty())
            why = "it could not be written to " + localPath;
        toSession([why](Camera& c, const std::string& id) { c.tetheredFileTransferFailed(id, why); });
        Logger::Instance().log(10, "Transfer stopped with error");
    }
    Logger::Instance().log(11, "%s: %lld/%lld bytes transferred, %lld/%lld bytes written, %scompressed",
                           data.filePath.c_str(), (long long)data.bytesTransferred,
                           (long long)data.compressedSize, (long long)data.bytesWritten,
                           (long long)data.compressedSize, data.compressed ? "" : "not ");
}

// The recorded clips are folders, and each contributes the first entry its listing yields. An
// empty folder adds nothing, and one that cannot be listed is logged and skipped. The list is
// copied first, so the disk is not read under packetMutex.
std::list<std::string> StreamServer::Impl::recordedFileList()
{
    std::list<std::string> folders;
    {
        std::lock_guard<std::mutex> guard(packetMutex);
        folders = recordedClips;
    }
    std::list<std::string> files;
    for (const auto& folder : folders) {
        boost::system::error_code error;
        fs::directory_iterator it(folder, error);
        if (error) {
            Logger::Instance().log(4, "Unable to list the recorded clip \"%s\": %s", folder.c_str(),
                                   error.message().c_str());
            continue;
        }
        if (it != fs::directory_iterator())
            files.push_back(it->path().string());
    }
    return files;
}

StreamServer::StreamServer(ZarnImageProcessing::CpuMemoryPool* pool, boost::shared_ptr<Camera> camera,
                           int port)
    : m_impl(std::make_unique<Impl>(pool, camera, port))
{
    // Impl received a copy of the pointer, so it is still set here. The connection joins Impl's
    // own list and is cut with the others when Impl is destroyed.
    if (camera)
        m_impl->sessionConnections.emplace_back(
            camera->transferOutputPathChanged.connect([impl = m_impl.get()](const std::string& path) {
                // Not the takes' folder: a take never lands in the folder of a pulled clip.
                std::lock_guard<std::mutex> guard(impl->pathMutex);
                impl->transferPath = path;
            }));
}

StreamServer::~StreamServer() = default;

void StreamServer::start()
{
    m_impl->run();
}

void StreamServer::stop()
{
    m_impl->close();
}

bool StreamServer::isListening() const
{
    return m_impl->listening;
}

bool StreamServer::listen()
{
    // True here does not mean that a thread is running: when the constructor's bind succeeded,
    // start() is still needed. After a bind made by this call, run() starts the thread.
    if (m_impl->listening)
        return true;
    if (!m_impl->bind())
        return false;
    Logger::Instance().log(8, "Receiving the camera stream on UDP port %d", m_impl->boundPort);
    m_impl->run();
    return true;
}

std::string StreamServer::listenError() const
{
    std::lock_guard<std::mutex> guard(m_impl->ioMutex);
    return m_impl->listening ? std::string() : m_impl->listenError;
}

int StreamServer::port() const
{
    return m_impl->boundPort;
}

void StreamServer::startRecord()
{
    // Refused at once, as the clip would have no folder when the file header arrives later.
    if (outputPath().empty())
        throw StreamException("No output path specified");
    m_impl->setAbortReason(std::string(), false);
    // An old stop is cleared before the request is set; a file header between the two would
    // otherwise act on the stop and drop the new request with it.
    m_impl->stopRequest = false;
    m_impl->requestHoldEnded = false;
    m_impl->recordRequest = true;
    m_impl->decoderSink->newStream();
    m_impl->updateStreamHold();
}

void StreamServer::stopRecord()
{
    // The clip is not closed here. It runs on to the next file header, and the hold on retrievals
    // lasts until then.
    m_impl->stopRequest = true;
    m_impl->updateStreamHold();
}

void StreamServer::streamingEnded()
{
    m_impl->streamingEnded();
}

void StreamServer::setRecordMode(int mode)
{
    m_impl->recordMode = mode;
}

void StreamServer::setClipPerBurstEnabled(bool on)
{
    m_impl->clipPerBurst = on;
}

void StreamServer::setOutputPath(const std::string& path)
{
    const bool accepted = m_impl->filenameProvider.setOutputPath(path);
    std::lock_guard<std::mutex> guard(m_impl->pathMutex);
    // A folder the filename provider rejects leaves the path empty, so startRecord throws instead
    // of recording to the previous folder.
    m_impl->outputPath = accepted ? path : std::string();
}

std::string StreamServer::outputPath() const
{
    std::lock_guard<std::mutex> guard(m_impl->pathMutex);
    return m_impl->outputPath;
}

void StreamServer::setKftpUUID(const std::string& uuid)
{
    // Posted, so that the change takes its turn with the packets on the io thread.
    boost::asio::post(m_impl->io, [impl = m_impl.get(), uuid] {
        std::lock_guard<std::mutex> guard(impl->packetMutex);
        impl->kftpUuid = uuid;
    });
}

std::list<std::string> StreamServer::getRecordedFileList()
{
    return m_impl->recordedFileList();
}

void StreamServer::setAutoPreviewEnabled(bool enabled)
{
    m_impl->autoPreview = enabled;
    m_impl->decoderSink->setAutoPreviewEnabled(enabled);
}

void StreamServer::setPreviewEnabled(bool enabled)
{
    m_impl->preview = enabled;
    m_impl->decoderSink->setPreviewEnabled(enabled);
}

bool StreamServer::isPreviewEnabled() const
{
    return m_impl->preview;
}

bool StreamServer::isAutoPreviewEnabled() const
{
    return m_impl->autoPreview;
}

std::string StreamServer::lastAbortReason() const
{
    std::lock_guard<std::mutex> g(m_impl->pathMutex);
    return m_impl->abortReason;
}

bool StreamServer::lastAbortForLackOfSpace() const
{
    return m_impl->abortForSpace;
}

bool StreamServer::hasRoomToRecord(std::string& reason) const
{
    const std::string folder = outputPath();
    // No folder counts as room, leaving startRecord to report the missing path.
    return folder.empty() || K7QFile::hasRoomForClip(folder, reason);
}

unsigned long long StreamServer::lastClipDroppedFrames() const
{
    return m_impl->lastClipDropped;
}

void StreamServer::newStream()
{
    m_impl->decoderSink->newStream();
}

void StreamServer::streamSupportsTmxDecoding(bool supported)
{
    m_impl->decoderSink->streamSupportsTmxDecoding(supported);
}

void StreamServer::setCamerasCreative3DLUTName(const std::string& name)
{
    m_impl->decoderSink->setCamerasCreative3DLUTName(name);
}

boost::signals2::connection StreamServer::connectDecoder(const DecoderCallback& callback)
{
    return m_impl->decoderSink->frameDecoded.connect(callback);
}

boost::signals2::connection StreamServer::connectOnAbortRecord(const boost::function<void()>& callback)
{
    return m_impl->recordAborted.connect(callback);
}

boost::signals2::connection StreamServer::connectOnRecordFinished(const boost::function<void()>& callback)
{
    return m_impl->recordFinished.connect(callback);
}

} // namespace K7QStreamServer
