// The recording path end to end: the camera simulator streams a 1920×1080 clip over 127.0.0.1 at the frame
// rate, in acknowledgement windows, to a stream server that records it to disk. Rate in bytes of stream
// payload per second, and the frames that did not reach the clip.

#include "camera/stream/Camera.h"
#include "camera/stream/StreamServer.h"
#include "core/Logger.h"
#include "imaging/core/CpuMemoryPool.h"
#include "k7q/ClipReader.h"
#include "platform/k7qsdk/writer/StreamEncoder.h"
#include "platform/k7qsdk/writer/Synth.h"
#include "support/TempDir.h"
#include "tools/camera-sim/CameraSimStream.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using Packets = std::vector<k7q::StreamEncoder::Packet>;

// One second of video at 24 frames a second, half a second at 48. The prepared mosaics are indexed
// by frame number, so both loops must use this count.
constexpr uint64_t kFrames = 24;

std::vector<std::vector<uint16_t>> mosaics(const k7q::ClipSpec& spec)
{
    k7q::synth::SceneImage scene = k7q::synth::chart(spec.width, spec.height);
    std::vector<std::vector<uint16_t>> out;
    for (uint64_t f = 0; f < kFrames; ++f) {
        k7q::synth::drawRotatingBar(scene, int(f));
        out.push_back(k7q::synth::undevelop(scene, spec, {}, f));
    }
    return out;
}

// Returns the frame count of the first .K7Q file that opens, looking one folder deep and passing
// over names that start with a dot. Other entries in the output must be folders, since iterating a
// plain file throws. With no readable clip it returns 0, which the caller counts as all 24 frames
// dropped.
uint64_t framesIn(const std::string& output)
{
    for (const auto& clip : fs::directory_iterator(output))
        if (clip.path().filename().string()[0] != '.')
            for (const auto& e : fs::directory_iterator(clip.path()))
                if (e.path().extension() == ".K7Q") {
                    k7q::ClipReader reader;
                    if (reader.open(e.path().string()) == k7q::LoadStatus::Ok)
                        return reader.frameCount();
                }
    return 0;
}

void BM_StreamToDisk(benchmark::State& state)
{
    Logger::Instance().setLogLevel(0);
    const int fps = int(state.range(0));
    k7q::ClipSpec spec;
    spec.codec = state.range(1) ? k7q::Codec::R1 : k7q::Codec::Plain;
    // Drawing the mosaics is slow and must stay out of the timing, so they are made once per codec
    // and shared by the runs at both frame rates.
    static std::map<int, std::vector<std::vector<uint16_t>>> cache;
    auto& images = cache[int(spec.codec)];
    if (images.empty())
        images = mosaics(spec);
    ZarnImageProcessing::CpuMemoryPool pool(1ul << 30);
    auto camera = boost::make_shared<K7QStreamServer::Camera>("Pellix bench", "1.0", "127.0.0.1", 1);
    uint64_t payload = 0;
    uint64_t dropped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pellix::test::TempDir temp;
        auto owned = std::make_unique<K7QStreamServer::StreamServer>(&pool, camera, 0);
        K7QStreamServer::StreamServer& server = *owned;
        server.setOutputPath(temp.path());
        // Set by the server's callback and polled below. It is declared after the server and would
        // be destroyed first, so the explicit reset of the server further down must stay ahead of
        // the end of the scope.
        std::atomic<bool> finished{false};
        server.connectOnRecordFinished([&] { finished = true; });
        server.start();
        CameraSimStream sim(server.port());
        k7q::StreamEncoder encoder(spec);
        // The start packet and its reply come before recording begins, all while the timer is
        // paused, so connection setup isn't measured.
        sim.send(encoder.startPacket());
        sim.reply();
        server.startRecord();
        state.ResumeTiming();
        auto next = std::chrono::steady_clock::now();
        // The camera file's packets wait here and go out ahead of the first frame in the same
        // send. Later rounds start from an empty list.
        Packets packets = encoder.cameraFile();
        for (uint64_t f = 0; f < kFrames; ++f) {
            k7q::Frame frame;
            frame.mosaic[0] = images[f].data();
            const Packets ps = encoder.frame(frame);
            packets.insert(packets.end(), ps.begin(), ps.end());
            payload += packets.size() * k7q::StreamEncoder::kPayloadSize;
            sim.sendWindowed(packets, 256);
            packets.clear();
            // Deadlines advance by a fixed step, 41666 µs at 24 frames a second, rather than from
            // the current time, so a late frame doesn't delay those after it. This pacing also
            // caps the payload rate the benchmark can report.
            next += std::chrono::microseconds(1000000 / fps);
            std::this_thread::sleep_until(next);
        }
        server.stopRecord();
        sim.sendWindowed(encoder.cameraFile(), 256);
        while (!finished)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The clip is whole once the server has finished its writes.
        owned.reset();
        state.PauseTiming();
        // The minimum guards the unsigned subtraction: a clip of 26 frames gives 0 instead of
        // wrapping to a huge number.
        dropped += kFrames - std::min(kFrames, framesIn(temp.path()));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(payload));
    // Averaged over iterations, so 3 frames lost in 2 passes show as 1.5.
    state.counters["dropped frames"] =
        benchmark::Counter(double(dropped), benchmark::Counter::kAvgIterations);
}
// Runs the four combinations of rate and codec. Real time is used because the work is spread over
// other threads and the loop sleeps between frames.
BENCHMARK(BM_StreamToDisk)
    ->ArgNames({"fps", "r1"})
    ->ArgsProduct({{24, 48}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace
