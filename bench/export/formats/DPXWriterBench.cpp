// 48 frames of 4096x2160 written as DPX files from 8 threads: the writer the DPX exporter calls (16-bit
// samples, and the 10-bit words the exporter hands over) beside FFmpeg's DPX encoder writing the same
// frames. Both write files into one temporary folder, removed after each run; compare frames per second.
#include "../FFmpegStillEncoder.h"
#include "export/formats/DPXWriteComps.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int Width = 4096;
constexpr int Height = 2160;
constexpr int Frames = 48;
constexpr int Threads = 8;

// One source frame in every layout the writers take, made once from the same 16-bit samples.
struct SourceFrame
{
    SourceFrame() : samples(std::size_t(Width) * Height * 3), packed(std::size_t(Width) * Height)
    {
        // Multiplying the index and keeping bits 9 to 24 gives varied but repeatable samples
        // without a random generator: index 0 gives 0 and index 1 gives 7100.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::uint16_t((i * 2654435761u) >> 9);
        for (std::size_t p = 0; p < packed.size(); ++p) {
            // Each sample keeps its top ten bits: red in bits 22 to 31, green in 12 to 21, blue in
            // 2 to 11, with the lowest two bits zero. Full red alone is 1023 << 22 = 0xFFC00000;
            // after the swap a little-endian machine stores it as the bytes FF C0 00 00.
            std::uint32_t const word = (std::uint32_t(samples[3 * p] >> 6) << 22) |
                                       (std::uint32_t(samples[3 * p + 1] >> 6) << 12) |
                                       (std::uint32_t(samples[3 * p + 2] >> 6) << 2);
            packed[p] = __builtin_bswap32(word);
        }
        rgb48 = av_frame_alloc();
        // Format and size have to be set before av_frame_get_buffer, which works out the
        // allocation from them.
        rgb48->format = AV_PIX_FMT_RGB48LE;
        rgb48->width = Width;
        rgb48->height = Height;
        av_frame_get_buffer(rgb48, 0);
        // Copied row by row because FFmpeg may pad its rows: linesize can be larger than the 4096
        // * 6 = 24576 bytes of pixels.
        for (int y = 0; y < Height; ++y)
            std::memcpy(rgb48->data[0] + std::ptrdiff_t(y) * rgb48->linesize[0],
                        samples.data() + std::size_t(y) * Width * 3, std::size_t(Width) * 6);
        gbrp10 = av_frame_alloc();
        gbrp10->format = AV_PIX_FMT_GBRP10LE;
        gbrp10->width = Width;
        gbrp10->height = Height;
        av_frame_get_buffer(gbrp10, 0);
        static int const planeOf[3] = {2, 0, 1}; // R, G, B into the G, B, R planes
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    // linesize counts bytes, so the row's offset is added before the cast to
                    // 16-bit samples.
                    auto* row = reinterpret_cast<std::uint16_t*>(
                        gbrp10->data[planeOf[c]] + std::ptrdiff_t(y) * gbrp10->linesize[planeOf[c]]);
                    row[x] = std::uint16_t(
                        samples[(std::size_t(y) * Width + std::size_t(x)) * 3 + std::size_t(c)] >> 6);
                }
            }
        }
    }
    // The struct owns both frames through bare pointers, so a copy of it would free them twice.
    ~SourceFrame()
    {
        av_frame_free(&rgb48);
        av_frame_free(&gbrp10);
    }

    std::vector<std::uint16_t> samples;
    std::vector<std::uint32_t> packed;
    AVFrame* rgb48 = nullptr;
    AVFrame* gbrp10 = nullptr;
};

SourceFrame const& source()
{
    static SourceFrame const frame;
    return frame;
}

// Runs `writeFrame(thread, frame, path)` for all frames, shared out over the threads.
template <typename Write> bool writeAll(QString const& folder, Write const& writeFrame)
{
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> pool;
    for (int t = 0; t < Threads; ++t) {
        pool.emplace_back([&, t] {
            // The atomic counter gives each frame number to exactly one thread, and a faster
            // thread simply takes more. A thread stops when it draws 48 or above.
            for (int frame = next++; frame < Frames; frame = next++) {
                QString const path = QStringLiteral("%1/f%2.dpx").arg(folder).arg(frame, 7, 10, QChar('0'));
                if (!writeFrame(t, frame, path))
                    ok = false;
            }
        });
    }
    // Joining comes before ok is read and before the locals the threads refer to go out of scope.
    for (std::thread& thread : pool)
        thread.join();
    return ok;
}

void run(benchmark::State& state, bool (*writeFrame)(int, int, QString const&))
{
    // Builds the shared frame now, so that its cost does not fall into the first timed iteration.
    source();
    for (auto _ : state) {
        QTemporaryDir folder(QDir::tempPath() + "/pellix-dpx-bench-XXXXXX");
        if (!writeAll(folder.path(), writeFrame)) {
            state.SkipWithError("a frame was not written");
            break;
        }
        // Deleting the 48 files is kept out of the time; creating the folder and starting the
        // threads are in it.
        state.PauseTiming();
        folder.remove();
        state.ResumeTiming();
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(double(Frames) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The thread and frame numbers go unused: all 48 files hold the same picture, read by the threads
// from one shared buffer. The writer returns 0 on success.
bool ours16(int, int, QString const& path)
{
    return DPXWriteComps(Height, Width, reinterpret_cast<unsigned char const*>(source().samples.data()), path,
                         false, "2026:12:19:10:11:12", "2026:12:19:10:11:12", "01:00:00:00",
                         "A001_C002_1219AB", 24.0f, 2, 16, 16) == 0;
}

bool ours10(int, int, QString const& path)
{
    return DPXWriteComps(Height, Width, reinterpret_cast<unsigned char const*>(source().packed.data()), path,
                         true, "2026:12:19:10:11:12", "2026:12:19:10:11:12", "01:00:00:00",
                         "A001_C002_1219AB", 24.0f, 2, 10, 10) == 0;
}

bool ffmpegFrame(AVFrame const* frame, QString const& path)
{
    return pellixbench::ffmpegStillFrame(AV_CODEC_ID_DPX, frame, path);
}

bool ffmpeg16(int, int, QString const& path)
{
    // The threads can share this frame because it is only read; each call opens an encoder context
    // of its own.
    return ffmpegFrame(source().rgb48, path);
}

bool ffmpeg10(int, int, QString const& path)
{
    return ffmpegFrame(source().gbrp10, path);
}

void BM_Dpx16Bit_Ours(benchmark::State& state)
{
    run(state, ours16);
}
void BM_Dpx16Bit_FFmpeg(benchmark::State& state)
{
    run(state, ffmpeg16);
}
void BM_Dpx10Bit_Ours(benchmark::State& state)
{
    run(state, ours10);
}
void BM_Dpx10Bit_FFmpeg(benchmark::State& state)
{
    run(state, ffmpeg10);
}

// Real time is needed because the writing happens on the pool's threads, which the main thread's
// CPU time would not include.
BENCHMARK(BM_Dpx16Bit_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Dpx16Bit_FFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Dpx10Bit_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Dpx10Bit_FFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
