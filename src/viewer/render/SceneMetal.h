#pragma once

#include "viewer/render/AAPLRenderer.h"
#include "viewer/render/SceneBase.h"

class QWindow;

namespace SCENE {

// The live scene of the viewer: its actors, its camera and the "Scene Render" thread that, pass after
// pass, takes queued changes, updates and draws every actor into the layer, and paces to the frame rate.
class SceneMetal : public SceneBase
{
public:
    SceneMetal(QWindow* window, unsigned long width, unsigned long height, GraphicsCardInfo& info,
               std::shared_ptr<AAPLRenderer> renderer, CA::MetalLayerPtr layer,
               std::shared_ptr<SceneClock> clock = std::make_shared<SteadySceneClock>());
    ~SceneMetal() override;

    void resize(unsigned long width, unsigned long height, bool force, bool notExposed);
    void resizeNonLocking(unsigned long width, unsigned long height, bool force, bool notExposed);
    static bool graphsVisible();

    // Render threads started so far; each runs the resource pass on its first pass.
    uint64_t renderThreadsStarted() const { return m_threadsStarted.load(); }

private:
    bool renderThreadPass() override;
    void renderScene(float const* matrix);

    std::shared_ptr<AAPLRenderer> m_renderer;
    CA::MetalLayerPtr m_metalLayer;
};

} // namespace SCENE
