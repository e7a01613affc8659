/*
 * Builds the row-major float matrices that carry linear RGB between gamuts and Rec. 709 RGB to and
 * from YCbCr. The gamut route takes an XYZ-to-RGB matrix and white point for the source, inverts
 * the matrix, adapts the white in Bradford cone space and multiplies by the destination's matrix.
 * The YCbCr route joins fixed coefficient tables with offsets sized by the code maximum, and
 * getColorSpaceConversionMatrix chooses between the routes. Matrices act on column vectors, so the
 * rightmost factor of a product applies first. The functions share only constants, and those
 * returning bool leave the output matrix unwritten when they return false.
 */
#include "imaging/core/GamutMatrices.h"

#include <cmath>
#include <cstring>

namespace colorspace {

using pixel::ColorSpaceGamut;

namespace {

const float kBradford[9] = {0.8951f, 0.2664f, -0.1614f, -0.7502f, 1.7135f,
                            0.0367f, 0.0389f, -0.0685f, 1.0296f};
// Rounded inverse of kBradford. The two are used as a pair, so equal source and destination whites
// give the identity only to within rounding.
const float kBradfordInverse[9] = {0.9869929f, -0.1470543f, 0.1599627f, 0.4323053f, 0.5183603f,
                                   0.0492912f, -0.0085287f, 0.0400428f, 0.9684867f};
// The response to WhitePointD65() worked out in advance: its XYZ is about (0.9505, 1, 1.0889), and
// the first row of kBradford gives 0.8508 + 0.2664 - 0.1758 = 0.9414. It has to follow any edit of
// kBradford or of that white point, or D65 sources would pick up a tint.
const XYZ_colour kBradfordD65{0.94139594f, 1.0404363f, 1.089621f};

const float kSRGB[9] = {3.24071f, -1.5372f, -0.4986f, -0.9689f, 1.87599f,
                        0.0415f,  0.0557f,  -0.204f,  1.05707f};
const float kAdobe1998[9] = {2.04159f, -0.56501f, -0.34473f, -0.96924f, 1.87597f,
                             0.04156f, 0.01344f,  -0.11836f, 1.01517f};

// Rows Y, Cb, Cr; columns R, G, B.
const float kYCbCrFullRange[9] = {0.212598f, 0.715201f, 0.072201f,  -0.117187f, -0.394228f,
                                  0.511415f, 0.511415f, -0.464521f, -0.046895f};
// The luma row sums to 0.858824, which is 219/255, and each chroma row sums to about 0, so greys
// carry no chroma before the offsets are added.
const float kYCbCrLimited[9] = {0.18258432f, 0.6142314f,  0.06200785f,  -0.10064314f, -0.33857256f,
                                0.43921572f, 0.43921572f, -0.39894122f, -0.040274516f};
// Rows R, G, B; columns Y, Cb, Cr. Must stay the inverse of kYCbCrLimited for a round trip to
// hold.
const float kYCbCrLimitedInverse[9] = {1.1643836f,  2.3771865e-06f, 1.792746f,  1.1643836f,   -0.21325156f,
                                       -0.5329055f, 1.1643836f,     2.1123998f, 8.498155e-07f};
const float kYCbCrFullRangeInverse[9] = {1.0000015f,  1.8477328e-06f, 1.5396535f, 0.9999995f,   -0.18314575f,
                                         -0.4576718f, 1.0000001f,     1.8141804f, 6.692576e-07f};

// Takes RGB in 0..1 to 8-bit steps without offsets: the luma row sums to 219, and chroma reaches
// 112 either side of 0.
const float kStudioRange709[9] = {46.559f, 156.629f, 15.812f,  -25.664f, -86.336f,
                                  112.0f,  112.0f,   -101.73f, -10.27f};

// Bounds of the linear range that ZarnGamutEncodeMatrix4x4 maps to 0..1. Matrices already used to
// encode data depend on them, so a decoder needs the same pair.
constexpr float kNegExtent = -0.570182f;
constexpr float kPosExtent = 1.622866f;
// Smallest cone response allowed. Responses become divisors in adaptationFromResponses, so the
// floor has to stay above zero.
constexpr float kAdaptationFloor = 0.0001f;

XYZ_colour bradfordResponse(XYZ_colour white)
{
    XYZ_colour response = matrixMultiply1x3_3x3(white, kBradford);
    XYZClampBottom(response, kAdaptationFloor);
    return response;
}

// B^-1 * diag(Ld / Ls) * B for two cone responses already clamped.
void adaptationFromResponses(float* out, XYZ_colour ls, XYZ_colour ld)
{
    // The source response is the divisor: a channel the source white excites less than the
    // destination white is raised, and the reverse is lowered.
    const float diagonal[9] = {ld.X / ls.X, 0.0f, 0.0f, 0.0f, ld.Y / ls.Y, 0.0f, 0.0f, 0.0f, ld.Z / ls.Z};
    float scaled[9];
    matrixMultiply3x3(scaled, diagonal, kBradford);
    matrixMultiply3x3(out, kBradfordInverse, scaled);
}

// C = destination * A * source^-1 for a source gamut of the table and a fixed destination.
bool conversionToFixedDestination(float* out, ColorSpaceGamut from, const float* destination,
                                  XYZ_colour destinationResponse)
{
    float sourceMatrix[9];
    xy_colour sourceWhite;
    if (!outputMatrixAndWhitePoint(sourceMatrix, sourceWhite, from))
        return false;
    float sourceToXYZ[9];
    matrixInverse3x3(sourceToXYZ, sourceMatrix);
    float adaptation[9];
    // The gamut matrices are relative to their own white points, so the adaptation goes between
    // the two XYZ steps. Without it, source white would not come out as equal R, G and B in a
    // destination with another white.
    adaptationFromResponses(adaptation, bradfordResponse(XYZfrom_xyColour(sourceWhite)), destinationResponse);
    float adapted[9];
    matrixMultiply3x3(adapted, adaptation, sourceToXYZ);
    matrixMultiply3x3(out, destination, adapted);
    return true;
}

// The offsets go in the last column, so they are added to a column vector whose fourth component
// is 1.
void translation4x4(float* out, float tx, float ty, float tz)
{
    IdentityMatrix4x4(out);
    out[3] = tx;
    out[7] = ty;
    out[11] = tz;
}

// The YCbCr scale: 1 for 8-bit data, 256 for 16-bit, the 16-bit offsets over 65535 for float data.
float yCbCrScale(float codeMaximum)
{
    // An exact comparison: float data is recognised only by a code maximum of exactly 1. Other
    // values go through the formula, so 1023 gives 4.
    if (codeMaximum == 1.0f)
        return 0.0039063096f;
    return (codeMaximum + 1.0f) / 256.0f;
}

// Centre of the chroma codes: 128 for a maximum of 255, 32768 for 65535. The float value is
// 32768/65535, so it matches the 16-bit centre and not exactly one half.
float fullRangeChromaOffset(float codeMaximum)
{
    if (codeMaximum == 1.0f)
        return 0.5000076f;
    return 128.0f * yCbCrScale(codeMaximum);
}

} // namespace

xy_colour WhitePointE()
{
    return {0.33333f, 0.33333f};
}
xy_colour WhitePointD50()
{
    return {0.34567f, 0.3585f};
}
xy_colour WhitePointD55()
{
    return {0.33242f, 0.34743f};
}
xy_colour WhitePointD60()
{
    return {0.32168f, 0.33767f};
}
xy_colour WhitePointD65()
{
    return {0.312713f, 0.329016f};
}
xy_colour WhitePointCameraRGB()
{
    return {0.33333f, 0.33333f};
}
xy_colour WhitePointP3()
{
    return {0.314f, 0.351f};
}
xy_colour WhitePointAces()
{
    return {0.32168f, 0.33767f};
}

XYZ_colour XYZfrom_xyColour(xy_colour colour)
{
    // A chromaticity with y of 0 has no finite XYZ at Y = 1; black is returned instead of dividing
    // by zero.
    if (colour.y == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    return {colour.x / colour.y, 1.0f, (1.0f - colour.x - colour.y) / colour.y};
}

// Despite the order in the name, the colour is a column on the right: each result component is one
// matrix row times the colour.
XYZ_colour matrixMultiply1x3_3x3(XYZ_colour c, const float* m)
{
    return {m[0] * c.X + m[1] * c.Y + m[2] * c.Z, m[3] * c.X + m[4] * c.Y + m[5] * c.Z,
            m[6] * c.X + m[7] * c.Y + m[8] * c.Z};
}

void XYZClampBottom(XYZ_colour& c, float floor)
{
    if (c.X < floor)
        c.X = floor;
    if (c.Y < floor)
        c.Y = floor;
    if (c.Z < floor)
        c.Z = floor;
}

// The output is written while both inputs are still being read, so it must not overlap either of
// them. The same holds for matrixMultiply4x4.
void matrixMultiply3x3(float* out, const float* a, const float* b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[3 * r + c] = a[3 * r] * b[c] + a[3 * r + 1] * b[3 + c] + a[3 * r + 2] * b[6 + c];
}

void matrixMultiply4x4(float* out, const float* a, const float* b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * r + c] = a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] +
                             a[4 * r + 3] * b[12 + c];
}

// Multiplies left to right, list[0] * list[1] * ..., and leaves the output untouched when n is
// below 1. The output must not be one of the listed matrices.
void matrixMultiplyMany(float* out, const float* const* list, int n)
{
    if (n < 1)
        return;
    if (n == 1) {
        copyMatrix3x3(list[0], out);
        return;
    }
    float scratch[2][9];
    const float* product = list[0];
    for (int i = 1; i < n; ++i) {
        // The two scratch matrices alternate, so a product is never written over its own left
        // factor. For n = 4 the targets are scratch[1], scratch[0], then out.
        float* target = i == n - 1 ? out : scratch[i % 2];
        matrixMultiply3x3(target, product, list[i]);
        product = target;
    }
}

float matrixDeterminant3x3(const float* m)
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

void matrixInverse3x3(float* out, const float* in)
{
    const float det = matrixDeterminant3x3(in);
    // A nearly singular matrix yields the identity, with no signal to the caller. The limit is
    // absolute, so uniformly small matrices fall under it too: 0.05 times the identity has
    // determinant 0.000125.
    if (std::fabs(det) < 0.0005f) {
        IdentityMatrix(out);
        return;
    }
    // The whole adjugate is formed before anything is written, so the input and output may be the
    // same array.
    const float adjugate[9] = {
        in[4] * in[8] - in[5] * in[7], in[2] * in[7] - in[1] * in[8], in[1] * in[5] - in[2] * in[4],
        in[5] * in[6] - in[3] * in[8], in[0] * in[8] - in[2] * in[6], in[2] * in[3] - in[0] * in[5],
        in[3] * in[7] - in[4] * in[6], in[1] * in[6] - in[0] * in[7], in[0] * in[4] - in[1] * in[3]};
    for (int i = 0; i < 9; ++i)
        out[i] = adjugate[i] / det;
}

// Source and destination must not overlap: the wider rows would overwrite source elements not yet
// read.
void matrixPromote3x3to4x4(const float* source, float* destination)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            destination[4 * r + c] = source[3 * r + c];
        destination[4 * r + 3] = 0.0f;
    }
    destination[12] = destination[13] = destination[14] = 0.0f;
    destination[15] = 1.0f;
}

void copyMatrix3x3(const float* source, float* destination)
{
    std::memcpy(destination, source, 9 * sizeof(float));
}

void copyMatrix4x4(const float* source, float* destination)
{
    std::memcpy(destination, source, 16 * sizeof(float));
}

void IdentityMatrix(float* out)
{
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    copyMatrix3x3(identity, out);
}

void IdentityMatrix4x4(float* out)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    copyMatrix4x4(identity, out);
}

void XYZtoRGBfromPrimaries_xy(float* out, xy_colour red, xy_colour green, xy_colour blue, xy_colour white)
{
    const XYZ_colour r = XYZfrom_xyColour(red);
    const XYZ_colour g = XYZfrom_xyColour(green);
    const XYZ_colour b = XYZfrom_xyColour(blue);
    const float primaries[9] = {r.X, g.X, b.X, r.Y, g.Y, b.Y, r.Z, g.Z, b.Z};
    float primariesInverse[9];
    matrixInverse3x3(primariesInverse, primaries);
    // Solves for how much of each primary adds up to the white at Y = 1. Scaling the columns by
    // these amounts makes RGB (1, 1, 1) land exactly on white, up to rounding.
    const XYZ_colour s = matrixMultiply1x3_3x3(XYZfrom_xyColour(white), primariesInverse);
    const float rgbToXYZ[9] = {primaries[0] * s.X, primaries[1] * s.Y, primaries[2] * s.Z,
                               primaries[3] * s.X, primaries[4] * s.Y, primaries[5] * s.Z,
                               primaries[6] * s.X, primaries[7] * s.Y, primaries[8] * s.Z};
    matrixInverse3x3(out, rgbToXYZ);
}

void XYZto709(float* out)
{
    XYZtoRGBfromPrimaries_xy(out, {0.64f, 0.33f}, {0.30f, 0.60f}, {0.15f, 0.06f}, WhitePointD65());
}

void XYZtoP3(float* out)
{
    XYZtoRGBfromPrimaries_xy(out, {0.68f, 0.32f}, {0.265f, 0.69f}, {0.15f, 0.06f}, WhitePointP3());
}

void XYZtoSorvelPureD65(float* out)
{
    XYZtoRGBfromPrimaries_xy(out, {0.7133f, 0.28345f}, {0.1805f, 0.7874f}, {0.1342f, 0.0426f},
                             WhitePointD65());
}

void XYZtoZarnGamut(float* out)
{
    XYZtoRGBfromPrimaries_xy(out, {0.710f, 0.290f}, {0.170f, 0.800f}, {0.100f, 0.010f}, WhitePointD65());
}

void XYZtoAcesAP0(float* out)
{
    XYZtoRGBfromPrimaries_xy(out, {0.7347f, 0.2653f}, {0.0f, 1.0f}, {0.0001f, -0.077f}, WhitePointAces());
}

// Copied from constants, while XYZto709 derives its matrix from chromaticities; the two are close
// but not bit for bit equal.
void XYZtosRGB(float* out)
{
    copyMatrix3x3(kSRGB, out);
}

void XYZtoAdobe1998(float* out)
{
    copyMatrix3x3(kAdobe1998, out);
}

void whiteBalanceMatrixFromXYZ(float* out, XYZ_colour sourceWhite, XYZ_colour destinationWhite)
{
    adaptationFromResponses(out, bradfordResponse(sourceWhite), bradfordResponse(destinationWhite));
}

bool outputMatrixAndWhitePoint(float* out, xy_colour& white, ColorSpaceGamut gamut)
{
    switch (gamut) {
    case ColorSpaceGamut::XYZE:
        IdentityMatrix(out);
        white = WhitePointE();
        return true;
    case ColorSpaceGamut::ADOBE1998:
        XYZtoAdobe1998(out);
        white = WhitePointD65();
        return true;
    case ColorSpaceGamut::SRGB:
        XYZtosRGB(out);
        white = WhitePointD65();
        return true;
    case ColorSpaceGamut::REC709:
        XYZto709(out);
        white = WhitePointD65();
        return true;
    case ColorSpaceGamut::DCI_P3:
        XYZtoP3(out);
        white = WhitePointP3();
        return true;
    case ColorSpaceGamut::SORVEL:
        XYZtoSorvelPureD65(out);
        white = WhitePointD65();
        return true;
    case ColorSpaceGamut::ZARNGAMUT:
        XYZtoZarnGamut(out);
        white = WhitePointD65();
        return true;
    case ColorSpaceGamut::ACES_AP0:
        XYZtoAcesAP0(out);
        white = WhitePointAces();
        return true;
    // YCBCR and YCBCRFR end up here, since they are encodings of RGB with no XYZ matrix of their
    // own. Neither output is touched.
    default:
        return false;
    }
}

bool inputMatrixAndWhitePoint(float* out, xy_colour& white, ColorSpaceGamut gamut)
{
    float scratch[9];
    if (!outputMatrixAndWhitePoint(scratch, white, gamut))
        return false;
    matrixInverse3x3(out, scratch);
    return true;
}

bool EncoderMatrixFromInputColourSpace(float* out, ColorSpaceGamut from, ColorSpaceGamut to)
{
    float destination[9];
    xy_colour destinationWhite;
    float sourceCheck[9];
    xy_colour sourceWhite;
    // Both gamuts are checked before any result is written, which is why the return value of the
    // conversion below needs no test.
    if (!outputMatrixAndWhitePoint(sourceCheck, sourceWhite, from) ||
        !outputMatrixAndWhitePoint(destination, destinationWhite, to))
        return false;
    float conversion[9];
    conversionToFixedDestination(conversion, from, destination,
                                 bradfordResponse(XYZfrom_xyColour(destinationWhite)));
    matrixPromote3x3to4x4(conversion, out);
    return true;
}

bool colourSpaceConversionMatrixToREC709(float* out, ColorSpaceGamut from)
{
    float destination[9];
    XYZto709(destination);
    return conversionToFixedDestination(out, from, destination, kBradfordD65);
}

// The destination is the kSRGB matrix, not the one from XYZtoZarnGamut. Colours outside those
// primaries give components below 0 or above 1, which the range encoding then makes room for.
bool colourSpaceConversionMatrixToZARNGAMUT(float* out, ColorSpaceGamut from)
{
    return conversionToFixedDestination(out, from, kSRGB, kBradfordD65);
}

// Promotes the kSRGB conversion with no offset column. The unnamed parameter is ignored, because a
// purely linear matrix is the same for every code maximum.
bool REC709EncoderMatrixFromInputColourSpace(float* out, ColorSpaceGamut from, float)
{
    float conversion[9];
    if (!colourSpaceConversionMatrixToZARNGAMUT(conversion, from))
        return false;
    matrixPromote3x3to4x4(conversion, out);
    return true;
}

void ZarnGamutEncodeMatrix4x4(float* out, float codeMaximum)
{
    float translate[16];
    translation4x4(translate, -kNegExtent, -kNegExtent, -kNegExtent);
    const float k = 1.0f / (kPosExtent - kNegExtent);
    const float scale[16] = {k, 0, 0, 0, 0, k, 0, 0, 0, 0, k, 0, 0, 0, 0, 1};
    // Shifts first, then scales. In unit terms -0.570182 becomes 0, 0 becomes about 0.26, 1 about
    // 0.716 and 1.622866 becomes 1.
    matrixMultiply4x4(out, scale, translate);
    // The offset for codes is the unit one times the code maximum, as the OpenCL twin scales it.
    for (int row = 0; row < 3; ++row)
        out[4 * row + 3] *= codeMaximum;
}

bool ZARNGamutEncoderMatrixFromInputColourSpace(float* out, ColorSpaceGamut from, float codeMaximum)
{
    // The range encoding takes linear light of another gamut; the wide gamut needs none to itself.
    float conversion[9];
    if (from == ColorSpaceGamut::ZARNGAMUT || !colourSpaceConversionMatrixToZARNGAMUT(conversion, from))
        return false;
    float conversion4[16];
    matrixPromote3x3to4x4(conversion, conversion4);
    float encode[16];
    ZarnGamutEncodeMatrix4x4(encode, codeMaximum);
    // Conversion runs first, encoding second. With a code maximum of 65535, a converted 0 is
    // stored as about 17039 and a converted 65535 as about 46922.
    matrixMultiply4x4(out, encode, conversion4);
    return true;
}

bool ZARNGamutEncoderMatrixFromInputColourSpace_16(float* out, ColorSpaceGamut from)
{
    return ZARNGamutEncoderMatrixFromInputColourSpace(out, from, 65535.0f);
}

void matrixREC709toYCbCr(float* out, float codeMaximum)
{
    const float s = yCbCrScale(codeMaximum);
    float offsets[16];
    translation4x4(offsets, 16.0f * s, 128.0f * s, 128.0f * s);
    float coefficients[16];
    matrixPromote3x3to4x4(kYCbCrLimited, coefficients);
    // Coefficients first, then offsets. For 8-bit white, luma is 255 * 0.858824 + 16 = 235 and
    // both chroma values are 128.
    matrixMultiply4x4(out, offsets, coefficients);
}

void matrixYCbCrtoREC709(float* out, float codeMaximum)
{
    const float s = yCbCrScale(codeMaximum);
    float offsets[16];
    translation4x4(offsets, -16.0f * s, -128.0f * s, -128.0f * s);
    float coefficients[16];
    matrixPromote3x3to4x4(kYCbCrLimitedInverse, coefficients);
    // The offsets come off before the coefficients apply, the reverse of matrixREC709toYCbCr: luma
    // 235 gives (235 - 16) * 1.1643836 = 255.
    matrixMultiply4x4(out, coefficients, offsets);
}

void matrixREC709toYCbCrFR(float* out, float codeMaximum)
{
    const float a = fullRangeChromaOffset(codeMaximum);
    float offsets[16];
    // Full-range luma starts at 0, so only the two chroma rows are shifted.
    translation4x4(offsets, 0.0f, a, a);
    float coefficients[16];
    matrixPromote3x3to4x4(kYCbCrFullRange, coefficients);
    matrixMultiply4x4(out, offsets, coefficients);
}

void matrixYCbCrFRtoREC709(float* out, float codeMaximum)
{
    const float a = fullRangeChromaOffset(codeMaximum);
    float offsets[16];
    translation4x4(offsets, 0.0f, -a, -a);
    float coefficients[16];
    matrixPromote3x3to4x4(kYCbCrFullRangeInverse, coefficients);
    matrixMultiply4x4(out, coefficients, offsets);
}

// Writes nine values, not sixteen, and leaves adding the luma and chroma offsets to the caller.
void sourceREC709Matrixeq26p6(float* out, float scale)
{
    for (int i = 0; i < 9; ++i)
        out[i] = scale * kStudioRange709[i];
}

// Writes a 4x4 matrix. The scale is the code maximum of the data (255, 65535, or 1 for float), not
// a gain. YCbCr pairs only with REC709; other combinations with it return false through the gamut
// lookups.
bool getColorSpaceConversionMatrix(float* out, ColorSpaceGamut from, ColorSpaceGamut to, float scale)
{
    if (from == ColorSpaceGamut::REC709 && to == ColorSpaceGamut::YCBCR) {
        matrixREC709toYCbCr(out, scale);
        return true;
    }
    if (from == ColorSpaceGamut::YCBCR && to == ColorSpaceGamut::REC709) {
        matrixYCbCrtoREC709(out, scale);
        return true;
    }
    if (from == ColorSpaceGamut::REC709 && to == ColorSpaceGamut::YCBCRFR) {
        matrixREC709toYCbCrFR(out, scale);
        return true;
    }
    if (from == ColorSpaceGamut::YCBCRFR && to == ColorSpaceGamut::REC709) {
        matrixYCbCrFRtoREC709(out, scale);
        return true;
    }
    // Has to come before the general case, which would accept this destination but return a plain
    // conversion without the range encoding.
    if (to == ColorSpaceGamut::ZARNGAMUT)
        return ZARNGamutEncoderMatrixFromInputColourSpace(out, from, scale);
    return EncoderMatrixFromInputColourSpace(out, from, to);
}

} // namespace colorspace
