#include "imaging/core/DemosaicCache.h"
#include "lut/LUTLoader.h"
#include "lut/LutFileSupport.h"

#include <sstream>

namespace LUTLoader {

// Entries are stored raw: entry i stands for input i / (N - 1).
LUTLoaderError Load1DCUBELut(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> entry,
                             ZarnImageProcessing::CpuMemoryPool* pool, std::string path)
{
    support::LutTextLines lines;
    if (!entry || !lines.open(path))
        return LUTLoaderErrorCouldNotLoad;
    bool sized = false;
    int index = 0;
    std::string line;
    while (lines.next(line)) {
        support::LineStream in(line);
        std::string word;
        in >> word;
        if (word == "LUT_1D_SIZE") {
            long long size = 0;
            in >> size;
            if (size < 1 || size > support::kMax1DEntries)
                return LUTLoaderErrorInvalidLUTSize;
            if (!support::takeTable(*entry, pool, static_cast<int>(size)))
                return LUTLoaderErrorCouldNotLoad;
            sized = true;
            index = 0;
            continue;
        }
        if (word == "LUT_1D_INPUT_RANGE" || word == "TITLE")
            continue;
        // The table stands for inputs 0 to 1; another domain would be applied to the wrong inputs.
        if (word == "DOMAIN_MIN" || word == "DOMAIN_MAX") {
            const float expected = word == "DOMAIN_MIN" ? 0.0f : 1.0f;
            float bound[3];
            if (!support::readNumber(in, bound[0]) || !support::readNumber(in, bound[1]) ||
                !support::readNumber(in, bound[2]) || bound[0] != expected || bound[1] != expected ||
                bound[2] != expected)
                return LUTLoaderErrorInvalidFile;
            continue;
        }
        support::LineStream data(line);
        float rgb[3];
        if (!support::readNumber(data, rgb[0]) || !support::readNumber(data, rgb[1]) ||
            !support::readNumber(data, rgb[2]))
            return LUTLoaderErrorInvalidFile;
        if (!sized)
            return LUTLoaderErrorInvalidLUTSize;
        if (index >= entry->entryCount)
            break;
        const int n = entry->entryCount;
        for (int c = 0; c < 3; ++c)
            entry->table.get()[c * n + index] = rgb[c];
        ++index;
    }
    if (!sized)
        return LUTLoaderErrorInvalidLUTSize;
    // A short table would leave entries that the file never gave.
    return index < entry->entryCount ? LUTLoaderErrorInvalidFile : LUTLoaderErrorNone;
}

} // namespace LUTLoader
