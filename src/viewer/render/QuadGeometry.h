#pragma once

#include "viewer/render/SceneTypes.h"

#include <array>
#include <cstdint>

namespace SCENE {

// The picture quad's height for a width of one: the image's own (4:3 before any image), that stretched by
// the mode's value (mode 1), or square (any other mode).
float quadHeight(int32_t aspectRatioMode, float aspectRatioValue, float imageWidth, float imageHeight);

// A quad one unit wide and `height` high, centred on the origin: top left, bottom left, bottom right,
// top right, with the image's texture coordinates.
std::array<Vertex, 4> centredQuad(float height);

// Where (x, y) falls on the quad, clamped to [0, 1] on each axis.
void normalizedQuadCoords(std::array<Vertex, 4> const& quad, float x, float y, float& nx, float& ny);

} // namespace SCENE
