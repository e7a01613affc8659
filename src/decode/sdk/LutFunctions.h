// The library's 3D LUT, output-transform LUT and sidecar-path functions.
#pragma once

#include "decode/sdk/k7qsdk_abi.h"

#include <string>

namespace K7QSDK {

// A handle for the LUT file, or null; base is a folder relative paths start from (callers pass null).
void* Load3DLut(char const* path, char const* base);
// Releases the handle and clears the caller's pointer; a second call is harmless.
void Unload3DLut(void** lut);
char const* Get3DLutPath(void* lut);
int Get3DLutEdgeLength(void* lut);

// Writes a .cube file of the output transform over the wide-gamut log encoding; 5 for a null path.
int SaveZWGLogM4PToOutputTransform3DLut(char const* path, int edge, ImageColorSpace colorSpace,
                                        ImageGammaCurve gamma, ToneMap toneMap, RollOff rollOff,
                                        unsigned int peakNits);
// Fills an edge³ RGB table; false for a null buffer.
bool CreateZWGLogM4PToOutputTransform3DLut(float* lut3d, int edge, ImageColorSpace colorSpace,
                                           ImageGammaCurve gamma, ToneMap toneMap, RollOff rollOff,
                                           unsigned int flags);
bool CreateZWGLogM4PToOutputTransformLuts(float* lut3d, int edge, float* lut1d, int length1d, int count,
                                          ImageColorSpace colorSpace, ImageGammaCurve gamma, ToneMap toneMap,
                                          RollOff rollOff, unsigned int flags);

// The metadata sidecar path the library expects for a clip.
std::string ExpectedVmkPath(char const* clipPath);

} // namespace K7QSDK
