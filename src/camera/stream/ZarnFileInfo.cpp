/*
 * Lays out the memory in which a clip segment's index blocks and footer are built, and works out
 * the file's size once those still outstanding are added.
 */
#include "camera/stream/ZarnFileInfo.h"

namespace K7QStreamServer {

ZarnFileInfo::ZarnFileInfo(UuidGenerator& generator)
    : blockAreas(new uint8_t[(kMaxImageTracks + kMaxAudioTracks + kMaxAuxTracks) * kIndexAreaSize +
                             kFooterAreaSize]()),
      fileUuid(generator())
{
    // Cuts the one zeroed buffer in the order its size was added up: two image areas, one audio,
    // six auxiliary, then the footer.
    uint8_t* area = blockAreas.get();
    for (auto& block : imageIndexBlock) {
        block = area;
        area += kIndexAreaSize;
    }
    audioIndexBlock = area;
    area += kIndexAreaSize;
    for (auto& block : auxIndexBlock) {
        block = area;
        area += kIndexAreaSize;
    }
    footerBlock = area;
}

uint64_t ZarnFileInfo::getCalculatedFooterSize() const
{
    // Only index blocks not yet written count, each padded: 5000 bytes count as 8192.
    uint64_t size = 0;
    if (!imageIndexWritten)
        for (uint32_t t = 0; t < imageTracks && t < kMaxImageTracks; ++t)
            size += padTo4096(imageIndexSize[t]);
    if (hasAudioTrack() && !audioIndexWritten)
        size += padTo4096(audioIndexSize);
    if (!auxIndexWritten)
        for (uint32_t t = 0; t < auxTracks && t < kMaxAuxTracks; ++t)
            size += padTo4096(auxIndexSize[t]);
    return size + (footerSize ? footerSize : 4096);
}

uint64_t ZarnFileInfo::getCalculatedFileSize() const
{
    return dataSize + getCalculatedFooterSize();
}

} // namespace K7QStreamServer
