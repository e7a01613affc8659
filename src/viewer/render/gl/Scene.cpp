#include "viewer/render/gl/Scene.h"

#include "viewer/render/gl/OpenGLReleaseResourcesVisitor.h"
#include "viewer/render/gl/OpenGLRenderer.h"
#include "viewer/render/gl/OpenGLResourcesVisitor.h"
#include "viewer/render/gl/SceneUtil.h"

#include "viewer/render/ScreenText.h"
#include "viewer/render/StatGraph.h"

#include "core/Logger.h"
#include "core/ThreadName.h"

#include <Imath/ImathMatrix.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QOpenGLFunctions_2_0>
#include <QThread>
#include <QWindow>

#include <thread>
#include <vector>

namespace SCENE {

namespace {

std::atomic<bool> s_graphsVisible{false};

struct GraphLayout
{
    unsigned long statId;
    char const* label;
    unsigned long x, y;
    enum Scale
    {
        Percent,
        Threshold,
        HardwareThreads,
        None
    } scale;
    uint64_t threshold;
};

constexpr GraphLayout Graphs[Scene::GraphCount] = {
    {110, "OCLMemPool%Aloc", 0, 0, GraphLayout::Percent, 0},
    {111, "OCLMemPool%Used", 0, 136, GraphLayout::Percent, 0},
    {100, "CPUMemPool%Aloc", 260, 0, GraphLayout::Percent, 0},
    {101, "CPUMemPool%Used", 260, 136, GraphLayout::Percent, 0},
    {90, "Effects", 520, 136, GraphLayout::Threshold, 42},
    {80, "ViewerUpload", 778, 0, GraphLayout::Threshold, 42},
    {81, "PBO2TEX", 778, 136, GraphLayout::Threshold, 42},
    {0, "Decode", 520, 0, GraphLayout::Threshold, 42},
    {116, "SIM_OCL_COMPS", 520, 272, GraphLayout::Threshold, 8},
    {20, "SIM_THRUMM_DECODES", 0, 272, GraphLayout::Threshold, 8},
    {150, "SIM_SOFTA_DECODES", 260, 272, GraphLayout::HardwareThreads, 0},
    {11, "SIM_GRAPHS", 778, 272, GraphLayout::HardwareThreads, 0},
    {16, "D2HCPU", 520, 408, GraphLayout::None, 0},
    {13, "DEBAYER", 0, 408, GraphLayout::None, 0},
    {14, "NODE", 778, 408, GraphLayout::None, 0},
};

} // namespace

Scene::Scene(boost::shared_ptr<SceneUtil> sceneUtil, unsigned long width, unsigned long height,
             GraphicsCardInfo& info, std::shared_ptr<SceneClock> clock)
    : m_sceneUtil(std::move(sceneUtil)), m_graphicsCardInfo(info), m_pacing(std::move(clock)), m_width(width),
      m_height(height), m_viewport{0, 0, int(width), int(height)}, m_passTarget(std::make_unique<QObject>())
{
    m_screenText = boost::shared_ptr<ScreenText>(new ScreenText(this));
    m_screenText->setFont(64, ScreenFontPath);
    m_pacing.setFramerateLock(DefaultFrameRate);
    m_camera = boost::shared_ptr<Camera>(new Camera(this));
    for (GraphLayout const& layout : Graphs) {
        auto graph = boost::shared_ptr<StatGraph>(new StatGraph(this, layout.statId, layout.label));
        graph->setRectangle(layout.x, layout.y, 256, 128);
        switch (layout.scale) {
        case GraphLayout::Percent:
            graph->setPercentScale(true);
            break;
        case GraphLayout::Threshold:
            graph->setThreshold(layout.threshold);
            break;
        case GraphLayout::HardwareThreads:
            graph->setThreshold(std::max(1u, std::thread::hardware_concurrency()));
            break;
        case GraphLayout::None:
            break;
        }
        m_actors.push_back(graph);
        m_graphs.push_back(graph);
    }
    m_actors.push_back(m_screenText);
    if (m_sceneUtil)
        m_sceneUtil->setCamera(m_camera);
    m_actors.push_back(m_camera);
}

Scene::~Scene()
{
    stop();
    // The thread's queued release pass dies with the pass target; run it here instead.
    if (m_releasePending.load() && QThread::currentThread() == m_passTarget->thread())
        releasePass();
    m_passTarget.reset();
    m_graphs.clear();
    m_camera.reset();
    m_screenText.reset();
    m_actors.clear();
}

void Scene::getSize(unsigned long& width, unsigned long& height)
{
    width = m_width;
    height = m_height;
}

void Scene::getUnzoomedOrthoMatrix(float* matrix)
{
    m_camera->getUnzoomedOrthoMatrix(matrix);
}

std::array<int, 4> Scene::viewport()
{
    boost::mutex::scoped_lock lock(m_renderMutex);
    return {m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]};
}

std::list<boost::shared_ptr<Actor>> Scene::actors()
{
    boost::mutex::scoped_lock lock(m_actorListMutex);
    return m_actors;
}

void Scene::initializeGLResources(GraphicsCardInfo& info)
{
    m_graphicsCardInfo = info;
    QOpenGLFunctions_2_0* gl = m_sceneUtil ? m_sceneUtil->getExistingContext() : nullptr;
    if (!gl)
        return;
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->glClearStencil(0);
    gl->glClearDepth(1.0);
    std::array<float, 4> const colour = backgroundColor();
    m_sceneUtil->setClearColor(colour[0], colour[1], colour[2], colour[3]);
    {
        boost::mutex::scoped_lock lock(m_renderMutex);
        resizeNonLocking(m_width, m_height, true, false);
    }
    m_resourcesPending.store(true);
}

void Scene::addActor(boost::shared_ptr<Actor> actor)
{
    boost::mutex::scoped_lock lock(m_actorListMutex);
    m_actors.push_front(std::move(actor));
}

std::array<float, 4> Scene::backgroundColor() const
{
    boost::mutex::scoped_lock lock(m_backgroundMutex);
    return m_backgroundColor;
}

void Scene::start()
{
    SceneState requested;
    {
        boost::mutex::scoped_lock lock(m_playbackParameterMutex);
        requested = m_requestedSceneState;
    }
    switch (requested) {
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

void Scene::resume()
{
    if (!m_displayThread.joinable())
        spawnDisplayThread();
    setSceneState(Playing);
}

void Scene::pause()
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

void Scene::stop()
{
    setSceneState(Stopped);
    m_stopRequested.store(true);
    m_pacing.clock().wake();
    if (m_displayThread.joinable())
        m_displayThread.join();
}

void Scene::setSceneState(SceneState state)
{
    boost::mutex::scoped_lock lock(m_playbackParameterMutex);
    m_requestedSceneState = state;
    m_playbackChanges.push_back(SceneStateChanged);
}

void Scene::spawnDisplayThread()
{
    if (m_displayThread.joinable())
        return;
    m_stopRequested.store(false);
    m_displayThread = boost::thread([this] { renderThread(); });
}

void Scene::resize(unsigned long width, unsigned long height, bool force, bool)
{
    bool const notReady = !m_sceneUtil || !m_sceneUtil->glFunctionsInitialized();
    boost::mutex::scoped_lock lock(m_renderMutex);
    resizeNonLocking(width, height, force, notReady);
}

void Scene::resizeNonLocking(unsigned long width, unsigned long height, bool force, bool contextNotReady)
{
    if ((width == m_width && height == m_height && !force) || (width == 0 && height == 0)) {
        Logger::Instance().log(8, "No resize done");
        return;
    }
    m_width = width;
    m_height = height;
    if (contextNotReady) {
        Logger::Instance().log(8, "No resize done, OpenGL context not yet initialized.");
        return;
    }
    QOpenGLFunctions_2_0* gl = m_sceneUtil ? m_sceneUtil->getExistingContext() : nullptr;
    if (!gl) {
        Logger::Instance().log(8, "Resizing, OpenGL functions failed to initialized.");
        return;
    }
    m_sceneUtil->makeCurrent();
    gl->glViewport(0, 0, GLsizei(width), GLsizei(height));
    gl->glGetIntegerv(GL_VIEWPORT, m_viewport);
    m_camera->setViewportSize(int(width), int(height));
}

void Scene::setZoom(ZoomMode mode, float factor)
{
    boost::mutex::scoped_lock lock(m_renderMutex);
    if (mode == ZoomFitWidth || mode == ZoomFitHeight || mode == ZoomFitBoth)
        m_camera->resetPosition();
    m_camera->setViewportZoom(mode, factor);
}

float Scene::getZoom(ZoomMode mode)
{
    boost::mutex::scoped_lock lock(m_renderMutex);
    return m_camera->getViewportZoom(mode, 1.0f);
}

void Scene::moveViewport(float dx, float dy)
{
    boost::mutex::scoped_lock lock(m_renderMutex);
    if (m_camera)
        m_camera->moveViewport(dx, dy);
}

void Scene::mapWindowToSceneCoords(float x, float y, float& sceneX, float& sceneY)
{
    float m[16];
    {
        boost::mutex::scoped_lock lock(m_renderMutex);
        m_camera->getOrthoMatrix(m);
    }
    unProject(x, y, m, sceneX, sceneY);
}

void Scene::mapWindowToUnzoomedSceneCoords(float x, float y, float& sceneX, float& sceneY)
{
    float m[16];
    {
        boost::mutex::scoped_lock lock(m_renderMutex);
        m_camera->getUnzoomedOrthoMatrix(m);
    }
    unProject(x, y, m, sceneX, sceneY);
}

void Scene::unProject(float x, float y, float const* matrix, float& sceneX, float& sceneY)
{
    auto const nx = float(2.0 * double(x) / double(m_viewport[2]) - 1.0);
    auto const ny = float(2.0 * double(y) / double(m_viewport[3]) - 1.0);
    // Row-major for column vectors; Imath multiplies row vectors, so it takes the transpose.
    Imath::M44f const transposed(matrix[0], matrix[4], matrix[8], matrix[12], matrix[1], matrix[5], matrix[9],
                                 matrix[13], matrix[2], matrix[6], matrix[10], matrix[14], matrix[3],
                                 matrix[7], matrix[11], matrix[15]);
    Imath::V4f const scene = Imath::V4f(nx, ny, 0.0f, 1.0f) * transposed.gjInverse();
    sceneX = scene.x;
    sceneY = scene.y;
}

void Scene::setBackgroundColor(float r, float g, float b, float a)
{
    boost::mutex::scoped_lock lock(m_displayParameterMutex);
    m_requestedBackgroundColor = {r, g, b, a};
    m_displayChanges.push_back(BackgroundColorChanged);
}

void Scene::setPlayMode(PlayMode mode, float frameRate)
{
    boost::mutex::scoped_lock lock(m_displayParameterMutex);
    m_requestedPlayMode = mode;
    m_requestedFrameRate = frameRate;
    m_displayChanges.push_back(PlayModeChanged);
}

void Scene::toggleGraphs()
{
    bool const visible = !s_graphsVisible.load();
    s_graphsVisible.store(visible);
    for (auto const& graph : m_graphs)
        graph->setVisible(visible);
}

bool Scene::graphsVisible()
{
    return s_graphsVisible.load();
}

void Scene::notificationCheck()
{
    std::vector<boost::shared_ptr<Actor>> copy;
    {
        boost::mutex::scoped_lock lock(m_actorListMutex);
        copy.assign(m_actors.begin(), m_actors.end());
    }
    for (auto const& actor : copy)
        actor->notificationCheck();
}

void Scene::autoAdjustFramerateEnable(bool autoAdjustFrameRate, bool autoAdjustFrameRateFromMax)
{
    float requested = 0;
    {
        boost::mutex::scoped_lock lock(m_displayParameterMutex);
        requested = m_requestedFrameRate;
    }
    m_pacing.autoAdjustFramerateEnable(autoAdjustFrameRate, autoAdjustFrameRateFromMax, requested);
}

void Scene::takeChanges()
{
    {
        boost::mutex::scoped_lock lock(m_displayParameterMutex);
        while (!m_displayChanges.empty()) {
            ParameterChange const change = m_displayChanges.front();
            m_displayChanges.pop_front();
            if (change == BackgroundColorChanged) {
                std::array<float, 4> const colour = m_requestedBackgroundColor;
                {
                    boost::mutex::scoped_lock colourLock(m_backgroundMutex);
                    m_backgroundColor = colour;
                }
                if (m_sceneUtil)
                    m_sceneUtil->setClearColor(colour[0], colour[1], colour[2], colour[3]);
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

void Scene::queueOnGuiThread(void (Scene::*pass)())
{
    QMetaObject::invokeMethod(
        m_passTarget.get(), [this, pass] { (this->*pass)(); }, Qt::QueuedConnection);
}

void Scene::renderThread()
{
    VOS::thread_setname("Scene Render");
    m_resourcesPending.store(true);
    m_pacing.resetTimingInfo();
    auto const stopping = [this] { return m_stopRequested.load(); };
    while (!m_stopRequested.load()) {
        // A GUI thread that falls behind gets no second pass of the same frame on top.
        if (!m_passQueued.exchange(true))
            queueOnGuiThread(&Scene::renderPass);
        bool const repeated = m_repeatedPass.load();
        m_pacing.delayBetweenFrames(repeated, stopping);
        m_pacing.updateFpsDisplayValues(repeated, m_appliedSceneState.load());
        m_pacing.endPass();
    }
    m_releasePending.store(true);
    queueOnGuiThread(&Scene::releasePass);
}

void Scene::renderPass()
{
    if (m_sceneUtil)
        m_sceneUtil->makeCurrent();
    takeChanges();
    bool repeated = false;
    {
        boost::mutex::scoped_lock lock(m_actorListMutex);
        for (auto const& actor : m_actors)
            if (!actor->sceneUpdate() && actor->isVideoQuad())
                repeated = true;
    }
    m_repeatedPass.store(repeated);
    {
        boost::mutex::scoped_lock lock(m_renderMutex);
        if (m_resourcesPending.load() && m_sceneUtil && m_sceneUtil->getExistingContext()) {
            boost::mutex::scoped_lock actorsLock(m_actorListMutex);
            OpenGLResourcesVisitor visitor(m_sceneUtil, m_graphicsCardInfo);
            for (auto const& actor : m_actors)
                actor->accept(&visitor);
            m_resourcesPending.store(false);
        }
        renderScene();
    }
    if (m_sceneUtil)
        m_sceneUtil->doneCurrent();
    m_pacing.markPassEnd();
    ++m_passesRun;
    m_passQueued.store(false);
}

void Scene::renderScene()
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil ? m_sceneUtil->getExistingContext() : nullptr;
    if (!gl)
        return;
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    qreal const ratio = m_sceneUtil->surface() ? m_sceneUtil->surface()->devicePixelRatio() : 1.0;
    gl->glViewport(0, 0, GLsizei(double(m_width) * ratio), GLsizei(double(m_height) * ratio));
    float matrix[16];
    m_camera->getOrthoMatrix(matrix);
    {
        OpenGLRenderer renderer(m_sceneUtil.get(), matrix, m_pacing.pacedFrameInterval(),
                                m_pacing.lastFrameDuration());
        boost::mutex::scoped_lock lock(m_actorListMutex);
        for (auto const& actor : m_actors)
            actor->sceneDraw(&renderer);
    }
    m_sceneUtil->makeCurrent();
    m_sceneUtil->swapBuffers();
}

void Scene::releasePass()
{
    if (!m_releasePending.exchange(false) || !m_sceneUtil)
        return;
    m_sceneUtil->makeCurrent();
    {
        boost::mutex::scoped_lock lock(m_actorListMutex);
        OpenGLReleaseResourcesVisitor visitor(m_sceneUtil, m_graphicsCardInfo);
        for (auto const& actor : m_actors)
            actor->accept(&visitor);
    }
    m_sceneUtil->clearShaders();
    m_sceneUtil->doneCurrent();
}

} // namespace SCENE
