// The recording path as the stream server runs it: 1036-byte packets of a 1920×1080 K7Q-R1 stream with
// sound dispatched to the clip writer, pooled copies written by the clip write thread, segments rotated
// and the clip moved at the end. Rate in bytes of stream payload per second, and frames per second.

#include "camera/stream/StreamRecorder.h"
#include "core/Logger.h"
#include "platform/k7qsdk/writer/StreamEncoder.h"
#include "platform/k7qsdk/writer/Synth.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include <string>
#include <vector>

namespace {

using Packets = std::vector<k7q::StreamEncoder::Packet>;

constexpr uint64_t kFrames = 48;

// A camera file per second and a frame's blocks between them, as a camera streams them.
struct Stream
{
    Packets packets;
    uint64_t payloadBytes = 0;

    Stream()
    {
        k7q::ClipSpec spec;
        spec.audio = true;
        k7q::synth::SceneImage scene = k7q::synth::chart(spec.width, spec.height);
        k7q::StreamEncoder encoder(spec);
        auto add = [this](Packets ps) {
            for (auto& p : ps)
                packets.push_back(std::move(p));
        };
        std::vector<int32_t> audio(size_t(spec.audioSamplesForFrame(0) + 1) * spec.audioTrack.channels, 1000);
        for (uint64_t f = 0; f < kFrames; ++f) {
            if (f % 24 == 0)
                add(encoder.cameraFile());
            k7q::synth::drawRotatingBar(scene, int(f));
            const std::vector<uint16_t> mosaic = k7q::synth::undevelop(scene, spec, {}, f);
            k7q::Frame frame;
            frame.mosaic[0] = mosaic.data();
            add(encoder.frame(frame, false, false, audio.data(), spec.audioSamplesForFrame(f)));
        }
        payloadBytes = packets.size() * k7q::StreamEncoder::kPayloadSize;
    }
};

const Stream& stream()
{
    static const Stream s;
    return s;
}

void BM_RecordClip(benchmark::State& state)
{
    Logger::Instance().setLogLevel(0);
    const Stream& s = stream();
    pellix::test::StreamRecorder recorder(1ul << 30);
    for (auto _ : state) {
        // Small segments, so that rotation is part of what is timed.
        recorder.start().setRotationSize(uint64_t(state.range(0)) << 20);
        recorder.feed(s.packets);
        const std::string clip = recorder.finish();
        state.PauseTiming();
        boost::filesystem::remove_all(clip);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * s.payloadBytes));
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations() * kFrames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordClip)->Arg(4096)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
