// The output transform (stage O of the development) sampled on a lattice of LogM4P-encoded ZWG values,
// as a .cube file or as float tables for the caller's own LUT stage.
#pragma once

#include "k7q/ColourPipeline.h"

#include <string>

namespace k7qlib {

class OutputTransformLut
{
public:
    static constexpr int kMinEdge = 2;

    // False for an edge outside 2..256.
    static bool validEdge(int edge);
    // edge^3 RGB triples, red fastest; `out` holds edge^3 * 3 floats.
    static void sample(const k7q::DevelopSettings& s, int edge, float* out);
    // Writes the .cube through a temporary file, so a failed write leaves nothing at `path`.
    static bool save(const k7q::DevelopSettings& s, int edge, const std::string& path, std::string& error);
};

} // namespace k7qlib
