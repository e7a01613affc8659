// The clip writer: records one clip from the camera stream as numbered K7Q segment files. Runs on the
// stream's receive thread; every block goes as a pooled copy to the clip write queue.
#pragma once

#include "camera/stream/K7QFileWriteJob.h"
#include "camera/stream/K7QSink.h"
#include "camera/stream/ZarnFileInfo.h"
#include "imaging/core/JobQueue.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/uuid/uuid.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace ZarnImageProcessing {
class CpuMemoryPool;
}

namespace K7QStreamServer {

class K7QFilenameProvider;
class RTSData;

using K7QFileWriteQueue = ZarnImageProcessing::JobQueue<boost::shared_ptr<K7QFileWriteJob>>;

uint64_t swap_uint64_t(uint64_t value);

class K7QFile : public K7QSink
{
public:
    static constexpr uint64_t kRotationSize = 4190109696ull;
    static constexpr uint64_t kFreeSpaceMargin = 64ull * 1024 * 1024;
    static constexpr uint32_t kLongestBlock = 256u * 1024 * 1024;

    K7QFile(ZarnImageProcessing::CpuMemoryPool* pool, const std::string& outputPath,
            K7QFilenameProvider& provider, K7QFileWriteQueue& writeQueue,
            std::list<std::string>& recordedClips, UuidGenerator& uuidGenerator, RTSData* rts,
            const std::vector<boost::filesystem::path>& lutPaths);
    ~K7QFile() override;

    Status addFileHeader(char* block, unsigned long n) override;
    Status addStreamingImageHeader(char* block, unsigned long n) override;
    Status addStreamingImageFooter(char* block, unsigned long n) override;
    Status addImageHeader(char* block, unsigned long n) override;
    Status addAudioHeader(char* block, unsigned long n) override;
    Status addAuxHeader(char* block, unsigned long n) override;
    Status addImageIndexHeader(char* block, unsigned long n) override;
    Status addFileFooter(char* block, unsigned long n) override;
    Status addEndFooter(char* block, unsigned long n) override;
    Status addData(char* bytes, unsigned long n) override;
    void waitUntilFinished() override;

    // Limits that tests lower: the segment size past which the next file header rotates, the free space
    // kept beyond the open segment's footer, and the usable bytes of each index area.
    void setRotationSize(uint64_t bytes) { rotationSize = bytes; }
    void setFreeSpaceMargin(uint64_t bytes) { freeSpaceMargin = bytes; }
    // How often the free space is looked at while blocks arrive (once a second).
    void setSpaceCheckInterval(std::chrono::milliseconds interval) { spaceCheckInterval = interval; }
    void setIndexAreaLimit(uint32_t bytes);

    // Why the clip ended early, as the user is told ("Nothing was recorded: only 12 MB free in …"); empty
    // while it has not. Any thread.
    std::string endReason() const;
    bool endedForLackOfSpace() const { return spaceRanOut; }
    // False, with the reason, while `folder` lacks the free space a new clip needs (the margin kept beyond
    // its first block).
    static bool hasRoomForClip(const std::string& folder, std::string& reason);

    // The take's clip name (its folder's name without ".VDF"); empty before its first segment opened.
    // The receive thread's.
    std::string takeName() const;
    uint64_t droppedBlockCount() const { return droppedBlocks; }
    uint64_t removedBlockCount() const { return removedBlocks; }
    size_t segmentCount() const { return segments.size(); }
    const boost::uuids::uuid& getClipUuid() const { return clipUuid; }

private:
    bool writing() const;
    ZarnFileInfo& segment() { return *segments[currentSegment]; }
    Status openSegment(const char* block, unsigned long n, bool rotating);
    void addNumberedBlock(char* block, unsigned long n, int kind);
    Status doAddFooterBlock(bool last);
    void finalizeFooterBlock(bool last);
    uint32_t footerLength() const;
    void initializeImageBlocks(const uint8_t* header);
    void initializeAudioBlock(const uint8_t* header);
    void initializeAuxBlock(const uint8_t* header);
    void finalizeIndexBlock(uint8_t* area, uint32_t& size);
    void writePreviousBlock();
    void markBlockDropped();
    void queueJob(const boost::shared_ptr<K7QFileWriteJob>& job);
    bool newJob(uint64_t capacity, int kind, uint32_t track);
    void dropBlock(const char* block, unsigned long n);
    void addBlock(const char* bytes, unsigned long n);
    void fixUuids(uint8_t* block, const ZarnFileInfo& info) const;
    void fixMetadata(uint8_t* block, unsigned long length, BlockType type);
    void copy3DLUTsToDirectory(const boost::filesystem::path& folder);
    void jobComplete(boost::shared_ptr<K7QFileWriteJob> job, Status status);
    void withdrawAnnouncement();
    bool indexNearlyFull() const;
    bool spaceRunningOut(bool now);
    bool writeQueueFull(uint64_t capacity) const;
    void endClip(Status status, bool notify);

    ZarnImageProcessing::CpuMemoryPool* memoryPool;
    K7QFilenameProvider& filenameProvider;
    std::string outputPath;
    std::list<std::string>& recordedClips;
    bool segmentOpen = false;
    bool newSegmentWanted = true;
    std::deque<boost::shared_ptr<ZarnFileInfo>> segments;
    uint32_t currentSegment = 0xFFFFFFFFu;
    uint64_t framesInClip[kMaxImageTracks] = {};
    uint64_t audioBlocksInClip = 0;
    uint64_t audioUnitsInClip = 0;
    uint64_t auxBlocksInClip[kMaxAuxTracks] = {};
    uint32_t maxFrameSize[kMaxImageTracks] = {};
    uint32_t maxAudioBlockSize = 0;
    uint32_t maxAuxBlockSize[kMaxAuxTracks] = {};
    boost::shared_ptr<K7QFileWriteJob> pendingJob;
    int blockMode = 0;
    std::atomic<uint64_t> jobsQueued{0};
    std::atomic<uint64_t> jobsCompleted{0};
    K7QFileWriteQueue& writeQueue;
    UuidGenerator& uuidGenerator;
    boost::uuids::uuid clipUuid;
    RTSData* rtsData;
    std::vector<boost::filesystem::path> lutPaths;

    uint64_t rotationSize = kRotationSize;
    uint64_t freeSpaceMargin = kFreeSpaceMargin;
    uint32_t indexAreaLimit = kIndexAreaSize;
    // Header bytes received into the open segment's headerCopy.
    size_t headerFill = 0;
    // Track of the last streaming image header: its entry waits for the image block; -1 none, -2 the
    // index had no room and the block is left out.
    int streamingTrack = -1;
    bool clipEnded = false;
    Status endStatus = Ok;
    std::atomic<bool> writeFailed{false};
    std::atomic<uint64_t> bytesInFlight{0};
    // Image blocks the write thread put on disk: the receive thread's counts run ahead of it.
    std::atomic<uint64_t> framesOnDisk{0};
    uint64_t droppedBlocks = 0;
    uint64_t removedBlocks = 0;
    std::chrono::steady_clock::time_point lastSpaceCheck{};
    std::chrono::milliseconds spaceCheckInterval{1000};
    mutable std::mutex reasonMutex;
    std::string reason;
    std::atomic<bool> spaceRanOut{false};

    bool anyFrames() const;
    void setEndReason(const std::string& why, bool lackOfSpace);
};

} // namespace K7QStreamServer
