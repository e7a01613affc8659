// Feeds arbitrary bytes to the memory bundle reader; what it accepts must serialise and read back alike.
#include "project/ProjectMemoryBundle.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QByteArray const bytes(reinterpret_cast<char const*>(data), int(size));
    ZarnProject::ProjectMemoryBundle bundle;
    if (!bundle.loadFromString(bytes))
        return 0;
    ZarnProject::ProjectMemoryBundle again;
    if (!again.loadFromString(bundle.toString()) || again.files() != bundle.files())
        std::abort();
    return 0;
}
