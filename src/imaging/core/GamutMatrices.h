#pragma once

#include "imaging/core/ColorSpaceEnums.h"

namespace colorspace {

struct xy_colour
{
    float x;
    float y;
};

struct XYZ_colour
{
    float X;
    float Y;
    float Z;
};

// Matrices are row-major and act on column vectors; a 4x4 colour matrix acts on [R, G, B, 1].
// Outputs of products must not alias their inputs.

// One 4x4 matrix for a pair of gamuts; scale is the largest code value (1 for float data). False, nothing
// written, when the pair is not supported.
bool getColorSpaceConversionMatrix(float* out, pixel::ColorSpaceGamut from, pixel::ColorSpaceGamut to,
                                   float scale);
bool EncoderMatrixFromInputColourSpace(float* out, pixel::ColorSpaceGamut from, pixel::ColorSpaceGamut to);
bool outputMatrixAndWhitePoint(float* out, xy_colour& white, pixel::ColorSpaceGamut gamut);
bool inputMatrixAndWhitePoint(float* out, xy_colour& white, pixel::ColorSpaceGamut gamut);
bool colourSpaceConversionMatrixToREC709(float* out, pixel::ColorSpaceGamut from);
bool colourSpaceConversionMatrixToZARNGAMUT(float* out, pixel::ColorSpaceGamut from);
bool REC709EncoderMatrixFromInputColourSpace(float* out, pixel::ColorSpaceGamut from, float scale);
void ZarnGamutEncodeMatrix4x4(float* out, float codeMaximum);
bool ZARNGamutEncoderMatrixFromInputColourSpace(float* out, pixel::ColorSpaceGamut from, float codeMaximum);
bool ZARNGamutEncoderMatrixFromInputColourSpace_16(float* out, pixel::ColorSpaceGamut from);

void matrixREC709toYCbCr(float* out, float codeMaximum);
void matrixYCbCrtoREC709(float* out, float codeMaximum);
void matrixREC709toYCbCrFR(float* out, float codeMaximum);
void matrixYCbCrFRtoREC709(float* out, float codeMaximum);
void sourceREC709Matrixeq26p6(float* out, float scale);

void XYZtoRGBfromPrimaries_xy(float* out, xy_colour red, xy_colour green, xy_colour blue, xy_colour white);
void XYZto709(float* out);
void XYZtoP3(float* out);
void XYZtoSorvelPureD65(float* out);
// The camera's wide gamut (ZWG primaries, D65 white).
void XYZtoZarnGamut(float* out);
// ACES 2065-1 (AP0 primaries, the ACES white).
void XYZtoAcesAP0(float* out);
void XYZtosRGB(float* out);
void XYZtoAdobe1998(float* out);
void whiteBalanceMatrixFromXYZ(float* out, XYZ_colour sourceWhite, XYZ_colour destinationWhite);

xy_colour WhitePointE();
xy_colour WhitePointD50();
xy_colour WhitePointD55();
xy_colour WhitePointD60();
xy_colour WhitePointD65();
xy_colour WhitePointCameraRGB();
xy_colour WhitePointP3();
xy_colour WhitePointAces();

XYZ_colour XYZfrom_xyColour(xy_colour colour);
XYZ_colour matrixMultiply1x3_3x3(XYZ_colour c, const float* m);
void XYZClampBottom(XYZ_colour& c, float floor);
void matrixMultiply3x3(float* out, const float* a, const float* b);
void matrixMultiply4x4(float* out, const float* a, const float* b);
// list[0] * list[1] * ... * list[n - 1]; n must be at least 1.
void matrixMultiplyMany(float* out, const float* const* list, int n);
// The identity when the determinant's magnitude is below 0.0005.
void matrixInverse3x3(float* out, const float* in);
float matrixDeterminant3x3(const float* m);
void matrixPromote3x3to4x4(const float* source, float* destination);
void copyMatrix3x3(const float* source, float* destination);
void copyMatrix4x4(const float* source, float* destination);
void IdentityMatrix(float* out);
void IdentityMatrix4x4(float* out);

} // namespace colorspace
