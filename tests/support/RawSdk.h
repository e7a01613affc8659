#pragma once
// The raw-clip SDK, started once per test process from the folder K7QSDKPATH names.

#include "decode/sdk/Sdk.h"

#include <cstdlib>

namespace pellix::test {

inline bool rawSdkReady()
{
    static int const code = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    return code == 0;
}

} // namespace pellix::test
