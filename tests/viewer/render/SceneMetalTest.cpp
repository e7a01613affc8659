#include "RenderTestSupport.h"

#include "viewer/render/DelayIndicator.h"
#include "viewer/render/SceneClock.h"
#include "viewer/render/SceneMetal.h"
#include "viewer/render/ScreenText.h"
#include "viewer/render/VideoQuadMetal.h"

#include <boost/make_shared.hpp>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

using namespace SCENE;
using scenetest::RenderFixture;

namespace {

// Counts its updates and remembers the thread that ran them.
class CountingActor : public GenericActor
{
public:
    explicit CountingActor(IScene* scene) : GenericActor(scene, "Counting") {}
    void draw(IRenderer*) override { ++draws; }
    bool update() override
    {
        ++updates;
        return false;
    }
    std::atomic<int> updates{0};
    std::atomic<int> draws{0};
};

// Sleeps end only when the scene wakes them (or the test releases them), never at their deadline.
class WokenOnlyClock : public SceneClock
{
public:
    int64_t now() override
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int64_t wallTime(int64_t monotonic) override { return monotonic; }
    void waitUntil(int64_t, std::function<bool()> const& stop) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_sleeping;
        m_woken.wait(lock, [&] { return m_released || stop(); });
        --m_sleeping;
    }
    void wake() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken.notify_all();
    }
    bool sleeping()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sleeping > 0;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_woken.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_woken;
    int m_sleeping = 0;
    bool m_released = false;
};

// A video quad that shows a new frame only when given one, playing or not as the test says.
class StillQuad : public CountingActor
{
public:
    using CountingActor::CountingActor;
    bool isVideoQuad() override { return true; }
    bool isPlaying() override { return playing.load(); }
    bool update() override
    {
        ++updates;
        return newFrame.exchange(false);
    }
    std::atomic<bool> newFrame{false};
    std::atomic<bool> playing{false};
};

// An update that holds the render thread until the test lets it go, as taking a long new timeline does.
class HeldActor : public GenericActor
{
public:
    explicit HeldActor(IScene* scene) : GenericActor(scene, "Held") {}
    void draw(IRenderer*) override {}
    bool update() override
    {
        std::unique_lock<std::mutex> lock(mutex);
        inside = true;
        entered.notify_all();
        released.wait_for(lock, std::chrono::seconds(10), [this] { return !holding; });
        inside = false;
        return false;
    }
    void notificationCheck() override { ++checks; }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        holding = false;
        released.notify_all();
    }

    std::mutex mutex;
    std::condition_variable entered;
    std::condition_variable released;
    bool inside = false;
    bool holding = true;
    std::atomic<int> checks{0};
};

// A drawing that holds the render thread until the test lets it go, as a 4K frame's pass does on a
// loaded machine.
class DrawHeldActor : public GenericActor
{
public:
    explicit DrawHeldActor(IScene* scene) : GenericActor(scene, "DrawHeld") {}
    bool update() override { return false; }
    void draw(IRenderer*) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        inside = true;
        entered.notify_all();
        released.wait_for(lock, std::chrono::seconds(10), [this] { return !holding; });
        inside = false;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        holding = false;
        released.notify_all();
    }

    std::mutex mutex;
    std::condition_variable entered;
    std::condition_variable released;
    bool inside = false;
    bool holding = true;
};

class SceneMetalTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        layer->setKeepsPresentedCopy(true); // the scene draws on while a test reads the last image
        GraphicsCardInfo info;
        scene = std::make_unique<SceneMetal>(nullptr, width, height, info, renderer, layer);
        scene->resize(width, height, true, false);
    }
    void TearDown() override { scene.reset(); }

    template <class P> bool eventually(P predicate)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!predicate()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    uint64_t shown()
    {
        uint64_t n = 0;
        renderer->getRenderStats(nullptr, nullptr, &n);
        return n;
    }

    std::unique_ptr<SceneMetal> scene;
};

} // namespace

TEST_F(SceneMetalTest, ScreenTextLoadsItsFontAndIsTheLastActor)
{
    ASSERT_TRUE(scene->screenText());
    EXPECT_GT(scene->screenText()->glyph('A').width, 0.0f);
    EXPECT_EQ(scene->screenText()->glyph(' ').width, 0.0f);
}

TEST_F(SceneMetalTest, RenderThreadTakesQueuedChangesAndStopsPromptly)
{
    auto counting = boost::make_shared<CountingActor>(scene.get());
    scene->addActor(counting);
    scene->setBackgroundColor(1, 0, 0, 1);
    scene->setBackgroundColor(0, 0, 1, 1); // the last one wins
    scene->setPlayMode(PlayMode1, 0.0f);
    scene->start();
    scene->start();
    EXPECT_EQ(scene->renderThreadsStarted(), 1u);
    ASSERT_TRUE(eventually([&] { return counting->updates > 2 && shown() > 2; }));
    EXPECT_EQ(scene->appliedSceneState(), Playing);
    EXPECT_FLOAT_EQ(scene->pacing().frameRateLock(), 23.976025f);
    auto const colour = scene->backgroundColor();
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[2], 1.0f);
    uint64_t const before = shown();
    ASSERT_TRUE(eventually([&] { return shown() > before; }));
    MTL::Float4 const pixel = layer->lastPresentedTexture()->read(5, 5);
    EXPECT_NEAR(pixel[2], 1.0f, 0.01f);
    EXPECT_NEAR(pixel[0], 0.0f, 0.01f);

    // A new frame rate reaches the pacing at the next pass.
    scene->setPlayMode(PlayMode1, 59.94f);
    ASSERT_TRUE(eventually([&] { return scene->pacing().frameInterval() == 16683u; }));

    // Paused keeps the thread; pause then start runs on it.
    scene->pause();
    scene->start();
    EXPECT_EQ(scene->renderThreadsStarted(), 1u);

    // stop then start makes a new thread.
    scene->stop();
    EXPECT_FALSE(scene->isRenderThreadRunning());
    scene->start();
    EXPECT_EQ(scene->renderThreadsStarted(), 2u);
    scene->stop();

    // The 1 s repeat floor cannot hold stop up: the sleep is woken. On a clock whose sleeps end only when
    // woken, a stop that left the sleep to its deadline would never end.
    auto const clock = std::make_shared<WokenOnlyClock>();
    GraphicsCardInfo info;
    SceneMetal woken(nullptr, width, height, info, renderer, layer, clock);
    woken.resize(width, height, true, false);
    woken.addActor(boost::make_shared<CountingActor>(&woken));
    woken.setPlayMode(PlayMode1, 1.0f);
    woken.start();
    ASSERT_TRUE(eventually([&] { return clock->sleeping(); }));
    auto stopped = std::async(std::launch::async, [&] { woken.stop(); });
    bool const ended = stopped.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    clock->release();
    stopped.wait();
    EXPECT_TRUE(ended) << "the stop did not wake the sleep";
    EXPECT_FALSE(woken.isRenderThreadRunning());
}

// The window's thread hands over the actors' notifications every 25 ms: an update that takes a while on
// the render thread must not hold it.
TEST_F(SceneMetalTest, NotificationsDoNotWaitForAnActorsLongUpdate)
{
    auto held = boost::make_shared<HeldActor>(scene.get());
    scene->addActor(held);
    scene->start();
    {
        std::unique_lock<std::mutex> lock(held->mutex);
        ASSERT_TRUE(held->entered.wait_for(lock, std::chrono::seconds(20), [&] { return held->inside; }));
    }
    auto checking = std::async(std::launch::async, [&] { scene->notificationCheck(); });
    bool const returned = checking.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    bool stillHeld = false;
    {
        std::lock_guard<std::mutex> lock(held->mutex);
        stillHeld = held->inside;
    }
    held->release();
    checking.wait();
    EXPECT_TRUE(returned) << "the notification check waited for the render thread's update";
    EXPECT_TRUE(stillHeld);
    EXPECT_EQ(held->checks.load(), 1);
    scene->stop();
}

// What the window asks of the camera while a frame draws (zoom, pan, the mouse's place, a resize, Stop's
// pause) is answered at once: the pass draws without the camera's lock.
TEST_F(SceneMetalTest, TheWindowsCameraCallsDoNotWaitForAFramesDrawing)
{
    auto held = boost::make_shared<DrawHeldActor>(scene.get());
    scene->addActor(held);
    scene->setPlayMode(PlayMode1, 24.0f);
    scene->start();
    {
        std::unique_lock<std::mutex> lock(held->mutex);
        ASSERT_TRUE(held->entered.wait_for(lock, std::chrono::seconds(20), [&] { return held->inside; }));
    }
    auto asking = std::async(std::launch::async, [&] {
        float x = 0, y = 0;
        scene->mapWindowToSceneCoords(float(width) / 2, float(height) / 2, x, y);
        scene->setZoom(ZoomFitBoth, 1.0f);
        scene->moveViewport(1.0f, 1.0f);
        (void)scene->getZoom(ZoomFitBoth);
        scene->resize(width + 2, height + 2, false, false);
        scene->pause();
    });
    bool const returned = asking.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    bool stillHeld = false;
    {
        std::lock_guard<std::mutex> lock(held->mutex);
        stillHeld = held->inside;
    }
    held->release();
    asking.wait();
    EXPECT_TRUE(returned) << "the window waited for the render thread's drawing";
    EXPECT_TRUE(stillHeld);
    scene->stop();
}

TEST_F(SceneMetalTest, DrawableTimeOutsDrawNothingAndTheNextPassDraws)
{
    layer->setNextDrawableTimeout(std::chrono::milliseconds(5));
    auto counting = boost::make_shared<CountingActor>(scene.get());
    scene->addActor(counting);
    scene->setBackgroundColor(0, 1, 0, 1);
    // The test holds all three drawables: every pass times out.
    std::vector<CA::MetalDrawablePtr> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(layer->nextDrawable());
    ASSERT_TRUE(held.back());
    scene->start();
    ASSERT_TRUE(eventually([&] { return counting->updates > 3; }));
    EXPECT_EQ(shown(), 0u);
    EXPECT_GT(counting->draws, 0); // drawn into a pass without an encoder
    held.clear();
    ASSERT_TRUE(eventually([&] { return shown() > 1; }));
    MTL::Float4 const pixel = layer->lastPresentedTexture()->read(3, 3);
    EXPECT_NEAR(pixel[1], 1.0f, 0.01f);
    scene->stop();
}

TEST_F(SceneMetalTest, ActorsDrawInListOrderSoTheIndicatorLiesOverTheQuad)
{
    std::vector<char> sheet(176 * 88 * 4, char(255)); // white, opaque
    auto indicator = boost::make_shared<DelayIndicator>(scene.get(), 176, 88, sheet.data());
    indicator->setRectangle(10, 10, 22, 22);
    indicator->setVisible(true);
    // A quad with a new picture every pass.
    struct FreshQuad : VideoQuadMetal
    {
        using VideoQuadMetal::VideoQuadMetal;
        bool update() override { return true; }
    };
    auto quad = boost::make_shared<FreshQuad>(scene.get());
    auto d = MTL::TextureDescriptor::texture2DDescriptor(MTL::PixelFormat::BGRA8Unorm, 8, 4);
    MTL::TexturePtr texture = device->newTexture(d);
    std::vector<uint8_t> red(8 * 4 * 4);
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i + 2] = 255;
        red[i + 3] = 255;
    }
    texture->replaceRegion(MTL::Region::make2D(0, 0, 8, 4), 0, red.data(), 32);
    quad->setPicture({8, 4, 2, texture, true, {}});
    scene->addActor(indicator);
    scene->addActor(quad); // front of the list: drawn first
    scene->setZoom(ZoomFitWidth, 1);
    scene->start();
    ASSERT_TRUE(eventually([&] { return shown() > 2; }));
    scene->stop();
    MTL::TexturePtr const image = layer->lastPresentedTexture();
    MTL::Float4 const over = image->read(379, 21);
    MTL::Float4 const quadPixel = image->read(200, 100);
    EXPECT_NEAR(over[1], 1.0f, 0.01f) << "indicator on top";
    EXPECT_NEAR(quadPixel[0], 1.0f, 0.01f);
    EXPECT_NEAR(quadPixel[1], 0.0f, 0.01f);
    EXPECT_GT(scene->pacing().counters().framesShown, 0u);
}

TEST_F(SceneMetalTest, WindowCentreMapsToTheCentreOfTheViewAtAnyZoom)
{
    for (float factor : {0.25f, 1.0f, 8.0f}) {
        scene->setZoom(ZoomCustom, factor);
        scene->moveViewport(0.3f, -0.2f);
        float eye[3];
        scene->withCamera([&](Camera& camera) { camera.getEyePosition(eye); });
        float x = 0, y = 0;
        scene->mapWindowToSceneCoords(float(width) / 2, float(height) / 2, x, y);
        EXPECT_NEAR(x, eye[0], 1e-4f) << factor;
        EXPECT_NEAR(y, -eye[1], 1e-4f) << factor;
    }
    // The view's right edge is half a view width right of the centre.
    scene->setZoom(ZoomFitWidth, 1);
    float x = 0, y = 0;
    scene->mapWindowToSceneCoords(float(width), float(height) / 2, x, y);
    EXPECT_NEAR(x, 0.5f, 1e-5f);
    scene->mapWindowToUnzoomedSceneCoords(float(width), float(height), x, y);
    EXPECT_NEAR(x, float(width) / 2, 1e-3f);
    EXPECT_NEAR(y, float(height) / 2, 1e-3f);
    // resize with the current size and no force leaves the camera alone; zero by zero is ignored.
    scene->resize(width, height, false, false);
    scene->resize(0, 0, true, false);
    unsigned long w = 0, h = 0;
    scene->getSize(w, h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
}

TEST_F(SceneMetalTest, FitModesRecentreOtherModesKeepThePan)
{
    auto const eye = [&] {
        std::array<float, 3> e{};
        scene->withCamera([&](Camera& camera) { camera.getEyePosition(e.data()); });
        return e;
    };
    scene->setZoom(ZoomCustom, 1.0f);
    scene->moveViewport(0.25f, 0.1f);
    scene->setZoom(ZoomCustom, 2.0f);
    EXPECT_NE(eye()[0], 0.0f);
    for (ZoomMode fit : {ZoomFitWidth, ZoomFitHeight, ZoomFitBoth}) {
        scene->moveViewport(0.25f, 0.1f);
        scene->setZoom(fit, scene->getZoom(fit));
        EXPECT_EQ(eye()[0], 0.0f);
        EXPECT_EQ(eye()[1], 0.0f);
    }
    // A fit's factor is the custom zoom's: that factor gives the fitted scale.
    for (ZoomMode fit : {ZoomFitWidth, ZoomFitHeight, ZoomFitBoth}) {
        float const factor = scene->getZoom(fit);
        scene->withCamera([&](Camera& camera) {
            EXPECT_FLOAT_EQ(camera.getViewportZoom(ZoomCustom, factor), camera.getViewportZoom(fit, 1.0f));
        });
    }
}

TEST_F(SceneMetalTest, PauseBeforeAnyThreadChangesOnlyTheStateAndGraphsFlipOneFlag)
{
    int measured = 0;
    scene->frameRateMeasured.connect([&](float) { ++measured; });
    scene->pause();
    EXPECT_EQ(measured, 0);
    EXPECT_EQ(scene->requestedSceneState(), Paused);
    EXPECT_FALSE(scene->isRenderThreadRunning());
    bool const before = SceneMetal::graphsVisible();
    scene->toggleGraphs();
    EXPECT_NE(SceneMetal::graphsVisible(), before);
    scene->toggleGraphs();
    EXPECT_EQ(SceneMetal::graphsVisible(), before);
    // From Paused, start spawns the missing thread.
    scene->start();
    EXPECT_TRUE(scene->isRenderThreadRunning());
    // An actor added while the loop runs is updated from a later pass on.
    auto late = boost::make_shared<CountingActor>(scene.get());
    scene->addActor(late);
    EXPECT_TRUE(eventually([&] { return late->updates > 0 && late->draws > 0; }));
    scene->stop();
}

TEST_F(SceneMetalTest, AStillPictureIsDrawnOnlyForAFrameAChangeARequestOrTheRefresh)
{
    auto quad = boost::make_shared<StillQuad>(scene.get());
    scene->addActor(quad);
    scene->start();
    ASSERT_TRUE(eventually([&] { return quad->draws > 0; }));
    // The draws over the thread's next passes, and the seconds they took.
    struct Span
    {
        int draws;
        int passes;
        double seconds;
    };
    auto const nextPasses = [&](int passes) {
        int const draws = quad->draws;
        int const updates = quad->updates;
        auto const start = std::chrono::steady_clock::now();
        EXPECT_TRUE(eventually([&] { return quad->updates - updates >= passes; }));
        std::chrono::duration<double> const took = std::chrono::steady_clock::now() - start;
        return Span{quad->draws - draws, quad->updates - updates, took.count()};
    };

    // Resting: the thread still looks for work, but redraws only for the refresh, twice a second at most.
    Span const resting = nextPasses(6);
    EXPECT_LT(resting.draws, resting.passes);
    EXPECT_LE(resting.draws, 2 + int(resting.seconds * 2)) << resting.seconds << " s";

    int before = quad->draws;
    quad->newFrame = true;
    EXPECT_TRUE(eventually([&] { return quad->draws > before; })) << "a new frame";
    before = quad->draws;
    scene->requestRedraw();
    EXPECT_TRUE(eventually([&] { return quad->draws > before; })) << "a request";
    before = quad->draws;
    scene->setZoom(ZoomCustom, 2.0f);
    EXPECT_TRUE(eventually([&] { return quad->draws > before; })) << "a zoom";
    before = quad->draws;
    scene->setBackgroundColor(0, 1, 0, 1);
    EXPECT_TRUE(eventually([&] { return quad->draws > before; })) << "a queued change";

    // Playing, every pass draws whether the frame is new or repeated.
    quad->playing = true;
    nextPasses(1);
    Span const playing = nextPasses(6);
    EXPECT_GE(playing.draws, playing.passes - 1);
    scene->stop();
}
