#include "imaging/core/DemosaicCache.h"
#include "lut/LUTLoader.h"
#include "lut/LutFileSupport.h"

#include <sstream>

namespace LUTLoader {

namespace {

bool readSpaceSeparated(const std::string& line, float rgb[3])
{
    support::LineStream in(line);
    return support::readNumber(in, rgb[0]) && support::readNumber(in, rgb[1]) &&
           support::readNumber(in, rgb[2]);
}

} // namespace

// One line per entry, R G B separated by white space, divided by N; the count of lines is the size.
LUTLoaderError LoadShake1DLut(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> entry,
                              ZarnImageProcessing::CpuMemoryPool* pool, std::string path)
{
    return support::loadRgbLines(entry.get(), pool, path, &readSpaceSeparated);
}

} // namespace LUTLoader
