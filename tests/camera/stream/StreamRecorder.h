// A clip writer fed the way the stream server feeds it: packets of our stream encoder dispatched by block
// kind, a real write queue and pool, and the log lines it writes.
#pragma once

#include "camera/stream/K7QFile.h"
#include "camera/stream/K7QFilenameProvider.h"
#include "camera/stream/RTSData.h"
#include "core/Logger.h"
#include "imaging/core/CpuMemoryPool.h"
#include "platform/k7qsdk/writer/StreamEncoder.h"
#include "support/TempDir.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pellix::test {

class StreamLog : public LogSink
{
public:
    void log(int level, char const* line, char const*) override;
    void flush() override {}
    bool has(int level, const std::string& text) const;
    int count(const std::string& text) const;

private:
    mutable std::mutex mutex;
    std::vector<std::pair<int, std::string>> lines;
};

// Adds a capturing sink for its lifetime.
class CapturedStreamLog
{
public:
    CapturedStreamLog();
    ~CapturedStreamLog();
    StreamLog& operator*() { return *sink; }
    StreamLog* operator->() { return sink.get(); }

private:
    boost::shared_ptr<StreamLog> sink;
};

// Sends one packet's payload to the sink method its block kind calls for (RTS blocks to the RTS data).
class StreamDispatch
{
public:
    explicit StreamDispatch(K7QStreamServer::RTSData& rts) : rts(rts) {}
    // The first non-zero status of a file header or footer.
    K7QStreamServer::K7QSink::Status packet(K7QStreamServer::K7QSink& sink,
                                            const k7q::StreamEncoder::Packet& p);
    K7QStreamServer::K7QSink::Status packets(K7QStreamServer::K7QSink& sink,
                                             const std::vector<k7q::StreamEncoder::Packet>& ps);

private:
    K7QStreamServer::RTSData& rts;
    bool collectingRts = false;
    std::vector<uint8_t> copy = std::vector<uint8_t>(1024);
};

struct StreamRecorder
{
    explicit StreamRecorder(unsigned long poolCap = 256ul << 20, std::string folder = {});
    ~StreamRecorder();

    // A fresh clip writer over the output folder, its aborts recorded.
    K7QStreamServer::K7QFile& start();
    K7QStreamServer::K7QSink::Status feed(const std::vector<k7q::StreamEncoder::Packet>& ps);
    // Footer, wait for the writes, destroy the writer; the clip folder it reported.
    std::string finish();
    std::vector<K7QStreamServer::K7QSink::Status> aborts() const;

    // While set, the write thread waits before each job (a disk that cannot keep up).
    std::atomic<bool> holdWrites{false};
    TempDir temp;
    std::string output;
    ZarnImageProcessing::CpuMemoryPool pool;
    K7QStreamServer::K7QFileWriteQueue queue;
    K7QStreamServer::K7QFilenameProvider provider;
    K7QStreamServer::UuidGenerator uuids;
    K7QStreamServer::RTSData rts;
    std::list<std::string> recordedClips;
    std::vector<boost::filesystem::path> luts;
    std::unique_ptr<K7QStreamServer::K7QFile> file;
    StreamDispatch dispatch;
    mutable std::mutex abortMutex;
    std::vector<K7QStreamServer::K7QSink::Status> abortStatuses;
};

// A ClipSpec named like the provider's next clip, so that the naming items match.
k7q::ClipSpec specNamedLike(k7q::ClipSpec spec, const std::string& basename);

// The stream of a whole clip: header (again before every frame when `headerPerFrame`), frames with the
// fixture mosaics and, when the ClipSpec has audio, one audio block per frame.
std::vector<k7q::StreamEncoder::Packet> clipStream(k7q::StreamEncoder& encoder, const k7q::ClipSpec& spec,
                                                   uint64_t frames, bool headerPerFrame = false,
                                                   const std::vector<uint64_t>& markers = {});

// The audio samples that go with frame f, interleaved.
std::vector<int32_t> streamAudio(const k7q::ClipSpec& spec, uint64_t f);

// The clip folder's segment holds `frames` frames equal to the fixture mosaics from frame `first` on
// (gtest expectations).
void expectClipFrames(const std::string& clipFolder, const k7q::ClipSpec& spec, uint64_t frames,
                      uint64_t first = 0);

// The file's bytes (support's readFile as bytes).
std::vector<uint8_t> fileBytes(const std::string& path);

} // namespace pellix::test
