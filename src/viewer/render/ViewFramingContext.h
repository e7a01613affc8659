#pragma once
// The viewer's crop overlay: the crop of the clip's framing settings in normalised image coordinates,
// its outline over the picture, and the mouse edits of its corners, edges and whole rectangle, reported
// back in source pixels.

#include "viewer/render/ViewContextObject.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include <array>

class ClipFramingSettings;

namespace SCENE {

class ViewFramingContext : public ViewContextObject
{
public:
    enum framingRegion : int32_t
    {
        RegionNone = 0,
        RegionTopLeft = 1,
        RegionTopRight = 2,
        RegionBottomLeft = 3,
        RegionBottomRight = 4,
        RegionTop = 5,
        RegionBottom = 6,
        RegionLeft = 7,
        RegionRight = 8,
        RegionInside = 9,
    };
    struct Corner
    {
        float x = 0, y = 0, z = 0;
    };
    // What the renderer draws: colour, the picture rectangle (scene units), the outline, and what decides
    // the grips.
    struct Settings
    {
        float r = 1, g = 0, b = 0;
        float left = 0, top = 0, right = 0, bottom = 0;
        // Top left, top right, bottom right, bottom left.
        std::array<Corner, 4> corners{};
        bool flipHorizontal = false;
        bool flipVertical = false;
        float rotation = 0.0f;
        bool aspectLocked = false;
    };
    struct Rect
    {
        float l = 0, t = 0, r = 0, b = 0;
    };
    struct Crop
    {
        int originX = 0, originY = 0, width = 0, height = 0;
    };
    using UpdateCallback = boost::function<void(int, int, int, int, bool)>;

    explicit ViewFramingContext(IScene* scene);

    void setFramingSettings(boost::shared_ptr<ClipFramingSettings> settings, float imageAspect,
                            int convergenceX, int convergenceY);
    void setOnUpdateCallback(UpdateCallback callback);
    void setViewSettings(Vertex const* vertices, unsigned long count);
    void getFramingRegion(float x, float y, framingRegion& region);
    void setCropSettings(framingRegion region, float x, float y, bool moving, bool);

    bool update() override;
    void draw(IRenderer* renderer) override;
    void accept(ISceneVisitor* visitor) override { visitor->visit(this); }

    // Sets the drawn state directly (the renderer's tests).
    void setSettings(Settings const& settings);
    // Read by the renderer while the draw holds the context's lock.
    Settings const& settings() const { return m_settings; }
    Rect rectangle() const;
    Crop crop() const;
    float aspect() const;

private:
    void updateLocked();
    void rectangleToCrop(bool& moved);
    void applyCorner(framingRegion region, float x, float y, float w, float h);
    void applyEdge(framingRegion region, float x, float y, float w, float h);

    mutable boost::recursive_mutex m_lock;
    bool m_settingsDirty = false;
    bool m_movePending = false;
    float m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
    float m_lastX = 0, m_lastY = 0, m_anchorX = 0, m_anchorY = 0;
    int m_sourceWidth = 0, m_sourceHeight = 0;
    Crop m_crop;
    int m_convergenceX = 0, m_convergenceY = 0;
    bool m_aspectLocked = false;
    float m_aspect = 0;
    bool m_centreCrop = false, m_leftCrop = false, m_rightCrop = false;
    bool m_flipHorizontal = false, m_flipVertical = false;
    float m_rotation = 0;
    Rect m_rect;
    float m_dx = 0, m_dy = 0;
    UpdateCallback m_callback;
    Settings m_settings;
};

} // namespace SCENE
