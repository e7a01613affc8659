// Playback of generated raw clips through the viewer's precache and a drawing loop paced at the clip's
// rate: sustained frame rate, repeated passes, buffering stalls, seek latency and peak memory against the
// budget. Fails only when frames come out of order or the memory held exceeds the budget.
// BM_ViewerPlaybackStages plays a 4K clip unpaced through the Metal video quad and times each stage:
// the precache's decode and development in the library, the upload (the frame wrapped as a texture) and
// the draw (a render pass on a window-less layer, waited for). Run under taskset to give it 8 CPUs.

#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "viewer/render/SceneTestSupport.h"

#include "viewer/render/AAPLRenderer.h"
#include "viewer/render/MetalRenderer.h"
#include "viewer/render/SceneShaders.h"
#include "viewer/render/VideoQuadEngine.h"
#include "viewer/render/VideoQuadMetal.h"

#include "clip/kinds/K7QClip.h"
#include "core/ZarnResources.h"
#include "decode/Context.h"
#include "decode/sdk/Sdk.h"
#include "frames/TimelineContext.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/Context.h"
#include "imaging/core/ContextOptions.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"
#include "look/K7QClipLookSettings.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <boost/make_shared.hpp>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

namespace {

using Clock = std::chrono::steady_clock;
// The pool is 4 GiB. The shift is done on an unsigned 64-bit value because the result does not fit
// in 32 bits.
constexpr uint64_t kPoolBytes = 4ull << 30;
// Despite the name this is a fraction: 0.5 of the 4 GiB pool gives a budget of 2 GiB, reported as
// 2048 MiB.
constexpr double kRamPercent = 0.5;
// Two seconds of picture at the 24 frames a second the paced benchmark asks for, well inside its
// 20 second limit on playing.
constexpr uint64_t kClipFrames = 48;
// The stages play a longer clip: the frames the precache develops ahead while the first one seeks are then
// a small part of the rate.
constexpr uint64_t kStagesClipFrames = 192;

// Sets up the libraries and the one processing context of the process on the first call; later
// calls return the same object. Both benchmarks call it before they open a clip.
TimelineContext& sharedContext()
{
    // A function-local static runs its initialiser once, even with several threads calling, so the
    // settings below apply to the whole run and cannot differ between benchmarks.
    static boost::shared_ptr<TimelineContext> const context = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
        ZarnImageProcessing::ContextOptions processing;
        processing.simultaneousRenders = 4;
        // The same constant feeds the budget check in BM_ViewerPlayback, so the pool size and the
        // limit tested move together.
        processing.maxMemory = kPoolBytes;
        processing.maxGpuMemory = 2048ull << 20;
        K7Q::ContextOptions decode;
        decode.asyncDecodeCount = 4;
        decode.openCLEnabled = false;
        OpenCL::ContextOptions openCL;
        Metal::ContextOptions metal;
        // Both device lists are passed empty, and the OpenCL and Metal options keep their
        // defaults.
        std::vector<OpenCLDeviceInfo> openCLSelection;
        std::vector<MetalDeviceInfo> metalSelection;
        auto const shared = TimelineContext::shared();
        shared->init(&processing, &decode, &openCL, openCLSelection, &metal, metalSelection);
        return shared;
    }();
    return *context;
}

// The clips of the run, one per size, look and length; released at exit, after the context's shutdown.
std::map<std::tuple<uint32_t, uint32_t, bool, uint64_t>, boost::shared_ptr<TIMELINE::TimeLine_Core>> timelines;

// A creative LUT as grading applications write one: a title, the size, the domain and 33^3 rows of six
// decimals, red fastest; a warm S-curve over the log values.
std::string writeCreativeCube(std::string const& folder)
{
    std::string const path = folder + "/warm_contrast.cube";
    std::ofstream cube(path);
    cube << "# Created for the playback benchmark\nTITLE \"Warm contrast\"\nLUT_3D_SIZE 33\n"
         << "DOMAIN_MIN 0.0 0.0 0.0\nDOMAIN_MAX 1.0 1.0 1.0\n\n";
    // Both manipulators stay in force on the stream, so each value of the table below is written
    // with six decimals.
    cube << std::fixed << std::setprecision(6);
    auto const curve = [](double v, double lift) {
        // The sine term lowers values below one half and raises those above it: with no lift 0.25
        // becomes about 0.2261 and 0.75 about 0.7739, while 0, 0.5 and 1 stay put. The clamp holds
        // the lifted ends inside the declared domain: red at 1.0 would reach 1.02 and blue at 0.0
        // would fall to -0.03.
        return std::clamp(v - 0.15 * std::sin(2.0 * M_PI * v) / (2.0 * M_PI) + lift, 0.0, 1.0);
    };
    // The nesting sets the row order: red is the innermost loop and so changes fastest. Dividing
    // by 32, not 33, puts the last of the 33 samples exactly on 1.0.
    for (int b = 0; b < 33; ++b)
        for (int g = 0; g < 33; ++g)
            for (int r = 0; r < 33; ++r)
                cube << curve(r / 32.0, 0.02) << ' ' << curve(g / 32.0, 0.0) << ' ' << curve(b / 32.0, -0.03)
                     << '\n';
    // A stream that failed to open stays failed through the writes, so one test at the end is
    // enough. The empty path tells gradeLook that there is no LUT to load.
    return cube ? path : std::string();
}

// A graded look: saturation 1.2, a CDL off neutral and the creative LUT.
bool gradeLook(TOVA::K7QClip& clip, std::string const& folder)
{
    // The LUT is written and loaded before any setting is touched, so a failure here leaves the
    // clip's settings as they were.
    std::string const cube = writeCreativeCube(folder);
    if (cube.empty() || !clip.loadCreativeLut(cube))
        return false;
    // The changes go straight into the settings the clip holds. Values not named here, such as
    // SlopeG or OffsetR, keep what the clip came with.
    K7QSDK::ImageProcessingSettings* const ips = clip.getK7QLookSettings()->getIps();
    ips->Saturation = 1.2f;
    ips->CdlEnabled = true;
    ips->SlopeR = 1.08f;
    ips->SlopeB = 0.94f;
    ips->OffsetG = 0.01f;
    ips->PowerR = 0.97f;
    ips->CdlSaturation = 1.1f;
    // Loading the LUT and switching it on are separate steps; both are done here.
    ips->Creative3DLutEnabled = true;
    return true;
}

// Returns the timeline for this size, look and length, generating the clip on the first request
// and reusing it after that. The result is null when the clip does not load or does not take its
// grade, and callers must test for it.
boost::shared_ptr<TIMELINE::TimeLine_Core> clipTimeline(uint32_t width, uint32_t height, bool graded = false,
                                                        uint64_t frames = kClipFrames)
{
    static pellix::test::TempDir dir;
    // Indexing the map inserts a null pointer for a new key. A failure below leaves it null, so
    // the next call with the same key tries again instead of reusing a half-made timeline.
    auto& timeline = timelines[{width, height, graded, frames}];
    if (!timeline) {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.width = width;
        spec.height = height;
        // The folder name carries every part of the key, for example 4096x2160-graded-192, so
        // clips of different looks or lengths never share a folder.
        std::string const folder = dir.path() + "/" + std::to_string(width) + "x" + std::to_string(height) +
                                   (graded ? "-graded" : "") + "-" + std::to_string(frames);
        QDir().mkpath(QString::fromStdString(folder));
        auto clip = boost::make_shared<TOVA::K7QClip>(
            QString::fromStdString(pellix::test::makeK7QClip(folder, spec, frames)));
        if (!clip->is_loaded())
            return {};
        // Set for the neutral and the graded clip alike, so the two looks differ only in what
        // gradeLook adds.
        clip->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(2);
        if (graded && !gradeLook(*clip, folder))
            return {};
        // The map entry is filled only now, after loading and grading have both succeeded.
        timeline = boost::make_shared<TIMELINE::TimeLine_Core>(true);
        timeline->AppendNewTrack(TIMELINE::TrackVideo, true)
            ->Insert(boost::make_shared<TIMELINE::Slug>(clip, 0, 0, frames - 1));
    }
    return timeline;
}

// The engine over the real timeline; it records the memory it holds against its budget.
class MeasuredEngine : public SCENE::VideoQuadEngine
{
public:
    MeasuredEngine() : VideoQuadEngine(nullptr) {}
    // The threads are stopped while the object is still whole. Once this destructor's body has
    // ended, a virtual call to pauseExports would no longer reach the override below.
    ~MeasuredEngine() override { shutdownThreads(); }
    void pauseExports(int) override {}
};

// Adds up the image buffers of the engine's display list, working on a copy of the list. Frames
// without an image count as nothing, and memory held outside the list is not included.
uint64_t heldBytes(SCENE::VideoQuadEngine const& engine)
{
    uint64_t bytes = 0;
    for (SCENE::FrameDisplayInfoPtr const& r : engine.displayListCopy())
        for (TOVA::Frame const& f : r->frames)
            if (f.image)
                bytes += f.image->getImageBufferSize();
    return bytes;
}

// CPU time of the whole process so far, user and system.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Joins the two parts of a timeval: 2 s and 500000 µs give 2.5. Callers use the difference of
    // two readings, since the total runs from the start of the process.
    auto const seconds = [](timeval const& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Linux gives ru_maxrss in KiB. It is a high-water mark of the whole process and never falls, so a
// later benchmark in the same run also reports the peak of the earlier ones.
long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Args: width, height, clip mode. A second thread stands in for the display and takes a frame
// every 1/24 s, while this thread drives the engine through a paused seek to frame 0 and then
// playback, and judges the figures once the drawing thread has been joined.
void BM_ViewerPlayback(benchmark::State& state)
{
    sharedContext();
    uint32_t const width = uint32_t(state.range(0)), height = uint32_t(state.range(1));
    TOVA::Mode const mode = TOVA::Mode(state.range(2));
    auto const timeline = clipTimeline(width, height);
    if (!timeline) {
        state.SkipWithError("the generated clip did not open (is K7QSDKPATH set?)");
        return;
    }
    // The limit is worked out here from the same two constants the context and the engine are
    // given: 4294967296 * 0.5 = 2147483648 bytes.
    uint64_t const budget = uint64_t(double(kPoolBytes) * kRamPercent);
    double const rate = 24.0;

    for (auto _ : state) {
        // A new engine for each iteration, so no precached frames carry over. It and the variables
        // below are declared before the drawing thread, which refers to them until it is joined.
        MeasuredEngine engine;
        engine.setRamPercent(kRamPercent);
        engine.setClipMode(mode);
        engine.setPlayMode(SCENE::PlayMode1, float(rate));
        std::atomic<bool> stop{false};
        std::mutex mutex;
        std::vector<uint64_t> shown;
        std::atomic<uint64_t> repeats{0}, stalls{0}, peakHeld{0};
        std::atomic<bool> playing{false};
        // Not atomic, so order protects it: it is written before seekTarget is stored, and the
        // drawing thread reads it only after seeing that store. Swapping the two would be a data
        // race.
        Clock::time_point seekStart;
        // -1 means the sought frame has not been shown yet. The drawing thread replaces it once,
        // and the main thread polls it.
        std::atomic<int64_t> seekMicros{-1};
        // The initial value matches no real frame number, so nothing is taken for the sought frame
        // before the target is set.
        std::atomic<uint64_t> seekTarget{~0ull};
        std::atomic<int> imageWidth{0}, imageHeight{0};

        std::thread draw([&] {
            auto next = Clock::now();
            bool wasBuffering = false;
            while (!stop.load()) {
                // The deadline advances by a fixed 41666 µs from the previous deadline, not from
                // the current time. After a slow pass the next ones sleep less, or not at all,
                // until the loop is back on its schedule.
                next += std::chrono::microseconds(int64_t(1e6 / rate));
                engine.updateDisplayParameters();
                bool ends = false;
                SCENE::FrameDisplayInfoPtr const frame = engine.takeNextFrame(ends);
                if (frame) {
                    if (!frame->frames.isEmpty() && frame->frames.first().image) {
                        imageWidth = frame->frames.first().image->getImageWidth();
                        imageHeight = frame->frames.first().image->getImageHeight();
                    }
                    engine.runStopTest(*frame);
                    engine.frameShown(*frame);
                    if (frame->frame == seekTarget.load() && seekMicros.load() < 0)
                        seekMicros =
                            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - seekStart)
                                .count();
                    // The lock guards the list of shown frames and lasts to the end of this block.
                    // Frames shown during the paused seek are not recorded, so they count neither
                    // for the rate nor for the order test.
                    std::lock_guard<std::mutex> lock(mutex);
                    if (playing.load())
                        shown.push_back(frame->frame);
                } else if (playing.load()) {
                    // A pass that got no new frame while playing: a display would show the
                    // previous picture again.
                    ++repeats;
                }
                bool const buffering = engine.cacheState() == SCENE::CacheBuildBufferQueue ||
                                       engine.cacheState() == SCENE::CacheCheckBufferQueue;
                // Counts entries into buffering, not the passes spent in it: five buffering passes
                // in a row are one stall. The earlier state is tracked outside playback too, so
                // buffering already under way when playback begins is not counted.
                if (playing.load() && buffering && !wasBuffering)
                    ++stalls;
                wasBuffering = buffering;
                // Only this thread writes the peak, so a separate load and store lose no update.
                // Sampling happens once a pass, so a peak between two passes can go unseen.
                peakHeld = std::max(peakHeld.load(), heldBytes(engine));
                std::this_thread::sleep_until(next);
            }
        });

        // Seek latency: the first frame of a paused seek.
        seekStart = Clock::now();
        // Storing the target arms the measurement, and must come after the start time is set and
        // before the engine can deliver frame 0.
        seekTarget = 0;
        engine.setTimeline(timeline, 0, false);
        engine.startCache();
        // After 30 s the wait gives up and playback is tried anyway; if the frame never comes,
        // seek_ms reads -0.001.
        while (seekMicros.load() < 0 && Clock::now() - seekStart < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        auto const playStart = Clock::now();
        // Raised before the engine starts to play, so the first played frame is already recorded.
        playing = true;
        engine.setSceneState(SCENE::Playing);
        // Playback is over when the engine leaves the Playing state by itself; the 20 s limit
        // keeps a stuck engine from hanging the run. Polling every 5 ms adds at most about that
        // much to the measured time.
        while (engine.getSceneState() == SCENE::Playing &&
               Clock::now() - playStart < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        double const seconds = std::chrono::duration<double>(Clock::now() - playStart).count();
        // Recording ends first, so passes made during the stop add no repeats or stalls. The
        // drawing thread is then joined before the cache stops, and nothing takes frames from the
        // engine after that.
        playing = false;
        stop = true;
        draw.join();
        engine.stopCache();

        std::lock_guard<std::mutex> lock(mutex);
        // A run that showed nothing counts as a failure, not as a perfect order.
        bool ordered = !shown.empty();
        // Each number must be exactly one above the one before: 5, 6, 8 fails at 8, and so does a
        // frame shown twice. The first number itself is not tested.
        for (size_t i = 1; i < shown.size(); ++i)
            ordered = ordered && shown[i] == shown[i - 1] + 1;
        state.counters["fps"] = double(shown.size()) / seconds;
        state.counters["frames"] = double(shown.size());
        state.counters["repeats"] = double(repeats.load());
        state.counters["stalls"] = double(stalls.load());
        state.counters["seek_ms"] = double(seekMicros.load()) / 1000.0;
        state.counters["peak_held_MiB"] = double(peakHeld.load()) / double(1 << 20);
        state.counters["budget_MiB"] = double(budget) / double(1 << 20);
        state.counters["peak_rss_MiB"] = double(peakRssKiB()) / 1024.0;
        state.counters["sdi_fps"] = 0;
        state.counters["image_w"] = imageWidth.load();
        state.counters["image_h"] = imageHeight.load();
        if (!ordered) {
            state.SkipWithError("frames out of order or missing");
            return;
        }
        if (peakHeld.load() > budget) {
            state.SkipWithError("the frames held exceed the budget");
            return;
        }
    }
}

// Three sizes times three modes make nine runs. The mode number is passed on unchanged and cast to
// TOVA::Mode in the benchmark.
void resolutions(benchmark::internal::Benchmark* b)
{
    for (auto const& size : {std::pair{1920, 1080}, std::pair{3840, 2160}, std::pair{4096, 2160}})
        for (int mode : {1, 2, 8})
            b->Args({size.first, size.second, mode});
}
// One iteration is one full playback. Real time is reported because the main thread mostly sleeps
// while other threads work, so its CPU time would say little.
BENCHMARK(BM_ViewerPlayback)->Apply(resolutions)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The viewer's quad with the export pause the real window would forward.
class StagedQuad : public SCENE::VideoQuadMetal
{
public:
    explicit StagedQuad(SCENE::IScene* scene) : VideoQuadMetal(scene) {}
    // Stops the threads before the derived part goes away, for the same reason as in
    // MeasuredEngine.
    ~StagedQuad() override { shutdownThreads(); }
    void pauseExports(int) override {}
};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Args: width, height, clip mode (1 full, 2 half resolution), look (0 neutral, 1 graded). The drawing takes
// frames as fast as the precache delivers them, so "wait" is what decoding and developing (one call into the
// library) cost the drawing beyond its own "upload" and "draw". "decode_develop" is the precache's own rate,
// measured first with nothing drawn.
void BM_ViewerPlaybackStages(benchmark::State& state)
{
    sharedContext();
    uint32_t const width = uint32_t(state.range(0)), height = uint32_t(state.range(1));
    // The length is part of the timeline's key, so these clips are separate from those of the
    // paced benchmark. The full and half resolution runs share one neutral clip.
    auto const timeline = clipTimeline(width, height, state.range(3) != 0, kStagesClipFrames);
    if (!timeline) {
        state.SkipWithError("the generated clip did not open or take its look (is K7QSDKPATH set?)");
        return;
    }
    ZarnResourcesInit();
    SCENE::registerSceneShaders();
    MTL::DevicePtr const device = MTL::createSystemDefaultDevice();
    auto const layer = std::make_shared<CA::MetalLayer>();
    layer->setDevice(device);
    constexpr unsigned long kViewWidth = 1920, kViewHeight = 1080;
    // The target stays 1920x1080 whatever the clip's size or mode, so the draw times of the runs
    // compare at equal output size.
    layer->setDrawableSize(kViewWidth, kViewHeight);
    auto const renderer = SCENE::AAPLRenderer::initWithMetalDevice(device, device->newDefaultLibrary(),
                                                                   MTL::PixelFormat::BGRA8Unorm);
    if (!renderer) {
        state.SkipWithError("no Metal renderer");
        return;
    }
    scenetest::TestScene scene(kViewWidth, kViewHeight);
    // The camera aims at the clip's full size even when frames are decoded at half resolution, so
    // both modes are framed alike.
    scene.camera.setTarget(1.0f, 0.5f, float(width), float(height), 0);
    scene.camera.setViewportZoom(SCENE::ZoomFitWidth, 1);

    // Shared by the two measurements below so that they start identically. The settings are given
    // before the timeline and the cache start, and playing begins at once, without the paused seek
    // of the paced benchmark.
    auto const play = [&](StagedQuad& quad) {
        quad.setRamPercent(kRamPercent);
        quad.setClipMode(TOVA::Mode(state.range(2)));
        quad.setPlayMode(SCENE::PlayMode1, 24.0f);
        quad.setTimeline(timeline, 0, false);
        quad.startCache();
        quad.setSceneState(SCENE::Playing);
    };
    for (auto _ : state) {
        // The precache alone, nothing drawn: the rate at which its list of developed frames grows.
        double developFps = 0;
        {
            // The inner scope destroys this quad before the next one is made, so its precache does
            // not compete with the timed playback.
            StagedQuad quad(&scene);
            play(quad);
            auto const start = Clock::now();
            size_t first = 0, held = 0;
            Clock::time_point firstAt, lastAt;
            // Runs until the list has not grown for 2 s, which means it is full or the clip is
            // done, and for 30 s at most. Each growth moves the start of the quiet time forward.
            for (auto still = start; Clock::now() - still < std::chrono::seconds(2) &&
                                     Clock::now() - start < std::chrono::seconds(30);) {
                size_t const now = quad.displayListCopy().size();
                if (now > held) {
                    held = now;
                    lastAt = still = Clock::now();
                    // The first growth is only the baseline, which keeps the start-up out of the
                    // rate. With 2 frames at first and 26 held one second later the rate is 24 / 1
                    // = 24 frames a second.
                    if (first == 0) {
                        first = now;
                        firstAt = lastAt;
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            quad.stopCache();
            // Measured to the last growth, so the 2 s of quiet that end the loop are left out. If
            // nothing arrived, both time points are still at their default and the difference is
            // 0, which the next line turns into a rate of 0.
            double const seconds = std::chrono::duration<double>(lastAt - firstAt).count();
            developFps = held > first && seconds > 0 ? double(held - first) / seconds : 0;
            state.counters["decode_develop_frames"] = double(held);
        }
        state.counters["decode_develop_fps"] = developFps;
        state.counters["decode_develop_ms"] = developFps > 0 ? 1e3 / developFps : 0;

        StagedQuad quad(&scene);
        // Draws the quad's current picture once, from preparing its resources to the finished GPU
        // work. It is used during playback and again afterwards with the cache stopped.
        auto const drawPass = [&] {
            SCENE::MetalResourcesVisitor resources(renderer);
            resources.visit(&quad);
            float matrix[16];
            scene.camera.getOrthoMatrix(matrix);
            renderer->beginRenderPass(*layer);
            {
                // The inner scope ends this renderer's life before the render pass is closed.
                SCENE::MetalRenderer pass(renderer, layer, matrix, 41708, 0);
                quad.renderMetal(&pass);
            }
            renderer->endRenderPass();
            // Without this wait the time would cover only the submission of the commands, not
            // their execution, and unfinished work would spill into the next stage's time.
            renderer->waitUntilIdle();
        };
        play(quad);
        double const cpuStart = cpuSeconds();
        // The all-ones value of last means no frame has been taken yet, so the first frame is not
        // tested for order.
        uint64_t frames = 0, outOfOrder = 0, last = ~0ull;
        double waitMs = 0, uploadMs = 0, drawMs = 0;
        int imageWidth = 0, imageHeight = 0;
        auto const start = Clock::now();
        auto lastFrame = start;
        while (quad.getSceneState() == SCENE::Playing && Clock::now() - start < std::chrono::seconds(30)) {
            // Taken anew on each try, so the wait runs from the end of the last draw to the start
            // of the try that got a frame, with the 200 µs sleeps of the empty tries included.
            auto const t0 = Clock::now();
            quad.updateDisplayParameters();
            bool ends = false;
            SCENE::FrameDisplayInfoPtr frame = quad.takeNextFrame(ends);
            if (!frame) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            // The first frame comes after the precache's start; the rate is counted from it.
            if (frames == 0) {
                waitMs = 0;
                lastFrame = Clock::now();
            } else {
                waitMs += std::chrono::duration<double, std::milli>(t0 - lastFrame).count();
            }
            // The comparison adds 1 for each break in the sequence: after frame 7, frame 9 counts
            // once, however many frames were skipped.
            outOfOrder += last != ~0ull && frame->frame != last + 1;
            last = frame->frame;
            if (!frame->frames.isEmpty() && frame->frames.first().image) {
                imageWidth = frame->frames.first().image->getImageWidth();
                imageHeight = frame->frames.first().image->getImageHeight();
            }
            auto const t1 = Clock::now();
            quad.uploadNextFrameToMetal(frame);
            uploadMs += msSince(t1);
            auto const t2 = Clock::now();
            drawPass();
            drawMs += msSince(t2);
            ++frames;
            lastFrame = Clock::now();
        }
        double const seconds = std::chrono::duration<double>(lastFrame - start).count();
        // Read before the cache stops and before the extra draws below, so neither adds to the CPU
        // cost of playback.
        double const cpuUsed = cpuSeconds() - cpuStart;
        quad.stopCache();
        // The last frame drawn again with the precache stopped: the draw without decoding beside it.
        constexpr int kAlonePasses = 32;
        auto const alone = Clock::now();
        for (int i = 0; i < kAlonePasses; ++i)
            drawPass();
        state.counters["draw_alone_ms"] = msSince(alone) / kAlonePasses;
        // The first frame pays the seek and opens the pipeline; the stages count the frames after it.
        double const timed = double(std::max<uint64_t>(frames, 2) - 1);
        double const frameMs = (waitMs + uploadMs + drawMs) / timed;
        state.counters["fps"] = frameMs > 0 ? 1e3 / frameMs : 0;
        state.counters["frames"] = double(frames);
        state.counters["frame_ms"] = frameMs;
        state.counters["wait_ms"] = waitMs / timed;
        state.counters["upload_ms"] = uploadMs / double(std::max<uint64_t>(frames, 1));
        state.counters["draw_ms"] = drawMs / double(std::max<uint64_t>(frames, 1));
        // The rate the drawing could reach if frames were always ready: 192 frames with 960 ms of
        // upload and draw give 200 a second.
        state.counters["draw_fps"] = drawMs + uploadMs > 0 ? 1e3 * double(frames) / (drawMs + uploadMs) : 0;
        state.counters["wall_s"] = seconds;
        state.counters["peak_rss_MiB"] = double(peakRssKiB()) / 1024.0;
        cpu_set_t cpus;
        // Counts the CPUs this process may run on, not those of the machine, so under taskset with
        // eight CPUs it is 8. A failed call gives 0, and cpu_busy is then reported as 0.
        int const threads = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
        state.counters["threads"] = threads;
        // What a frame costs in CPU over all threads, and how much of the CPUs given the playback kept busy.
        state.counters["cpu_ms_per_frame"] = 1e3 * cpuUsed / double(std::max<uint64_t>(frames, 1));
        // 40 s of CPU time over 10 s of playback on 8 CPUs is 40 / 80 = 0.5, half of what was
        // available.
        state.counters["cpu_busy"] = seconds > 0 && threads > 0 ? cpuUsed / (seconds * threads) : 0;
        state.counters["image_w"] = imageWidth;
        state.counters["image_h"] = imageHeight;
        if (frames == 0 || outOfOrder) {
            state.SkipWithError("frames out of order or missing");
            return;
        }
    }
}
// The second and third runs each change one thing against the first, the resolution mode or the
// look, so the difference in the figures is the cost of that one change.
BENCHMARK(BM_ViewerPlaybackStages)
    ->ArgNames({"width", "height", "mode", "graded"})
    ->Args({4096, 2160, 1, 0})
    ->Args({4096, 2160, 2, 0})
    ->Args({4096, 2160, 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

// The context is shut down here by hand, after the last benchmark, instead of being left to the
// destruction of static objects, whose order would have to be right for the clips still held.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TimelineContext::shared()->shutdown();
    return 0;
}
