/*
 * Samples the colour pipeline's output transform on an even cube of inputs from 0 to 1. save()
 * fills a table through sample(), then copies it into a CubeLut, which writes the file.
 */
#include "OutputTransformLut.h"

#include "k7q/CubeLut.h"

#include <vector>

namespace k7qlib {

bool OutputTransformLut::validEdge(int edge)
{
    return edge >= kMinEdge && edge <= k7q::CubeLut::kMaxEdge;
}

// Does not check the edge: callers go through validEdge() first, as an edge of 1 would divide by
// zero here.
void OutputTransformLut::sample(const k7q::DevelopSettings& s, int edge, float* out)
{
    // Edge 33 gives steps of 1/32, so both 0 and 1 are lattice points.
    const float step = 1.0f / float(edge - 1);
    for (int b = 0; b < edge; ++b)
        for (int g = 0; g < edge; ++g)
            for (int r = 0; r < edge; ++r, out += 3) {
                const k7q::Vec3 v = k7q::ColourPipeline::outputTransform(s, {r * step, g * step, b * step});
                out[0] = v[0];
                out[1] = v[1];
                out[2] = v[2];
            }
}

bool OutputTransformLut::save(const k7q::DevelopSettings& s, int edge, const std::string& path,
                              std::string& error)
{
    std::vector<float> values(size_t(edge) * edge * edge * 3);
    sample(s, edge, values.data());
    k7q::CubeLut lut(edge, "ZWG LogM4P to output transform");
    const float* v = values.data();
    // Must nest as in sample(), red innermost, or the channels' axes would be swapped.
    for (int b = 0; b < edge; ++b)
        for (int g = 0; g < edge; ++g)
            for (int r = 0; r < edge; ++r, v += 3)
                lut.at(r, g, b) = {v[0], v[1], v[2]};
    return lut.save(path, error);
}

} // namespace k7qlib
