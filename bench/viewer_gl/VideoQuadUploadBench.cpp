/*
 * Times two steps of bringing a frame to the GL viewer: the conversion of source pixels to BGRA in
 * memory, and the transfer of a BGRA frame through a pixel buffer into a texture. Both use
 * VideoQuad, the first without any GL context. The second needs an X server and a working context,
 * and skips itself with a message if either is missing.
 */
#include "viewer/render/gl/GLConstants.h"
#include "viewer/render/gl/SceneUtil.h"
#include "viewer/render/gl/VideoQuad.h"

#include "core/ZarnResources.h"
#include "frames/TovaZarnImage.h"

#include <QGuiApplication>
#include <QOpenGLFunctions_2_0>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

using SCENE::VideoQuad;

namespace {

struct Size
{
    int width, height;
};
constexpr Size Sizes[] = {{1920, 1080}, {4096, 2160}};

// The fixed seed makes the source bytes the same in every run.
std::vector<uint8_t> randomBytes(size_t count)
{
    std::mt19937 random(7);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

// Args: size index, pixel type, 0 one thread / 1 the upload's split.
void BM_ConvertToBGRA(benchmark::State& state)
{
    Size const size = Sizes[state.range(0)];
    int const type = int(state.range(1));
    bool const split = state.range(2) != 0;
    uint64_t const pixels = uint64_t(size.width) * uint64_t(size.height);
    // The source's size follows the pixel type, while the destination takes four bytes per pixel
    // for all of them: 35,389,440 bytes at 4096 x 2160.
    std::vector<uint8_t> const source = randomBytes(size_t(pixels * VideoQuad::sourceBytesPerPixel(type)));
    std::vector<uint8_t> destination(size_t(pixels * 4));
    // The conversion works on plain memory, so the quad gets neither a parent nor a GL utility.
    VideoQuad quad(nullptr, nullptr);
    if (!split)
        quad.setHardwareThreads(1);
    for (auto _ : state) {
        quad.convertSlices(destination.data(), source.data(), pixels, type);
        // Together with the clobber below, this keeps the compiler from dropping writes to a
        // buffer that is never read.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    // Counts the BGRA bytes written, not the source bytes read, so the rates of the three pixel
    // types compare frame for frame.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels * 4));
    state.SetLabel(
        std::string(type == ZarnImage::BGRA8   ? "BGRA copy"
                    : type == ZarnImage::RGB10 ? "DPX"
                                               : "BGR") +
        (split ? (type == ZarnImage::BGRA8 ? ", PBConv job queue" : ", thread per slice") : ", one thread"));
    quad.stop();
}
// Twelve runs. Real time, because a split conversion works on other threads, whose CPU time the
// calling thread's clock would miss.
BENCHMARK(BM_ConvertToBGRA)
    ->ArgsProduct({{0, 1}, {ZarnImage::BGRA8, ZarnImage::RGB10, ZarnImage::BGR8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A BGRA frame through PBO and rectangle texture, finished with glFinish.
void BM_PboUpload(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X server (xvfb-run)");
        return;
    }
    static int argc = 1;
    static char name[] = "bench_viewer_gl";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(argc, argv);
    ZarnResourcesInit();
    Size const size = Sizes[state.range(0)];
    // Never shown: create() gives it a native surface, which is what the context needs to become
    // current.
    QWindow window;
    window.setSurfaceType(QWindow::OpenGLSurface);
    window.resize(64, 64);
    window.create();
    boost::shared_ptr<SCENE::SceneUtil> util(new SCENE::SceneUtil(nullptr));
    util->setSurface(&window);
    QSurfaceFormat format = window.format();
    util->setSurfaceFormat(format);
    // Null both when the context cannot be made current and when it offers no 2.0 functions, so
    // one check covers the two failures.
    QOpenGLFunctions_2_0* gl = util->makeCurrent() ? util->functions() : nullptr;
    if (!gl) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    {
        // The inner scope destroys the quad while the GL utility still has its context; the
        // shaders and context maps are cleared afterwards.
        VideoQuad quad(nullptr, util);
        SCENE::GraphicsCardInfo info;
        quad.initGLResources(info);
        auto image = boost::make_shared<TOVA::TovaZarnImage>(uint64_t(size.width), uint64_t(size.height),
                                                             ZarnImage::BGRA8);
        auto entry = boost::make_shared<SCENE::FrameDisplayInfo>();
        TOVA::Frame frame;
        frame.image = image;
        entry->frames.append(frame);
        for (auto _ : state) {
            quad.uploadNextFrameToPBO(entry);
            quad.bindFramePBOToTexture();
            // GL calls may return before their work is done. Without this wait an iteration would
            // time little more than the queueing of the upload.
            gl->glFinish();
        }
        // At 1920 x 1080 an iteration counts 8,294,400 bytes.
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size.width) * size.height * 4);
        quad.stop();
    }
    util->clearShaders();
    util->clearQOpenGLFunctionsMap();
    util->clearQOpenGLContextMap();
}
BENCHMARK(BM_PboUpload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
