/*
 * Finds a metadata item in a raw header block by computing where the metadata area starts for that
 * block type and searching from there to the block's end.
 */
#include "camera/stream/K7QSink.h"

#include "k7q/MetadataSet.h"

namespace K7QStreamServer {

namespace {
constexpr unsigned long kShortestHeaderBlock = 68;
constexpr unsigned long kImageMetadataArea = 94;
constexpr unsigned long kFileHeaderTables = 68;
} // namespace

K7QSink::~K7QSink()
{
    abortCallback.clear();
}

unsigned long K7QSink::getMetadataOffset(MetadataTag tag, const char* block, unsigned long length,
                                         BlockType type) const
{
    if (!block || length < kShortestHeaderBlock)
        return 0;
    // One image and two audio tracks put a file header's area at 68 + 24 + 40 = 132.
    unsigned long area = 0;
    if (type == ImageHeader)
        area = kImageMetadataArea;
    else if (type == FileHeader)
        area =
            kFileHeaderTables + 24ul * trackCounts.image + 20ul * trackCounts.audio + 16ul * trackCounts.aux;
    else
        return 0;
    if (area >= length)
        return 0;
    const size_t found =
        k7q::findItemDataOffset(reinterpret_cast<const uint8_t*>(block) + area, length - area, uint16_t(tag));
    // The search counts from the area's start; its 0 must stay 0 and not become the area's offset.
    return found ? area + found : 0;
}

} // namespace K7QStreamServer
