// Feeds arbitrary bytes to the LUT loaders as a file whose suffix the first byte picks, through the
// entries the effect graphs call: the 1D loader (which reads by suffix) and the 3D loader.
#include "FuzzInputFile.h"

#include "imaging/core/Context.h"
#include "lut/LUTLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

char const* const kSuffixes[] = {".cube", ".3dl",   ".csp",   ".itx",  ".lut", ".ilut",
                                 ".txt",  ".spi1d", ".spi3d", ".CUBE", ".Txt"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // One context for the run; every input gets a path of its own, so no cached table answers for it (the
    // cache keeps only its newest entries).
    static ZarnImageProcessing::Context context{0};
    static unsigned long count = 0;
    std::string const path =
        fuzzing::temporaryPath("lut" + std::to_string(count++) + kSuffixes[data[0] % std::size(kSuffixes)]);
    if (!fuzzing::writeFile(path, data + 2, size - 2))
        return 0;

    boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> table;
    LUTLoader::load1DLUT(table, &context, path);
    // A small lattice keeps the sampling cheap; the reader parses the whole file either way.
    unsigned long const edge = 2 + data[1] % 7;
    LUTLoader::load3DLUT(&context, path, edge, (data[1] & 0x80) != 0);
    std::remove(path.c_str());
    return 0;
}
