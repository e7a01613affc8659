/*
 * Works out the picture quad's height, builds its corners and maps a point back to fractions of
 * it, all without stored state.
 */
#include "viewer/render/QuadGeometry.h"

#include <algorithm>

namespace SCENE {

float quadHeight(int32_t aspectRatioMode, float aspectRatioValue, float imageWidth, float imageHeight)
{
    // A 1920 × 1080 image gives 0.5625; mode 1 with a value of 2 makes that 1.125.
    float const ratio = imageWidth > 0 && imageHeight != 0 ? imageHeight / imageWidth : 0.75f;
    return aspectRatioMode == 0 ? ratio : aspectRatioMode == 1 ? ratio * aspectRatioValue : 1.0f;
}

std::array<Vertex, 4> centredQuad(float height)
{
    std::array<Vertex, 4> v{};
    auto const set = [](Vertex& vertex, float x, float y, float u, float t) {
        vertex.x = x;
        vertex.y = y;
        vertex.u = u;
        vertex.v = t;
    };
    set(v[0], -0.5f, height / 2, 0, 0);
    set(v[1], -0.5f, -height / 2, 0, 1);
    set(v[2], 0.5f, -height / 2, 1, 1);
    set(v[3], 0.5f, height / 2, 1, 0);
    return v;
}

void normalizedQuadCoords(std::array<Vertex, 4> const& quad, float x, float y, float& nx, float& ny)
{
    // For a centredQuad h is negative, which puts 0 at the top: with height 0.5, y = 0.25 gives 0
    // and y = 0 gives 0.5. A side without extent yields 0.
    float const w = quad[2].x - quad[0].x, h = quad[2].y - quad[0].y;
    nx = std::clamp(w != 0 ? (x - quad[0].x) / w : 0.0f, 0.0f, 1.0f);
    ny = std::clamp(h != 0 ? (y - quad[0].y) / h : 0.0f, 0.0f, 1.0f);
}

} // namespace SCENE
