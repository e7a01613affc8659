// The colour maths of our decoder: the ZWG wide gamut, the LogM4P curve, white balance from kelvin and
// tint, target gamuts with Bradford adaptation, and the display transfer curves.
#pragma once

#include <array>

namespace k7q {

using Vec3 = std::array<float, 3>;

struct Mat3
{
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1}; // row-major, acts on column vectors

    static Mat3 diagonal(double a, double b, double c);
    Mat3 operator*(const Mat3& o) const;
    Vec3 apply(const Vec3& v) const;
    Mat3 inverse() const;
};

enum class Gamut
{
    ZWG,
    Rec709,
    AdobeRgb,
    AcesAp0,
    Rec2020,
    DciP3,
    ProPhoto,
    P3D65,
};

enum class Transfer
{
    Linear,
    Bt709,
    LogM4P,
    PrintingDensity685,
    PrintingDensity985,
    PrintingDensityCustom,
    Srgb,
    Pq,
    Bt1886,
    Hlg,
    Power22,
    Power26,
};

// The record's ColorSpace and GammaCurve numbers; `known` false for a number our tables do not list
// (the caller then uses the record's defaults, Rec.709 and BT.1886).
Gamut gamutOfColourSpace(int colourSpace, bool& known);
Transfer transferOfGammaCurve(int gammaCurve, bool& known);
// The log encodings (LogM4P and its variants, the printing-density curves): scene values for grading, not
// a display's signal.
bool isLogTransfer(Transfer t);

namespace colour {

Mat3 rgbToXyz(Gamut g);
// ZWG to `g`, with Bradford adaptation when the whites differ.
Mat3 zwgTo(Gamut g);
// Luma weights of ZWG (the Y row of its RGB-to-XYZ matrix).
Vec3 zwgLuma();

float logM4P(float x);
float logM4PInverse(float y);

// White balance of light of temperature `kelvin` and `tint` in ZWG, normalised to green = 1.
Vec3 whiteBalance(double kelvin, double tint);

struct PrintingDensity
{
    double black = 95;
    double white = 685;
    double gamma = 0.6;
};
float encode(Transfer t, float x, float peakNits, const PrintingDensity& custom);
// The linear value (1.0 is 100 nits) of an HDR-2084 display's peak, which its encoding clips at.
float pqWhiteOf(float peakNits);

} // namespace colour
} // namespace k7q
