/*
 * Draws the actors with OpenGL while a separate render thread sets the pace. Each accepted
 * renderThreadPass() posts renderPass() to the thread of m_passTarget, which takes queued changes,
 * updates the actors, makes their GL objects if m_resourcesPending is set, draws and swaps. When
 * the render thread ends, releasePass() is posted the same way to free those objects. Atomic flags
 * carry state between the two threads, and m_renderMutex covers the size, the viewport and the
 * drawing.
 */
#include "viewer/render/gl/Scene.h"

#include "platform/os/UsableCpuCount.h"

#include "viewer/render/gl/OpenGLReleaseResourcesVisitor.h"
#include "viewer/render/gl/OpenGLRenderer.h"
#include "viewer/render/gl/OpenGLResourcesVisitor.h"
#include "viewer/render/gl/SceneUtil.h"

#include "viewer/render/ScreenText.h"
#include "viewer/render/StatGraph.h"

#include "core/Logger.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QOpenGLFunctions_2_0>
#include <QThread>
#include <QWindow>

#include <thread>
#include <vector>

namespace SCENE {

namespace {

// One flag for all scenes: each constructor hands this same object to its base.
std::atomic<bool> s_glGraphsVisible{false};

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

// Columns start at x 0, 260, 520 and 778 and rows are 136 apart, so 256 by 128 graphs do not
// overlap. GraphCount fixes the length: an extra row fails to compile, a missing one becomes a
// zeroed entry with a null label.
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

// Construct it on the GUI thread: m_passTarget belongs to the thread that creates it, and the
// passes run there.
Scene::Scene(boost::shared_ptr<SceneUtil> sceneUtil, unsigned long width, unsigned long height,
             GraphicsCardInfo& info, std::shared_ptr<SceneClock> clock)
    : SceneBase(width, height, info, std::move(clock), s_glGraphsVisible), m_sceneUtil(std::move(sceneUtil)),
      m_passTarget(std::make_unique<QObject>())
{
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
            graph->setThreshold(zarn::os::usableCpuCount());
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
    // Stopped here rather than left to the base destructor, where virtual calls would no longer
    // reach this class's overrides.
    stop();
    // The thread's queued release pass dies with the pass target; run it here instead.
    if (m_releasePending.load() && QThread::currentThread() == m_passTarget->thread())
        releasePass();
    // Discards passes still queued, whose lambdas hold a raw this, before the actors they would
    // touch are released.
    m_passTarget.reset();
    m_graphs.clear();
    m_camera.reset();
    m_screenText.reset();
    m_actors.clear();
}

std::array<int, 4> Scene::viewport()
{
    boost::mutex::scoped_lock lock(m_renderMutex);
    return {m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]};
}

// Needs the calling thread's function table, so SceneUtil::functions() must have succeeded there
// first. Actor objects are not made here but in the next renderPass().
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
        // Forced, because passing the stored size would otherwise count as no change and leave the
        // viewport unset.
        resizeNonLocking(m_width, m_height, true, false);
    }
    m_resourcesPending.store(true);
}

void Scene::resize(unsigned long width, unsigned long height, bool force, bool)
{
    bool const notReady = !m_sceneUtil || !m_sceneUtil->glFunctionsInitialized();
    boost::mutex::scoped_lock lock(m_renderMutex);
    resizeNonLocking(width, height, force, notReady);
}

// The caller holds m_renderMutex. A 0 by 0 size is refused even when forced, but 0 by 600 passes.
void Scene::resizeNonLocking(unsigned long width, unsigned long height, bool force, bool contextNotReady)
{
    if ((width == m_width && height == m_height && !force) || (width == 0 && height == 0)) {
        Logger::Instance().log(8, "No resize done");
        return;
    }
    // Stored before the context checks, so an 800 by 600 resize that comes too early is applied
    // later by initializeGLResources().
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

bool Scene::graphsVisible()
{
    return s_glGraphsVisible.load();
}

void Scene::queueOnGuiThread(void (Scene::*pass)())
{
    QMetaObject::invokeMethod(
        m_passTarget.get(), [this, pass] { (this->*pass)(); }, Qt::QueuedConnection);
}

void Scene::backgroundColorApplied(std::array<float, 4> const& colour)
{
    if (m_sceneUtil)
        m_sceneUtil->setClearColor(colour[0], colour[1], colour[2], colour[3]);
}

// Returns the result of the last finished pass, not of the one just queued, which runs later on
// the other thread.
bool Scene::renderThreadPass()
{
    // A GUI thread that falls behind gets no second pass of the same frame on top.
    if (!m_passQueued.exchange(true))
        queueOnGuiThread(&Scene::renderPass);
    return m_repeatedPass.load();
}

void Scene::renderThreadFinished()
{
    // Raised before the call is queued, so whichever comes first, the queued releasePass() or the
    // destructor, finds it set.
    m_releasePending.store(true);
    queueOnGuiThread(&Scene::releasePass);
}

void Scene::renderPass()
{
    if (m_sceneUtil)
        m_sceneUtil->makeCurrent();
    takeChanges();
    m_repeatedPass.store(updateActors());
    {
        boost::mutex::scoped_lock lock(m_renderMutex);
        // The flag stays set while there is no function table, so a later pass tries again.
        if (m_resourcesPending.load() && m_sceneUtil && m_sceneUtil->getExistingContext()) {
            OpenGLResourcesVisitor visitor(m_sceneUtil, m_graphicsCardInfo);
            visitActors(visitor);
            m_resourcesPending.store(false);
        }
        renderScene();
    }
    if (m_sceneUtil)
        m_sceneUtil->doneCurrent();
    m_pacing.markPassEnd();
    ++m_passesRun;
    // Cleared last: requests that arrive while this pass runs are dropped instead of piling up.
    m_passQueued.store(false);
}

void Scene::renderScene()
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil ? m_sceneUtil->getExistingContext() : nullptr;
    if (!gl)
        return;
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    qreal const ratio = m_sceneUtil->surface() ? m_sceneUtil->surface()->devicePixelRatio() : 1.0;
    // The stored size is in logical pixels: 800 by 600 at ratio 2 gives a 1600 by 1200 viewport.
    gl->glViewport(0, 0, GLsizei(double(m_width) * ratio), GLsizei(double(m_height) * ratio));
    float matrix[16];
    m_camera->getOrthoMatrix(matrix);
    {
        OpenGLRenderer renderer(m_sceneUtil.get(), matrix, m_pacing.pacedFrameInterval(),
                                m_pacing.lastFrameDuration());
        drawActors(renderer);
    }
    m_sceneUtil->makeCurrent();
    m_sceneUtil->swapBuffers();
}

// The exchange lets one caller through per request, so a second call does nothing. Actor objects
// go first, then the shader programs.
void Scene::releasePass()
{
    if (!m_releasePending.exchange(false) || !m_sceneUtil)
        return;
    m_sceneUtil->makeCurrent();
    {
        OpenGLReleaseResourcesVisitor visitor(m_sceneUtil, m_graphicsCardInfo);
        visitActors(visitor);
    }
    m_sceneUtil->clearShaders();
    m_sceneUtil->doneCurrent();
}

} // namespace SCENE
