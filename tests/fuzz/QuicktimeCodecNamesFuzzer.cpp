// The codec-code scan of QuickTime compression settings, over any bytes: it must stay inside them.
#include "export/writers/quicktime/QuicktimeUtils.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // An exact-size copy, so that any read past the end is caught.
    std::vector<std::uint8_t> const bytes(data, data + size);
    std::uint32_t code = 0;
    if (QuicktimeUtils::fourCCfromAtomContainer(bytes.empty() ? nullptr : bytes.data(), std::int32_t(size), code)) {
        char text[5];
        QuicktimeUtils::fourCCtoStr(code, text);
        (void)QuicktimeUtils::codecNameFromFourCC(text);
    }
    return 0;
}
