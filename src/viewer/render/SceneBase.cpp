#include "viewer/render/SceneBase.h"

#include "viewer/render/ScreenText.h"
#include "viewer/render/StatGraph.h"

#include "core/ThreadName.h"

#include <Imath/ImathMatrix.h>

#include <utility>

namespace SCENE {

SceneBase::SceneBase(unsigned long width, unsigned long height, GraphicsCardInfo& info,
                     std::shared_ptr<SceneClock> clock, std::atomic<bool>& graphsVisible)
    : m_graphicsCardInfo(info), m_pacing(std::move(clock)), m_width(width),
      m_height(height), m_viewport{0, 0, int(width), int(height)}, m_graphsVisible(graphsVisible)
{
    m_screenText = boost::shared_ptr<ScreenText>(new ScreenText(this));
    m_screenText->setFont(64, ScreenFontPath);
    m_pacing.setFramerateLock(DefaultFrameRate);
    m_camera = boost::shared_ptr<Camera>(new Camera(this));
}

// The backend stops the thread in its own destructor, while its pass can still run.
SceneBase::~SceneBase() = default;

void SceneBase::getSize(unsigned long& width, unsigned long& height)
{
    width = m_width;
    height = m_height;
}

void SceneBase::getUnzoomedOrthoMatrix(float* matrix)
{
    // Called by actors while they draw, when the render thread already holds the render lock.
    m_camera->getUnzoomedOrthoMatrix(matrix);
}

void SceneBase::addActor(boost::shared_ptr<Actor> actor)
{
    boost::mutex::scoped_lock lock(m_actorListMutex);
    m_actors.push_front(std::move(actor));
}

std::list<boost::shared_ptr<Actor>> SceneBase::actorsCopy()
{
    boost::mutex::scoped_lock lock(m_actorListMutex);
    return m_actors;
}

SceneState SceneBase::requestedSceneState()
{
    boost::mutex::scoped_lock lock(m_playbackParameterMutex);
    return m_requestedSceneState;
}

std::array<float, 4> SceneBase::backgroundColor() const
{
    boost::mutex::scoped_lock lock(m_backgroundMutex);
    return m_backgroundColor;
}

void SceneBase::start()
{
    switch (requestedSceneState()) {
    case Stopped:
        setSceneState(Playing);
        spawnDisplayThread();
        break;
    case Paused:
        if (!m_displayThread.joinable())
            spawnDisplayThread();
        setSceneState(Playing);
        break;
    case Playing:
        break;
    }
}

void SceneBase::resume()
{
    if (!m_displayThread.joinable())
        spawnDisplayThread();
    setSceneState(Playing);
}

void SceneBase::pause()
{
    // Frames shown while nothing played (a seek, a redraw) have no pace to report.
    bool const wasPlaying = requestedSceneState() == Playing;
    setSceneState(Paused);
    if (!wasPlaying)
        return;
    float width = 0, height = 0;
    {
        boost::mutex::scoped_lock lock(m_renderMutex);
        width = m_camera->targetPixelWidth();
        height = m_camera->targetPixelHeight();
    }
    if (std::optional<float> const fps = m_pacing.playbackReport(int(width), int(height)))
        frameRateMeasured(*fps);
}

void SceneBase::stop()
{
    setSceneState(Stopped);
    m_stopRequested.store(true);
    m_pacing.clock().wake();
    if (m_displayThread.joinable())
        m_displayThread.join();
}

void SceneBase::setSceneState(SceneState state)
{
    boost::mutex::scoped_lock lock(m_playbackParameterMutex);
    m_requestedSceneState = state;
    m_playbackChanges.push_back(SceneStateChanged);
}

void SceneBase::spawnDisplayThread()
{
    // A second thread beside a running one would draw into the same surface: one at a time.
    if (m_displayThread.joinable())
        return;
    m_stopRequested.store(false);
    ++m_threadsStarted;
    m_displayThread = boost::thread([this] { renderThread(); });
}

void SceneBase::setZoom(ZoomMode mode, float factor)
{
    boost::mutex::scoped_lock lock(m_renderMutex);
    if (mode == ZoomFitWidth || mode == ZoomFitHeight || mode == ZoomFitBoth)
        m_camera->resetPosition();
    m_camera->setViewportZoom(mode, factor);
    requestRedraw();
}

float SceneBase::getZoom(ZoomMode mode)
{
    boost::mutex::scoped_lock lock(m_renderMutex);
    return m_camera->customFactorOf(mode);
}

void SceneBase::moveViewport(float dx, float dy)
{
    boost::mutex::scoped_lock lock(m_renderMutex);
    if (m_camera)
        m_camera->moveViewport(dx, dy);
    requestRedraw();
}

void SceneBase::mapWindowToSceneCoords(float x, float y, float& sceneX, float& sceneY)
{
    float m[16];
    {
        boost::mutex::scoped_lock lock(m_renderMutex);
        m_camera->getOrthoMatrix(m);
    }
    unProject(x, y, m, sceneX, sceneY);
}

void SceneBase::mapWindowToUnzoomedSceneCoords(float x, float y, float& sceneX, float& sceneY)
{
    float m[16];
    {
        boost::mutex::scoped_lock lock(m_renderMutex);
        m_camera->getUnzoomedOrthoMatrix(m);
    }
    unProject(x, y, m, sceneX, sceneY);
}

void SceneBase::unProject(float x, float y, float const* matrix, float& sceneX, float& sceneY)
{
    auto const nx = float(2.0 * double(x) / double(m_viewport[2]) - 1.0);
    auto const ny = float(2.0 * double(y) / double(m_viewport[3]) - 1.0);
    // Our matrices are row by row for column vectors; Imath multiplies row vectors, so it gets the
    // transpose, and v · (Mᵀ)⁻¹ is (M⁻¹ · v)ᵀ.
    Imath::M44f const transposed(matrix[0], matrix[4], matrix[8], matrix[12], matrix[1], matrix[5], matrix[9],
                                 matrix[13], matrix[2], matrix[6], matrix[10], matrix[14], matrix[3],
                                 matrix[7], matrix[11], matrix[15]);
    Imath::V4f const scene = Imath::V4f(nx, ny, 0.0f, 1.0f) * transposed.gjInverse();
    // No division by the fourth component: the matrices are orthographic.
    sceneX = scene.x;
    sceneY = scene.y;
}

void SceneBase::setBackgroundColor(float r, float g, float b, float a)
{
    boost::mutex::scoped_lock lock(m_displayParameterMutex);
    m_requestedBackgroundColor = {r, g, b, a};
    m_displayChanges.push_back(BackgroundColorChanged);
}

void SceneBase::setPlayMode(PlayMode mode, float frameRate)
{
    boost::mutex::scoped_lock lock(m_displayParameterMutex);
    m_requestedPlayMode = mode;
    m_requestedFrameRate = frameRate;
    m_displayChanges.push_back(PlayModeChanged);
}

void SceneBase::toggleGraphs()
{
    bool const visible = !m_graphsVisible.load();
    m_graphsVisible.store(visible);
    for (auto const& graph : m_graphs)
        graph->setVisible(visible);
}

void SceneBase::notificationCheck()
{
    for (auto const& actor : actorsCopy())
        actor->notificationCheck();
}

void SceneBase::autoAdjustFramerateEnable(bool autoAdjustFrameRate, bool autoAdjustFrameRateFromMax)
{
    float requested = 0;
    {
        boost::mutex::scoped_lock lock(m_displayParameterMutex);
        requested = m_requestedFrameRate;
    }
    m_pacing.autoAdjustFramerateEnable(autoAdjustFrameRate, autoAdjustFrameRateFromMax, requested);
}

bool SceneBase::takeChanges()
{
    bool changed = false;
    {
        boost::mutex::scoped_lock lock(m_displayParameterMutex);
        changed = !m_displayChanges.empty();
        while (!m_displayChanges.empty()) {
            ParameterChange const change = m_displayChanges.front();
            m_displayChanges.pop_front();
            if (change == BackgroundColorChanged) {
                std::array<float, 4> const colour = m_requestedBackgroundColor;
                {
                    boost::mutex::scoped_lock colourLock(m_backgroundMutex);
                    m_backgroundColor = colour;
                }
                backgroundColorApplied(colour);
            } else if (change == PlayModeChanged) {
                m_pacing.setFramerateLock(m_requestedFrameRate);
            }
        }
    }
    bool startsPlaying = false;
    {
        boost::mutex::scoped_lock lock(m_playbackParameterMutex);
        changed = changed || !m_playbackChanges.empty();
        for (ParameterChange const change : m_playbackChanges) {
            if (change != SceneStateChanged)
                continue;
            SceneState const before = m_appliedSceneState.exchange(m_requestedSceneState);
            if (before != Playing && m_requestedSceneState == Playing)
                startsPlaying = true;
        }
        m_playbackChanges.clear();
    }
    // A picture at rest runs no pacing passes, so the schedule and the measuring window are as old as the
    // rest: played from there, the frames would come unpaced until they caught up, and be counted so.
    if (startsPlaying)
        m_pacing.resetTimingInfo();
    if (m_appliedSceneState.load() != Playing)
        m_awaitingFirstFrame = false;
    else if (startsPlaying)
        m_awaitingFirstFrame = true;
    return changed;
}

void SceneBase::requestRedraw()
{
    m_redrawRequested.store(true);
    m_pacing.clock().wake();
}

bool SceneBase::restPass(bool repeated, bool changed)
{
    int64_t const now = m_pacing.clock().now();
    bool const requested = m_redrawRequested.exchange(false);
    bool playing = false;
    if (m_appliedSceneState.load() == Playing) {
        for (auto const& actor : actorsCopy())
            playing = playing || (actor->isVideoQuad() && actor->isPlaying());
    }
    m_resting = repeated && !changed && !requested && !playing && !m_resourcesPending.load() &&
                now - m_lastDrawn < RefreshInterval;
    if (!m_resting)
        m_lastDrawn = now;
    return m_resting;
}

// The list's lock is held only to copy it: an actor's update may take a new timeline for a long while,
// and the window's thread must not wait behind it to hand over notifications.
bool SceneBase::updateActors()
{
    bool repeated = false;
    for (auto const& actor : actorsCopy())
        if (!actor->sceneUpdate() && actor->isVideoQuad())
            repeated = true;
    return repeated;
}

void SceneBase::visitActors(ISceneVisitor& visitor)
{
    for (auto const& actor : actorsCopy())
        actor->accept(&visitor);
}

void SceneBase::drawActors(IRenderer& renderer)
{
    for (auto const& actor : actorsCopy())
        actor->sceneDraw(&renderer);
}

void SceneBase::renderThread()
{
    VOS::thread_setname("Scene Render");
    m_resourcesPending.store(true);
    m_pacing.resetTimingInfo();
    auto const stopping = [this] { return m_stopRequested.load(); };
    auto const woken = [this] { return m_stopRequested.load() || m_redrawRequested.load(); };
    while (!m_stopRequested.load()) {
        m_resting = false;
        bool const repeated = renderThreadPass();
        if (m_resting) {
            // A paused scene restarts its statistics on every pass, the passes it rests through too, so
            // the report of the next pause counts only frames played.
            if (m_appliedSceneState.load() == Paused)
                m_pacing.resetTimingInfo();
            m_pacing.clock().waitUntil(m_pacing.clock().now() + RestInterval, woken);
            continue;
        }
        // Played from the first frame that comes, not from the press: the frames decoded meanwhile would
        // otherwise follow it at once, each for less than its time.
        if (!repeated && std::exchange(m_awaitingFirstFrame, false))
            m_pacing.scheduleFromThisPass();
        m_pacing.delayBetweenFrames(repeated, stopping);
        m_pacing.updateFpsDisplayValues(repeated, m_appliedSceneState.load());
        m_pacing.endPass();
    }
    renderThreadFinished();
}

} // namespace SCENE
