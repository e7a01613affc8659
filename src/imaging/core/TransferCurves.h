#pragma once

#include "imaging/core/ColorSpaceEnums.h"

#include <cstdint>

namespace colorspace {

// How a pair of curves converts a code normalised to 0..1: the target formula applied to the decoded
// source, both formulas of TransferFormulas (their names are those of the shared text). A supported pair
// without formulas is the identity. The CPU tables and the OpenCL curves both follow this table.
struct GammaConversion
{
    bool supported = false;
    float (*decode)(float) = nullptr;
    float (*target)(float) = nullptr;
    const char* decodeName = nullptr;
    const char* targetName = nullptr;

    bool identity() const { return supported && !decode; }
};

GammaConversion gammaConversion(pixel::ColorSpaceGamma source, pixel::ColorSpaceGamma destination);

// Fills 2^bits entries: entry i is the destination code of source code i. False, table untouched, for a
// pair without a generator and for bits outside 0 to 16 (entries above 65535 would not fit).
bool getGammaConversionLUT(std::uint16_t* table, pixel::ColorSpaceGamma source,
                           pixel::ColorSpaceGamma destination, int bits);

// The plain curves of floating-point samples, which may pass white or fall below black (scene light, colours
// of a wider gamut): the code of a light and the light of a code, each curve continued past 1 by its own
// formula and mirrored below 0. False for a curve that has no such form (the log and contrast curves).
bool carriesFloatSamples(pixel::ColorSpaceGamma gamma);
float lightOfCode(pixel::ColorSpaceGamma gamma, float code);
float codeOfLight(pixel::ColorSpaceGamma gamma, float light);

void LINEAR_LUT(std::uint16_t* table, int count);
void GAMMA_LUT(std::uint16_t* table, float power, int count);

void REC709ToLINEAR_LUT(std::uint16_t* table, int count);
void REC709ToGAMMA22_LUT(std::uint16_t* table, int count);
void LINEARToREC709_LUT(std::uint16_t* table, int count);
void GAMMA22ToREC709_LUT(std::uint16_t* table, int count);
void GAMMA26ToREC709_LUT(std::uint16_t* table, int count);

void LINEARToZARNLOG_LUT(std::uint16_t* table, int count);
void GAMMA22ToZARNLOG_LUT(std::uint16_t* table, int count);
void GAMMA26ToZARNLOG_LUT(std::uint16_t* table, int count);
void REC709ToZARNLOG_LUT(std::uint16_t* table, int count);
void ZARNLOGToLINEAR_LUT(std::uint16_t* table, int count);

void LINEARToZARNGAMUT_LUT(std::uint16_t* table, int count);
void GAMMA22ToZARNGAMUT_LUT(std::uint16_t* table, int count);
void GAMMA26ToZARNGAMUT_LUT(std::uint16_t* table, int count);
void REC709ToZARNGAMUT_LUT(std::uint16_t* table, int count);

void LINEARToHALFLOG_LUT(std::uint16_t* table, int count);
void GAMMA22ToHALFLOG_LUT(std::uint16_t* table, int count);
void GAMMA26ToHALFLOG_LUT(std::uint16_t* table, int count);
void REC709ToHALFLOG_LUT(std::uint16_t* table, int count);

void LINEARToLIMITEDCONTRAST_LUT(std::uint16_t* table, int count);
void GAMMA22ToLIMITEDCONTRAST_LUT(std::uint16_t* table, int count);
void GAMMA26ToLIMITEDCONTRAST_LUT(std::uint16_t* table, int count);
void REC709ToLIMITEDCONTRAST_LUT(std::uint16_t* table, int count);
void LINEARToLIMITEDCONTRAST3_LUT(std::uint16_t* table, int count);
void GAMMA22ToLIMITEDCONTRAST3_LUT(std::uint16_t* table, int count);
void GAMMA26ToLIMITEDCONTRAST3_LUT(std::uint16_t* table, int count);
void REC709ToLIMITEDCONTRAST3_LUT(std::uint16_t* table, int count);
void LINEARToLIMITEDCONTRAST4_LUT(std::uint16_t* table, int count);
void GAMMA22ToLIMITEDCONTRAST4_LUT(std::uint16_t* table, int count);
void GAMMA26ToLIMITEDCONTRAST4_LUT(std::uint16_t* table, int count);
void REC709ToLIMITEDCONTRAST4_LUT(std::uint16_t* table, int count);
void LINEARToLIMITEDCONTRAST5_LUT(std::uint16_t* table, int count);
void GAMMA22ToLIMITEDCONTRAST5_LUT(std::uint16_t* table, int count);
void GAMMA26ToLIMITEDCONTRAST5_LUT(std::uint16_t* table, int count);
void REC709ToLIMITEDCONTRAST5_LUT(std::uint16_t* table, int count);
void LINEARToLIMITEDCONTRAST6_LUT(std::uint16_t* table, int count);
void GAMMA22ToLIMITEDCONTRAST6_LUT(std::uint16_t* table, int count);
void GAMMA26ToLIMITEDCONTRAST6_LUT(std::uint16_t* table, int count);
void REC709ToLIMITEDCONTRAST6_LUT(std::uint16_t* table, int count);
void LINEARToBUMP_LUT(std::uint16_t* table, int count);
void GAMMA22ToBUMP_LUT(std::uint16_t* table, int count);
void GAMMA26ToBUMP_LUT(std::uint16_t* table, int count);
void REC709ToBUMP_LUT(std::uint16_t* table, int count);

float VQgammaFunction709(float x);
float VQgammaFunctionInverse709(float v);
float VQgammaFunctionZarnLog(float x, int flag, float b);
float VQgammaFunctionInverseZarnLog(float y, int flag, float b);
float VQgammaFunctionLinearToZarnLog(float x);
float VQgammaFunctionZarnLogToLinear(float y);
float VQgammaFunction709ToZarnLog(float v);
float VQgammaFunctionZarnLogTo709(float y);
float VQgammaFunction709ToHalfLog(float v);
float VQgammaFunctionHalfLogTo709(float y);
float gammaFunctionLogG_ZARNGamut1(float u);

float ZARNGamut1_negExtent();
float ZARNGamut1_posExtent();
float ZARNGamut1_negOutput();
float ZARNGamut1_posOutput();
float ZARNGamut1_InputRange();
float ZARNGamut1_OutputRange();

} // namespace colorspace
