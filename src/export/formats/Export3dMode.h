#pragma once

#include <cstdint>

// Stand-in until the export formats are built: which eye or stereo arrangement a 3D clip gives.
enum Export3dMode : std::int32_t
{
    Export3dLeftEye = 0
};
