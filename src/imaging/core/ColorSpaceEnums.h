#pragma once

#include <cstdint>

namespace pixel {

// Transfer curves that key the gamma conversion tables.
enum class ColorSpaceGamma : std::int32_t
{
    NONE = 0,
    LINEAR = 1,
    GAMMA22 = 2,
    GAMMA26 = 3,
    SRGB = 4,
    REC709 = 5,
    DCI_P3 = 6,
    SORVEL = 7,
    ZARNGAMUT = 8,
    ZARNLOG = 9,
    LIMITED_CONTRAST = 10,
    BUMP = 11,
    HALFLOG = 12,
    LIMITED_CONTRAST3 = 13,
    LIMITED_CONTRAST4 = 14,
    LIMITED_CONTRAST5 = 15,
    LIMITED_CONTRAST6 = 16
};

// Gamuts that key the colour conversion matrices.
enum class ColorSpaceGamut : std::int32_t
{
    NONE = 0,
    XYZE = 1,
    ADOBE1998 = 2,
    SRGB = 3,
    REC709 = 4,
    DCI_P3 = 5,
    SORVEL = 6,
    ZARNGAMUT = 7,
    YCBCR = 8,
    YCBCRFR = 9,
    CIELAB = 10,
    CAMERARGB = 11,
    // ACES 2065-1: the AP0 primaries about the ACES white, the space of an ACES render's linear light.
    ACES_AP0 = 12
};

// The enumerator's name ("DCI-P3" with its hyphen), or null outside the enumeration.
const char* gamma_name(ColorSpaceGamma gamma);
const char* gamut_name(ColorSpaceGamut gamut);

} // namespace pixel
