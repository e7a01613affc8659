// Opens mutated K7Q files and reads everything the reader offers: it must answer a status, never crash.

#include "k7q/ClipReader.h"
#include "k7q/ImageBlockDecoder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Set once at start-up; each input then overwrites the file at this path.
std::string g_path;

// Large enough for the seeds, small enough that a mutated size cannot exhaust memory.
constexpr size_t kMaxSamples = 1 << 22;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // mkdtemp fills in the X characters in place, so this must be a writable array, and each
    // process gets a folder of its own.
    char dir[] = "/tmp/k7q-fuzz-XXXXXX";
    if (!mkdtemp(dir)) {
        std::abort();
    }
    g_path = std::string(dir) + "/A001_C001_0101AB_001.K7Q";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f) {
        return 0;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    // The whole input as one image block held in memory.
    std::vector<uint16_t> mosaic;
    k7q::DecodedBlockInfo info;
    // The geometry comes from the input itself, so its sample count is checked before anything is
    // allocated from it.
    if (k7q::inspectImageBlock(data, size, info) == k7q::DecodeStatus::Ok &&
        info.geometry.sampleCount() <= kMaxSamples) {
        mosaic.resize(info.geometry.sampleCount());
        k7q::decodeImageBlock(data, size, mosaic.data(), mosaic.size());
    }

    k7q::ClipReader reader;
    if (reader.open(g_path) != k7q::LoadStatus::Ok) {
        return 0;
    }
    // Widened before multiplying, so the product is computed in size_t.
    const size_t samples = size_t(reader.width()) * reader.height();
    // Larger frames skip only the mosaic and frame metadata reads; the clip metadata, audio and
    // IMU calls below still run.
    if (samples <= kMaxSamples) {
        mosaic.resize(samples);
        // Both loops go one past the last valid index to exercise the range checks, and the limit
        // of 16 frames keeps each run short.
        for (unsigned t = 0; t < reader.imageTrackCount() + 1; ++t) {
            for (uint64_t i = 0; i < reader.frameCount() + 1 && i < 16; ++i) {
                reader.readMosaic(t, i, mosaic.data(), mosaic.size());
                k7q::MetadataSet items;
                reader.frameMetadata(t, i, items);
            }
        }
    }
    for (const auto& item : reader.clipMetadata().items()) {
        (void)item.asString();
    }
    (void)reader.absoluteTimecode(reader.frameCount());
    std::vector<uint8_t> audio(1 << 16);
    for (uint64_t b = 0; b < reader.audioBlockCount() + 1 && b < 16; ++b) {
        // Starts each call at the full buffer size, as the reader takes this variable rather than
        // a constant.
        uint64_t n = audio.size();
        reader.readAudioBlock(b, audio.data(), n);
    }
    uint64_t count = 4000;
    reader.readAudio(100, count, audio.data(), audio.size());
    std::vector<k7q::AuxRecord> imu(64);
    reader.readImuSamples(imu.data(), 0, imu.size());
    // Asks each segment for its audio location; only the call matters, the offsets are discarded.
    for (size_t s = 0; s < reader.segmentCount(); ++s) {
        uint64_t off = 0, bytes = 0;
        reader.segmentAudioDataLocation(s, 0, off, bytes);
    }
    return 0;
}
