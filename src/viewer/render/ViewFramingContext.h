#pragma once
// Stand-in: the framing overlay's state as the renderer reads it. The video-quad work completes it with
// the framing model that feeds it.

#include "viewer/render/ViewContextObject.h"

#include <array>
#include <mutex>

namespace SCENE {

class ViewFramingContext : public ViewContextObject
{
public:
    struct Corner
    {
        float x = 0, y = 0, z = 0;
    };
    struct Settings
    {
        float r = 1, g = 1, b = 1;
        // The picture rectangle in scene units.
        float left = -0.5f, top = 0.25f, right = 0.5f, bottom = -0.25f;
        // Top left, top right, bottom right, bottom left.
        std::array<Corner, 4> corners{};
        bool flipHorizontal = false;
        bool flipVertical = false;
        float rotation = 0.0f;
        bool aspectLocked = false;
    };

    explicit ViewFramingContext(IScene* scene) : ViewContextObject(scene) {}

    void setSettings(Settings const& settings)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_settings = settings;
    }
    // Read by the renderer while the draw holds the context's lock.
    Settings const& settings() const { return m_settings; }

    void draw(IRenderer* renderer) override
    {
        if (!isEnabled())
            return;
        std::lock_guard<std::mutex> lock(m_lock);
        renderer->visit(this);
    }
    void accept(ISceneVisitor* visitor) override { visitor->visit(this); }

private:
    std::mutex m_lock;
    Settings m_settings;
};

} // namespace SCENE
