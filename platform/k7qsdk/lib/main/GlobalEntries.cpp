// GlobalApi: LUT files and the sidecar path rule.
#include "ClipHandle.h"
#include "LibraryState.h"
#include "decode/sdk/k7qsdk_abi.h"
#include "k7q/CubeLut.h"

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

// The output-transform LUT writers come with the colour tools.
int K7Q_HAE(const char*, int, K7QSDK::ImageColorSpace, K7QSDK::ImageGammaCurve, K7QSDK::ToneMap,
            K7QSDK::RollOff, unsigned int)
{
    return K7QSDK::DecodeUnsupported;
}

bool K7Q_HAF(float*, int, float*, int, int, K7QSDK::ImageColorSpace, K7QSDK::ImageGammaCurve, K7QSDK::ToneMap,
             K7QSDK::RollOff, unsigned int)
{
    return false;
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
