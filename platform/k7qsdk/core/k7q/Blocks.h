// The blocks of a K7Q segment file: parsed views of their fixed fields. All numbers on disk are
// big-endian; every Z2-family block starts on a 4096-byte boundary.
#pragma once

#include "k7q/MetadataSet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace k7q {

enum class Cfa : uint8_t
{
    RGGB = 0,
    GRBG = 1,
    GBRG = 2,
    BGGR = 3,
    Mono = 4,
};

enum class Codec : uint16_t
{
    Plain = 0,
    R1 = 1,
};

using Uuid = std::array<uint8_t, 16>;

constexpr size_t kCommonHeaderSize = 64;
constexpr size_t kFileHeaderSize = 4096;
constexpr size_t kFileHeaderTablesOffset = 68;
constexpr size_t kHeaderMetadataLimit = 3072; // count field included, so a footer stays one block
constexpr size_t kImageNumberOffset = 72;     // the frame's number in the recording, 1-based
constexpr size_t kImageItemsOffset = 94;
constexpr size_t kImagePayloadOffset = 1024; // what writers use
constexpr size_t kImageItemsLimit = kImagePayloadOffset - kImageItemsOffset;
constexpr size_t kAudioDataOffset = 128;
constexpr size_t kAuxDataOffset = 128;
constexpr size_t kIndexEntriesOffset = 68;
constexpr size_t kFooterFixedSize = 80;
constexpr uint32_t kDroppedFlag = 0x80000000u;
constexpr uint32_t kDroppedStubWord = 0x80000040u; // dropped flag + length 64
constexpr int kMaxImageTracks = 2;
constexpr int kMaxAuxTracks = 6;

struct ImageTrackInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fpsNumerator = 24;
    uint32_t fpsDenominator = 1;
    uint8_t bitDepth = 16;
    uint8_t cfa = 0;
    uint8_t codec = 1;
    uint8_t flags = 0; // bit 0: the X (extra-exposure) track
};

struct AudioTrackInfo
{
    uint32_t sampleRate = 48000;
    uint16_t channels = 2;
    uint8_t bitsPerSample = 24;
    uint8_t bytesPerSample = 4;
    uint32_t channelMask = 3;
    uint32_t nominalSamplesPerBlock = 2000;
};

struct AuxTrackInfo
{
    uint32_t kind = 1; // 1: IMU
    uint32_t recordSize = 32;
    uint32_t rateHz = 0;
};

struct CommonHeader
{
    uint32_t length = 0; // low 31 bits of bytes 0-3
    bool dropped = false;
    std::array<char, 4> tag{};
    Uuid clipUuid{};
    Uuid fileUuid{};
    uint16_t fileNumber = 0;
    uint64_t captureTimeUs = 0;

    bool tagIs(const char* three) const
    {
        return tag[0] == three[0] && tag[1] == three[1] && tag[2] == three[2];
    }
};

struct FileHeader
{
    CommonHeader common;
    uint8_t layoutVersion = 1;
    std::vector<ImageTrackInfo> imageTracks;
    std::vector<AudioTrackInfo> audioTracks;
    std::vector<AuxTrackInfo> auxTracks;
    size_t metadataOffset = 0; // block offset of the area's count field
    MetadataSet items;
    // The area does not parse: `items` holds those before the fault, at this block offset.
    bool itemsDamaged = false;
    size_t itemsFaultOffset = 0;
};

struct ImageBlockHeader
{
    CommonHeader common;
    uint8_t track = 1; // 1 or 2
    uint64_t cameraFrameCounter = 0;
    uint64_t frameNumber = 0; // 1-based across the clip
    uint32_t payloadOffset = 0;
    uint32_t payloadLength = 0;
    uint16_t codec = 0;
    uint8_t bitDepth = 16;
    uint8_t cfa = 0;
    uint16_t sliceRows = 16;
    MetadataSet items;
    // The item list does not parse: `items` holds those before the fault, at this block offset.
    bool itemsDamaged = false;
    size_t itemsFaultOffset = 0;
};

struct AudioBlockHeader
{
    CommonHeader common;
    uint64_t cameraSampleCounter = 0;
    uint64_t blockNumber = 0;
    uint32_t sampleRate = 0;
    uint8_t channels = 0;
    uint8_t bitsPerSample = 24;
    uint8_t bytesPerSample = 4;
    uint8_t format = 1;
    uint32_t sampleFrames = 0;
};

struct AuxBlockHeader
{
    CommonHeader common;
    uint8_t track = 1; // 1 to 6
    uint64_t blockNumber = 0;
    uint32_t kind = 1;
    uint32_t recordSize = 32;
    uint32_t count = 0;
};

struct IndexEntry
{
    uint32_t offset4k = 0; // block offset >> 12, RTS not counted
    uint32_t a = 0;        // image: block length; audio/aux: block bytes 0-3
    uint32_t b = 0;        // image: flags (bit 0 still-frame marker)
    bool dropped() const { return (offset4k & kDroppedFlag) != 0; }
};

constexpr uint32_t kIndexFlagStillMarker = 1;

struct IndexBlock
{
    char kind = 'I'; // 'I' image, 'A' audio, 'X' aux
    uint8_t track = 1;
    uint8_t valuesPerEntry = 2;
    std::vector<IndexEntry> entries;
};

struct FooterImageEntry
{
    uint8_t track = 1;
    uint32_t indexOffset4k = 0;
    uint32_t maxBlockLength = 0;
    uint32_t framesInSegment = 0;
    uint64_t framesInClip = 0;
};

struct FooterAudioEntry
{
    uint32_t indexOffset4k = 0;
    uint32_t maxBlockLength = 0;
    uint32_t blocksInSegment = 0;
    uint64_t blocksInClip = 0;
    uint64_t unitsInSegment = 0;
    uint64_t unitsInClip = 0;
};

struct Footer
{
    CommonHeader common;
    char kind = 'B';       // 'F' more follow, 'B' only segment, 'C' last of several
    uint64_t fileSize = 0; // without the RTS block
    std::array<uint8_t, 4> trackCounts{};
    std::vector<FooterImageEntry> imageEntries;
    std::optional<FooterAudioEntry> audioEntry;
    std::vector<FooterImageEntry> auxEntries; // same 24-byte shape
    MetadataSet items;
};

// Each parser checks sizes and the "Z2" mark and answers false on anything malformed; never reads past
// `size`. A header's or image block's item list that does not parse leaves the block readable and is
// flagged (`itemsDamaged`) for the caller to judge; a footer's copy of the header's items is not judged.
bool parseCommonHeader(const uint8_t* data, size_t size, CommonHeader& out);
bool parseFileHeader(const uint8_t* data, size_t size, FileHeader& out);
bool parseImageBlockHeader(const uint8_t* data, size_t size, ImageBlockHeader& out);
bool parseAudioBlockHeader(const uint8_t* data, size_t size, AudioBlockHeader& out);
bool parseAuxBlockHeader(const uint8_t* data, size_t size, AuxBlockHeader& out);
bool parseIndexBlock(const uint8_t* data, size_t size, IndexBlock& out);
bool parseFooter(const uint8_t* data, size_t size, Footer& out);

// Block length of bytes 0-3 without the dropped bit.
inline uint32_t blockLengthWord(uint32_t word)
{
    return word & ~kDroppedFlag;
}

} // namespace k7q
