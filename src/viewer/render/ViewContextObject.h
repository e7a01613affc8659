#pragma once

#include "viewer/render/Actor.h"

#include <atomic>

namespace SCENE {

// The base of the overlays that the video quad owns and hands the renderers on to: a generic actor that
// is in use only while enabled.
class ViewContextObject : public GenericActor
{
public:
    explicit ViewContextObject(IScene* scene) : GenericActor(scene, "GenericActor") {}

    void setEnabled(bool enabled) { m_enabled.store(enabled); }
    bool getEnabled() const { return m_enabled.load(); }
    bool isEnabled() const { return m_enabled.load(); }
    void setUpdated(bool updated) { m_updated.store(updated); }
    bool isUpdated() const { return m_updated.load(); }

private:
    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_updated{false};
};

} // namespace SCENE
