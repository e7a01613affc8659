#pragma once
// HDMI HDR static metadata as the NTV2 card takes it (SetHDRData). Chromaticities count 0.00002 steps,
// the maximum mastering luminance cd/m², the minimum 0.0001 cd/m², MaxCLL and MaxFALL cd/m².
#include <cstdint>

struct NTV2HDRValues
{
    uint16_t greenPrimaryX = 0;
    uint16_t greenPrimaryY = 0;
    uint16_t bluePrimaryX = 0;
    uint16_t bluePrimaryY = 0;
    uint16_t redPrimaryX = 0;
    uint16_t redPrimaryY = 0;
    uint16_t whitePointX = 0;
    uint16_t whitePointY = 0;
    uint16_t maxMasteringLuminance = 0;
    uint16_t minMasteringLuminance = 0;
    uint16_t maxContentLightLevel = 0;
    uint16_t maxFrameAverageLightLevel = 0;
    uint8_t electroOpticalTransferFunction = 0;
    uint8_t staticMetadataDescriptorID = 0;

    // Primaries and white point of DCI-P3 with a D65 white, or of BT.2020, with PQ transfer and
    // 1000 cd/m² mastering and content levels; callers overwrite what they know better.
    void setHDRDefaultsForDCIP3();
    void setHDRDefaultsForBT2020();

    static uint16_t chromaticity(double value);
};
