// Feeds arbitrary bytes to the sidecar reader, as a project bundle or a damaged file would.
#include "sidecar/VmkClipRecord.h"
#include "sidecar/VmkLoader.h"

#include <boost/make_shared.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QByteArray const bytes(reinterpret_cast<char const*>(data), int(size));
    auto const clip = boost::make_shared<VmkClipRecord>(QStringLiteral("/nonexistent/A001.K7Q"));
    clip->setFrameCount(100);
    clip->setRawClip(true);
    // Every section is read: stills into a store, external audio into base audio.
    clip->setHasStillStore(true);
    clip->setHasBaseAudio(true);
    VmkLoader loader;
    loader.loadVmk(bytes, clip);
    return 0;
}
