// Assembling two hours of 8-channel 24-bit audio from eight mono 16-bit sources, one video frame at a
// time as the broadcast WAV export does, through our stream builder and through sox merging the same
// eight inputs into the same output format, in the same run.
#include "audio/AudioClipData.h"
#include "bench/SideBySide.h"
#include "playback/AudioStreamBuilder.h"
#include "time/FrameSampleRule.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <boost/make_shared.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace streambench {

// At 24 frames and 48000 samples a second a video frame spans 2000 samples, so the 172800 frames
// come to 345600000 samples per channel.
constexpr int Channels = 8;
constexpr uint32_t SampleRate = 48000;
constexpr int64_t Frames = 2 * 3600 * 24;
const TIMELINE::FrameRate VideoRate{24, 1};

// Appends the low byte first whatever the host's byte order, as RIFF fields require. put32 builds
// on it with the low half first, so 48000 (0xBB80) becomes 80 BB 00 00.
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

// Eight two-hour mono files, written once per run in the temporary folder and removed at exit.
class SourceFiles
{
public:
    SourceFiles()
    {
        // An unset and an empty TMPDIR both fall back to /tmp. The process id in the name keeps
        // two runs at the same time from overwriting each other's files.
        char const* dir = std::getenv("TMPDIR");
        std::string const base =
            std::string(dir && *dir ? dir : "/tmp") + "/pellix-bench-mix-" + std::to_string(getpid()) + "-";
        uint64_t const samples = uint64_t(TIMELINE::sampleOfFrame(Frames, SampleRate, VideoRate));
        std::vector<char> block(1 << 20);
        for (int c = 0; c < Channels; ++c) {
            std::string const path = base + std::to_string(c) + ".wav";
            std::string header = "RIFF";
            // The RIFF size leaves out its own eight bytes, hence 36 header bytes plus the data.
            // Two hours of mono 16-bit are 691200000 bytes, which fits the 32-bit field.
            put32(header, uint32_t(36 + samples * 2));
            header += "WAVEfmt ";
            put32(header, 16);
            put16(header, 1);
            put16(header, 1);
            put32(header, SampleRate);
            put32(header, SampleRate * 2);
            put16(header, 2);
            put16(header, 16);
            header += "data";
            put32(header, uint32_t(samples * 2));
            FILE* file = std::fopen(path.c_str(), "wb");
            if (!file)
                throw std::runtime_error("cannot write " + path);
            std::fwrite(header.data(), 1, header.size(), file);
            uint64_t written = 0;
            while (written < samples) {
                // The block holds 524288 samples, so a file takes 659 full writes and a last one
                // of 94208. The minimum keeps that last write from running past the length the
                // header promises.
                size_t const n = size_t(std::min<uint64_t>(block.size() / 2, samples - written));
                for (size_t i = 0; i < n; ++i) {
                    // The multiplier differs by channel, so the eight sources differ. The
                    // remainder stays within 0 to 20010 and fits a positive 16-bit sample: in
                    // channel 0, sample 541 gives 20017 and is stored as 6.
                    uint16_t const v = uint16_t(((written + i) * (37 + c)) % 20011);
                    block[2 * i] = char(v & 0xFF);
                    block[2 * i + 1] = char(v >> 8);
                }
                std::fwrite(block.data(), 2, n, file);
                written += n;
            }
            std::fclose(file);
            paths.push_back(path);
        }
    }
    ~SourceFiles()
    {
        for (std::string const& path : paths)
            std::remove(path.c_str());
    }

    std::vector<std::string> paths;
};

// The files are written on the first call, which the benchmark makes before timing starts. The
// order of the paths is the channel order for both contenders.
SourceFiles& sources()
{
    static SourceFiles files;
    return files;
}

void BM_AssembleTwoHourEightChannelStream(benchmark::State& state)
{
    std::vector<boost::shared_ptr<AudioClipData>> files;
    for (std::string const& path : sources().paths)
        files.push_back(boost::make_shared<AudioClipData>(QString::fromStdString(path)));
    uint64_t oursBytes = 0;
    QByteArray soxOut;
    // One builder and one byte array serve all the frames. The byte count restarts on each call,
    // so the check after the run sees a single pass.
    auto ours = [&] {
        AudioStreamBuilder builder;
        QByteArray bytes;
        oursBytes = 0;
        for (int64_t f = 0; f < Frames; ++f) {
            int64_t const start = TIMELINE::sampleOfFrame(f, SampleRate, VideoRate);
            uint64_t const count = uint64_t(TIMELINE::samplesInFrame(f, SampleRate, VideoRate));
            // Each frame is set up anew: start, one source per channel, finalize, then load and
            // copy. A failed load skips the copy and ends the run with an exception.
            builder.startSetup(AudioStreamBuilder::Format24LE, SampleRate, Channels);
            for (auto const& file : files)
                builder.addSource(file, start, count, 1, 0, 0, 24.0f);
            builder.finalizeSetup();
            if (!builder.LoadBufferFromSource() || !builder.copyToQByteArray(bytes))
                throw std::runtime_error("load failed");
            oursBytes += uint64_t(bytes.size());
            benchmark::DoNotOptimize(bytes.constData());
        }
    };
    // The -M option stacks the inputs as channels of one output instead of summing them. Raw
    // output carries no header, so its encoding and width are given as options, and /dev/null
    // keeps disk writes out of the time.
    auto peer = [&] {
        QStringList arguments{"-M"};
        for (std::string const& path : sources().paths)
            arguments << QString::fromStdString(path);
        arguments << "-t"
                  << "raw"
                  << "-e"
                  << "signed-integer"
                  << "-b"
                  << "24"
                  << "/dev/null";
        // The call waits for sox to end, so process start is part of the peer's time. A sox that
        // can't be started gives a negative result and ends up in the same exception.
        if (QProcess::execute("sox", arguments) != 0)
            throw std::runtime_error("sox failed");
    };
    pellixbench::sideBySide(state, ours, peer);
    // The first sample after the last frame equals the total per channel. Times 8 channels and 3
    // bytes that makes 8294400000, too large for 32 bits, hence the 64-bit arithmetic.
    uint64_t const expected = uint64_t(TIMELINE::sampleOfFrame(Frames, SampleRate, VideoRate)) * Channels * 3;
    if (oursBytes != expected)
        state.SkipWithError("the stream is not two hours of 8 channels");
    state.counters["stream_MB"] = double(oursBytes) / 1e6;
}

} // namespace streambench

BENCHMARK(streambench::BM_AssembleTwoHourEightChannelStream)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
