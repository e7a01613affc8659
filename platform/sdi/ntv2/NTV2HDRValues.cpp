/*
 * Fills HDR metadata with defaults for two colour gamuts. Each setter writes its own primaries and
 * shares the rest, so together they set every field; callers must apply their own values
 * afterwards.
 */
#include "platform/sdi/ntv2/NTV2HDRValues.h"

#include <cmath>

namespace {

void setCommonDefaults(NTV2HDRValues& values)
{
    values.whitePointX = NTV2HDRValues::chromaticity(0.3127);
    values.whitePointY = NTV2HDRValues::chromaticity(0.3290);
    values.maxMasteringLuminance = 1000;
    values.minMasteringLuminance = 50; // 0.005 cd/m²
    values.maxContentLightLevel = 1000;
    values.maxFrameAverageLightLevel = 400;
    values.electroOpticalTransferFunction = 2; // SMPTE ST 2084
    values.staticMetadataDescriptorID = 0;
}

} // namespace

// Converts a coordinate to 0.00002 steps: 0.3127 becomes 15635. Rounding matters, since the
// division may land just below the whole number and a bare cast would cut it. Values must lie
// between 0 and about 1.31 to fit 16 bits.
uint16_t NTV2HDRValues::chromaticity(double value)
{
    return static_cast<uint16_t>(std::lround(value / 0.00002));
}

void NTV2HDRValues::setHDRDefaultsForDCIP3()
{
    redPrimaryX = chromaticity(0.680);
    redPrimaryY = chromaticity(0.320);
    greenPrimaryX = chromaticity(0.265);
    greenPrimaryY = chromaticity(0.690);
    bluePrimaryX = chromaticity(0.150);
    bluePrimaryY = chromaticity(0.060);
    setCommonDefaults(*this);
}

void NTV2HDRValues::setHDRDefaultsForBT2020()
{
    redPrimaryX = chromaticity(0.708);
    redPrimaryY = chromaticity(0.292);
    greenPrimaryX = chromaticity(0.170);
    greenPrimaryY = chromaticity(0.797);
    bluePrimaryX = chromaticity(0.131);
    bluePrimaryY = chromaticity(0.046);
    setCommonDefaults(*this);
}
