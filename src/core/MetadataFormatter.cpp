/*
 * Builds each text in a stream of its own from classicStream(). Aperture and focus distance first
 * test a limit from which a fixed word replaces the number; focal length has none.
 */
#include "core/MetadataFormatter.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace {

std::ostringstream classicStream()
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    return out;
}

constexpr unsigned int kFirstClosedAperture = 65520;
// The two units run out at different limits: the imperial field is 24 bits wide.
constexpr unsigned int kImperialInfinity = 16777215;
constexpr unsigned int kMetricInfinity = 65535;

} // namespace

std::string MetadataFormatter::format_aperture(unsigned int aperture, bool tStop)
{
    if (aperture >= kFirstClosedAperture)
        return "CLOSED";
    std::ostringstream out = classicStream();
    // The default float format drops a trailing zero: 28 gives f/2.8, 40 gives f/4.
    out << (tStop ? "T" : "f/") << static_cast<float>(aperture) / 10.0f;
    return out.str();
}

std::string MetadataFormatter::format_focus_distance(bool imperial, unsigned int millimetres)
{
    std::ostringstream out = classicStream();
    if (imperial) {
        if (millimetres >= kImperialInfinity)
            return "inf";
        // Rounded to whole inches before the split, so that the rest stays below 12: 1800 mm is
        // 70.87 inches, rounded to 71, which gives 5'11".
        const auto inches =
            static_cast<unsigned int>(std::roundf(static_cast<float>(millimetres) * 0.03937f));
        const unsigned int feet = inches / 12;
        const unsigned int rest = inches - 12 * feet;
        if (inches < 12)
            out << inches << '"';
        else if (rest == 0)
            out << feet << '\'';
        else
            out << feet << '\'' << rest << '"';
        return out.str();
    }
    if (millimetres >= kMetricInfinity)
        return "inf";
    if (millimetres < 1000) {
        // Integer division cuts the millimetres off instead of rounding: 999 gives 99cm, and a
        // value below 10 gives 0cm.
        out << millimetres / 10 << "cm";
    } else {
        // Fixed notation keeps the decimal of whole metres: 2000 gives 2.0m.
        out.setf(std::ios::fixed, std::ios::floatfield);
        out.precision(1);
        out << static_cast<double>(millimetres) / 1000.0 << "m";
    }
    return out.str();
}

std::string MetadataFormatter::format_focal_length(unsigned int millimetres)
{
    std::ostringstream out = classicStream();
    out << millimetres << "mm";
    return out.str();
}
