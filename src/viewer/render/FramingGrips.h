#pragma once

#include "viewer/render/ViewFramingContext.h"

#include <array>
#include <vector>

namespace SCENE {

// The depth at which every backend draws the framing overlay's grips and the dark ring around the crop.
constexpr float FramingOverlayDepth = 0.1f;

// One grip: four corners around a small square, at the overlay's depth.
struct FramingGrip
{
    std::array<ViewFramingContext::Corner, 4> corners;
};

// The grips of the crop, in drawing order: the four edge grips, then the four corner grips unless the
// aspect is locked. None on a rotated, flipped or inside-out crop, where they would not match the edges.
std::vector<FramingGrip> framingGrips(ViewFramingContext::Settings const& settings);

} // namespace SCENE
