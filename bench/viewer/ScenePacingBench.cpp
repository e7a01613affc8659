/*
 * Plays a Metal scene for ten seconds at 23.976 frames per second and reports how evenly its
 * passes come. A quad added as the scene's actor notes the time of each update; once the scene has
 * stopped, the gaps between those times become percentiles, set beside the scene's own pacing
 * counters.
 */
#include "viewer/render/SceneMetal.h"
#include "viewer/render/SceneShaders.h"
#include "viewer/render/VideoQuadMetal.h"

#include "core/ZarnResources.h"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A video quad stand-in that always has a new frame and records when each pass updated it.
class TimedQuad : public SCENE::VideoQuadMetal
{
public:
    using VideoQuadMetal::VideoQuadMetal;
    bool update() override
    {
        // Taken before the lock, so that waiting for the mutex does not shift the recorded time.
        auto const now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> lock(mutex);
        times.push_back(now);
        return true;
    }
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> times;
};

void BM_ScenePacing23976(benchmark::State& state)
{
    ZarnResourcesInit();
    SCENE::registerSceneShaders();
    MTL::DevicePtr device = MTL::createSystemDefaultDevice();
    auto layer = std::make_shared<CA::MetalLayer>();
    layer->setDevice(device);
    layer->setDrawableSize(64, 36);
    auto renderer = SCENE::AAPLRenderer::initWithMetalDevice(device, device->newDefaultLibrary(),
                                                             MTL::PixelFormat::BGRA8Unorm);
    for (auto _ : state) {
        SCENE::GraphicsCardInfo info;
        SCENE::SceneMetal scene(nullptr, 64, 36, info, renderer, layer);
        auto quad = boost::make_shared<TimedQuad>(&scene);
        scene.addActor(quad);
        // At this rate a frame lasts about 41,708 microseconds, the value an even p50_us comes
        // near, and ten seconds hold about 240 frames.
        scene.setPlayMode(SCENE::PlayMode1, 23.976f);
        scene.start();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        // Read before pause and stop, so the counters describe steady play alone.
        auto const counters = scene.pacing().counters();
        scene.pause();
        scene.stop();
        std::vector<double> intervals;
        // Reads the times without the quad's mutex, which relies on no pass running after stop.
        // Starting at 1 leaves the list empty for zero or one update.
        for (size_t i = 1; i < quad->times.size(); ++i)
            intervals.push_back(
                std::chrono::duration<double, std::micro>(quad->times[i] - quad->times[i - 1]).count());
        std::sort(intervals.begin(), intervals.end());
        auto const percentile = [&](double p) {
            // Rounds the index down: of 240 sorted intervals, p99 takes index 236 (0.99 * 239 =
            // 236.61). The empty check also keeps size() - 1 from wrapping round.
            return intervals.empty() ? 0.0 : intervals[size_t(p * double(intervals.size() - 1))];
        };
        state.counters["p50_us"] = percentile(0.50);
        state.counters["p99_us"] = percentile(0.99);
        state.counters["frames"] = double(counters.framesShown);
        state.counters["without_delay"] = double(counters.framesWithoutDelay);
        state.counters["delays"] = double(counters.delayCount);
        state.counters["late"] = double(counters.lateFrames);
        state.counters["repeats"] = double(counters.repeatCount);
        state.counters["measured_fps"] = scene.getFramerate();
    }
}
// One iteration already plays for ten seconds, and the counters are overwritten rather than
// summed, so they describe a single run.
BENCHMARK(BM_ScenePacing23976)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
