#pragma once

#include "viewer/render/ISceneVisitor.h"
#include "viewer/render/SceneTypes.h"

#include <boost/thread/mutex.hpp>

#include <atomic>

namespace SCENE {

class IScene;

// Actors are held by boost::shared_ptr of their concrete type, so the root needs no virtual destructor.
class Actor
{
public:
    Actor() = default;
    Actor(Actor const&) = delete;
    Actor& operator=(Actor const&) = delete;

    virtual void sceneDraw(IRenderer* renderer);
    virtual bool sceneUpdate();
    virtual void initGLResources(GraphicsCardInfo&) {}
    virtual void deinitGLResources(GraphicsCardInfo&) {}
    virtual void draw(IRenderer* renderer) = 0;
    virtual void accept(ISceneVisitor* visitor) = 0;
    // True when the actor has new content for this pass.
    virtual bool update() { return false; }
    virtual bool isVideoQuad() { return false; }
    // True while a video quad plays its timeline.
    virtual bool isPlaying() { return false; }
    virtual void setActorName(char const*) {}
    virtual char const* actorName() = 0;
    virtual void setVisible(bool visible) { m_visible.store(visible); }
    virtual void notificationCheck() = 0;

    bool isVisible() const { return m_visible.load(); }

protected:
    ~Actor() = default;
    boost::mutex m_actorLock;

private:
    // Written by the GUI thread without the actor lock.
    std::atomic<bool> m_visible{true};
};

class GenericActor : public Actor
{
public:
    GenericActor(IScene* scene, char const* name);
    virtual ~GenericActor() = default;

    void accept(ISceneVisitor*) override {}
    void notificationCheck() override {}
    bool update() override { return false; }
    // Keeps at most 255 characters.
    void setActorName(char const* name) override;
    char const* actorName() override { return m_name; }

protected:
    IScene* m_scene;

private:
    char m_name[256] = {};
};

} // namespace SCENE
