#pragma once

#include "imaging/core/ColorSpaceEnums.h"

#include <string>
#include <vector>

namespace OpenCL {

struct BuiltinSource
{
    std::string name;
    std::string text;
};

// The code maxima of the matrices a conversion's source holds, in the order matrixMultiply4x3_3x1 picks
// them: normalised samples, 8-bit and 16-bit codes.
inline constexpr float gamutMatrixCodeMaxima[3] = {1.0f, 255.0f, 65535.0f};

// The OpenCL C sources compiled into the program, in plain text.
const std::vector<BuiltinSource>& builtinSources();

// The identifier form of a gamut or gamma name in OpenCL C ("DCI-P3" becomes "DCI_P3"); empty for a value
// without a name.
std::string gamutIdentifier(pixel::ColorSpaceGamut gamut);
std::string gammaIdentifier(pixel::ColorSpaceGamma gamma);

} // namespace OpenCL
