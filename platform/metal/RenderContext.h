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

// Neighbouring pixels of one row that one triangle covers, for a fragment function written for runs: a
// call per pixel costs more than a simple shader's own work. Varying v of pixel i is varying(v)[i], each
// worked out as the per-pixel form's (those the function was registered to read); pixel i has its centre
// at (x0 + i + 0.5, y + 0.5).
class FragmentRun : public ArgumentAccess
{
public:
    FragmentRun(const ArgumentTable& arguments, const float* const* varyings, size_t count, int64_t x0,
                int64_t y)
        : ArgumentAccess(arguments), m_varyings(varyings), m_count(count), m_x0(x0), m_y(y)
    {
    }
    size_t count() const { return m_count; }
    const float* varying(size_t v) const { return m_varyings[v]; }
    int64_t x0() const { return m_x0; }
    int64_t y() const { return m_y; }

private:
    const float* const* m_varyings; // MaxVaryings arrays of count values
    size_t m_count;
    int64_t m_x0;
    int64_t m_y;
};

using VertexFunction = std::function<VertexOut(const VertexContext&)>;
// Returns R, G, B, A.
using FragmentFunction = std::function<Float4(const FragmentContext&)>;
// Writes the run's colours, R, G, B, A, to colours[0 .. count): the same values its per-pixel form gives.
using FragmentRunFunction = std::function<void(const FragmentRun&, Float4* colours)>;
// Writes the run's texels straight in the target's format, for a function whose colours are all opaque:
// the bytes its colours would encode to. False, with nothing written, leaves the run to the colour form.
// Where the colours are texels the function only copies, this skips making floats of them and back.
using FragmentTexelRunFunction =
    std::function<bool(const FragmentRun&, const PixelFormatInfo& target, void* texels)>;

} // namespace MTL
