/*
 * Times the scopes' image analysis and the drawing of its waveform, on frames of random BGRA
 * pixels. Two benchmarks drive one ImageAnalyzer through setImage, start and wait in each
 * iteration: the first times the whole run, the second how long another thread is held up on the
 * histogram's mutex meanwhile. The third analyses a single frame beforehand, so that its loop
 * holds just the handover of the waveform data and the rendering.
 */
#include "core/ZarnResources.h"
#include "frames/TovaZarnImage.h"
#include "support/XvfbDisplay.h"
#include "ui/tools/scopes/ImageAnalyzer.h"
#include "ui/tools/scopes/Waveform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <cstdlib>
#include <memory>
#include <random>

namespace {

struct Size
{
    int width, height;
};
// Picked by a benchmark's first argument. The second has four times the pixels of the first
// (35,389,440 against 8,847,360), which shows how the cost grows with the frame.
constexpr Size Sizes[] = {{4096, 2160}, {8192, 4320}};

boost::shared_ptr<TOVA::TovaZarnImage> randomFrame(Size size)
{
    auto image = boost::make_shared<TOVA::TovaZarnImage>(std::uint64_t(size.width),
                                                         std::uint64_t(size.height), ZarnImage::BGRA8);
    auto* bytes = reinterpret_cast<std::uint32_t*>(image->getImageBuffer());
    // The fixed seed gives the same pixels in every run, so that timings can be compared. One
    // 32-bit draw fills one four-byte pixel, alpha included.
    std::mt19937 random(3);
    for (std::uint64_t i = 0; i < std::uint64_t(size.width) * std::uint64_t(size.height); ++i)
        bytes[i] = std::uint32_t(random());
    image->beginAsync();
    image->endAsync(true, QString());
    return image;
}

// One analysis run as the scopes window starts it: a new thread, the extraction, both data signals.
// Args: size index, subsample.
void BM_AnalyseFrame(benchmark::State& state)
{
    Size const size = Sizes[state.range(0)];
    bool const subsample = state.range(1) != 0;
    auto const frame = randomFrame(size);
    ImageAnalyzer analyzer;
    for (auto _ : state) {
        analyzer.setImage(frame, subsample, QSize(size.width, size.height));
        analyzer.start();
        // The analyzer is used again in the next iteration, so its thread has to end before
        // setImage and start are called once more.
        analyzer.wait();
    }
    // Counts the whole frame's pixels with subsampling too, so the rates of both modes refer to
    // the same source frame.
    state.SetItemsProcessed(int64_t(state.iterations()) * size.width * size.height);
    state.SetLabel(std::to_string(size.width) + (subsample ? " subsampled" : " every pixel"));
}
// Real time, because the extraction runs on the analyzer's thread while the benchmark's own thread
// just waits and uses hardly any CPU.
BENCHMARK(BM_AnalyseFrame)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// How long a histogram repaint that arrives while an extraction runs waits for its mutex. Args: size
// index, subsample.
void BM_HistogramRepaintWait(benchmark::State& state)
{
    Size const size = Sizes[state.range(0)];
    bool const subsample = state.range(1) != 0;
    auto const frame = randomFrame(size);
    ImageAnalyzer analyzer;
    double waited = 0;
    for (auto _ : state) {
        analyzer.setImage(frame, subsample, QSize(size.width, size.height));
        QMutex& mutex = analyzer.getHistogramData()->mutex;
        analyzer.start();
        // The repaint comes just after the extraction has taken the lock.
        while (analyzer.isRunning() && mutex.tryLock()) {
            // A lock gained here means the extraction does not hold the mutex yet, so it is given
            // back at once for the extraction to take. The loop ends when tryLock fails, with the
            // mutex held elsewhere, or when the run is over; in the latter case the wait measured
            // below is close to zero.
            mutex.unlock();
            QThread::yieldCurrentThread();
        }
        QElapsedTimer clock;
        clock.start();
        mutex.lock();
        waited += double(clock.nsecsElapsed()) / 1e6;
        mutex.unlock();
        analyzer.wait();
    }
    // The mean wait per iteration in milliseconds. The benchmark's own time covers the whole
    // analysis, so this counter is the figure to read.
    state.counters["wait_ms"] = benchmark::Counter(waited / double(state.iterations()));
}
BENCHMARK(BM_HistogramRepaintWait)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A 1,000-column waveform (8-bit counts of a 2000-pixel-wide frame analysed with subsampling), new data
// uploaded and drawn, on llvmpipe.
void BM_DrawWaveform(benchmark::State& state)
{
    // Static, as the application below is, because the benchmark library may call this function
    // several times. A later call finds DISPLAY set and keeps using the same server.
    static std::unique_ptr<pellix::test::XvfbDisplay> xvfb;
    if (!std::getenv("DISPLAY")) {
        xvfb = std::make_unique<pellix::test::XvfbDisplay>("1280x800x24");
        if (!xvfb->running()) {
            state.SkipWithError("needs an X server (Xvfb missing)");
            return;
        }
        ::setenv("DISPLAY", xvfb->display().c_str(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // QApplication keeps references to argc and argv, so they have to live as long as it does.
    static int argc = 1;
    static char name[] = "bench_ui_tools_scopes";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> application = std::make_unique<QApplication>(argc, argv);
    ZarnResourcesInit();

    ImageAnalyzer analyzer;
    analyzer.setImage(randomFrame({2000, 1080}), true, QSize(2000, 1080));
    analyzer.start();
    analyzer.wait();
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    Waveform waveform(format);
    waveform.resize(640, 360);
    waveform.show();
    QElapsedTimer clock;
    clock.start();
    // Exposure and GL initialisation happen through window events, so the loop has to process
    // them; it gives up after 20 seconds.
    while (!(waveform.isExposed() && waveform.isInitialized()) && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!waveform.isInitialized()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    waveform.setDisplayMode(ModeParade);
    for (auto _ : state) {
        waveform.setWaveformBin(analyzer.getWaveformData());
        benchmark::DoNotOptimize(waveform.renderToImage());
    }
    // A column holds 256 points, one for each 8-bit level, so 256,000 points read as 1000 columns.
    state.SetLabel(std::to_string(analyzer.getWaveformData()->pointCount / 256) + " columns, parade");
}
BENCHMARK(BM_DrawWaveform)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
