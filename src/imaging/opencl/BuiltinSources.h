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

// The OpenCL C sources compiled into the program, in plain text.
const std::vector<BuiltinSource>& builtinSources();

// The identifier form of a gamut or gamma name in OpenCL C ("DCI-P3" becomes "DCI_P3"); empty for a value
// without a name.
std::string gamutIdentifier(pixel::ColorSpaceGamut gamut);
std::string gammaIdentifier(pixel::ColorSpaceGamma gamma);

} // namespace OpenCL
