// Feeds arbitrary bytes to the CDL reader as a ".cdl" or ".ccc" file (the first byte picks), then reads
// every correction it kept.
#include "FuzzInputFile.h"

#include "imaging/core/DemosaicCache.h"
#include "lut/LUTLoader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::string const path = fuzzing::temporaryPath((data[0] & 1) ? "grade.ccc" : "grade.cdl");
    if (!fuzzing::writeFile(path, data + 1, size - 1))
        return 0;
    boost::shared_ptr<ZarnImageProcessing::CDLCacheStore> store;
    if (LUTLoader::loadCDL(store, path) != LUTLoader::LUTLoaderErrorNone)
        return 0;
    if (!store || !store->loaded)
        std::abort(); // success must hand over a loaded store
    double sum = 0;
    for (auto const& [id, correction] : store->corrections)
        sum += double(id.size()) + correction.saturation;
    (void)sum;
    return 0;
}
