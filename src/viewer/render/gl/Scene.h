#pragma once

#include "viewer/render/SceneBase.h"

#include <array>
#include <atomic>
#include <list>
#include <memory>

class QObject;

namespace SCENE {

class SceneUtil;

// The OpenGL scene: the same states, queues, pacing and actors as the Metal scene, drawn through the
// scene utility's context. Its "Scene Render" thread only paces; every pass runs on the GUI thread,
// where the context lives, with at most one pass queued at a time.
class Scene : public SceneBase
{
public:
    static constexpr unsigned long GraphCount = 15;

    Scene(boost::shared_ptr<SceneUtil> sceneUtil, unsigned long width, unsigned long height,
          GraphicsCardInfo& info, std::shared_ptr<SceneClock> clock = std::make_shared<SteadySceneClock>());
    ~Scene() override;

    void initializeGLResources(GraphicsCardInfo& info);
    void resize(unsigned long width, unsigned long height, bool force, bool notExposed);
    void resizeNonLocking(unsigned long width, unsigned long height, bool force, bool contextNotReady);
    static bool graphsVisible();

    std::array<int, 4> viewport();
    std::list<boost::shared_ptr<StatGraph>> const& graphs() const { return m_graphs; }
    std::list<boost::shared_ptr<Actor>> actors() { return actorsCopy(); }
    boost::shared_ptr<SceneUtil> const& sceneUtil() const { return m_sceneUtil; }
    uint64_t passesRun() const { return m_passesRun.load(); }
    // One render pass as the render thread queues it; callable on the GUI thread.
    void renderPass();

private:
    bool renderThreadPass() override;
    void renderThreadFinished() override;
    void backgroundColorApplied(std::array<float, 4> const& colour) override;
    void renderScene();
    void releasePass();
    void queueOnGuiThread(void (Scene::*pass)());

    boost::shared_ptr<SceneUtil> m_sceneUtil;
    std::atomic<bool> m_repeatedPass{false};
    std::atomic<bool> m_passQueued{false};
    std::atomic<bool> m_releasePending{false};
    std::atomic<uint64_t> m_passesRun{0};
    // Lives on the GUI thread; queued passes die with it.
    std::unique_ptr<QObject> m_passTarget;
};

} // namespace SCENE
