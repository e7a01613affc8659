// Decoding a 4K 16-bit clip: through ZARNK7Q.so as the application calls it (read, K7Q-R1 decode,
// demosaic, colour, RB6I; the library uses the CPUs the process may use, so run it under taskset to
// give it 8), the development alone on a mosaic in memory, and the demosaic alone, each beside OpenCV's
// bilinear Bayer demosaic (cvtColor) of the same mosaic.

#include "bench/SideBySide.h"
#include "decode/sdk/k7qsdk_abi.h"
#include "k7q/CubeLut.h"
#include "k7q/Demosaic.h"
#include "k7q/FrameDeveloper.h"
#include "k7q/WorkerPool.h"
#include "platform/k7qsdk/writer/ClipWriter.h"
#include "platform/k7qsdk/writer/Synth.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kWidth = 4096;
constexpr uint32_t kHeight = 2160;

class Store : public K7QSDK::IKeyValueStore
{
public:
    void AddPointer(unsigned long long k, void const* v) override
    {
        AddUint64(k, reinterpret_cast<uintptr_t>(v));
    }
    void AddUint64(unsigned long long k, unsigned long long v) override { values_[k] = v; }
    bool Exists(unsigned long long k) const override { return values_.count(k) != 0; }
    void const* GetPointer(unsigned long long k) const override
    {
        return reinterpret_cast<void const*>(GetUint64(k));
    }
    unsigned long long GetUint64(unsigned long long k) const override
    {
        auto it = values_.find(k);
        return it == values_.end() ? 0 : it->second;
    }
    void Dump() const override {}

private:
    std::map<unsigned long long, unsigned long long> values_;
};

// One 4K clip of two frames in a temporary folder, removed at exit.
struct ClipFixture
{
    std::filesystem::path folder;
    std::string segment;
    k7q::ClipSpec spec;
    std::vector<uint16_t> mosaic;

    ClipFixture()
    {
        char tmpl[] = "/tmp/k7qbench-XXXXXX";
        folder = ::mkdtemp(tmpl);
        spec.width = kWidth;
        spec.height = kHeight;
        k7q::synth::SceneImage scene = k7q::synth::chart(spec.width, spec.height);
        k7q::synth::drawRotatingBar(scene, 5);
        mosaic = k7q::synth::undevelop(scene, spec, {}, 0);
        k7q::ClipWriter writer;
        k7q::Frame frame;
        frame.mosaic[0] = mosaic.data();
        if (writer.create(folder.string(), spec) && writer.addFrame(frame) && writer.addFrame(frame)) {
            const std::string clip = writer.finish();
            if (!clip.empty())
                segment = clip + "/" + spec.segmentName(1);
        }
    }
    ~ClipFixture() { std::filesystem::remove_all(folder); }
};

ClipFixture& clipFixture()
{
    static ClipFixture f;
    return f;
}

struct Library
{
    void* handle = nullptr;
#define K7Q_BENCH_FIELD(member, symbol, result, params) result(*member) params = nullptr;
    K7QSDK_LIBRARY_REQUIRED_SYMBOLS(K7Q_BENCH_FIELD)
    K7QSDK_CLIP_API(K7Q_BENCH_FIELD)
#undef K7Q_BENCH_FIELD
    Store store;

    bool load()
    {
        const char* env = std::getenv("K7QSDKPATH");
        const std::string dir = env && *env ? env : K7Q_BENCH_SDK_DIR;
        handle = ::dlopen((dir + "/ZARNK7Q.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return false;
        int missing = 0;
#define K7Q_BENCH_BIND(member, symbol, result, params)                                                       \
    member = reinterpret_cast<result(*) params>(::dlsym(handle, #symbol));                                   \
    missing += member ? 0 : 1;
        K7QSDK_LIBRARY_REQUIRED_SYMBOLS(K7Q_BENCH_BIND)
        K7QSDK_CLIP_API(K7Q_BENCH_BIND)
#undef K7Q_BENCH_BIND
        store.AddUint64(K7QSDK::KeyOptions, K7QSDK::ApplicationOptions);
        return missing == 0 && Initialize(0, &store, nullptr, 0) == 0;
    }
};

// CPU time of the whole process so far, user and system.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto const seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

k7q::MosaicView mosaicView(const ClipFixture& fx)
{
    k7q::MosaicView view;
    view.samples = fx.mosaic.data();
    view.width = int(kWidth);
    view.height = int(kHeight);
    view.stride = kWidth;
    view.black = float(fx.spec.blackLevel);
    view.white = float(fx.spec.whiteLevel);
    return view;
}

// OpenCV names a Bayer pattern by the second row's second and third sites: the fixture's RGGB is its "BG".
constexpr int kPeerBayer = cv::COLOR_BayerBG2RGB;

void openCvDemosaic(const ClipFixture& fx, cv::Mat& rgb)
{
    const cv::Mat mosaic(int(kHeight), int(kWidth), CV_16UC1, const_cast<uint16_t*>(fx.mosaic.data()));
    cv::cvtColor(mosaic, rgb, kPeerBayer);
    benchmark::DoNotOptimize(rgb.data);
}

void BM_LibraryDecode4K(benchmark::State& state)
{
    ClipFixture& fx = clipFixture();
    Library lib;
    if (fx.segment.empty() || !lib.load()) {
        state.SkipWithError("no clip or no ZARNK7Q.so");
        return;
    }
    void* clip = lib.AAC(fx.segment.c_str());
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 6);
    K7QSDK::VideoDecodeJob job;
    job.mode = K7QSDK::ModeDFRP;
    job.pixelType = K7QSDK::PixelRB6I;
    job.outputBuffer = out.data();
    job.outputBufferSize = out.size();
    job.bytesPerRow = kWidth * 6;
    unsigned long frame = 0;
    bool failed = false;
    cv::Mat rgb;
    cv::setNumThreads(int(k7q::usableCpuCount()));
    double cpu = 0;
    pellixbench::sideBySide(
        state,
        [&] {
            const double before = cpuSeconds();
            failed |= lib.AAM(clip, 0, frame, &job) != 0;
            cpu += cpuSeconds() - before;
            frame ^= 1;
        },
        [&] { openCvDemosaic(fx, rgb); });
    if (failed)
        state.SkipWithError("decode failed");
    state.counters["fps"] = 1e3 / state.counters["ours_ms"];
    state.counters["threads"] = k7q::usableCpuCount();
    // CPU time of a frame over all threads, and the share of the CPUs it kept busy.
    state.counters["cpu_ms"] = 1e3 * cpu / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["cpu_busy"] =
        state.counters["cpu_ms"] / (state.counters["ours_ms"] * k7q::usableCpuCount());
    lib.AAA(clip);
    lib.Finalize();
}
BENCHMARK(BM_LibraryDecode4K)->Unit(benchmark::kMillisecond)->UseManualTime();

// The development alone (demosaic, colour, packing to RB6I) of the mosaic in memory, at full, half and
// quarter resolution on 1 to all threads; the peer is OpenCV's bilinear Bayer demosaic of the same
// mosaic on as many threads, which does less work than ours (no colour, no packing).
constexpr uint32_t kModes[3] = {k7q::mode::DFRP, k7q::mode::DHRP, k7q::mode::DQRG};

// A full-size development of the fixture's frame into 16-bit RGB in out.
k7q::DevelopJob fullSizeJob(ClipFixture& fx, std::vector<uint8_t>& out)
{
    k7q::DevelopJob job;
    job.mosaic = mosaicView(fx);
    job.out.data = out.data();
    job.out.size = out.size();
    job.out.bytesPerRow = kWidth * 6;
    job.out.pixelType = k7q::pixel::RB6I;
    return job;
}

void BM_Develop4K(benchmark::State& state)
{
    ClipFixture& fx = clipFixture();
    const int threads = int(state.range(1));
    // The calling thread works too: a pool of n - 1 workers develops on n threads.
    k7q::WorkerPool pool(unsigned(std::max(0, threads - 1)));
    k7q::ColourLutCache cache;
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 6);
    k7q::DevelopJob job = fullSizeJob(fx, out);
    job.decodeMode = kModes[state.range(0)];
    cv::Mat rgb;
    cv::setNumThreads(threads);
    pellixbench::sideBySide(
        state, [&] { benchmark::DoNotOptimize(k7q::FrameDeveloper::develop(job, &pool, cache)); },
        [&] { openCvDemosaic(fx, rgb); });
    state.counters["fps"] = 1e3 / state.counters["ours_ms"];
}
BENCHMARK(BM_Develop4K)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 4, 8, 15}})
    ->ArgNames({"mode", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The full-size development with a graded look (saturation 1.2, a CDL off neutral and a creative 33^3
// LUT of a warm S-curve), which runs every pixel through the look's LUT, beside the neutral grade's on as
// many threads.
void BM_DevelopGraded4K(benchmark::State& state)
{
    ClipFixture& fx = clipFixture();
    const int threads = int(state.range(0));
    k7q::WorkerPool pool(unsigned(std::max(0, threads - 1)));
    k7q::ColourLutCache cache;
    k7q::CubeLut creative(33, "Warm contrast");
    for (int b = 0; b < 33; ++b)
        for (int g = 0; g < 33; ++g)
            for (int r = 0; r < 33; ++r) {
                const auto curve = [](int i, float lift) {
                    const float v = float(i) / 32.0f;
                    return std::clamp(v - 0.15f * std::sin(6.2831853f * v) / 6.2831853f + lift, 0.0f, 1.0f);
                };
                creative.at(r, g, b) = {curve(r, 0.02f), curve(g, 0.0f), curve(b, -0.03f)};
            }
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 6);
    k7q::DevelopJob job = fullSizeJob(fx, out);
    job.decodeMode = k7q::mode::DFRP;
    k7q::DevelopJob neutral = job;
    job.settings.saturation = 1.2f;
    job.settings.slope = {1.08f, 1.0f, 0.94f};
    job.settings.offset = {0.0f, 0.01f, 0.0f};
    job.settings.power = {0.97f, 1.0f, 1.0f};
    job.settings.cdlSaturation = 1.1f;
    job.settings.creativeLut = &creative;
    job.settings.creativeLutEnabled = true;
    pellixbench::sideBySide(
        state, [&] { benchmark::DoNotOptimize(k7q::FrameDeveloper::develop(job, &pool, cache)); },
        [&] { benchmark::DoNotOptimize(k7q::FrameDeveloper::develop(neutral, &pool, cache)); });
    state.counters["fps"] = 1e3 / state.counters["ours_ms"];
}
BENCHMARK(BM_DevelopGraded4K)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The gradient-corrected demosaic alone against OpenCV's bilinear one, on 1 and 8 threads, each writing
// a whole frame: ours three float planes (12 bytes a pixel), OpenCV interleaved 16-bit RGB (6 bytes), so
// on many threads this row measures the memory bus more than the kernels. It stays for information: the
// row with the same output on both sides is BM_DemosaicFloatPlanesVsOpenCv4K, and the development, which
// never writes a whole float frame, is BM_DemosaicStripsVsOpenCv4K.
void BM_DemosaicVsOpenCv4K(benchmark::State& state)
{
    ClipFixture& fx = clipFixture();
    const int threads = int(state.range(0));
    k7q::WorkerPool pool(unsigned(std::max(0, threads - 1)));
    const k7q::Demosaic demosaic(mosaicView(fx), k7q::DemosaicMethod::GradientCorrected, 0);
    const size_t plane = size_t(kWidth) * kHeight;
    std::vector<float> out(3 * plane);
    float* const planes[3] = {out.data(), out.data() + plane, out.data() + 2 * plane};
    constexpr int kBand = 16;
    cv::Mat rgb;
    cv::setNumThreads(threads);
    pellixbench::sideBySide(
        state,
        [&] {
            pool.parallelFor(size_t(kHeight + kBand - 1) / kBand, 1, [&](size_t b0, size_t b1) {
                for (size_t b = b0; b < b1; ++b) {
                    const int y0 = int(b) * kBand;
                    const size_t row = size_t(y0) * kWidth;
                    float* const band[3] = {planes[0] + row, planes[1] + row, planes[2] + row};
                    demosaic.developRowsPlanar(y0, std::min(int(kHeight), y0 + kBand), band, kWidth);
                }
            });
            benchmark::DoNotOptimize(out.data());
        },
        [&] { openCvDemosaic(fx, rgb); });
    state.counters["ours_bytes_per_px"] = double(sizeof(float) * 3);
    state.counters["peer_bytes_per_px"] = double(rgb.elemSize());
}
BENCHMARK(BM_DemosaicVsOpenCv4K)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The floor of the row above: each side's whole frame written alone in the same bands, with plain
// stores and no demosaic, ours 12 bytes a pixel (three float planes) and OpenCV's 6 (interleaved 16-bit
// RGB). Where the memory bus is the limit, this ratio is the lowest the demosaic row can reach.
void BM_FrameWritesAlone4K(benchmark::State& state)
{
    const int threads = int(state.range(0));
    k7q::WorkerPool pool(unsigned(std::max(0, threads - 1)));
    const size_t plane = size_t(kWidth) * kHeight;
    std::vector<float> out(3 * plane);
    constexpr int kBand = 16;
    const size_t bands = size_t(kHeight + kBand - 1) / kBand;
    cv::Mat rgb(int(kHeight), int(kWidth), CV_16UC3);
    cv::setNumThreads(threads);
    float value = 0.0f;
    pellixbench::sideBySide(
        state,
        [&] {
            value += 1.0f;
            pool.parallelFor(bands, 1, [&](size_t b0, size_t b1) {
                for (size_t b = b0; b < b1; ++b) {
                    const size_t first = b * kBand * kWidth;
                    const size_t last = std::min(plane, first + size_t(kBand) * kWidth);
                    for (int c = 0; c < 3; ++c)
                        std::fill(out.data() + c * plane + first, out.data() + c * plane + last, value);
                }
            });
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            cv::parallel_for_(cv::Range(0, int(bands)), [&](const cv::Range& range) {
                for (int b = range.start; b < range.end; ++b)
                    rgb.rowRange(b * kBand, std::min(int(kHeight), (b + 1) * kBand)).setTo(cv::Scalar::all(value));
            });
            benchmark::DoNotOptimize(rgb.data);
        });
}
BENCHMARK(BM_FrameWritesAlone4K)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Both demosaics as a development runs them: in strips of rows, each into a strip buffer of its thread
// that stays in cache, so what is measured is the work rather than the memory bus. OpenCV demosaics each
// strip with its two neighbouring rows on either side (an even count, so the pattern is the same), as a
// strip cut out of the mosaic needs; ours reads the same rows.
void BM_DemosaicStripsVsOpenCv4K(benchmark::State& state)
{
    ClipFixture& fx = clipFixture();
    const int threads = int(state.range(0));
    k7q::WorkerPool pool(unsigned(std::max(0, threads - 1)));
    const k7q::Demosaic demosaic(mosaicView(fx), k7q::DemosaicMethod::GradientCorrected, 0);
    constexpr int kStrip = 16;
    constexpr int kMargin = 2;
    const size_t strips = size_t(kHeight + kStrip - 1) / kStrip;
    const cv::Mat mosaic(int(kHeight), int(kWidth), CV_16UC1, fx.mosaic.data());
    cv::setNumThreads(threads);
    pellixbench::sideBySide(
        state,
        [&] {
            pool.parallelFor(strips, 1, [&](size_t b0, size_t b1) {
                thread_local std::vector<float> strip(3 * size_t(kStrip) * kWidth);
                const size_t plane = size_t(kStrip) * kWidth;
                float* const planes[3] = {strip.data(), strip.data() + plane, strip.data() + 2 * plane};
                for (size_t b = b0; b < b1; ++b) {
                    const int y0 = int(b) * kStrip;
                    demosaic.developRowsPlanar(y0, std::min(int(kHeight), y0 + kStrip), planes, kWidth);
                }
                benchmark::DoNotOptimize(strip.data());
            });
        },
        [&] {
            cv::parallel_for_(cv::Range(0, int(strips)), [&](const cv::Range& range) {
                thread_local cv::Mat strip;
                for (int b = range.start; b < range.end; ++b) {
                    const int y0 = std::max(0, b * kStrip - kMargin);
                    const int y1 = std::min(int(kHeight), (b + 1) * kStrip + kMargin);
                    cv::cvtColor(mosaic.rowRange(y0, y1), strip, kPeerBayer);
                }
                benchmark::DoNotOptimize(strip.data);
            });
        });
}
BENCHMARK(BM_DemosaicStripsVsOpenCv4K)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The same output on both sides: whole-frame normalised float planes, as ours writes them. OpenCV
// demosaics each strip of 32 rows (with two neighbouring rows on either side, an even count so the pattern
// is the same), splits it into its three 16-bit planes and scales each into its float plane past the black
// level: of the ways tried (strips of 8 to 64 rows, scaling before or after the split, or a whole-frame
// cvtColor then the scaling in strips) the quickest on one thread and on 8. After the timing, our bilinear
// demosaic of the frame is checked against OpenCV's output, so the row stops if the peer writes another
// image (a pattern or plane order of its own) or another scale.
void BM_DemosaicFloatPlanesVsOpenCv4K(benchmark::State& state)
{
    ClipFixture& fx = clipFixture();
    const int threads = int(state.range(0));
    k7q::WorkerPool pool(unsigned(std::max(0, threads - 1)));
    const k7q::MosaicView view = mosaicView(fx);
    const k7q::Demosaic demosaic(view, k7q::DemosaicMethod::GradientCorrected, 0);
    const size_t plane = size_t(kWidth) * kHeight;
    std::vector<float> ours(3 * plane), theirs(3 * plane);
    const auto oursInto = [&](const k7q::Demosaic& d) {
        constexpr int kBand = 16;
        pool.parallelFor(size_t(kHeight + kBand - 1) / kBand, 1, [&](size_t b0, size_t b1) {
            for (size_t b = b0; b < b1; ++b) {
                const int y0 = int(b) * kBand;
                const size_t row = size_t(y0) * kWidth;
                float* const band[3] = {ours.data() + row, ours.data() + plane + row,
                                        ours.data() + 2 * plane + row};
                d.developRowsPlanar(y0, std::min(int(kHeight), y0 + kBand), band, kWidth);
            }
        });
        benchmark::DoNotOptimize(ours.data());
    };
    constexpr int kStrip = 32;
    constexpr int kMargin = 2;
    const size_t strips = size_t(kHeight + kStrip - 1) / kStrip;
    const cv::Mat mosaic(int(kHeight), int(kWidth), CV_16UC1, fx.mosaic.data());
    const double scale = 1.0 / (double(view.white) - double(view.black));
    cv::setNumThreads(threads);
    pellixbench::sideBySide(
        state, [&] { oursInto(demosaic); },
        [&] {
            cv::parallel_for_(cv::Range(0, int(strips)), [&](const cv::Range& range) {
                thread_local cv::Mat rgb;
                thread_local std::vector<cv::Mat> split(3);
                for (int b = range.start; b < range.end; ++b) {
                    const int y0 = b * kStrip;
                    const int y1 = std::min(int(kHeight), y0 + kStrip);
                    const int m0 = std::max(0, y0 - kMargin);
                    const int m1 = std::min(int(kHeight), y1 + kMargin);
                    cv::cvtColor(mosaic.rowRange(m0, m1), rgb, kPeerBayer);
                    cv::split(rgb.rowRange(y0 - m0, y1 - m0), split);
                    const size_t row = size_t(y0) * kWidth;
                    for (int c = 0; c < 3; ++c) {
                        cv::Mat out(y1 - y0, int(kWidth), CV_32F, theirs.data() + c * plane + row);
                        split[c].convertTo(out, CV_32F, scale, -double(view.black) * scale);
                    }
                }
            });
            benchmark::DoNotOptimize(theirs.data());
        });
    // OpenCV rounds its bilinear means to whole codes and fills its one-site border its own way: inside,
    // the two agree to half a code and the float rounding of normalised values (a few thousandths).
    oursInto(k7q::Demosaic(view, k7q::DemosaicMethod::Bilinear, 0));
    double worst = 0;
    for (int c = 0; c < 3; ++c)
        for (size_t y = 2; y + 2 < kHeight; ++y)
            for (size_t x = 2; x + 2 < kWidth; ++x) {
                const size_t i = c * plane + y * kWidth + x;
                worst = std::max(worst, double(std::abs(ours[i] - theirs[i])) / scale);
            }
    state.counters["peer_max_diff_codes"] = worst;
    if (worst > 0.52)
        state.SkipWithError("OpenCV's planes are not our bilinear demosaic's");
}
BENCHMARK(BM_DemosaicFloatPlanesVsOpenCv4K)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
