#include "imaging/core/DemosaicCache.h"
#include "lut/LUTLoader.h"
#include "lut/LutFileSupport.h"

#include <sstream>

namespace LUTLoader {

// One line per entry, R G B separated by white space, divided by N; the count of lines is the size.
LUTLoaderError LoadShake1DLut(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> entry,
                              ZarnImageProcessing::CpuMemoryPool* pool, std::string path)
{
    support::LutTextLines lines;
    if (!entry || !lines.open(path))
        return LUTLoaderErrorCouldNotLoad;
    int n = 0;
    if (const LUTLoaderError counted = support::countNumericLines(lines, n))
        return counted;
    if (!support::takeTable(*entry, pool, n))
        return LUTLoaderErrorCouldNotLoad;
    float* table = entry->table.get();
    std::string line;
    for (int i = 0; i < n && lines.next(line); ++i) {
        std::istringstream in(line);
        float rgb[3];
        if (!support::readNumber(in, rgb[0]) || !support::readNumber(in, rgb[1]) ||
            !support::readNumber(in, rgb[2]))
            return LUTLoaderErrorInvalidFile;
        for (int c = 0; c < 3; ++c)
            table[c * n + i] = rgb[c] / static_cast<float>(n);
    }
    return LUTLoaderErrorNone;
}

} // namespace LUTLoader
