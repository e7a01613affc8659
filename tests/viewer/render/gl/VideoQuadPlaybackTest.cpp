// The OpenGL quad over the precache engine: a fake timeline's frames travel display list -> PBO ->
// texture while the quad draws on the GUI thread, and with SDI output on each frame also reaches the
// simulated card in the card's size and pixel type with its time code.
#include "GLTestSupport.h"

#include "viewer/render/VideoQuadTestSupport.h"

#include "viewer/render/gl/OpenGLRenderer.h"
#include "viewer/render/gl/Scene.h"
#include "viewer/render/gl/SceneUtil.h"
#include "viewer/render/gl/VideoQuad.h"

#include "viewer/sdi/SDIDiscovery.h"

#include "frames/TimelineContext.h"
#include "frames/sdi/SDIContext.h"
#include "frames/sdi/SDIOutputDevice.h"
#include "frames/sdi/SDIOutputSettings.h"
#include "frames/sdi/SDIOutputSystem.h"
#include "platform/sdi/sim/SdiSimulation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <cstdlib>

#include <boost/make_shared.hpp>

#include <memory>
#include <set>

using gltest::GLTest;
using pellix::test::FakeFrameSource;
using namespace ZarnSDI;

namespace {

// The GL quad with the engine's seams over a fake timeline.
class FakeGLQuad : public SCENE::VideoQuad
{
public:
    FakeGLQuad(SCENE::IScene* scene, boost::shared_ptr<SCENE::SceneUtil> util)
        : VideoQuad(scene, std::move(util))
    {
    }
    // The threads have to end here. Once this destructor is done, source and frames are destroyed
    // and the overrides no longer apply, so a thread still running would call into a
    // half-destroyed object.
    ~FakeGLQuad() override { shutdownThreads(); }

    FakeFrameSource source;
    // Atomic because rawTotal() may read it from an engine thread; a test can set another length
    // before it starts the cache.
    std::atomic<uint64_t> frames{12};

protected:
    TOVA::FrameList requestFrameList(TIMELINE::frame_t const& request) override
    {
        return source.make(request);
    }
    uint64_t memoryPoolMaxSize() const override { return uint64_t(8) << 30; }
    uint64_t recommendedDecodeCount() const override { return 4; }
    // Only the query with video false gets the clip's length; the other one gets 0.
    uint64_t rawTotal(TimelinePtr const&, bool video) const override { return video ? 0 : frames.load(); }
    void pauseExports(int) override {}
};

// Sets the simulation up with a single card, runs discovery over it and returns its device
// configured for 1080p24 in the given pixel type. The result is null unless exactly one device was
// found, so the caller has to check it.
boost::shared_ptr<SDIOutputDevice> onlyDevice(char const* family, DeviceSettings::DeviceType type,
                                              ZarnSDI::PixelType pixel)
{
    std::string error;
    std::string const json = std::string(R"({"cards": [{"family": ")") + family +
                             R"(", "name": "Card", "serial": "G1", "outputs": 1}],
        "interrupt": "wait", "keepFrameBytes": false, "frameHistory": 512})";
    EXPECT_TRUE(SdiSim::SdiSimulation::instance().configureFromJson(json, &error)) << error;
    auto settings = boost::make_shared<SDIOutputSettings>();
    InitializeSDI(settings);
    auto const devices = TimelineContext::shared()->sdiContext->getSDIOutputDeviceList();
    // The local list keeps the device alive while the shared context's list is emptied, so one
    // case's card does not linger there for the next.
    TimelineContext::shared()->sdiContext->setSDIOutputDeviceList({});
    if (devices.size() != 1)
        return {};
    auto const record = settings->getDeviceWithSerial(devices.at(0)->productSerial());
    EXPECT_EQ(record->type, type);
    // The record is filled in before setupDevice() receives it.
    record->values["output_format"] = int32_t(ZarnSDI::Format1080p24);
    record->values["pixel_type"] = int32_t(pixel);
    devices.at(0)->setupDevice(record);
    devices.at(0)->setPixelFormat(pixel);
    return devices.at(0);
}

class VideoQuadPlaybackTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        window = std::make_unique<QWindow>();
        window->setSurfaceType(QWindow::OpenGLSurface);
        window->resize(160, 100);
        window->show();
        // The window has to be exposed before makeCurrent() below can be relied on to give a
        // drawable surface.
        ASSERT_TRUE(gltest::processUntil([&] { return window->isExposed(); }));
        util = boost::shared_ptr<SCENE::SceneUtil>(new SCENE::SceneUtil(nullptr));
        util->setSurface(window.get());
        QSurfaceFormat format = window->format();
        util->setSurfaceFormat(format);
        ASSERT_TRUE(util->makeCurrent());
        ASSERT_NE(util->functions(), nullptr);
        scene = std::make_unique<SCENE::Scene>(util, 160, 100, info);
    }
    // The quads hold the scene's raw pointer, so the scene is kept until here, after the cases'
    // own quads have gone out of scope. The window goes last because util holds its raw pointer.
    void TearDown() override
    {
        scene.reset();
        util.reset();
        window.reset();
    }

    SCENE::GraphicsCardInfo info;
    std::unique_ptr<QWindow> window;
    boost::shared_ptr<SCENE::SceneUtil> util;
    std::unique_ptr<SCENE::Scene> scene;
};

TEST_F(VideoQuadPlaybackTest, PlayedFramesReachTheTexturesAndTheSimulatedCard)
{
    // pixel is what the card is set to, and image is the type the quad has to request from the
    // timeline for it: a card at PixelRgb10Bit needs RGB10 images.
    struct Case
    {
        char const* family;
        DeviceSettings::DeviceType type;
        ZarnSDI::PixelType pixel;
        ZarnImage::PixelType image;
    } const cases[] = {
        {"aja", DeviceSettings::DeviceKona, ZarnSDI::PixelRgb10Bit, ZarnImage::RGB10},
        {"decklink", DeviceSettings::DeviceBlackMagic, ZarnSDI::PixelRgb8Bit, ZarnImage::BGRA8},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.family);
        auto const device = onlyDevice(c.family, c.type, c.pixel);
        ASSERT_TRUE(device);
        auto system = boost::make_shared<SDIOutputSystem>();
        system->setOutputDevice(device);
        system->timecodeSource = SDIOutputSystem::TimecodeAbsolute;
        // Built anew for each card, so frame counts, textures and recorded requests start from
        // nothing.
        FakeGLQuad quad(scene.get(), util);
        quad.initGLResources(info);
        ASSERT_TRUE(quad.hasShader());
        quad.setSdiSystem(system);
        quad.setTimeline(boost::make_shared<TIMELINE::TimeLine_Core>(false), 0, false);
        // Output is enabled only after the quad has both the system and a timeline, and the next
        // line relies on SDI then running.
        system->setEnabled(true);
        ASSERT_TRUE(quad.isSdiRunning());
        quad.setShowCropGuides(true);
        EXPECT_FALSE(quad.requestedParams().showCropGuides) << "no crop guides while SDI runs";
        quad.setLoop(true);
        quad.startCache();

        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        SCENE::OpenGLRenderer renderer(util.get(), matrix, 0, 0);
        std::set<uint64_t> textured;
        // Each turn of the event loop draws once and notes which frames are active as textures.
        // Drawing is part of the wait because frames reach the textures while the quad draws.
        auto const drawUntil = [&](std::function<bool()> const& done) {
            return gltest::processUntil([&] {
                quad.draw(&renderer);
                for (auto const& texture : quad.activeTextures())
                    textured.insert(texture->frameNumber);
                return done();
            });
        };
        // One texture has to exist before playback begins, so the counts below are not spent
        // waiting for the cache to start.
        ASSERT_TRUE(drawUntil([&] { return !textured.empty(); }));
        quad.setSceneState(SCENE::Playing);
        // The fake clip has 12 frames and loops, so five sent frames can include repeats, while
        // the set of textures asks for four different numbers.
        EXPECT_TRUE(drawUntil([&] { return quad.sdiFramesSent() >= 5 && textured.size() >= 4; }))
            << "sent " << quad.sdiFramesSent() << " textured " << textured.size();
        // Output is switched off and the quad stopped before the card's record is read.
        system->setEnabled(false);
        EXPECT_FALSE(quad.isSdiRunning());
        quad.stop();

        auto const card = SdiSim::SdiSimulation::instance().card("G1");
        ASSERT_TRUE(card);
        auto const frames = card->frames();
        ASSERT_FALSE(frames.empty());
        for (auto const& frame : frames) {
            EXPECT_EQ(frame.width, 1920u);
            EXPECT_EQ(frame.height, 1080u);
            ASSERT_TRUE(frame.timecode.has_value());
        }
        auto const requests = quad.source.requests();
        ASSERT_FALSE(requests.empty());
        // With SDI on, a request asks for two outputs per frame, and the second carries the card's
        // type. The last request is used, since that one was made with SDI running.
        ASSERT_EQ(requests.back().outputs.size(), 2u);
        EXPECT_EQ(requests.back().outputs[1].pixelType, c.image);
    }
}

// The whole machine at once: the scene's render thread queues passes on this thread, the precache thread
// and the converters feed the quad. PELLIX_GL_PLAYBACK_SECONDS lengthens the run (for ThreadSanitizer).
TEST_F(VideoQuadPlaybackTest, TheSceneRenderThreadPlaysTheQuadThroughGuiThreadPasses)
{
    auto quad = boost::shared_ptr<FakeGLQuad>(new FakeGLQuad(scene.get(), util));
    // Set before the timeline and the cache start, so the engine meets 48 frames and never the
    // default 12.
    quad->frames = 48;
    quad->setLoop(true);
    scene->addActor(quad);
    scene->initializeGLResources(info);
    quad->setTimeline(boost::make_shared<TIMELINE::TimeLine_Core>(false), 0, false);
    quad->startCache();
    scene->start();
    quad->setSceneState(SCENE::Playing);
    // A set, so a frame seen again after the loop restarts adds nothing; four entries mean that
    // playback has really moved on.
    std::set<uint64_t> shown;
    auto const watch = [&] {
        shown.insert(quad->displayedFrame());
        return false;
    };
    ASSERT_TRUE(gltest::processUntil([&] {
        watch();
        return shown.size() >= 4;
    }));
    char const* const seconds = std::getenv("PELLIX_GL_PLAYBACK_SECONDS");
    QElapsedTimer clock;
    clock.start();
    // A value of 2.5 gives 2500 ms. Unset, or text that is not a number, gives 0 and the loop
    // below does not run.
    qint64 const length = seconds ? qint64(std::atof(seconds) * 1000) : 0;
    while (clock.elapsed() < length) {
        watch();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_TRUE(quad->hasShader());
    EXPECT_GE(shown.size(), 4u);
    // The release pass after the render thread's end drops the quad's program.
    scene->stop();
    quad->stop();
    // Passes run on this thread, so the event loop has to turn again before the program can be
    // gone; a check straight after stop() could come too early.
    EXPECT_TRUE(gltest::processUntil([&] { return !quad->hasShader(); }));
}

} // namespace
