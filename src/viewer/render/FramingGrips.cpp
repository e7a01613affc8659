#include "viewer/render/FramingGrips.h"

#include <cmath>

namespace SCENE {

namespace {

constexpr float GripSize = 0.005f;
// Centres the edge grips on the edges' midpoints.
constexpr float GripCentring = GripSize / 2.0f;

} // namespace

std::vector<FramingGrip> framingGrips(ViewFramingContext::Settings const& s)
{
    std::vector<FramingGrip> grips;
    auto const& c0 = s.corners[0];
    auto const& c1 = s.corners[1];
    auto const& c2 = s.corners[2];
    auto const& c3 = s.corners[3];
    bool const upright =
        c1.x > c0.x && c0.y > c2.y && !s.flipHorizontal && !s.flipVertical && std::fabs(s.rotation) <= 0.001f;
    if (!upright)
        return grips;
    float const z = FramingOverlayDepth, g = GripSize;
    // A square of side g from (x, y), towards +x when dx is 1 and -x when -1, the same for dy.
    auto const grip = [&](float x, float y, float dx, float dy) {
        grips.push_back(
            FramingGrip{{{{x, y, z}, {x + dx * g, y, z}, {x + dx * g, y + dy * g, z}, {x, y + dy * g, z}}}});
    };
    float const my = (c2.y - c0.y) * 0.5f + c0.y + GripCentring;
    float const mx = (c1.x - c0.x) * 0.5f + c0.x + GripCentring;
    grip(c0.x, my, 1, -1);
    grip(c1.x, my, -1, -1);
    grip(mx, c0.y, -1, -1);
    grip(mx, c2.y, -1, 1);
    if (!s.aspectLocked) {
        grip(c0.x, c0.y, 1, -1);
        grip(c1.x, c1.y, -1, -1);
        grip(c2.x, c2.y, -1, 1);
        grip(c3.x, c3.y, 1, 1);
    }
    return grips;
}

} // namespace SCENE
