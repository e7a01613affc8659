#pragma once

#include "viewer/render/Actor.h"
#include "viewer/render/Camera.h"
#include "viewer/render/FramePacing.h"
#include "viewer/render/IScene.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <array>
#include <atomic>
#include <deque>
#include <list>

namespace SCENE {

class IRenderer;
class ISceneVisitor;
class ScreenText;
class StatGraph;

// What every backend's scene shares: its actors and camera, the queued changes of state, colour and play
// mode, the frame pacing and the "Scene Render" thread's loop. A backend supplies one pass of that loop
// and how it draws.
class SceneBase : public IScene
{
public:
    // The on-screen font: Liberation Sans Narrow Regular, shipped under this name.
    static constexpr char const* ScreenFontPath = ":/fonts/Arial Narrow.ttf";

    ~SceneBase() override;

    boost::signals2::signal<void(float)> frameRateMeasured;

    void getSize(unsigned long& width, unsigned long& height) override;
    void autoAdjustFramerate(AutoAdjustFrameRate step) override { m_pacing.autoAdjustFramerate(step); }
    GraphicsCardInfo& getHardwareInfo() override { return m_graphicsCardInfo; }
    void getUnzoomedOrthoMatrix(float* matrix) override;
    boost::shared_ptr<ScreenText> screenText() override { return m_screenText; }

    void addActor(boost::shared_ptr<Actor> actor);
    void start();
    void resume();
    void pause();
    void stop();
    void setSceneState(SceneState state);
    void spawnDisplayThread();
    void setZoom(ZoomMode mode, float factor);
    float getZoom(ZoomMode mode);
    void moveViewport(float dx, float dy);
    void mapWindowToSceneCoords(float x, float y, float& sceneX, float& sceneY);
    void mapWindowToUnzoomedSceneCoords(float x, float y, float& sceneX, float& sceneY);
    void unProject(float x, float y, float const* matrix, float& sceneX, float& sceneY);
    void setBackgroundColor(float r, float g, float b, float a);
    void setPlayMode(PlayMode mode, float frameRate);
    void toggleGraphs();
    void notificationCheck();
    void forceRedraw() {}

    void setFramerateLock(float fps) { m_pacing.setFramerateLock(fps); }
    void localSetFramerateLock(float fps) { m_pacing.localSetFramerateLock(fps); }
    void setDisplayFrameRate(float fps) { m_pacing.setDisplayFrameRate(fps); }
    void autoAdjustFramerateEnable(bool autoAdjustFrameRate, bool autoAdjustFrameRateFromMax);
    float getAutoAdjustFramerate() const { return m_pacing.getAutoAdjustFramerate(); }
    float getAutoAdjustFramerateStableSeconds() const
    {
        return m_pacing.getAutoAdjustFramerateStableSeconds();
    }
    void resetTimingInfo() { m_pacing.resetTimingInfo(); }

    float getFramerate() const { return m_pacing.actualFrameRate(); }
    float getDisplayFramerate() const { return m_pacing.displayFrameRate(); }
    bool isAutoAdjustFramerateEnabled() const { return m_pacing.isAutoAdjustFramerateEnabled(); }
    bool isStopRequested() const { return m_stopRequested.load(); }
    // Something the picture shows changed beside its frames (the window, the zoom, an overlay): the next
    // pass draws even while nothing plays.
    void requestRedraw();
    bool isRenderThreadRunning() { return m_displayThread.joinable(); }
    FramePacing& pacing() { return m_pacing; }
    SceneState appliedSceneState() const { return m_appliedSceneState.load(); }
    SceneState requestedSceneState();
    std::array<float, 4> backgroundColor() const;
    // Runs under the scene's camera lock.
    template <class F> auto withCamera(F&& f)
    {
        boost::mutex::scoped_lock lock(m_renderMutex);
        return f(*m_camera);
    }

protected:
    // graphsVisible is the backend's own flag of whether its graphs show, shared by its scenes.
    SceneBase(unsigned long width, unsigned long height, GraphicsCardInfo& info,
              std::shared_ptr<SceneClock> clock, std::atomic<bool>& graphsVisible);

    // One pass of the render thread, before it paces; true when a video quad repeated its frame.
    virtual bool renderThreadPass() = 0;
    // On the render thread, once it leaves its loop.
    virtual void renderThreadFinished() {}
    // Under the change lock, once a queued background colour is applied.
    virtual void backgroundColorApplied(std::array<float, 4> const&) {}

    // Applies the queued changes; on the thread that draws. True when there was any.
    bool takeChanges();
    // While no video quad plays, a pass with no new frame, no change and no redraw request keeps the picture on
    // screen as it is and the thread rests until a request; true when this pass rests. A drawn pass at
    // least every RefreshInterval keeps the overlays that change on their own up to date.
    bool restPass(bool repeated, bool changed);
    static constexpr int64_t RefreshInterval = 500000;
    static constexpr int64_t RestInterval = 20000;
    // Lets every actor update for the pass; true when a video quad repeated its frame.
    bool updateActors();
    // On the render thread, as the render lock's holder; over a copy of the list, so no other thread waits.
    void visitActors(ISceneVisitor& visitor);
    void drawActors(IRenderer& renderer);
    std::list<boost::shared_ptr<Actor>> actorsCopy();

    GraphicsCardInfo m_graphicsCardInfo;
    FramePacing m_pacing;
    std::atomic<SceneState> m_appliedSceneState{Stopped};
    float m_requestedFrameRate = DefaultFrameRate;
    boost::mutex m_displayParameterMutex;
    boost::mutex m_actorListMutex;
    std::list<boost::shared_ptr<Actor>> m_actors;
    // Also guards the camera: the GUI side changes it, the render thread reads its matrix.
    boost::mutex m_renderMutex;
    unsigned long m_width;
    unsigned long m_height;
    int m_viewport[4];
    boost::shared_ptr<Camera> m_camera;
    std::list<boost::shared_ptr<StatGraph>> m_graphs;
    boost::shared_ptr<ScreenText> m_screenText;
    std::atomic<bool> m_resourcesPending{false};
    std::atomic<uint64_t> m_threadsStarted{0};

private:
    void renderThread();

    std::atomic<bool>& m_graphsVisible;
    boost::thread m_displayThread;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_redrawRequested{true};
    bool m_resting = false;
    // From the start of play until its first new frame (render thread).
    bool m_awaitingFirstFrame = false;
    int64_t m_lastDrawn = 0;
    mutable boost::mutex m_backgroundMutex;
    std::array<float, 4> m_backgroundColor{0, 0, 0, 255};
    SceneState m_requestedSceneState = Stopped;
    std::array<float, 4> m_requestedBackgroundColor{0, 0, 0, 255};
    PlayMode m_requestedPlayMode = PlayMode1;
    boost::mutex m_playbackParameterMutex;
    std::list<ParameterChange> m_playbackChanges;
    std::deque<ParameterChange> m_displayChanges;
};

} // namespace SCENE
