// 48 frames of 4096 x 2160 to a ProRes 422 HQ movie through the encoder node and the movie writer, with
// several frames in flight as the export job's graph workers have them and written in frame order, beside
// the ffmpeg command line encoding the same frames with FFmpeg's two ProRes encoders at hq, in the same run;
// the peer is the faster of the two.
#include "../../SideBySide.h"
#include "export/writers/encode/ProResEncoderComponent.h"
#include "export/writers/quicktime/QuickTimeWriter.h"
#include "imaging/core/Context.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <boost/make_shared.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace ZarnImageProcessing;

namespace {

constexpr int kWidth = 4096, kHeight = 2160, kFrames = 48;
// The graph workers of an export on 8 CPUs, each with a frame in flight.
constexpr int kGraphWorkers = 4;

// A gradient in r210 (big-endian 10-bit RGB) and the same picture as rgb48be for ffmpeg.
void makeFrames(boost::shared_ptr<HostImageParameter>& r210, QByteArray& rgb48)
{
    r210 = boost::make_shared<HostImageParameter>();
    r210->width = kWidth;
    r210->height = kHeight;
    r210->stride = kWidth * 4;
    r210->pixelType = PixelType_r210;
    r210->bufferSize = std::uint64_t(kWidth) * kHeight * 4;
    auto* data = new std::uint8_t[r210->bufferSize];
    r210->buffer = boost::shared_ptr<void>(data, [](void* p) { delete[] static_cast<std::uint8_t*>(p); });
    rgb48.resize(kWidth * kHeight * 6);
    auto* out = reinterpret_cast<std::uint8_t*>(rgb48.data());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint32_t const r = std::uint32_t(x * 1023 / kWidth), g = std::uint32_t(y * 1023 / kHeight),
                                b = std::uint32_t((x ^ y) & 1023);
            std::uint32_t const px = r << 20 | g << 10 | b;
            std::size_t const i = std::size_t(y) * kWidth + std::size_t(x);
            std::uint8_t const be[4] = {std::uint8_t(px >> 24), std::uint8_t(px >> 16), std::uint8_t(px >> 8),
                                        std::uint8_t(px)};
            std::memcpy(data + i * 4, be, 4);
            std::uint16_t const c[3] = {std::uint16_t(r << 6), std::uint16_t(g << 6), std::uint16_t(b << 6)};
            for (int k = 0; k < 3; ++k) {
                out[i * 6 + 2 * k] = std::uint8_t(c[k] >> 8);
                out[i * 6 + 2 * k + 1] = std::uint8_t(c[k]);
            }
        }
}

void BM_ProResHqMovie4K(benchmark::State& state)
{
    QTemporaryDir dir;
    boost::shared_ptr<HostImageParameter> frame;
    QByteArray rgb48;
    makeFrames(frame, rgb48);
    QString const rawPath = dir.filePath("frame.rgb48");
    {
        QFile raw(rawPath);
        if (!raw.open(QIODevice::WriteOnly) || raw.write(rgb48) != rgb48.size()) {
            state.SkipWithError("cannot write the ffmpeg input");
            return;
        }
    }
    Context processing(2);
    std::uint32_t pixelType = 0;
    auto const context = ProResEncoderComponent::createContext(fourCC("apch"), pixelType, 1, 1005);

    bool oursFailed = false;
    auto ours = [&] {
        proxy_rec_info_t info;
        info.outputPath = dir.filePath("ours.mov").toStdString();
        info.timeScale = 24000;
        info.frameDuration = 1001;
        info.width = kWidth;
        info.height = kHeight;
        info.videoFormat = 4;
        QuickTimeWriter writer;
        if (writer.initialize(info) != 0)
            return;
        // The graph workers encode frames as they come; the writer takes them in frame order.
        std::vector<boost::shared_ptr<HostImageParameter>> encoded(kFrames);
        std::vector<char> done(kFrames, 0);
        std::mutex mutex;
        std::condition_variable ready;
        std::atomic<int> next{0};
        auto work = [&] {
            for (int i = next++; i < kFrames; i = next++) {
                ProResEncoderComponent encoder(&processing, context);
                encoder.addParameters({frame});
                boost::shared_ptr<HostImageParameter> out;
                if (encoder.process())
                    out = boost::dynamic_pointer_cast<HostImageParameter>(encoder.results[0]);
                std::lock_guard<std::mutex> lock(mutex);
                encoded[std::size_t(i)] = out;
                done[std::size_t(i)] = 1;
                ready.notify_all();
            }
        };
        std::vector<std::thread> workers;
        for (int k = 0; k < kGraphWorkers; ++k)
            workers.emplace_back(work);
        for (int i = 0; i < kFrames; ++i) {
            boost::shared_ptr<HostImageParameter> out;
            {
                std::unique_lock<std::mutex> lock(mutex);
                ready.wait(lock, [&] { return done[std::size_t(i)] != 0; });
                out = std::move(encoded[std::size_t(i)]);
            }
            oursFailed |= !out;
            if (out)
                writer.addVideoFrame(std::shared_ptr<void const>(out->buffer.get(), [out](void const*) {}),
                                     std::uint32_t(out->bufferSize));
        }
        for (auto& worker : workers)
            worker.join();
        writer.close();
    };
    using Clock = std::chrono::steady_clock;
    double ksSeconds = 0, awSeconds = 0;
    bool peerFailed = false;
    // prores_aw knows its profiles by number only; 3 is HQ for both.
    auto ffmpeg = [&](char const* codec, double& seconds) {
        auto const start = Clock::now();
        int const rc = QProcess::execute(
            "ffmpeg", {"-y", "-v", "error", "-stream_loop", QString::number(kFrames - 1), "-f", "rawvideo",
                       "-pix_fmt", "rgb48be", "-s", "4096x2160", "-r", "24000/1001", "-i", rawPath, "-c:v", codec,
                       "-profile:v", "3", "-pix_fmt", "yuv422p10le",
                       dir.filePath(QStringLiteral("%1.mov").arg(codec))});
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        peerFailed |= rc != 0;
    };
    auto peer = [&] {
        ffmpeg("prores_ks", ksSeconds);
        ffmpeg("prores_aw", awSeconds);
    };
    pellixbench::sideBySide(state, ours, peer);
    if (oursFailed || peerFailed) {
        state.SkipWithError(oursFailed ? "a frame did not encode" : "ffmpeg failed");
        return;
    }
    // The peer is the faster of FFmpeg's encoders, timed in the same run.
    double const peerMs = 1e3 * std::min(ksSeconds, awSeconds);
    state.counters["prores_ks_ms"] = 1e3 * ksSeconds;
    state.counters["prores_aw_ms"] = 1e3 * awSeconds;
    state.counters["peer_ms"] = peerMs;
    state.counters["ratio"] = peerMs > 0 ? state.counters["ours_ms"] / peerMs : 0;
    state.counters["ours_fps"] = kFrames / (state.counters["ours_ms"] / 1e3);
    state.counters["peer_fps"] = kFrames / (peerMs / 1e3);
}

} // namespace

BENCHMARK(BM_ProResHqMovie4K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
