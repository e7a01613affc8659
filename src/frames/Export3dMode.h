#pragma once

#include <cstdint>

// The stereo output of an export format: one of the combined layouts of both eyes, both eyes in one
// multi-view file, or the eyes apart. Stored as its number in preset files; 9 is not offered by the dialogs.
enum Export3dMode : std::int32_t
{
    Export3dDisabled = 0,
    Export3dPixelInterleave = 1,
    Export3dSideBySide = 2,
    Export3dRightTopLeftBottom = 3,
    Export3dLeftTopRightBottom = 4,
    Export3dRowInterleaveLeft = 5,
    Export3dRowInterleaveRight = 6,
    Export3dAnaglyphRedCyan = 7,
    Export3dAnaglyphOptimized = 8,
    Export3dMultiView = 9,
    Export3dSeparateEyes = 10,
    Export3dLeftEyeOnly = 11,
    Export3dRightEyeOnly = 12
};
