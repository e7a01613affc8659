// Reading an hour of 8-channel 24-bit broadcast WAV one video frame at a time, as playback and export
// do, through our reader and through libsndfile on the same file in the same run.
#include "audio/BWFReader.h"
#include "bench/SideBySide.h"
#include "time/FrameSampleRule.h"

#include <sndfile.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int Channels = 8;
constexpr int BytesPerSample = 3;
constexpr int FrameBytes = Channels * BytesPerSample;
constexpr uint32_t SampleRate = 48000;
// The hour comes to 172800000 samples per channel and 4147200000 data bytes, just below the
// 4294967295 a 32-bit WAV size can hold. Beyond about 62 minutes, or with a ninth channel, the
// sizes written by put32 would wrap.
constexpr uint64_t Samples = uint64_t(SampleRate) * 3600;
const TIMELINE::FrameRate VideoRate{24, 1};

void put16(std::string& out, uint16_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8);
}

void put32(std::string& out, uint32_t v)
{
    put16(out, uint16_t(v));
    put16(out, uint16_t(v >> 16));
}

// The hour-long file, written once per run in the temporary folder and removed at exit.
class HourFile
{
public:
    HourFile()
    {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/pellix-bench-hour-" + std::to_string(getpid()) +
               ".wav";
        const uint64_t dataBytes = Samples * FrameBytes;
        std::string header = "RIFF";
        // The sum counts the WAVE tag, the fmt and bext chunks with their eight-byte headers, the
        // data header and the samples: 646 bytes plus the data. A change to a chunk's length must
        // be repeated here.
        put32(header, uint32_t(4 + (8 + 16) + (8 + 602) + 8 + dataBytes));
        header += "WAVEfmt ";
        put32(header, 16);
        put16(header, 1);
        put16(header, Channels);
        put32(header, SampleRate);
        put32(header, SampleRate * FrameBytes);
        put16(header, FrameBytes);
        put16(header, BytesPerSample * 8);
        header += "bext";
        put32(header, 602);
        // The 602 bytes are the fixed part of a bext chunk, without coding history. The date sits
        // at offset 320, after text fields of 256, 32 and 32 bytes; the rest stays zero.
        std::string bext(602, '\0');
        bext.replace(320, 10, "2026-12-19");
        header += bext;
        header += "data";
        put32(header, uint32_t(dataBytes));

        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            throw std::runtime_error("cannot write " + path);
        std::fwrite(header.data(), 1, header.size(), file);
        std::vector<unsigned char> second(size_t(SampleRate) * FrameBytes);
        // The shifted term changes the pattern every 128 bytes. Without it the bytes would repeat
        // every 256, whereas now index 0 gives 0 and index 256 gives 2.
        for (size_t i = 0; i < second.size(); ++i)
            second[i] = uint8_t(i * 131 + (i >> 7));
        // One second of 1152000 bytes is written 3600 times, which keeps memory small and matches
        // the length in the header exactly.
        for (int s = 0; s < 3600; ++s)
            std::fwrite(second.data(), 1, second.size(), file);
        std::fclose(file);
    }
    ~HourFile() { std::remove(path.c_str()); }

    std::string path;
};

HourFile& hourFile()
{
    static HourFile file;
    return file;
}

void BM_ReadHourOfBwfByVideoFrame(benchmark::State& state)
{
    const std::string& path = hourFile().path;
    bwf::BWFReader reader;
    // Both readers must report the full sample count before anything is timed, so neither can look
    // fast by seeing a shorter file. SkipWithError doesn't leave the function, hence the return.
    if (!reader.load(QString::fromStdString(path)) || reader.get_number_of_samples() != Samples) {
        state.SkipWithError("our reader refused the file");
        return;
    }
    SF_INFO info{};
    SNDFILE* peer = sf_open(path.c_str(), SFM_READ, &info);
    if (!peer || uint64_t(info.frames) != Samples) {
        state.SkipWithError("libsndfile refused the file");
        return;
    }
    // The frame holding the last sample, plus one, is the frame count: sample 172799999 lies in
    // frame 86399, which gives 86400.
    const int64_t videoFrames = TIMELINE::frameOfSample(Samples - 1, SampleRate, VideoRate) + 1;
    // A frame holds 2000 samples at this rate. The spare one leaves room for rates where frame
    // lengths differ by one sample.
    std::vector<unsigned char> buffer(size_t(TIMELINE::samplesInFrame(0, SampleRate, VideoRate) + 1) *
                                      FrameBytes);
    uint64_t oursRead = 0;
    uint64_t peerRead = 0;
    pellixbench::sideBySide(
        state,
        [&] {
            for (int64_t n = 0; n < videoFrames; ++n) {
                const int64_t first = TIMELINE::sampleOfFrame(n, SampleRate, VideoRate);
                // Goes in as the buffer's size in bytes and comes out as the number of sample
                // frames read, so it must be set again before each call.
                unsigned long amount = buffer.size();
                reader.get_samples(first, TIMELINE::samplesInFrame(n, SampleRate, VideoRate), buffer.data(),
                                   &amount);
                oursRead += amount;
            }
        },
        [&] {
            for (int64_t n = 0; n < videoFrames; ++n) {
                const int64_t first = TIMELINE::sampleOfFrame(n, SampleRate, VideoRate);
                const int64_t count = TIMELINE::samplesInFrame(n, SampleRate, VideoRate);
                // Seeking counts in sample frames but the raw read counts in bytes, so the size is
                // multiplied by 24 on the way in and the result divided by 24 on the way out. A
                // raw read returns the stored bytes without conversion.
                sf_seek(peer, first, SEEK_SET);
                peerRead += uint64_t(sf_read_raw(peer, buffer.data(), count * FrameBytes)) / FrameBytes;
            }
        });
    sf_close(peer);
    // Both totals grow over the iterations, so they are divided back to one. Equal counters show
    // that the two readers delivered the same amount.
    state.counters["ours_frames"] = double(oursRead) / double(state.iterations());
    state.counters["peer_frames"] = double(peerRead) / double(state.iterations());
    state.SetBytesProcessed(int64_t(oursRead) * FrameBytes);
}

} // namespace

BENCHMARK(BM_ReadHourOfBwfByVideoFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
