// K7Q-R1 decode rate of a 4K 16-bit mosaic, in MB/s of decoded samples: one thread, and all slices spread
// over the hardware threads.

#include "k7q/ImageBlockDecoder.h"
#include "k7q/R1Codec.h"
#include "platform/k7qsdk/writer/Synth.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

// Encodes a synthetic 4K scene once, then times decoding that payload into a buffer allocated
// beforehand. The benchmark argument picks the path: 1 calls decodeAll on the calling thread,
// while a larger value starts that many threads, which share out the decoder's jobs through an
// atomic counter. Encoding and init stay outside the timed loop, but starting and joining the
// threads falls inside it.
struct Fixture
{
    k7q::MosaicGeometry geometry{4096, 2160, 16, 0, 16};
    std::vector<uint8_t> payload;

    Fixture()
    {
        k7q::ClipSpec spec;
        spec.width = geometry.width;
        spec.height = geometry.height;
        k7q::synth::SceneImage scene = k7q::synth::chart(spec.width, spec.height);
        k7q::synth::drawRotatingBar(scene, 5);
        const std::vector<uint16_t> mosaic = k7q::synth::undevelop(scene, spec, {}, 0);
        payload = k7q::encodeR1(mosaic.data(), geometry);
    }
};

const Fixture& fixture()
{
    static const Fixture f;
    return f;
}

void runJobs(const k7q::R1Decoder& decoder, uint16_t* out, unsigned threads)
{
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            // fetch_add gives out each index once, so no two threads decode the same job; a thread
            // leaves at the first index that reaches jobCount.
            for (size_t j; (j = next.fetch_add(1)) < decoder.jobCount();) {
                decoder.decodeJob(j, out);
            }
        });
    }
    for (auto& t : pool) {
        t.join();
    }
}

void BM_R1Decode4K(benchmark::State& state)
{
    const Fixture& f = fixture();
    const unsigned threads = unsigned(state.range(0));
    std::vector<uint16_t> out(f.geometry.sampleCount());
    k7q::R1Decoder decoder;
    if (decoder.init(f.payload.data(), f.payload.size(), f.geometry) != k7q::DecodeStatus::Ok) {
        state.SkipWithError("encoded payload does not decode");
        return;
    }
    for (auto _ : state) {
        if (threads == 1) {
            decoder.decodeAll(out.data());
        } else {
            runJobs(decoder, out.data(), threads);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * 2));
    state.counters["ratio"] = double(out.size() * 2) / double(f.payload.size());
}

// hardware_concurrency may return 0 or 1; the floor of 2 keeps the second run on runJobs.
BENCHMARK(BM_R1Decode4K)
    ->Arg(1)
    ->Arg(int(std::max(2u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
