#pragma once

#include "imaging/core/ColorSpaceEnums.h"

#include <Imath/half.h>

#include <cstdint>
#include <string>

namespace pixel {

// A colour space: a gamut and a transfer curve.
struct ColorSpace
{
    ColorSpaceGamut gamut = ColorSpaceGamut::NONE;
    ColorSpaceGamma gamma = ColorSpaceGamma::NONE;

    // "gmt<gamut>_gam<gamma>", leaving out parts without a name.
    std::string name() const;
    bool operator==(const ColorSpace& other) const { return gamut == other.gamut && gamma == other.gamma; }
    bool operator!=(const ColorSpace& other) const { return !(*this == other); }
};

// The inverse of gamut_name and gamma_name; NONE for an unknown or a null name (logged).
ColorSpaceGamut gamut_enum(const char* name);
ColorSpaceGamma gamma_enum(const char* name);
// Parse the display labels of the user interface.
ColorSpaceGamut getGamut(const std::string& label);
ColorSpaceGamma getGamma(const std::string& label);

// Bits 0-7 source gamut, 8-15 source gamma, 16-23 destination gamut, 24-31 destination gamma; 0 when
// both sides are equal.
std::uint32_t colorSpaceConversionCode(const ColorSpace& src, const ColorSpace& dst);
std::uint32_t colorSpaceConversionCode(ColorSpaceGamut srcGamut, ColorSpaceGamma srcGamma,
                                       ColorSpaceGamut dstGamut, ColorSpaceGamma dstGamma);
ColorSpace getSrcColorSpace(std::uint32_t code);
ColorSpace getDstColorSpace(std::uint32_t code);

// Whether frames convert from src to dst, the one rule of the CPU and OpenCL conversions: equal spaces pass
// unchanged; the same gamut needs the curve from one gamma to the other; different gamuts need the curve
// to linear light, the gamut matrix and the curve from linear light.
bool isConversionSupported(const ColorSpace& src, const ColorSpace& dst);

// The space of the display that thumbnails and the viewer show: Rec. 709 gamut and curve.
ColorSpace displayColorSpace();
// A request's target colour space, or the display's when the request names none.
ColorSpace targetOrDisplay(const ColorSpace& target);

float SRGBToLinearChannel(float x);
float LinearToSRGBChannel(float x);
void SRGBToLinear(float* rgb);
void LinearToSRGB(float* rgb);
void SRGBToLAB(float* rgb);
void LABToSRGB(float* lab);
void SRGBToYCbCr(float* rgb);
void YCbCrToSRGB(float* ycbcr);
void SBGRToLAB(float* bgr);
void LABToSBGR(float* lab);
void SBGRToYCbCr(float* bgr);
void YCbCrToSBGR(float* ycbcr);
float gamma_correct_1p5(float x);

// Channel order of interleaved pixel types: blue first for BGR8 and BRA8.
void setPixelIndexes(std::uint32_t pixelType, int& r, int& g, int& b, int& a);

// OpenCL C type names and the forms used in kernel and program names.
template <typename T> const char* type_name();
template <typename T> const char* type_suffix();

template <> const char* type_name<float>();
template <> const char* type_name<Imath::half>();
template <> const char* type_name<unsigned char>();
template <> const char* type_name<unsigned short>();
template <> const char* type_name<unsigned int>();
template <> const char* type_suffix<float>();
template <> const char* type_suffix<Imath::half>();
template <> const char* type_suffix<unsigned char>();
template <> const char* type_suffix<unsigned short>();
template <> const char* type_suffix<unsigned int>();

} // namespace pixel
