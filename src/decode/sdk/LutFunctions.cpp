/*
 * Forwards the LUT and sidecar-path calls to entries of the global table, answering a fixed
 * fallback while the SDK is unbound. Some functions first turn away null arguments, so those never
 * reach the library. LUT handles come from Load3DLut and go back through Unload3DLut.
 */
#include "decode/sdk/LutFunctions.h"

#include "decode/sdk/DynamicApi.h"
#include "decode/sdk/Forward.h"
#include "decode/sdk/StringTransfer.h"

namespace K7QSDK {

namespace {

// Reads g_global on each call and keeps no entry, so these functions follow the SDK as it is bound
// and released.
template <class Entry> Entry globalEntry(Entry GlobalApi::*member)
{
    return entryOf(g_global, member);
}

} // namespace

void* Load3DLut(char const* path, char const* base)
{
    // The result type is spelled out because a bare nullptr would deduce as std::nullptr_t.
    return forwardOr<void*>(nullptr, globalEntry(&GlobalApi::HAA), path, base);
}

void Unload3DLut(void** lut)
{
    // Clearing the handle is left to the entry, which is why it gets the pointer's address; with
    // the SDK unbound, *lut keeps its value.
    if (lut && *lut)
        forwardVoid(globalEntry(&GlobalApi::HAC), lut);
}

char const* Get3DLutPath(void* lut)
{
    return forwardOr<char const*>(nullptr, globalEntry(&GlobalApi::HAB), lut);
}

int Get3DLutEdgeLength(void* lut)
{
    return forwardOr(0, globalEntry(&GlobalApi::HAD), lut);
}

int SaveZWGLogM4PToOutputTransform3DLut(char const* path, int edge, ImageColorSpace colorSpace,
                                        ImageGammaCurve gamma, ToneMap toneMap, RollOff rollOff,
                                        unsigned int peakNits)
{
    // Tested before the binding, so a null path answers 5 even while the SDK is unbound; a valid
    // path then answers DecodeUnsupported.
    if (!path)
        return 5;
    return forwardOr<int>(DecodeUnsupported, globalEntry(&GlobalApi::HAE), path, edge, colorSpace, gamma,
                          toneMap, rollOff, peakNits);
}

bool CreateZWGLogM4PToOutputTransform3DLut(float* lut3d, int edge, ImageColorSpace colorSpace,
                                           ImageGammaCurve gamma, ToneMap toneMap, RollOff rollOff,
                                           unsigned int flags)
{
    if (!lut3d)
        return false;
    // Shares HAF with the function below, passing a null 1D table with zero length and count. No
    // buffer size is passed, so the caller must provide the room: an edge of 33 needs 33 * 33 * 33
    // * 3 = 107811 floats.
    return forwardOr(false, globalEntry(&GlobalApi::HAF), lut3d, edge, static_cast<float*>(nullptr), 0, 0,
                     colorSpace, gamma, toneMap, rollOff, flags);
}

bool CreateZWGLogM4PToOutputTransformLuts(float* lut3d, int edge, float* lut1d, int length1d, int count,
                                          ImageColorSpace colorSpace, ImageGammaCurve gamma, ToneMap toneMap,
                                          RollOff rollOff, unsigned int flags)
{
    if (!lut3d || !lut1d)
        return false;
    return forwardOr(false, globalEntry(&GlobalApi::HAF), lut3d, edge, lut1d, length1d, count, colorSpace,
                     gamma, toneMap, rollOff, flags);
}

std::string ExpectedVmkPath(char const* clipPath)
{
    StringTransfer text;
    // The bool answer is dropped; the caller sees only the text left in the transfer.
    forwardOr(false, globalEntry(&GlobalApi::HAG), clipPath, &text);
    return text.Retrieve();
}

} // namespace K7QSDK
