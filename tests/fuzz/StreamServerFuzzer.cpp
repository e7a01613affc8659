// Feeds datagram sequences to a stream server over 127.0.0.1, as the camera would send them: each input is
// a run of datagrams, two big-endian length bytes before each (at most 1036 bytes are sent). Built with
// STREAM_FILE_STARTS, every input is one file start (stream type from its first byte) followed by its data.
// The clips and files land in a temporary folder that is emptied after each input.
#include "camera/stream/Camera.h"
#include "camera/stream/StreamServer.h"
#include "imaging/core/CpuMemoryPool.h"
#include "tools/camera-sim/CameraSimStream.h"

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;

struct Harness
{
    ZarnImageProcessing::CpuMemoryPool pool{64ul << 20};
    boost::shared_ptr<K7QStreamServer::Camera> camera =
        boost::make_shared<K7QStreamServer::Camera>("Pellix fuzz", "1.0", "127.0.0.1", 1);
    fs::path folder = fs::temp_directory_path() / fs::unique_path("pellix-stream-fuzz-%%%%%%");
    std::unique_ptr<K7QStreamServer::StreamServer> server;
    std::unique_ptr<CameraSimStream> sender;

    Harness()
    {
        fs::create_directories(folder);
        server = std::make_unique<K7QStreamServer::StreamServer>(&pool, camera, 0);
        server->setOutputPath(folder.string());
        server->start();
        sender = std::make_unique<CameraSimStream>(server->port());
    }
};

Harness& harness()
{
    static Harness h;
    return h;
}

void flush(Harness& h)
{
    // Datagrams are handled in order on one thread: the answer to this start means the rest are done.
    CameraSimStream::Packet start(13, 0);
    std::memcpy(start.data(), "ZRNF", 4);
    start[8] = start[9] = start[10] = start[11] = 0x7E;
    h.sender->send(start);
    while (auto r = h.sender->reply(5000))
        if (r->kind == 2 && r->serial == 0x7E7E7E7Eu)
            break;
    h.server->streamingEnded();
    for (const auto& e : fs::directory_iterator(h.folder)) {
        boost::system::error_code ignored;
        fs::remove_all(e.path(), ignored);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& h = harness();
    size_t at = 0;
#ifdef STREAM_FILE_STARTS
    if (size < 1)
        return 0;
    CameraSimStream::Packet start(1036, 0);
    const size_t n = std::min<size_t>(size - 1, 1036 - 13);
    std::memcpy(start.data(), "ZRNF", 4);
    start[12] = uint8_t(2 + (data[0] & 1));
    std::memcpy(start.data() + 13, data + 1, n);
    h.sender->send(start);
    at = 1 + n;
#endif
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>(size_t(data[at]) << 8 | data[at + 1], size - at - 2);
        h.sender->send(CameraSimStream::Packet(data + at + 2, data + at + 2 + std::min<size_t>(length, 1036)));
        at += 2 + length;
    }
    while (h.sender->reply(0)) {
    }
    flush(h);
    return 0;
}
