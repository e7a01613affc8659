// Feeds the clip writer arbitrary stream blocks: every record is an operation byte and up to 1024 payload
// bytes. The writer must refuse or drop what is malformed and never write outside its record or crash.

#include "camera/stream/K7QFile.h"
#include "camera/stream/K7QFilenameProvider.h"
#include "camera/stream/RTSData.h"
#include "core/Logger.h"
#include "imaging/core/CpuMemoryPool.h"

#include <boost/filesystem.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace {

// Created once per process; each input records into "out" below it and removes that again.
std::string g_folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/k7q-recorder-fuzz-XXXXXX";
    if (!mkdtemp(dir))
        std::abort();
    g_folder = dir;
    Logger::Instance().setLogLevel(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace K7QStreamServer;
    const std::string output = g_folder + "/out";
    {
        // Declared before its users, so it outlives the RTS data and the clip writer that take its
        // address.
        ZarnImageProcessing::CpuMemoryPool pool(64ul << 20);
        K7QFileWriteQueue queue(
            &writeK7QDataToFile, [] {}, 1, "K7QFileWriterThread");
        queue.start();
        K7QFilenameProvider provider;
        provider.setOutputPath(output);
        UuidGenerator uuids;
        RTSData rts(&pool);
        std::list<std::string> clips;
        {
            K7QFile file(&pool, output, provider, queue, clips, uuids, &rts, {});
            // A limit of 64 KiB lets even a small input reach rotation.
            file.setRotationSize(64 * 1024);
            std::vector<char> payload(4096);
            for (size_t at = 0; at < size;) {
                const uint8_t op = data[at++];
                // The high bit of the operation byte raises the payload limit from 1024 to 4096,
                // and the input's end can shorten it further. For example 0x84 is 132, and 132 %
                // 12 = 0, so it adds a file header of 4096 bytes.
                const size_t n = std::min<size_t>(op & 0x80 ? 4096 : 1024, size - at);
                // The calls below pass full block sizes even when fewer bytes were left, so the
                // rest must be zero and not the previous record's bytes; otherwise a record would
                // depend on its predecessor.
                std::memset(payload.data(), 0, payload.size());
                std::memcpy(payload.data(), data + at, n);
                at += n;
                char* p = payload.data();
                switch (op % 12) {
                case 0:
                    file.addFileHeader(p, op & 0x80 ? 4096 : 1024);
                    break;
                case 1:
                    file.addStreamingImageHeader(p, 1024);
                    break;
                case 2:
                    file.addStreamingImageFooter(p, 1024);
                    break;
                case 3:
                    file.addImageHeader(p, 1024);
                    break;
                case 4:
                    file.addAudioHeader(p, 1024);
                    break;
                case 5:
                    file.addAuxHeader(p, 1024);
                    break;
                case 6:
                    file.addImageIndexHeader(p, 1024);
                    break;
                case 7:
                    file.addFileFooter(p, 1024);
                    break;
                case 8:
                    // The first two bytes, high byte first, times 64: 01 00 gives 256 * 64 =
                    // 16384, and the maximum is 65535 * 64 = 4194240. The uint8_t casts keep a
                    // signed char from extending its sign.
                    rts.create((uint64_t(uint8_t(p[0])) << 8 | uint8_t(p[1])) * 64);
                    break;
                case 9:
                    rts.addData(reinterpret_cast<unsigned char*>(p), 1024);
                    break;
                // Remainders 10 and 11 both land here, so plain data comes up twice as often as
                // any other operation.
                default:
                    file.addData(p, 1024);
                    break;
                }
            }
            // Ends the recording even when the input held no footer of its own.
            file.addFileFooter(nullptr, 0);
        }
        // Comes after the writer's scope has closed, so whatever its destructor still queues is
        // written before the thread stops.
        queue.endAndWait();
    }
    boost::system::error_code error;
    // The error_code overload does not throw on failure, so a failed removal does not end the run.
    boost::filesystem::remove_all(output, error);
    return 0;
}
