/*
 * Names, parses, packs and converts colour spaces. Lookups by enumerator name scan the name
 * tables, display labels go through fixed comparisons, and a source and destination pair travels
 * as one 32-bit code that getSrcColorSpace and getDstColorSpace take apart again. The pixel
 * conversions work in place on three floats: the CIELAB pair passes through linear light, while
 * the YCbCr pair works directly on the encoded values. The BGR variants swap the outer channels
 * around the RGB versions.
 */
#include "imaging/core/ColorSpace.h"

#include "core/Logger.h"
#include "imaging/core/GamutMatrices.h"
#include "imaging/core/PixelType.h"
#include "imaging/core/TransferCurves.h"
#include "imaging/core/TransferFormulas.h"

#include <cmath>
#include <cstring>

namespace pixel {

namespace {

// Highest enumerator values, the inclusive end of the scan in enumByName; an enumerator added past
// them is not found by name until they grow.
constexpr int kLastGamut = 12;
constexpr int kLastGamma = 16;
constexpr float kSixteenOver116 = 0.13793103f;

// Tries the values from 1 up to and including last and returns the first whose name matches
// exactly, case included. Value 0 stands both for no match and for a null name, but only the null
// name is logged.
template <typename Enum>
Enum enumByName(const char* name, const char* (*nameOf)(Enum), int last, const char* caller)
{
    if (!name) {
        Logger::Instance().log(Logger::LevelError, "%s: a null colour-space name was refused", caller);
        return Enum(0);
    }
    for (int value = 1; value <= last; ++value) {
        const char* candidate = nameOf(Enum(value));
        if (candidate && std::strcmp(candidate, name) == 0)
            return Enum(value);
    }
    return Enum(0);
}

// Cube root above 0.008856 and a straight line below, which keeps the slope finite near black: 0
// gives 0.137931 and 1 gives 1.
float labF(float t)
{
    return t > 0.008856f ? std::pow(t, 0.33333334f) : 7.787f * t + kSixteenOver116;
}

float labFInverse(float f)
{
    const float cube = f * f * f;
    // Testing the cube keeps the threshold at the same 0.008856 as in labF: f = 0.5 gives 0.125,
    // while f = 0.137931 has the cube 0.0026 and takes the line back to 0.
    return cube > 0.008856f ? cube : (f - kSixteenOver116) / 7.787f;
}

void swapFirstAndThird(float* v)
{
    const float first = v[0];
    v[0] = v[2];
    v[2] = first;
}

} // namespace

// The underscore appears only between two named parts: the Rec. 709 gamut with the sRGB curve
// gives "gmtREC709_gamSRGB", and a space with neither part named gives an empty string.
std::string ColorSpace::name() const
{
    std::string text;
    if (const char* gamutName = gamut_name(gamut))
        text = std::string("gmt") + gamutName;
    if (const char* gammaName = gamma_name(gamma)) {
        if (!text.empty())
            text += "_";
        text += std::string("gam") + gammaName;
    }
    return text;
}

ColorSpaceGamut gamut_enum(const char* name)
{
    return enumByName<ColorSpaceGamut>(name, &gamut_name, kLastGamut, "pixel::gamut_enum");
}

ColorSpaceGamma gamma_enum(const char* name)
{
    return enumByName<ColorSpaceGamma>(name, &gamma_name, kLastGamma, "pixel::gamma_enum");
}

// Labels must match exactly and are not the table names that gamut_enum takes: "XYZ" is accepted
// here, "XYZE" is not.
ColorSpaceGamut getGamut(const std::string& label)
{
    if (label == "REC 709")
        return ColorSpaceGamut::REC709;
    if (label == "P3" || label == "DCI-P3")
        return ColorSpaceGamut::DCI_P3;
    if (label == "sRGB")
        return ColorSpaceGamut::SRGB;
    if (label == "Adobe 1998")
        return ColorSpaceGamut::ADOBE1998;
    if (label == "XYZ")
        return ColorSpaceGamut::XYZE;
    return ColorSpaceGamut::NONE;
}

ColorSpaceGamma getGamma(const std::string& label)
{
    if (label == "2.2" || label == "Gamma 2.2")
        return ColorSpaceGamma::GAMMA22;
    // The standard's curve, with its linear foot: no pure power.
    if (label == "sRGB")
        return ColorSpaceGamma::SRGB;
    if (label == "2.6" || label == "Gamma 2.6")
        return ColorSpaceGamma::GAMMA26;
    if (label == "ZarnLog")
        return ColorSpaceGamma::ZARNLOG;
    if (label == "REC 709")
        return ColorSpaceGamma::REC709;
    if (label == "Linear")
        return ColorSpaceGamma::LINEAR;
    return ColorSpaceGamma::NONE;
}

std::uint32_t colorSpaceConversionCode(ColorSpaceGamut srcGamut, ColorSpaceGamma srcGamma,
                                       ColorSpaceGamut dstGamut, ColorSpaceGamma dstGamma)
{
    // Zero means nothing to convert, so equal spaces cannot be read back from their code: both
    // sides come out as NONE.
    if (srcGamut == dstGamut && srcGamma == dstGamma)
        return 0;
    // One byte per field, lowest first: sRGB gamut (3) and curve (4) to Rec. 709 gamut (4) and
    // linear (1) gives 0x01040403.
    return (std::uint32_t(srcGamut) & 0xFF) | ((std::uint32_t(srcGamma) & 0xFF) << 8) |
           ((std::uint32_t(dstGamut) & 0xFF) << 16) | ((std::uint32_t(dstGamma) & 0xFF) << 24);
}

std::uint32_t colorSpaceConversionCode(const ColorSpace& src, const ColorSpace& dst)
{
    return colorSpaceConversionCode(src.gamut, src.gamma, dst.gamut, dst.gamma);
}

bool isConversionSupported(const ColorSpace& src, const ColorSpace& dst)
{
    if (src == dst)
        return true;
    if (src.gamut == dst.gamut)
        return colorspace::gammaConversion(src.gamma, dst.gamma).supported;
    // The matrix values are discarded; only the return value counts, and it is asked for last,
    // once both curves are known to exist.
    float matrix[16];
    return colorspace::gammaConversion(src.gamma, ColorSpaceGamma::LINEAR).supported &&
           colorspace::gammaConversion(ColorSpaceGamma::LINEAR, dst.gamma).supported &&
           colorspace::getColorSpaceConversionMatrix(matrix, src.gamut, dst.gamut, 1.0f);
}

ColorSpace displayColorSpace()
{
    return ColorSpace{ColorSpaceGamut::REC709, ColorSpaceGamma::REC709};
}

// Both parts must be NONE for the fallback; a target with just a gamut or just a curve is returned
// as it is.
ColorSpace targetOrDisplay(const ColorSpace& target)
{
    return target.gamut == ColorSpaceGamut::NONE && target.gamma == ColorSpaceGamma::NONE
               ? displayColorSpace()
               : target;
}

ColorSpace getSrcColorSpace(std::uint32_t code)
{
    return ColorSpace{ColorSpaceGamut(code & 0xFF), ColorSpaceGamma((code >> 8) & 0xFF)};
}

ColorSpace getDstColorSpace(std::uint32_t code)
{
    return ColorSpace{ColorSpaceGamut((code >> 16) & 0xFF), ColorSpaceGamma((code >> 24) & 0xFF)};
}

// The curve of the conversion tables, unclamped: the CIELAB and YCbCr paths carry values outside 0..1.
float SRGBToLinearChannel(float x)
{
    return colorspace::formulas::tcDecodeSRGB(x);
}

float LinearToSRGBChannel(float x)
{
    return colorspace::formulas::tcEncodeSRGB(x);
}

void SRGBToLinear(float* rgb)
{
    for (int c = 0; c < 3; ++c)
        rgb[c] = SRGBToLinearChannel(rgb[c]);
}

void LinearToSRGB(float* rgb)
{
    for (int c = 0; c < 3; ++c)
        rgb[c] = LinearToSRGBChannel(rgb[c]);
}

// Stores a shifted form of CIELAB, not the usual scale: lightness runs from 0 at black to about
// 0.862 at white, and a neutral colour has about 0.5 in the other two channels. LABToSRGB undoes
// exactly these offsets and factors, so the two must change together.
void SRGBToLAB(float* rgb)
{
    SRGBToLinear(rgb);
    const float r = rgb[0], g = rgb[1], b = rgb[2];
    // Dividing by the D65 white brings X and Z of white to about 1 like Y, so fx, fy and fz agree
    // for greys.
    const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    const float fx = labF(x), fy = labF(y), fz = labF(z);
    rgb[0] = fy - kSixteenOver116;
    rgb[1] = (fx - fy) * 0.5f + 0.5f;
    rgb[2] = (fy - fz) / 2.2f + 0.5f;
}

void LABToSRGB(float* lab)
{
    // fy comes first because the other two channels are stored as differences from it.
    const float fy = lab[0] + kSixteenOver116;
    const float fx = (lab[1] - 0.5f) * 2.0f + fy;
    const float fz = fy - (lab[2] - 0.5f) * 2.2f;
    const float x = labFInverse(fx) * 0.95047f;
    const float y = labFInverse(fy);
    const float z = labFInverse(fz) * 1.08883f;
    lab[0] = 3.2406f * x - 1.5372f * y - 0.4986f * z;
    lab[1] = -0.9689f * x + 1.8758f * y + 0.0415f * z;
    lab[2] = 0.0557f * x - 0.2040f * y + 1.0570f * z;
    LinearToSRGB(lab);
}

// Uses the Rec. 601 weights at full range. The chroma weights sum to zero, so a grey gives 0.5 in
// both; pure red gives 0.299, 0.331264 and 1.
void SRGBToYCbCr(float* rgb)
{
    const float r = rgb[0], g = rgb[1], b = rgb[2];
    rgb[0] = 0.299f * r + 0.587f * g + 0.114f * b;
    rgb[1] = -0.168736f * r - 0.331264f * g + 0.5f * b + 0.5f;
    rgb[2] = 0.5f * r - 0.418688f * g - 0.081312f * b + 0.5f;
}

void YCbCrToSRGB(float* ycbcr)
{
    const float y = ycbcr[0], cb = ycbcr[1] - 0.5f, cr = ycbcr[2] - 0.5f;
    ycbcr[0] = y + 1.402f * cr;
    ycbcr[1] = y - 0.34414f * cb - 0.71414f * cr;
    ycbcr[2] = y + 1.772f * cb;
}

void SBGRToLAB(float* bgr)
{
    // The swap comes first because SRGBToLAB reads red from element 0; on the way back it comes
    // last.
    swapFirstAndThird(bgr);
    SRGBToLAB(bgr);
}

void LABToSBGR(float* lab)
{
    LABToSRGB(lab);
    swapFirstAndThird(lab);
}

void SBGRToYCbCr(float* bgr)
{
    swapFirstAndThird(bgr);
    SRGBToYCbCr(bgr);
}

void YCbCrToSBGR(float* ycbcr)
{
    YCbCrToSRGB(ycbcr);
    swapFirstAndThird(ycbcr);
}

// The exponent is 1 / 1.5; x must not be negative, since pow then gives NaN.
float gamma_correct_1p5(float x)
{
    return std::pow(x, 0.6666667f);
}

void setPixelIndexes(std::uint32_t pixelType, int& r, int& g, int& b, int& a)
{
    const bool blueFirst =
        pixelType == ZarnImageProcessing::PixelType_BGR8 || pixelType == ZarnImageProcessing::PixelType_BRA8;
    r = blueFirst ? 2 : 0;
    g = 1;
    b = blueFirst ? 0 : 2;
    a = 3;
}

template <> const char* type_name<float>()
{
    return "float";
}
template <> const char* type_name<Imath::half>()
{
    return "half";
}
template <> const char* type_name<unsigned char>()
{
    return "unsigned char";
}
template <> const char* type_name<unsigned short>()
{
    return "unsigned short";
}
template <> const char* type_name<unsigned int>()
{
    return "unsigned int";
}
template <> const char* type_suffix<float>()
{
    return "float";
}
template <> const char* type_suffix<Imath::half>()
{
    return "half";
}
// The space becomes an underscore, so the suffix can form part of an identifier.
template <> const char* type_suffix<unsigned char>()
{
    return "unsigned_char";
}
template <> const char* type_suffix<unsigned short>()
{
    return "unsigned_short";
}
template <> const char* type_suffix<unsigned int>()
{
    return "unsigned_int";
}

} // namespace pixel
