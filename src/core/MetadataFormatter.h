#pragma once

#include <string>

// Display texts of the per-frame lens values for the viewer and the tether preview. Always written with
// the classic locale, so a point is the decimal separator whatever the user's locale says.
class MetadataFormatter
{
public:
    // aperture in tenths of a stop number (28 is 2.8); "CLOSED" from 65520 on.
    static std::string format_aperture(unsigned int aperture, bool tStop);
    // distance in millimetres; feet and inches when imperial, else centimetres below 1 m and metres above.
    static std::string format_focus_distance(bool imperial, unsigned int millimetres);
    static std::string format_focal_length(unsigned int millimetres);
};
