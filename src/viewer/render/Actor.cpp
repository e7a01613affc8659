/*
 * Runs an actor's draw and update under its own lock, so overrides must not take m_actorLock
 * again: boost::mutex is not recursive.
 */
#include "viewer/render/Actor.h"

#include <cstring>

namespace SCENE {

void Actor::sceneDraw(IRenderer* renderer)
{
    boost::mutex::scoped_lock lock(m_actorLock);
    draw(renderer);
}

bool Actor::sceneUpdate()
{
    boost::mutex::scoped_lock lock(m_actorLock);
    return update();
}

GenericActor::GenericActor(IScene* scene, char const* name) : m_scene(scene)
{
    setActorName(name);
}

void GenericActor::setActorName(char const* name)
{
    if (!name)
        name = "";
    // strncpy writes no terminator when the name fills all 255 places.
    std::strncpy(m_name, name, sizeof m_name - 1);
    m_name[sizeof m_name - 1] = '\0';
}

} // namespace SCENE
