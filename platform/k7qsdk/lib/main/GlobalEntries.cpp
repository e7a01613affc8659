// GlobalApi: LUT files and the sidecar path rule.
#include "ClipHandle.h"
#include "FrameDecode.h"
#include "LibraryState.h"
#include "OutputTransformLut.h"
#include "decode/sdk/k7qsdk_abi.h"
#include "k7q/CubeLut.h"

#include <new>
#include <string>

extern "C" {

void* K7Q_HAA(const char* path, const char* base)
{
    if (!path || !*path)
        return nullptr;
    std::string full = path;
    if (full[0] != '/' && base && *base)
        full = std::string(base) + "/" + full;
    std::string error;
    const k7q::CubeLut* lut = k7qlib::LibraryState::instance().luts().load(full, error);
    if (!lut)
        k7qlib::LibraryState::instance().trace("[K7Q] LUT not loaded: %s\n", error.c_str());
    return const_cast<k7q::CubeLut*>(lut);
}

// Handles are shared by look copies, so unloading only forgets the caller's pointer; the memory goes
// when the library is finalised.
void K7Q_HAC(void** lut)
{
    if (lut)
        *lut = nullptr;
}

const char* K7Q_HAB(void* lut)
{
    if (!lut || !k7qlib::LibraryState::instance().luts().contains(lut))
        return nullptr;
    return static_cast<const k7q::CubeLut*>(lut)->path().c_str();
}

int K7Q_HAD(void* lut)
{
    if (!lut || !k7qlib::LibraryState::instance().luts().contains(lut))
        return 0;
    return static_cast<const k7q::CubeLut*>(lut)->edge();
}

// The last argument of both is the HDR peak in nits (0: the record's default).
int K7Q_HAE(const char* path, int edge, K7QSDK::ImageColorSpace colourSpace, K7QSDK::ImageGammaCurve gamma,
            K7QSDK::ToneMap toneMap, K7QSDK::RollOff rollOff, unsigned int peakNits)
{
    if (!path || !*path || !k7qlib::OutputTransformLut::validEdge(edge))
        return K7QSDK::CreateInvalidParameter;
    try {
        const k7q::DevelopSettings s = k7qlib::outputTransformSettings(colourSpace, gamma, toneMap, rollOff,
                                                                       peakNits, k7qlib::noteUnknownSetting);
        std::string error;
        if (!k7qlib::OutputTransformLut::save(s, edge, path, error)) {
            k7qlib::LibraryState::instance().trace("[K7Q] output LUT not written: %s\n", error.c_str());
            return K7QSDK::CreateFailedToWriteDestination;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        return K7QSDK::CreateOutOfMemory;
    } catch (...) {
        return K7QSDK::CreateUnknownError;
    }
}

// The 3D table takes LogM4P ZWG directly, so the 1D shaper (length1d entries of `count` interleaved
// channels: 0 or 1 for one, or 3) is the identity.
bool K7Q_HAF(float* lut3d, int edge, float* lut1d, int length1d, int count,
             K7QSDK::ImageColorSpace colourSpace, K7QSDK::ImageGammaCurve gamma, K7QSDK::ToneMap toneMap,
             K7QSDK::RollOff rollOff, unsigned int peakNits)
{
    if (!lut3d || !k7qlib::OutputTransformLut::validEdge(edge))
        return false;
    const int channels = count <= 1 ? 1 : count;
    if (lut1d && (length1d < 2 || (channels != 1 && channels != 3)))
        return false;
    try {
        const k7q::DevelopSettings s = k7qlib::outputTransformSettings(colourSpace, gamma, toneMap, rollOff,
                                                                       peakNits, k7qlib::noteUnknownSetting);
        k7qlib::OutputTransformLut::sample(s, edge, lut3d);
    } catch (...) {
        return false;
    }
    if (lut1d)
        for (int i = 0; i < length1d; ++i)
            for (int c = 0; c < channels; ++c)
                lut1d[i * channels + c] = float(i) / float(length1d - 1);
    return true;
}

bool K7Q_HAG(const char* clipPath, K7QSDK::IStringTransfer* out)
{
    if (!clipPath || !out)
        return false;
    out->Store(k7qlib::sidecarPathOf(clipPath).c_str());
    return true;
}

int K7Q_HAH(void)
{
    return K7QSDK::DecodeUnsupported;
}

int K7Q_HAI(void)
{
    return K7QSDK::DecodeUnsupported;
}

} // extern "C"
