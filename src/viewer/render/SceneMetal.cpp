/*
 * Supplies the Metal side of the render thread's loop. Each pass applies queued changes, updates
 * the actors and either rests or draws them between beginRenderPass and endRenderPass. Camera and
 * viewport are shared with other threads under m_renderMutex.
 */
#include "viewer/render/SceneMetal.h"

#include "viewer/render/MetalRenderer.h"
#include "viewer/render/ScreenText.h"

namespace SCENE {

namespace {

std::atomic<bool> s_metalGraphsVisible{false};

} // namespace

SceneMetal::SceneMetal(QWindow*, unsigned long width, unsigned long height, GraphicsCardInfo& info,
                       std::shared_ptr<AAPLRenderer> renderer, CA::MetalLayerPtr layer,
                       std::shared_ptr<SceneClock> clock)
    : SceneBase(width, height, info, std::move(clock), s_metalGraphsVisible), m_renderer(std::move(renderer)),
      m_metalLayer(std::move(layer))
{
    // addActor inserts at the front, so the text stays at the end of the list and is drawn after
    // the actors added that way.
    m_actors.push_back(m_screenText);
}

SceneMetal::~SceneMetal()
{
    // Joins the render thread before m_renderer and m_metalLayer, which its passes use, are
    // destroyed.
    stop();
    m_graphs.clear();
}

bool SceneMetal::graphsVisible()
{
    return s_metalGraphsVisible.load();
}

void SceneMetal::resize(unsigned long width, unsigned long height, bool force, bool notExposed)
{
    // A caller that already holds this mutex must use resizeNonLocking, since locking it twice
    // would deadlock.
    boost::mutex::scoped_lock lock(m_renderMutex);
    resizeNonLocking(width, height, force, notExposed);
}

void SceneMetal::resizeNonLocking(unsigned long width, unsigned long height, bool force, bool)
{
    // A size of 0 × 0 is ignored even when forced; force only lets an unchanged size through.
    if ((width == m_width && height == m_height && !force) || (width == 0 && height == 0))
        return;
    m_width = width;
    m_height = height;
    m_viewport[2] = int(width);
    m_viewport[3] = int(height);
    m_camera->setViewportSize(int(width), int(height));
}

bool SceneMetal::renderThreadPass()
{
    // Comes first because restPass judges by the scene state applied here.
    bool const changed = takeChanges();
    bool const repeated = updateActors();
    if (restPass(repeated, changed))
        return repeated;
    // The camera lock is the window's too (zoom, pan, mapping the mouse, pause): the pass copies what it
    // needs under it and draws without it, so the window never waits for a frame's drawing.
    float matrix[16];
    {
        boost::mutex::scoped_lock lock(m_renderMutex);
        m_camera->getOrthoMatrix(matrix);
    }
    // The render thread sets this flag as it starts, so the actors are visited once per thread
    // start. A pass cannot rest while it is set.
    if (m_resourcesPending.exchange(false)) {
        MetalResourcesVisitor visitor(m_renderer);
        visitActors(visitor);
    }
    renderScene(matrix);
    m_pacing.markPassEnd();
    return repeated;
}

void SceneMetal::renderScene(float const* matrix)
{
    std::array<float, 4> const colour = backgroundColor();
    m_renderer->setClearColor(colour[0], colour[1], colour[2]);
    m_renderer->beginRenderPass(*m_metalLayer);
    {
        // The block ends the renderer's life before the render pass is closed.
        MetalRenderer renderer(m_renderer, m_metalLayer, matrix, m_pacing.pacedFrameInterval(),
                               m_pacing.lastFrameDuration());
        drawActors(renderer);
    }
    m_renderer->endRenderPass();
}

} // namespace SCENE
