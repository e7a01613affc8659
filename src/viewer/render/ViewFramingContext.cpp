/*
 * Keeps a crop in three forms and converts between them: source pixels in m_crop, fractions of the
 * picture from 0 to 1 in m_rect, and scene corners for the outline in m_settings. The flag
 * m_settingsDirty gives the direction in updateLocked: set, the pixels are the master and the
 * rectangle is computed from them; cleared by a drag, the rectangle is the master and the pixels
 * follow. Each change of settings, view or drag ends in updateLocked, which also reports the crop
 * through the callback. The public methods share their state under the recursive m_lock.
 */
#include "viewer/render/ViewFramingContext.h"

#include "decode/ClipFramingSettings.h"

#include <algorithm>
#include <cmath>

namespace SCENE {

namespace {

// A fraction of the picture, used for hit tests: with a left edge at 0.2, x = 0.205 is on the edge
// and x = 0.25 is past it.
constexpr float kTolerance = 0.01f;
constexpr float kMinimumSide = 0.03f;
constexpr float kOutlineZ = 0.1f;

using Lock = boost::recursive_mutex::scoped_lock;

bool near(float a, float b)
{
    return std::fabs(a - b) < kTolerance;
}

// The bounds are drawn in by the tolerance, so that a point near an edge counts as the edge and
// not as the inside. A range narrower than twice the tolerance has no inside.
bool strictlyInside(float v, float low, float high)
{
    return low + kTolerance < v && v < high - kTolerance;
}

} // namespace

ViewFramingContext::ViewFramingContext(IScene* scene) : ViewContextObject(scene) {}

void ViewFramingContext::setFramingSettings(boost::shared_ptr<ClipFramingSettings> s, float imageAspect,
                                            int convergenceX, int convergenceY)
{
    Lock lock(m_lock);
    // Null settings leave the overlay as it is, including whether it is enabled.
    if (!s)
        return;
    int const setting = int(s->getCropSetting());
    // Setting 0 hides the outline even when the crop is enabled. The crop values below are taken
    // over in either case.
    setEnabled(s->isCropEnabled() && setting != 0);
    m_centreCrop = setting == 2;
    m_leftCrop = setting == 1;
    m_rightCrop = setting == 3;
    m_convergenceX = convergenceX;
    m_convergenceY = convergenceY;
    // An aspect of 0 or less would make the minimum crop size infinite: it counts as 1.
    float const shownAspect = imageAspect > 0 ? imageAspect : 1.0f;
    // The wanted ratio relative to the picture's own, since m_rect counts in fractions of each
    // side. A 2.0 crop on a 1.6 picture gives 1.25: at full width it covers 1 / 1.25 = 0.8 of the
    // height.
    float aspect = s->getAspectRatioF() / shownAspect;
    // Written as a negation so that NaN is caught too, which a test for aspect <= 0 would let
    // through.
    if (!(aspect > 0))
        aspect = 1.0f;
    if (m_aspectLocked != s->getAspectLocked() || std::fabs(aspect - m_aspect) > 0.01f) {
        m_aspectLocked = s->getAspectLocked();
        m_aspect = aspect;
    }
    m_crop = {s->getCropOriginX(), s->getCropOriginY(), s->getCropWidth(), s->getCropHeight()};
    m_sourceWidth = s->getCropSourceWidth();
    m_sourceHeight = s->getCropSourceHeight();
    m_flipHorizontal = s->getFlipHorizontally();
    m_flipVertical = s->getFlipVertically();
    if (std::fabs(s->getRotation() - m_rotation) > 0.01f)
        m_rotation = s->getRotation();
    // Makes the pixels just read the master; otherwise updateLocked would overwrite them from the
    // old rectangle.
    m_settingsDirty = true;
    updateLocked();
}

void ViewFramingContext::setOnUpdateCallback(UpdateCallback callback)
{
    Lock lock(m_lock);
    m_callback = std::move(callback);
}

// Takes the picture's place in the scene from two opposite corners, 0 and 2. The quad calls this
// for each picture it draws, so moves of up to 0.01 return early and cause neither a new
// computation nor a callback.
void ViewFramingContext::setViewSettings(Vertex const* vertices, unsigned long count)
{
    Lock lock(m_lock);
    if (!vertices || count < 4)
        return;
    Vertex const& tl = vertices[0];
    Vertex const& br = vertices[2];
    if (std::fabs(tl.x - m_x0) <= 0.01f && std::fabs(tl.y - m_y0) <= 0.01f &&
        std::fabs(br.x - m_x1) <= 0.01f && std::fabs(br.y - m_y1) <= 0.01f)
        return;
    m_x0 = tl.x;
    m_y0 = tl.y;
    m_x1 = br.x;
    m_y1 = br.y;
    // The rectangle is rebuilt from m_crop, where a drag has already written its result.
    m_settingsDirty = true;
    updateLocked();
}

void ViewFramingContext::getFramingRegion(float x, float y, framingRegion& region)
{
    Lock lock(m_lock);
    // The outline is drawn shifted by the convergence, so the hit test shifts the rectangle by the
    // same amount; m_rect itself stays unshifted.
    float const L = m_rect.l + m_dx, R = m_rect.r + m_dx, T = m_rect.t + m_dy, B = m_rect.b + m_dy;
    region = RegionNone;
    bool const inX = strictlyInside(x, L, R), inY = strictlyInside(y, T, B);
    if (inX && inY) {
        region = RegionInside;
    } else if (inY) {
        region = near(x, L) ? RegionLeft : near(x, R) ? RegionRight : RegionNone;
    } else if (inX) {
        region = near(y, T) ? RegionTop : near(y, B) ? RegionBottom : RegionNone;
    } else {
        if (near(y, T) && near(x, L))
            region = RegionTopLeft;
        else if (near(y, B) && near(x, R))
            region = RegionBottomRight;
        else if (near(y, B) && near(x, L))
            region = RegionBottomLeft;
        else if (near(y, T) && near(x, R))
            region = RegionTopRight;
        // With a locked aspect the corners cannot be grabbed, only the edges and the inside.
        if (m_aspectLocked)
            region = RegionNone;
    }
}

// Moves the grabbed corner to x, y in picture fractions. W and H are the smallest sides allowed.
// The result may still reach outside 0 to 1; setCropSettings clamps it afterwards.
void ViewFramingContext::applyCorner(framingRegion region, float x, float y, float W, float H)
{
    Rect& q = m_rect;
    bool const top = region == RegionTopLeft || region == RegionTopRight;
    bool const left = region == RegionTopLeft || region == RegionBottomLeft;
    // A centred crop mirrors the corner about 0.5: the left edge at 0.2 puts the right one at 0.8.
    // Dragged past the middle, to 0.7, the sides would cross (0.7 and 0.3), and the crop becomes
    // the minimum size around the centre.
    if (m_centreCrop) {
        (left ? q.l : q.r) = x;
        (left ? q.r : q.l) = 1 - x;
        (top ? q.t : q.b) = y;
        (top ? q.b : q.t) = 1 - y;
        if (q.r - q.l < W) {
            q.l = 0.5f - W / 2;
            q.r = 0.5f + W / 2;
        }
        if (q.b - q.t < H) {
            q.t = 0.5f - H / 2;
            q.b = 0.5f + H / 2;
        }
        return;
    }
    if (m_leftCrop || m_rightCrop) {
        // The crop runs the full height from one side: only the free side's edge follows.
        if (m_leftCrop == left)
            (left ? q.l : q.r) = left ? 0.0f : 1.0f;
        else if (left)
            q.l = std::min(x, q.r - W);
        else
            q.r = std::max(x, q.l + W);
        (top ? q.t : q.b) = top ? 0.0f : 1.0f;
        return;
    }
    // The opposite corner stays fixed and stops the drag at the minimum size: with the right edge
    // at 0.5 and W = 0.03, x = 0.6 puts the left edge at 0.47.
    if (left)
        q.l = std::min(x, q.r - W);
    else
        q.r = std::max(x, q.l + W);
    if (top)
        q.t = std::min(y, q.b - H);
    else
        q.b = std::max(y, q.t + H);
}

// Moves one edge; top and bottom use only y, left and right only x. With a locked aspect the other
// dimension is computed from the dragged one, so the branches differ in which edges stay fixed.
void ViewFramingContext::applyEdge(framingRegion region, float x, float y, float W, float H)
{
    Rect& q = m_rect;
    float const a = m_aspect > 0 ? m_aspect : 1.0f;
    bool const free = !m_centreCrop && !m_leftCrop && !m_rightCrop;
    bool const vertical = region == RegionTop || region == RegionBottom;
    if (vertical) {
        bool const top = region == RegionTop;
        if (m_aspectLocked && (free || m_centreCrop)) {
            float h = std::max(H, top ? q.b - y : y - q.t);
            if (free) {
                // The left edge is fixed and the right one follows the height. Where that leaves
                // the picture, the height gives way: a = 1.5, left edge 0.4 and h = 0.5 would
                // reach 1.15, so the right edge stops at 1 and h becomes 0.6 / 1.5 = 0.4.
                q.r = q.l + a * h;
                if (q.r > 1) {
                    q.r = 1;
                    h = (1 - q.l) / a;
                }
                (top ? q.t : q.b) = top ? q.b - h : q.t + h;
            } else {
                q.r = 0.5f + a * h / 2;
                // Once the width fills the picture, top and bottom keep their values and the drag
                // has no further effect.
                if (q.r >= 1) {
                    q.l = 0;
                    q.r = 1;
                } else {
                    q.l = 1 - q.r;
                    if (top) {
                        q.t = q.b - h;
                        q.b = 1 - q.t;
                    } else {
                        q.b = q.t + h;
                        q.t = 1 - q.b;
                    }
                }
            }
        } else if (free) {
            (top ? q.t : q.b) = y;
        } else if (m_centreCrop) {
            (top ? q.t : q.b) = y;
            (top ? q.b : q.t) = 1 - y;
        } else {
            (top ? q.t : q.b) = top ? 0.0f : 1.0f;
        }
        // Also catches edges dragged past each other, where the difference is negative. A centred
        // crop shrinks around the middle; a free one stops the dragged edge H from the opposite
        // one.
        if (q.b < q.t + H) {
            if (m_centreCrop) {
                q.t = 0.5f - H / 2;
                q.b = 0.5f + H / 2;
            } else if (free) {
                (top ? q.t : q.b) = top ? q.b - H : q.t + H;
            } else {
                (top ? q.t : q.b) = top ? 0.0f : 1.0f;
            }
        }
        return;
    }
    bool const left = region == RegionLeft;
    if (m_aspectLocked) {
        float w = std::max(W, left ? q.r - x : x - q.l);
        if (free) {
            // The same rule turned round: the top edge is fixed and the bottom follows the width.
            // With a = 1.5, top edge 0.6 and w = 0.75 the bottom would be 1.1, so it stops at 1
            // and w becomes 1.5 × 0.4 = 0.6.
            q.b = q.t + w / a;
            if (q.b > 1) {
                q.b = 1;
                w = a * (1 - q.t);
            }
            (left ? q.l : q.r) = left ? q.r - w : q.l + w;
        } else {
            // The crops tied to the centre or a side get a height centred on 0.5 here.
            q.b = 0.5f + (w / a) / 2;
            if (q.b >= 1) {
                q.b = 1;
                q.t = 0;
            } else {
                q.t = 1 - q.b;
                if (left) {
                    q.l = q.r - w;
                    q.r = 1 - q.l;
                } else {
                    q.r = q.l + w;
                    q.l = 1 - q.r;
                }
            }
        }
    } else if (free) {
        (left ? q.l : q.r) = x;
    } else if (m_centreCrop) {
        (left ? q.l : q.r) = x;
        (left ? q.r : q.l) = 1 - x;
    } else if (m_leftCrop) {
        (left ? q.l : q.r) = left ? 0.0f : x;
    } else {
        (left ? q.l : q.r) = left ? x : 1.0f;
    }
    if (q.r < q.l + W) {
        if (m_centreCrop) {
            q.l = 0.5f - W / 2;
            q.r = 0.5f + W / 2;
        } else {
            (left ? q.l : q.r) = left ? q.r - W : q.l + W;
        }
    }
}

// Applies a mouse action in picture fractions. A call that is not a move of the inside sets the
// anchor, so the press has to come before the moves that are measured from it.
void ViewFramingContext::setCropSettings(framingRegion region, float x, float y, bool moving, bool)
{
    Lock lock(m_lock);
    float const a = m_aspect > 0 ? m_aspect : 1.0f;
    // The smallest crop has the shape of the aspect with its shorter side at 0.03: a = 2 gives
    // 0.06 × 0.03, and a = 0.5 gives 0.03 × 0.06.
    float const W = a > 1 ? kMinimumSide * a : kMinimumSide;
    float const H = a > 1 ? kMinimumSide : kMinimumSide / a;
    // A move only records the point here; rectangleToCrop shifts the rectangle. Moving frees the
    // crop from the centre or side it was tied to, since it no longer lies there.
    if (region == RegionInside && moving) {
        m_lastX = x;
        m_lastY = y;
        m_movePending = true;
        m_settingsDirty = false;
        m_centreCrop = m_leftCrop = m_rightCrop = false;
        updateLocked();
        return;
    }
    m_lastX = m_anchorX = x;
    m_lastY = m_anchorY = y;
    if (region == RegionNone)
        return;
    // The regions are tested as ranges, so corners and edges must each stay consecutive in the
    // enumeration.
    if (region >= RegionTopLeft && region <= RegionBottomRight)
        applyCorner(region, x, y, W, H);
    else if (region >= RegionTop && region <= RegionRight)
        applyEdge(region, x, y, W, H);
    // The mouse may leave the picture during a drag: x = -0.1 on the left edge ends at 0.
    m_rect.l = std::max(0.0f, m_rect.l);
    m_rect.t = std::max(0.0f, m_rect.t);
    m_rect.r = std::min(1.0f, m_rect.r);
    m_rect.b = std::min(1.0f, m_rect.b);
    // Makes the rectangle the master; with the flag still set, updateLocked would replace the drag
    // by the old pixels.
    m_settingsDirty = false;
    updateLocked();
}

bool ViewFramingContext::update()
{
    Lock lock(m_lock);
    updateLocked();
    return true;
}

// Applies a pending move, then writes the rectangle to m_crop in source pixels. moved tells
// whether a move was applied. The caller has checked that the source size is positive.
void ViewFramingContext::rectangleToCrop(bool& moved)
{
    float const sw = float(m_sourceWidth), sh = float(m_sourceHeight);
    Rect& q = m_rect;
    moved = false;
    if (m_movePending) {
        float const dx = m_lastX - m_anchorX, dy = m_lastY - m_anchorY;
        // The anchor follows each move, so that every step adds only its own distance: from 0.3 to
        // 0.35 and on to 0.4 shifts by 0.05 twice.
        m_anchorX = m_lastX;
        m_anchorY = m_lastY;
        q.l += dx;
        q.r += dx;
        q.t += dy;
        q.b += dy;
        // Shifted back inside, keeping the size.
        auto const shift = [](float& low, float& high) {
            // A range of -0.05 to 0.45 becomes 0 to 0.5: the overshoot is added to the other end,
            // which keeps the length.
            if (low < 0) {
                high -= low;
                low = 0;
            }
            if (high > 1) {
                low -= high - 1;
                high = 1;
            }
        };
        shift(q.l, q.r);
        shift(q.t, q.b);
        m_movePending = false;
        m_centreCrop = m_leftCrop = m_rightCrop = false;
        moved = true;
    }
    // Origins are cut to whole pixels and sizes rounded to the nearest: 0.25 to 0.75 of a width of
    // 1001 gives origin 250 and width 501.
    m_crop.originX = int(q.l * sw);
    m_crop.originY = int(q.t * sh);
    m_crop.width = int(std::floor((q.r - q.l) * sw + 0.5f));
    m_crop.height = int(std::floor((q.b - q.t) * sh + 0.5f));
    // With a locked aspect the pixels come from the source size, not from the rectangle: the full
    // height, centred across. A 1920 wide source with an aspect of 0.75 gives width 1440 at origin
    // 240.
    if (m_aspectLocked) {
        m_crop.height = m_sourceHeight;
        m_crop.originY = 0;
        m_crop.width = int(sw * m_aspect);
        m_crop.originX = (m_sourceWidth - m_crop.width) / 2;
    }
}

// Brings pixels, rectangle and outline into step; m_lock must be held. It keeps m_settingsDirty as
// it is, so further calls work in the same direction until a setter or a drag changes it.
void ViewFramingContext::updateLocked()
{
    // Without a source size the crop has no pixels to refer to: wait until one arrives.
    if (m_sourceWidth <= 0 || m_sourceHeight <= 0)
        return;
    float const sw = float(m_sourceWidth), sh = float(m_sourceHeight);
    // The convergence in pixels becomes a fraction of the source: 20 of 2000 is 0.01. It shifts
    // the outline and the hit test but does not enter the crop.
    m_dx = float(m_convergenceX) / sw;
    m_dy = float(m_convergenceY) / sh;
    Rect shown;
    bool moved = false;
    if (m_settingsDirty) {
        Rect& q = m_rect;
        q.l = float(m_crop.originX) / sw;
        q.t = float(m_crop.originY) / sh;
        q.r = float(m_crop.originX + m_crop.width) / sw;
        q.b = float(m_crop.originY + m_crop.height) / sh;
        // Only the sign of the rotation counts, and it turns the outline by a quarter: a positive
        // one takes left 0.1, top 0.2, right 0.5, bottom 0.6 to 0.4, 0.1, 0.8, 0.5. m_rect stays
        // in the unturned source.
        if (m_rotation > 0)
            shown = {1 - q.b, q.l, 1 - q.t, q.r};
        else if (m_rotation < 0)
            shown = {q.t, 1 - q.r, q.b, 1 - q.l};
        else
            shown = q;
        auto const mirrorX = [&] { shown = {1 - shown.r, shown.t, 1 - shown.l, shown.b}; };
        auto const mirrorY = [&] { shown = {shown.l, 1 - shown.b, shown.r, 1 - shown.t}; };
        // After a quarter turn the source's horizontal axis stands upright on screen, so a
        // horizontal flip mirrors the outline vertically and the other way round.
        bool const unrotated = m_rotation == 0;
        if (m_flipHorizontal)
            unrotated ? mirrorX() : mirrorY();
        if (m_flipVertical)
            unrotated ? mirrorY() : mirrorX();
    } else {
        rectangleToCrop(moved);
        shown = m_rect;
    }
    // Maps a fraction to the scene: with the picture from -0.5 to 0.5, u = 0.25 lands at -0.25. Y
    // runs from the top edge to the bottom edge, which turns the downward fractions into the
    // scene's direction.
    auto const X = [&](float u) { return (u + m_dx) * (m_x1 - m_x0) + m_x0; };
    auto const Y = [&](float v) { return (v + m_dy) * (m_y1 - m_y0) + m_y0; };
    m_settings.corners = {
        Corner{X(shown.l), Y(shown.t), kOutlineZ}, Corner{X(shown.r), Y(shown.t), kOutlineZ},
        Corner{X(shown.r), Y(shown.b), kOutlineZ}, Corner{X(shown.l), Y(shown.b), kOutlineZ}};
    m_settings.left = m_x0;
    m_settings.top = m_y0;
    m_settings.right = m_x1;
    m_settings.bottom = m_y1;
    m_settings.flipHorizontal = m_flipHorizontal;
    m_settings.flipVertical = m_flipVertical;
    m_settings.rotation = m_rotation;
    m_settings.aspectLocked = m_aspectLocked;
    // Runs on each pass through here, also when nothing changed, and while m_lock is held. The
    // lock is recursive, so the callback may call this object again from the same thread.
    if (m_callback)
        m_callback(m_crop.originX, m_crop.originY, m_crop.width, m_crop.height, moved);
}

void ViewFramingContext::draw(IRenderer* renderer)
{
    Lock lock(m_lock);
    // The renderer visits under the lock, so the outline cannot change while it is read.
    if (getEnabled())
        renderer->visit(this);
}

void ViewFramingContext::setSettings(Settings const& settings)
{
    Lock lock(m_lock);
    // Holds only until the next updateLocked with a source size, which writes the corners, bounds
    // and flags anew.
    m_settings = settings;
}

// Returns a copy made under the lock, without the convergence shift, rotation or flips of the
// outline.
ViewFramingContext::Rect ViewFramingContext::rectangle() const
{
    Lock lock(m_lock);
    return m_rect;
}

ViewFramingContext::Crop ViewFramingContext::crop() const
{
    Lock lock(m_lock);
    return m_crop;
}

float ViewFramingContext::aspect() const
{
    Lock lock(m_lock);
    return m_aspect;
}

} // namespace SCENE
