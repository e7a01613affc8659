/*
 * Turns look enumeration values into display text by two kinds of table. Colour spaces and gamma
 * curves have gaps in their numbering, so their rows carry the value and are searched; the
 * enumerations without gaps index a plain array. Both lookUp() overloads fall back to the decimal
 * number, so an unlisted value still shows as something.
 */
#include "look/ClipLookTypeConversions.h"

#include <iterator>

namespace ClipLookTypeConversions {

namespace {

// The value is a plain int so that one row type serves both colour spaces and gamma curves.
struct Text
{
    int value;
    // Both texts must stay within Latin-1, since lookUp() converts them with fromLatin1().
    char const* longText;
    char const* shortText;
};

// Row order is free, but the first row with a matching value wins, so a value must not appear
// twice.
Text const ColorSpaceTexts[] = {
    {0, "Camera RGB", "RGB"},
    {1, "REC 709", "709"},
    {2, "ZarnSpace", "ZarnSpace"},
    {3, "ZARNcolor", "ZC"},
    {4, "sRGB", "sRGB"},
    {5, "Adobe 1998", "ADB1998"},
    {100, "No Matrix", "No Matrix"},
    {101, "ZARNcolor2", "ZC2"},
    {102, "ZARNcolor3", "ZC3"},
    {103, "BRONTALcolor", "BC"},
    {104, "ZARNcolor4", "ZC4"},
    {105, "BRONTALcolor2", "BC2"},
    {106, "REC 2020", "2020"},
    {1000, "Color Space Undefined", "Color Space Undefined"},
    {1001, "DCI-P3", "DCI-P3"},
    {1002, "XYZ", "XYZ"},
    {1003, "ZARNWideGamutRGB", "ZARNWideGamutRGB"},
    {1004, "ProPhoto", "ProPhoto"},
    {1005, "DCI-P3 D65", "DCI-P3 D65"},
};

// Numbers overlap with the table above: 101 is "Pass Through LUT" here but "ZARNcolor2" there, so
// a value has to be looked up in its own table.
Text const GammaTexts[] = {
    {0, "Linear", "Linear"},
    {1, "REC 709", "709"},
    {2, "ZarnSpace", "ZS"},
    {3, "ZarnLog", "ZLog"},
    {4, "PDLog 685", "PDLog 685"},
    {5, "PDLog 985", "PDLog 985"},
    {6, "Custom", "Custom"},
    {7, "ZARNgamma", "ZG"},
    {8, "sRGB", "sRGB"},
    {101, "Pass Through LUT", "Pass Through LUT"},
    {108, "ZARNlogFilm", "ZLF"},
    {110, "ZARNgamma2", "ZG2"},
    {111, "ZARNgamma3", "ZG3"},
    {112, "ZARNgamma4", "ZG4"},
    {1000, "Gamma Curve Undefined", "Gamma Curve Undefined"},
    {1001, "Gamma 2.2", "2.2"},
    {1002, "Gamma 2.6", "2.6"},
    {1003, "LOG", "LOG"},
    {1004, "HDR-2084", "HDR-2084"},
    {1005, "BT1886", "BT1886"},
    {1006, "LogM4R", "LogM4R"},
    {1007, "LogM4P", "LogM4P"},
    {1008, "Hybrid Log-Gamma", "Hybrid Log"},
};

// Texts of the enumerations that run 0, 1, 2, ...
char const* const DetailTexts[] = {"Low", "Medium", "High"};
// The position is the value, so an entry inserted in the middle would shift the texts of all later
// values.
char const* const OLPFCompensationTexts[] = {"Off", "Low", "Medium", "High"};
char const* const DenoiseTexts[] = {"Off", "Minimum", "Milder", "Mild", "Medium", "Strong", "Maximum"};
char const* const RollOffTexts[] = {"None", "Hard", "Medium", "Soft", "Very Soft"};
char const* const ToneMapTexts[] = {"Low Contrast", "Medium Contrast", "High Contrast", "None"};
char const* const FlashingPixelAdjustmentTexts[] = {"OFF", "Mild", "Medium", "Strong"};

// The array size is deduced, so a new row needs no count adjusted. For colour spaces, 106 gives
// "REC 2020" or, in short form, "2020"; 107 matches no row and gives "107".
template <std::size_t N> QString lookUp(Text const (&table)[N], int value, bool shortForm)
{
    for (Text const& text : table) {
        if (text.value == value)
            return QString::fromLatin1(shortForm ? text.shortText : text.longText);
    }
    return QString::number(value);
}

template <std::size_t N> QString lookUp(char const* const (&table)[N], int value)
{
    // Negative values are ruled out before the cast to an unsigned type. DetailTexts has N = 3: 2
    // gives "High", while 3 and -1 come back as numbers.
    if (value >= 0 && std::size_t(value) < N)
        return QString::fromLatin1(table[value]);
    return QString::number(value);
}

} // namespace

QString getColorSpaceText(ClipLookTypes::ColorSpaceType value)
{
    return lookUp(ColorSpaceTexts, value, false);
}

QString getColorSpaceTextShort(ClipLookTypes::ColorSpaceType value)
{
    return lookUp(ColorSpaceTexts, value, true);
}

QString getGammaSpaceText(ClipLookTypes::GammaCurveType value)
{
    return lookUp(GammaTexts, value, false);
}

QString getGammaSpaceTextShort(ClipLookTypes::GammaCurveType value)
{
    return lookUp(GammaTexts, value, true);
}

QString getDetailText(ClipLookTypes::DetailType value)
{
    return lookUp(DetailTexts, value);
}

QString getOLPFCompensationText(ClipLookTypes::OLPFCompensationType value)
{
    return lookUp(OLPFCompensationTexts, value);
}

QString getDenoiseText(ClipLookTypes::DenoiseType value)
{
    return lookUp(DenoiseTexts, value);
}

QString getRollOffText(ClipLookTypes::RollOffType value)
{
    return lookUp(RollOffTexts, value);
}

QString getToneMapText(ClipLookTypes::ToneMapType value)
{
    return lookUp(ToneMapTexts, value);
}

QString getFlashingPixelAdjustmentText(ClipLookTypes::FlashingPixelAdjustmentType value)
{
    return lookUp(FlashingPixelAdjustmentTexts, value);
}

QString getColorVersionText(ClipLookTypes::ColorVersionType value)
{
    // This bypasses lookUp() and its number fallback, so a new version 4 would read "Legacy" until
    // it is handled here.
    return value == ClipLookTypes::ColorVersionQlm2 ? QStringLiteral("QLM2") : QStringLiteral("Legacy");
}

} // namespace ClipLookTypeConversions
