#include "imaging/core/DemosaicCache.h"
#include "lut/LUTLoader.h"
#include "lut/LutFileSupport.h"

#include <string_view>

namespace LUTLoader {

namespace {

// The first three fields of a line split at every space and every comma, each a number in full.
bool readFields(std::string_view line, float rgb[3])
{
    for (int field = 0; field < 3; ++field) {
        const std::size_t end = line.find_first_of(" ,");
        if (!support::parseFullNumber(line.substr(0, end), rgb[field]))
            return false;
        if (end == std::string_view::npos) {
            if (field < 2)
                return false;
            break;
        }
        line.remove_prefix(end + 1);
    }
    return true;
}

} // namespace

// One line per entry, R G B divided by N; the count of lines is the size.
LUTLoaderError LoadResolveInputLut(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> entry,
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
        float rgb[3];
        if (!readFields(line, rgb))
            return LUTLoaderErrorInvalidFile;
        for (int c = 0; c < 3; ++c)
            table[c * n + i] = rgb[c] / static_cast<float>(n);
    }
    return LUTLoaderErrorNone;
}

} // namespace LUTLoader
