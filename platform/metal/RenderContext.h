#pragma once

#include "platform/metal/ArgumentTable.h"
#include "platform/metal/PixelFormat.h"

#include <functional>

namespace MTL {

// Values a vertex function hands to the rasteriser, interpolated across the primitive for the fragments.
inline constexpr size_t MaxVaryings = 16;
using Varyings = std::array<float, MaxVaryings>;

struct VertexOut
{
    Float4 position{0.0f, 0.0f, 0.0f, 1.0f}; // clip space
    Varyings varyings{};
};

// What a vertex function sees: its vertex id and the encoder's vertex buffers and bytes.
class VertexContext : public ArgumentAccess
{
public:
    VertexContext(const ArgumentTable& arguments, uint64_t vertexID)
        : ArgumentAccess(arguments), m_vertexID(vertexID)
    {
    }
    uint64_t vertexID() const { return m_vertexID; }

private:
    uint64_t m_vertexID;
};

// What a fragment function sees: the interpolated varyings, its pixel position (centre, x and y in
// pixels from the top left) and the encoder's fragment buffers, bytes and textures.
class FragmentContext : public ArgumentAccess
{
public:
    FragmentContext(const ArgumentTable& arguments, const Varyings& varyings, float x, float y)
        : ArgumentAccess(arguments), m_varyings(varyings), m_x(x), m_y(y)
    {
    }
    const Varyings& varyings() const { return m_varyings; }
    float x() const { return m_x; }
    float y() const { return m_y; }

private:
    const Varyings& m_varyings;
    float m_x;
    float m_y;
};

using VertexFunction = std::function<VertexOut(const VertexContext&)>;
// Returns R, G, B, A.
using FragmentFunction = std::function<Float4(const FragmentContext&)>;

} // namespace MTL
