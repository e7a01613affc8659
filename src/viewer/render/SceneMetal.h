#pragma once

#include "viewer/render/AAPLRenderer.h"
#include "viewer/render/Actor.h"
#include "viewer/render/Camera.h"
#include "viewer/render/FramePacing.h"
#include "viewer/render/IScene.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <deque>
#include <list>

class QWindow;

namespace SCENE {

class ScreenText;
class StatGraph;

// The live scene of the viewer: its actors, its camera and the "Scene Render" thread that, pass after
// pass, takes queued changes, updates and draws every actor into the layer, and paces to the frame rate.
class SceneMetal : public IScene
{
public:
    // The on-screen font: Liberation Sans Narrow Regular, shipped under this name.
    static constexpr char const* ScreenFontPath = ":/fonts/Arial Narrow.ttf";

    SceneMetal(QWindow* window, unsigned long width, unsigned long height, GraphicsCardInfo& info,
               std::shared_ptr<AAPLRenderer> renderer, CA::MetalLayerPtr layer,
               std::shared_ptr<SceneClock> clock = std::make_shared<SteadySceneClock>());
    ~SceneMetal() override;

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
    void resize(unsigned long width, unsigned long height, bool force, bool notExposed);
    void resizeNonLocking(unsigned long width, unsigned long height, bool force, bool notExposed);
    void setZoom(ZoomMode mode, float factor);
    float getZoom(ZoomMode mode);
    void moveViewport(float dx, float dy);
    void mapWindowToSceneCoords(float x, float y, float& sceneX, float& sceneY);
    void mapWindowToUnzoomedSceneCoords(float x, float y, float& sceneX, float& sceneY);
    void unProject(float x, float y, float* matrix, float& sceneX, float& sceneY);
    void setBackgroundColor(float r, float g, float b, float a);
    void setPlayMode(PlayMode mode, float frameRate);
    void toggleGraphs();
    static bool graphsVisible();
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
    bool isRenderThreadRunning() { return m_displayThread.joinable(); }
    FramePacing& pacing() { return m_pacing; }
    SceneState appliedSceneState() const { return m_appliedSceneState.load(); }
    SceneState requestedSceneState();
    std::array<float, 4> backgroundColor() const;
    // Render threads started so far; each runs the resource pass on its first pass.
    uint64_t renderThreadsStarted() const { return m_threadsStarted.load(); }
    // The camera during a render pass: only for actors drawing on the render thread, which holds the
    // camera lock for the whole pass.
    Camera& passCamera() { return *m_camera; }
    // Runs under the scene's camera lock.
    template <class F> auto withCamera(F&& f)
    {
        boost::mutex::scoped_lock lock(m_renderMutex);
        return f(*m_camera);
    }

private:
    void renderThread();
    void takeChanges();
    void renderScene();

    GraphicsCardInfo m_graphicsCardInfo;
    boost::thread m_displayThread;
    std::atomic<bool> m_stopRequested{false};
    FramePacing m_pacing;
    std::atomic<SceneState> m_appliedSceneState{Stopped};
    mutable boost::mutex m_backgroundMutex;
    std::array<float, 4> m_backgroundColor{0, 0, 0, 255};
    SceneState m_requestedSceneState = Stopped;
    std::array<float, 4> m_requestedBackgroundColor{0, 0, 0, 255};
    PlayMode m_requestedPlayMode = PlayMode1;
    float m_requestedFrameRate = DefaultFrameRate;
    boost::mutex m_playbackParameterMutex;
    std::list<ParameterChange> m_playbackChanges;
    boost::mutex m_displayParameterMutex;
    std::deque<ParameterChange> m_displayChanges;
    boost::mutex m_actorListMutex;
    std::list<boost::shared_ptr<Actor>> m_actors;
    // Also guards the camera: the GUI side changes it, the render thread reads its matrix.
    boost::mutex m_renderMutex;
    unsigned long m_width;
    unsigned long m_height;
    int m_viewport[4];
    boost::shared_ptr<Camera> m_camera;
    std::shared_ptr<AAPLRenderer> m_renderer;
    CA::MetalLayerPtr m_metalLayer;
    std::list<boost::shared_ptr<StatGraph>> m_graphs;
    boost::shared_ptr<ScreenText> m_screenText;
    bool m_resourcesPending = false;
    bool m_repeatedPass = false;
    std::atomic<uint64_t> m_threadsStarted{0};
};

} // namespace SCENE
