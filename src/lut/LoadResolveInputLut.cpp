#include "imaging/core/DemosaicCache.h"
#include "lut/LUTLoader.h"
#include "lut/LutFileSupport.h"

#include <string_view>

namespace LUTLoader {

namespace {

// The first three fields of a line split at every space and every comma, each a number in full.
bool readFields(const std::string& text, float rgb[3])
{
    std::string_view line(text);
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
    return support::loadRgbLines(entry.get(), pool, path, &readFields);
}

} // namespace LUTLoader
