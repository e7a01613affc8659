#include "viewer/render/SceneMetal.h"

#include "viewer/render/MetalRenderer.h"
#include "viewer/render/ScreenText.h"
#include "viewer/render/StatGraph.h"

#include "core/ThreadName.h"

#include <Imath/ImathMatrix.h>

#include <vector>

namespace SCENE {

namespace {

std::atomic<bool> s_graphsVisible{false};

} // namespace

SceneMetal::SceneMetal(QWindow*, unsigned long width, unsigned long height, GraphicsCardInfo& info,
                       std::shared_ptr<AAPLRenderer> renderer, CA::MetalLayerPtr layer,
                       std::shared_ptr<SceneClock> clock)
    : m_graphicsCardInfo(info), m_pacing(std::move(clock)), m_width(width),
      m_height(height), m_viewport{0, 0, int(width), int(height)}, m_renderer(std::move(renderer)),
      m_metalLayer(std::move(layer))
{
    m_screenText = boost::shared_ptr<ScreenText>(new ScreenText(this));
    m_screenText->setFont(64, ScreenFontPath);
    m_pacing.setFramerateLock(DefaultFrameRate);
    m_camera = boost::shared_ptr<Camera>(new Camera(this));
    m_actors.push_back(m_screenText);
}

SceneMetal::~SceneMetal()
{
    stop();
    m_graphs.clear();
}

void SceneMetal::getSize(unsigned long& width, unsigned long& height)
{
    width = m_width;
    height = m_height;
}

void SceneMetal::getUnzoomedOrthoMatrix(float* matrix)
{
    // Called by actors while they draw, when the render thread already holds the render lock.
    m_camera->getUnzoomedOrthoMatrix(matrix);
}

void SceneMetal::addActor(boost::shared_ptr<Actor> actor)
{
    boost::mutex::scoped_lock lock(m_actorListMutex);
    m_actors.push_front(std::move(actor));
}

SceneState SceneMetal::requestedSceneState()
{
    boost::mutex::scoped_lock lock(m_playbackParameterMutex);
    return m_requestedSceneState;
}

std::array<float, 4> SceneMetal::backgroundColor() const
{
    boost::mutex::scoped_lock lock(m_backgroundMutex);
    return m_backgroundColor;
}

void SceneMetal::start()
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

void SceneMetal::resume()
{
    if (!m_displayThread.joinable())
        spawnDisplayThread();
    setSceneState(Playing);
}

void SceneMetal::pause()
{
    setSceneState(Paused);
    float width = 0, height = 0;
    {
        boost::mutex::scoped_lock lock(m_renderMutex);
        width = m_camera->targetPixelWidth();
        height = m_camera->targetPixelHeight();
    }
    if (std::optional<float> const fps = m_pacing.playbackReport(int(width), int(height)))
        frameRateMeasured(*fps);
}

void SceneMetal::stop()
{
    setSceneState(Stopped);
    m_stopRequested.store(true);
    m_pacing.clock().wake();
    if (m_displayThread.joinable())
        m_displayThread.join();
}

void SceneMetal::setSceneState(SceneState state)
{
    boost::mutex::scoped_lock lock(m_playbackParameterMutex);
    m_requestedSceneState = state;
    m_playbackChanges.push_back(SceneStateChanged);
}

void SceneMetal::spawnDisplayThread()
{
    // A second thread beside a running one would draw into the same layer: one at a time.
    if (m_displayThread.joinable())
        return;
    m_stopRequested.store(false);
    ++m_threadsStarted;
    m_displayThread = boost::thread([this] { renderThread(); });
}

void SceneMetal::resize(unsigned long width, unsigned long height, bool force, bool notExposed)
{
    boost::mutex::scoped_lock lock(m_renderMutex);
    resizeNonLocking(width, height, force, notExposed);
}

void SceneMetal::resizeNonLocking(unsigned long width, unsigned long height, bool force, bool)
{
    if ((width == m_width && height == m_height && !force) || (width == 0 && height == 0))
        return;
    m_width = width;
    m_height = height;
    m_viewport[2] = int(width);
    m_viewport[3] = int(height);
    m_camera->setViewportSize(int(width), int(height));
}

void SceneMetal::setZoom(ZoomMode mode, float factor)
{
    boost::mutex::scoped_lock lock(m_renderMutex);
    if (mode == ZoomFitWidth || mode == ZoomFitHeight || mode == ZoomFitBoth)
        m_camera->resetPosition();
    m_camera->setViewportZoom(mode, factor);
}

float SceneMetal::getZoom(ZoomMode mode)
{
    boost::mutex::scoped_lock lock(m_renderMutex);
    return m_camera->getViewportZoom(mode, 1.0f);
}

void SceneMetal::moveViewport(float dx, float dy)
{
    boost::mutex::scoped_lock lock(m_renderMutex);
    if (m_camera)
        m_camera->moveViewport(dx, dy);
}

void SceneMetal::mapWindowToSceneCoords(float x, float y, float& sceneX, float& sceneY)
{
    float m[16];
    {
        boost::mutex::scoped_lock lock(m_renderMutex);
        m_camera->getOrthoMatrix(m);
    }
    unProject(x, y, m, sceneX, sceneY);
}

void SceneMetal::mapWindowToUnzoomedSceneCoords(float x, float y, float& sceneX, float& sceneY)
{
    float m[16];
    {
        boost::mutex::scoped_lock lock(m_renderMutex);
        m_camera->getUnzoomedOrthoMatrix(m);
    }
    unProject(x, y, m, sceneX, sceneY);
}

void SceneMetal::unProject(float x, float y, float* matrix, float& sceneX, float& sceneY)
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

void SceneMetal::setBackgroundColor(float r, float g, float b, float a)
{
    boost::mutex::scoped_lock lock(m_displayParameterMutex);
    m_requestedBackgroundColor = {r, g, b, a};
    m_displayChanges.push_back(BackgroundColorChanged);
}

void SceneMetal::setPlayMode(PlayMode mode, float frameRate)
{
    boost::mutex::scoped_lock lock(m_displayParameterMutex);
    m_requestedPlayMode = mode;
    m_requestedFrameRate = frameRate;
    m_displayChanges.push_back(PlayModeChanged);
}

void SceneMetal::toggleGraphs()
{
    bool const visible = !s_graphsVisible.load();
    s_graphsVisible.store(visible);
    for (auto const& graph : m_graphs)
        graph->setVisible(visible);
}

bool SceneMetal::graphsVisible()
{
    return s_graphsVisible.load();
}

void SceneMetal::notificationCheck()
{
    std::vector<boost::shared_ptr<Actor>> copy;
    {
        boost::mutex::scoped_lock lock(m_actorListMutex);
        copy.assign(m_actors.begin(), m_actors.end());
    }
    for (auto const& actor : copy)
        actor->notificationCheck();
}

void SceneMetal::autoAdjustFramerateEnable(bool autoAdjustFrameRate, bool autoAdjustFrameRateFromMax)
{
    float requested = 0;
    {
        boost::mutex::scoped_lock lock(m_displayParameterMutex);
        requested = m_requestedFrameRate;
    }
    m_pacing.autoAdjustFramerateEnable(autoAdjustFrameRate, autoAdjustFrameRateFromMax, requested);
}

void SceneMetal::takeChanges()
{
    {
        boost::mutex::scoped_lock lock(m_displayParameterMutex);
        while (!m_displayChanges.empty()) {
            ParameterChange const change = m_displayChanges.front();
            m_displayChanges.pop_front();
            if (change == BackgroundColorChanged) {
                boost::mutex::scoped_lock colourLock(m_backgroundMutex);
                m_backgroundColor = m_requestedBackgroundColor;
            } else if (change == PlayModeChanged) {
                m_pacing.setFramerateLock(m_requestedFrameRate);
            }
        }
    }
    boost::mutex::scoped_lock lock(m_playbackParameterMutex);
    for (ParameterChange const change : m_playbackChanges)
        if (change == SceneStateChanged)
            m_appliedSceneState.store(m_requestedSceneState);
    m_playbackChanges.clear();
}

void SceneMetal::renderThread()
{
    VOS::thread_setname("Scene Render");
    m_resourcesPending = true;
    m_pacing.resetTimingInfo();
    auto const stopping = [this] { return m_stopRequested.load(); };
    while (!m_stopRequested.load()) {
        takeChanges();
        m_repeatedPass = false;
        {
            boost::mutex::scoped_lock lock(m_actorListMutex);
            for (auto const& actor : m_actors)
                if (!actor->sceneUpdate() && actor->isVideoQuad())
                    m_repeatedPass = true;
        }
        {
            boost::mutex::scoped_lock lock(m_renderMutex);
            if (m_resourcesPending) {
                boost::mutex::scoped_lock actorsLock(m_actorListMutex);
                MetalResourcesVisitor visitor(m_renderer);
                for (auto const& actor : m_actors)
                    actor->accept(&visitor);
                m_resourcesPending = false;
            }
            renderScene();
        }
        m_pacing.markPassEnd();
        m_pacing.delayBetweenFrames(m_repeatedPass, stopping);
        m_pacing.updateFpsDisplayValues(m_repeatedPass, m_appliedSceneState.load());
        m_pacing.endPass();
    }
}

void SceneMetal::renderScene()
{
    float matrix[16];
    m_camera->getOrthoMatrix(matrix);
    std::array<float, 4> const colour = backgroundColor();
    m_renderer->setClearColor(colour[0], colour[1], colour[2]);
    m_renderer->beginRenderPass(*m_metalLayer);
    {
        MetalRenderer renderer(m_renderer, m_metalLayer, matrix, m_pacing.pacedFrameInterval(),
                               m_pacing.lastFrameDuration());
        boost::mutex::scoped_lock lock(m_actorListMutex);
        for (auto const& actor : m_actors)
            actor->sceneDraw(&renderer);
    }
    m_renderer->endRenderPass();
}

} // namespace SCENE
