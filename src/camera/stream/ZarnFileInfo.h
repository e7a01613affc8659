// The record of one open clip segment: its counters, names, file handle and the areas in which its index
// blocks and footer are built. Allocated whole when the segment opens, so no block allocates.
#pragma once

#include <boost/random/mersenne_twister.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace K7QStreamServer {

using UuidGenerator = boost::uuids::basic_random_generator<boost::mt19937>;

constexpr unsigned kMaxImageTracks = 2;
constexpr unsigned kMaxAudioTracks = 1;
constexpr unsigned kMaxAuxTracks = 6;
constexpr size_t kHeaderCopySize = 4096;
constexpr size_t kIndexAreaSize = 1024 * 1024;
constexpr size_t kFooterAreaSize = 1024 * 1024;
constexpr uint32_t kIndexHeadSize = 68;
constexpr uint32_t kImageIndexEntrySize = 12;
constexpr uint32_t kBlockIndexEntrySize = 8;

// Rounds up to the 4096-byte block size of every stored block.
constexpr uint64_t padTo4096(uint64_t n)
{
    return n % 4096 ? n + (4096 - n % 4096) : n;
}

struct ZarnFileInfo
{
    explicit ZarnFileInfo(UuidGenerator& generator);
    ZarnFileInfo(const ZarnFileInfo&) = delete;
    ZarnFileInfo& operator=(const ZarnFileInfo&) = delete;

    uint64_t getCalculatedFooterSize() const;
    uint64_t getCalculatedFileSize() const;
    bool hasAudioTrack() const { return headerCopy[65] == 1; }

    uint32_t imageTracks = 0;
    uint32_t auxTracks = 0;
    uint64_t dataSize = 0;
    uint32_t imageIndexSize[kMaxImageTracks] = {};
    uint64_t imageIndexOffset[kMaxImageTracks] = {};
    uint32_t audioIndexSize = 0;
    uint64_t audioIndexOffset = 0;
    uint32_t auxIndexSize[kMaxAuxTracks] = {};
    uint64_t auxIndexOffset[kMaxAuxTracks] = {};
    uint32_t framesInSegment[kMaxImageTracks] = {};
    uint32_t framesWritten = 0;
    uint32_t audioBlocksInSegment = 0;
    uint32_t auxBlocksInSegment[kMaxAuxTracks] = {};
    uint64_t audioUnitsInSegment = 0;
    bool closed = false;
    std::string fileName;
    std::string tempFolder;
    std::string clipFolder;
    FILE* file = nullptr;
    std::array<uint8_t, kHeaderCopySize> headerCopy{};
    // Index areas: image tracks, then audio, then auxiliary tracks; the footer's area after them.
    std::unique_ptr<uint8_t[]> blockAreas;
    uint8_t* imageIndexBlock[kMaxImageTracks] = {};
    uint8_t* audioIndexBlock = nullptr;
    uint8_t* auxIndexBlock[kMaxAuxTracks] = {};
    uint8_t* footerBlock = nullptr;
    uint64_t footerSize = 0;
    bool auxIndexWritten = false;
    bool imageIndexWritten = false;
    bool audioIndexWritten = false;
    boost::uuids::uuid fileUuid{};
};

} // namespace K7QStreamServer
