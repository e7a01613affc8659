/*
 * Turns gamma and gamut enumerators into their names through two tables that follow the order of
 * the enumerations, with one shared lookup that checks the range.
 */
#include "imaging/core/ColorSpaceEnums.h"

#include <iterator>

namespace pixel {

namespace {

// The entry at index i names enumerator i + 1, because NONE has no entry: GAMMA22 is 2 and sits at
// index 1. A new enumerator needs its name at the matching place.
const char* const kGammaNames[] = {"LINEAR",
                                   "GAMMA22",
                                   "GAMMA26",
                                   "SRGB",
                                   "REC709",
                                   "DCI-P3",
                                   "SORVEL",
                                   "ZARNGAMUT",
                                   "ZARNLOG",
                                   "LIMITED_CONTRAST",
                                   "BUMP",
                                   "HALFLOG",
                                   "LIMITED_CONTRAST3",
                                   "LIMITED_CONTRAST4",
                                   "LIMITED_CONTRAST5",
                                   "LIMITED_CONTRAST6"};

const char* const kGamutNames[] = {"XYZE",      "ADOBE1998", "SRGB",    "REC709", "DCI-P3",    "SORVEL",
                                   "ZARNGAMUT", "YCBCR",     "YCBCRFR", "CIELAB", "CAMERARGB", "ACES-AP0"};

// N comes from the array, so the range check follows the table when it grows; 0 and N + 1 both
// give null.
template <std::size_t N> const char* nameAt(const char* const (&names)[N], std::int32_t value)
{
    if (value < 1 || value > static_cast<std::int32_t>(N))
        return nullptr;
    return names[value - 1];
}

} // namespace

const char* gamma_name(ColorSpaceGamma gamma)
{
    return nameAt(kGammaNames, static_cast<std::int32_t>(gamma));
}

const char* gamut_name(ColorSpaceGamut gamut)
{
    return nameAt(kGamutNames, static_cast<std::int32_t>(gamut));
}

} // namespace pixel
