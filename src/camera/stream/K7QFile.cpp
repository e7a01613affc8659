/*
 * Records a camera stream as one clip, cut into segment files that hold a file header, data
 * blocks, index blocks and a footer. A header call starts a job in pendingJob, addData fills it,
 * and the next header call hands it to the write queue through writePreviousBlock. A file header
 * may close the open segment and start the next; the last footer has the hidden working folder
 * moved to its final place. The segment's dataSize supplies the offsets put in the indexes, so it
 * has to follow what the jobs really took. Completion comes back through jobComplete, which shares
 * the counters, the failure flag and the end reason with the recording side.
 */
#include "camera/stream/K7QFile.h"

#include "camera/stream/K7QFilenameProvider.h"
#include "camera/stream/RTSData.h"
#include "core/Logger.h"
#include "core/MediaHelpers.h"
#include "imaging/core/CpuMemoryPool.h"
#include "k7q/ByteOrder.h"

#include <boost/bind/bind.hpp>
#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

namespace K7QStreamServer {

namespace fs = boost::filesystem;

namespace {

// Block lengths are read with the top bit masked off, so this word reads as a length of 64 with
// the top bit set. It replaces the first word of a dropped block and of its index entry.
constexpr uint32_t kDroppedWord = 0x80000040u;
constexpr unsigned long kCommonHeader = 64;
constexpr size_t kFooterFixed = 80;
constexpr size_t kFooterBlock = 4096;

using k7q::readBe16;
using k7q::readBe32;
using k7q::readLe32;
using k7q::writeBe16;
using k7q::writeBe32;
using k7q::writeBe64;

// Metadata area of a header as received: its offset and its length with the count field, kept inside
// the header.
void headerMetadataArea(const ZarnFileInfo& info, size_t& offset, size_t& length)
{
    // The track tables start at byte 68 and the metadata follows them. One image track, audio and
    // one auxiliary track give 68 + 24 + 20 + 16 = 128.
    offset =
        68 + 24 * size_t(info.imageTracks) + 20 * size_t(info.hasAudioTrack()) + 16 * size_t(info.auxTracks);
    // A length of 0 tells the callers that the area starts beyond the copied part of the header,
    // so nothing is taken from it.
    length = 0;
    if (offset + 2 > kHeaderCopySize)
        return;
    // The count field gives the bytes after itself, hence the 2 added for the field.
    length = std::min<size_t>(readBe16(info.headerCopy.data() + offset) + 2, kHeaderCopySize - offset);
}

// The longest run of whole items of the area that fits in `room` bytes, count field included.
size_t wholeItemsThatFit(const uint8_t* area, size_t length, size_t room)
{
    if (length <= room)
        return length;
    // Starts behind the two-byte count field. With items of 10, 20 and 30 bytes and a room of 40,
    // kept goes 2, 12, 32 and stops, because 62 would not fit.
    size_t kept = 2;
    while (kept + 4 <= length) {
        const size_t item = readBe16(area + kept);
        // An item's size includes its own four-byte head. A smaller value is malformed, and a size
        // of 0 would keep the loop from advancing.
        if (item < 4 || kept + item > room || kept + item > length)
            break;
        kept += item;
    }
    return room >= 2 ? kept : 0;
}

// Whole megabytes, as the user reads a disk's free space.
std::string megabytes(uint64_t bytes)
{
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

// The bytes the user may still write in the folder's file system, or false when it cannot be asked. A
// folder not made yet (recording makes it) is asked of the nearest folder above it that is there.
bool freeBytes(const std::string& folder, uint64_t& bytes)
{
    fs::path there(folder);
    boost::system::error_code error;
    // The error_code overload keeps a missing folder from throwing. Comparing the parent with the
    // path itself ends the climb at the root.
    while (!there.empty() && !fs::is_directory(there, error) && there.has_parent_path() &&
           there.parent_path() != there)
        there = there.parent_path();
    qint64 const available = MediaHelpers::freeBytes(QString::fromStdString(there.string()));
    // A negative answer means the space is unknown. The callers then carry on as if there were
    // room, since an unanswered question is no reason to stop a take.
    if (available < 0)
        return false;
    bytes = uint64_t(available);
    return true;
}

} // namespace

uint64_t swap_uint64_t(uint64_t value)
{
    return __builtin_bswap64(value);
}

// The clip's UUID is drawn once here, so the blocks of all its segments carry the same one. No
// folder or file is made yet; openSegment does that.
K7QFile::K7QFile(ZarnImageProcessing::CpuMemoryPool* pool, const std::string& path,
                 K7QFilenameProvider& provider, K7QFileWriteQueue& queue, std::list<std::string>& clips,
                 UuidGenerator& generator, RTSData* rts, const std::vector<fs::path>& luts)
    : memoryPool(pool), filenameProvider(provider), outputPath(path), recordedClips(clips), writeQueue(queue),
      uuidGenerator(generator), clipUuid(generator()), rtsData(rts), lutPaths(luts)
{
}

K7QFile::~K7QFile()
{
    // A clip released without its footer would otherwise stay hidden.
    if (!segments.empty() && !segment().closed && !clipEnded)
        doAddFooterBlock(true);
    // Queued jobs call jobComplete on this object, so it has to outlive them.
    waitUntilFinished();
    Logger::Instance().submitEvent(AnalyticsEventCategory::Tether, "K7Q Recorded", "", 0);
}

void K7QFile::setIndexAreaLimit(uint32_t bytes)
{
    // At the lower bound there is room for the index head and no entry; the upper bound is the
    // size of the area itself. A lower limit makes segments rotate sooner.
    indexAreaLimit = std::clamp<uint32_t>(bytes, kIndexHeadSize, kIndexAreaSize);
}

bool K7QFile::writing() const
{
    // The empty test comes first because currentSegment is a valid index only once a segment
    // exists. When this is false, incoming blocks are ignored while their calls still return Ok.
    return !segments.empty() && !segments[currentSegment]->closed && !clipEnded && !writeFailed;
}

K7QSink::Status K7QFile::addFileHeader(char* block, unsigned long n)
{
    // A clip ended by endClip repeats the status it ended with. One closed by a normal last footer
    // has left endStatus at Ok and answers WriteError or FileAlreadyClosed.
    if (clipEnded || writeFailed)
        return endStatus != Ok ? endStatus : writeFailed ? WriteError : FileAlreadyClosed;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block);
    const bool open = !segments.empty() && !segment().closed;
    Status refused = Ok;
    // The track counts at bytes 64 to 66 are read below, and the whole piece is copied into
    // headerCopy in one go, which sets the lower and upper limits.
    if (!block || n < 68 || n > kHeaderCopySize) {
        Logger::Instance().log(3, "Refused a file header of %lu bytes", n);
        refused = CreateFileError;
    } else if (bytes[64] > kMaxImageTracks || bytes[65] > kMaxAudioTracks || bytes[66] > kMaxAuxTracks) {
        Logger::Instance().log(3, "Refused a file header with %u image, %u audio and %u auxiliary tracks",
                               unsigned(bytes[64]), unsigned(bytes[65]), unsigned(bytes[66]));
        refused = CreateFileError;
    }
    if (refused != Ok) {
        // The open segment still gets its last footer, so what was recorded stays a complete clip.
        // The caller learns the status from the return value, so the abort callback is not used.
        if (open)
            endClip(refused, false);
        return refused;
    }
    if (open) {
        // Rotation is decided here and nowhere else, so a segment can outgrow rotationSize by
        // whatever arrives between two file headers.
        const uint64_t size = segment().getCalculatedFileSize();
        if (size > rotationSize || indexNearlyFull()) {
            Logger::Instance().log(8, "File Rotation at size: %llu", static_cast<unsigned long long>(size));
            newSegmentWanted = true;
        }
    }
    // A header that opens no segment writes nothing: the space is looked at when a block is written, so
    // that a take ending here is not said to have been stopped.
    if (newSegmentWanted && spaceRunningOut(true)) {
        endClip(WriteError, false);
        return WriteError;
    }
    if (!newSegmentWanted) {
        // Mode 2 makes addData discard the rest of this repeated header. The next image, audio or
        // auxiliary header sets another mode.
        blockMode = 2;
        return Ok;
    }
    return openSegment(block, n, open);
}

K7QSink::Status K7QFile::openSegment(const char* block, unsigned long n, bool rotating)
{
    // Names and folder first: a segment that cannot open ends the clip with a proper last footer.
    const std::string folderName = filenameProvider.getVdfName();
    // Segments are numbered from 1, so the first one asks for file 1 while segments is still
    // empty.
    const std::string fileName = filenameProvider.getFilename(int(segments.size()) + 1);
    const std::string clipFolder = outputPath + "/" + folderName;
    // The working folder is hidden by a leading dot and loses the last four characters: "T001.abc"
    // becomes ".T001". A name shorter than four characters leaves just the dot.
    const std::string tempFolder =
        (fs::path(outputPath) /
         ("." + folderName.substr(0, folderName.size() >= 4 ? folderName.size() - 4 : 0)))
            .string();
    if (fileName.empty()) {
        if (rotating)
            endClip(CreateFileError, false);
        return CreateFileError;
    }
    try {
        // The folder is shared by the clip's segments, so the LUTs are copied when it is first
        // made and not again at each rotation.
        if (!fs::exists(tempFolder)) {
            fs::create_directories(tempFolder);
            if (!lutPaths.empty())
                copy3DLUTsToDirectory(tempFolder);
        }
    } catch (const std::exception& e) {
        Logger::Instance().log(3, "Couldn't create output path (Drive Full or Read Only): '%s/%s/%s'.",
                               clipFolder.c_str(), fileName.c_str(), e.what());
        if (rotating)
            endClip(ReadOnlyError, false);
        return ReadOnlyError;
    }
    if (rotating) {
        // Passing false closes the old segment without ending the clip: the folder is not moved
        // and the clip number stays. It has to happen before currentSegment advances, because the
        // footer is built from the current segment.
        const Status status = doAddFooterBlock(false);
        if (status != Ok)
            return status;
    }
    if (pendingJob)
        writePreviousBlock();
    blockMode = 1;
    segmentOpen = true;
    newSegmentWanted = false;

    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block);
    auto info = boost::shared_ptr<ZarnFileInfo>(new ZarnFileInfo(uuidGenerator));
    std::memcpy(info->headerCopy.data(), bytes, n);
    // The header may arrive in pieces. addData continues from headerFill, and the footer later
    // takes its metadata from this copy.
    headerFill = n;
    info->imageTracks = bytes[64];
    info->auxTracks = bytes[66];
    info->fileName = fileName;
    info->tempFolder = tempFolder;
    info->clipFolder = clipFolder;
    trackCounts = {bytes[64], bytes[65], bytes[66]};
    if (rtsData)
        rtsData->setUUIDs(clipUuid, info->fileUuid);

    // Entries stay in the list after their segment is closed, so the pointers to info->file held
    // by waiting jobs remain valid.
    segments.push_back(info);
    ++currentSegment;
    if (rtsData)
        rtsData->setFileIndex(currentSegment);

    pendingJob.reset(new K7QFileWriteJob(
        memoryPool, kHeaderCopySize, &info->file, info,
        boost::bind(&K7QFile::jobComplete, this, boost::placeholders::_1, boost::placeholders::_2)));
    pendingJob->kind = K7QFileWriteJob::FileHeaderJob;
    // The header job is the segment's first, so it carries the request to open the file; the
    // CloseJob carries the one to close it.
    pendingJob->openFile = true;
    pendingJob->rtsData = rtsData;
    streamingTrack = -1;
    addBlock(block, n);
    if (pendingJob->data()) {
        // The UUIDs go in first, because the index blocks copy bytes 0 to 63 of this header and
        // must carry the same UUIDs. Metadata waits for writePreviousBlock, when the rest of the
        // header has arrived.
        fixUuids(pendingJob->data(), *info);
        initializeImageBlocks(pendingJob->data());
        initializeAudioBlock(pendingJob->data());
        initializeAuxBlock(pendingJob->data());
    }
    return Ok;
}

K7QSink::Status K7QFile::addData(char* bytes, unsigned long n)
{
    // Data that belong to no open segment, or to a block being left out, are swallowed with Ok so
    // that the stream keeps running.
    if (!writing() || blockMode == 2 || !bytes)
        return Ok;
    if (blockMode == 1 && headerFill < kHeaderCopySize) {
        const size_t take = std::min<size_t>(n, kHeaderCopySize - headerFill);
        std::memcpy(segment().headerCopy.data() + headerFill, bytes, take);
        headerFill += take;
    }
    addBlock(bytes, n);
    return Ok;
}

K7QSink::Status K7QFile::addStreamingImageHeader(char* block, unsigned long n)
{
    // Byte 16, the track, is the last one read here, hence 17.
    if (!writing() || !block || n < 17)
        return Ok;
    if (spaceRunningOut(false)) {
        // The caller gets Ok here, so the abort callback is what tells it that the clip ended.
        endClip(WriteError, true);
        return Ok;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block);
    // This track number counts from 0, unlike byte 7 of the image header, which counts from 1.
    const unsigned t = bytes[16];
    // This must come before the new index entry is written: if the previous block was cut short,
    // markBlockDropped changes the last entry of its track.
    if (pendingJob)
        writePreviousBlock();
    // An earlier announcement whose image did not follow is taken back, so it leaves no entry
    // without a block.
    withdrawAnnouncement();
    ZarnFileInfo& info = segment();
    if (t >= info.imageTracks)
        return Ok;
    if (info.imageIndexSize[t] + kImageIndexEntrySize > indexAreaLimit) {
        // The value -2 says that the index had no room, and addImageHeader then leaves the block
        // out. A value of 0 or more is the announced track, and -1 means none.
        streamingTrack = -2;
        return Ok;
    }
    uint8_t* entry = info.imageIndexBlock[t] + info.imageIndexSize[t];
    // Offsets are stored in units of 4096 bytes, so 20480 becomes 5. The previous block is already
    // counted, so dataSize is where the image will start. The two values after it arrive
    // little-endian and are stored big-endian.
    writeBe32(entry, uint32_t(info.dataSize >> 12));
    writeBe32(entry + 4, readLe32(bytes + 8));
    writeBe32(entry + 8, readLe32(bytes + 12));
    info.imageIndexSize[t] += kImageIndexEntrySize;
    streamingTrack = int(t);
    return Ok;
}

K7QSink::Status K7QFile::addStreamingImageFooter(char*, unsigned long)
{
    return Ok;
}

// Stores an image block under the entry its streaming header announced, or makes the entry itself.
// A block that fails the checks becomes a 4096-byte stub, one without index room is left out, and
// a lack of memory or a full queue ends the clip.
K7QSink::Status K7QFile::addImageHeader(char* block, unsigned long n)
{
    if (!writing() || !block)
        return Ok;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block);
    if (pendingJob)
        writePreviousBlock();
    ZarnFileInfo& info = segment();
    // The announcement is taken over and cleared at once, so a later header cannot withdraw an
    // entry that has been used.
    const int announced = streamingTrack;
    streamingTrack = -1;
    blockMode = 3;
    if (announced == -2) {
        ++removedBlocks;
        blockMode = 2;
        Logger::Instance().log(4, "Left out an image block: the segment's index is full");
        return Ok;
    }
    const uint32_t len = n >= 8 ? readBe32(bytes) & 0x7FFFFFFFu : 0;
    // Tracks count from 1 in the block and from 0 here. A 0 wraps to a huge unsigned value, and a
    // block that is too short gets kMaxImageTracks; the range check below refuses both.
    const unsigned t = n >= 8 ? unsigned(bytes[7]) - 1u : kMaxImageTracks;
    if (n < 96 || t >= info.imageTracks || len > kLongestBlock) {
        if (announced >= 0) {
            // The announced frame stays, as a dropped one.
            uint8_t* entry =
                info.imageIndexBlock[announced] + info.imageIndexSize[announced] - kImageIndexEntrySize;
            std::memset(entry, 0, kImageIndexEntrySize);
            writeBe32(entry, kDroppedWord);
            // The dropped frame is counted like a kept one, so the footer's counts agree with the
            // index entries.
            ++framesInClip[announced];
            ++info.framesInSegment[announced];
        }
        dropBlock(block, n);
        return Ok;
    }
    // Even a tiny block reserves 4096 bytes, the unit in which index offsets are stored.
    const uint64_t capacity = std::max<uint64_t>(4096, padTo4096(len));
    if (writeQueueFull(capacity)) {
        // The frame is not kept: its announced entry goes with it.
        streamingTrack = announced;
        endClip(Aborted, true);
        return Ok;
    }
    if (announced != int(t) && info.imageIndexSize[t] + kImageIndexEntrySize > indexAreaLimit) {
        ++removedBlocks;
        blockMode = 2;
        return Ok;
    }
    if (announced != int(t)) {
        // No streaming header announced this block: index it all the same, so the footer's counts hold.
        uint8_t* entry = info.imageIndexBlock[t] + info.imageIndexSize[t];
        writeBe32(entry, uint32_t(info.dataSize >> 12));
        writeBe32(entry + 4, len);
        writeBe32(entry + 8, 0);
        info.imageIndexSize[t] += kImageIndexEntrySize;
    }
    // Until the job exists the entry counts as announced, so that a clip ended here withdraws it.
    streamingTrack = int(t);
    // On failure newJob has already ended the clip and pendingJob is empty, so nothing below may
    // run.
    if (!newJob(capacity, K7QFileWriteJob::ImageJob, t))
        return Ok;
    streamingTrack = -1;
    // Counted only once the job exists. framesInClip runs on across segments, while
    // framesInSegment starts anew with each one.
    ++framesInClip[t];
    ++info.framesInSegment[t];
    maxFrameSize[t] = std::max(maxFrameSize[t], len);
    // A frame that states a length below 64 still goes into the file, but its index entry is
    // marked as dropped.
    if (len < 64 && info.imageIndexSize[t] > kIndexHeadSize) {
        uint8_t* entry = info.imageIndexBlock[t] + info.imageIndexSize[t] - kImageIndexEntrySize;
        std::memset(entry, 0, kImageIndexEntrySize);
        writeBe32(entry, kDroppedWord);
    }
    addBlock(block, n);
    // The job's copy is patched and not the caller's block, which is why addBlock comes first.
    // Bytes 72 to 79 receive the frame's number in the clip, starting at 1.
    if (uint8_t* copy = pendingJob->data()) {
        writeBe64(copy + 72, framesInClip[t]);
        fixUuids(copy, info);
        // The metadata search is confined to the header bytes that the job really took.
        fixMetadata(copy, std::min<uint64_t>(n, pendingJob->length), ImageHeader);
    }
    return Ok;
}

K7QSink::Status K7QFile::addAudioHeader(char* block, unsigned long n)
{
    addNumberedBlock(block, n, K7QFileWriteJob::AudioJob);
    return Ok;
}

K7QSink::Status K7QFile::addAuxHeader(char* block, unsigned long n)
{
    addNumberedBlock(block, n, K7QFileWriteJob::AuxJob);
    return Ok;
}

// Audio and auxiliary blocks: numbered through the clip, indexed as they arrive.
void K7QFile::addNumberedBlock(char* block, unsigned long n, int kind)
{
    // The steps mirror addImageHeader, but with no announcement the index entry is made here,
    // after the job exists. A failed allocation therefore leaves no entry to take back.
    if (!writing() || !block)
        return;
    if (spaceRunningOut(false)) {
        endClip(WriteError, true);
        return;
    }
    const bool audio = kind == K7QFileWriteJob::AudioJob;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block);
    if (pendingJob)
        writePreviousBlock();
    withdrawAnnouncement();
    ZarnFileInfo& info = segment();
    blockMode = audio ? 4 : 5;
    const uint32_t len = n >= 8 ? readBe32(bytes) & 0x7FFFFFFFu : 0;
    // Audio has a single track, so its number is not read. Auxiliary tracks count from 1 in the
    // block, and a 0 wraps out of range as it does for images.
    const unsigned t = audio ? 0 : n >= 8 ? unsigned(bytes[7]) - 1u : kMaxAuxTracks;
    // Audio needs 100 bytes because the four-byte unit count at byte 96 is read below. For
    // auxiliary blocks, 80 covers the number at bytes 72 to 79.
    const bool known = audio ? n >= 100 && info.hasAudioTrack() : n >= 80 && t < info.auxTracks;
    if (!known || len > kLongestBlock) {
        dropBlock(block, n);
        return;
    }
    // A reference, so the increase further down reaches the right track's size.
    uint32_t& indexSize = audio ? info.audioIndexSize : info.auxIndexSize[t];
    if (indexSize + kBlockIndexEntrySize > indexAreaLimit) {
        ++removedBlocks;
        blockMode = 2;
        Logger::Instance().log(4, "Left out a block: the segment's index is full");
        return;
    }
    const uint64_t capacity = std::max<uint64_t>(4096, padTo4096(len));
    if (writeQueueFull(capacity)) {
        endClip(Aborted, true);
        return;
    }
    if (!newJob(capacity, kind, t))
        return;
    uint64_t& inClip = audio ? audioBlocksInClip : auxBlocksInClip[t];
    uint32_t& longest = audio ? maxAudioBlockSize : maxAuxBlockSize[t];
    ++inClip;
    longest = std::max(longest, len);
    if (audio) {
        const uint32_t units = readBe32(bytes + 96);
        ++info.audioBlocksInSegment;
        info.audioUnitsInSegment += units;
        audioUnitsInClip += units;
    } else {
        ++info.auxBlocksInSegment[t];
    }
    uint8_t* entry = (audio ? info.audioIndexBlock : info.auxIndexBlock[t]) + indexSize;
    // Must run before addBlock, while dataSize is still the start of this block. The second word
    // is the block's own first word, copied unchanged.
    writeBe32(entry, uint32_t(info.dataSize >> 12));
    std::memcpy(entry + 4, bytes, 4);
    indexSize += kBlockIndexEntrySize;
    addBlock(block, n);
    if (uint8_t* copy = pendingJob->data()) {
        writeBe64(copy + 72, inClip);
        fixUuids(copy, info);
    }
}

K7QSink::Status K7QFile::addImageIndexHeader(char* block, unsigned long n)
{
    if (writing() && block)
        addBlock(block, n);
    return Ok;
}

K7QSink::Status K7QFile::addFileFooter(char*, unsigned long)
{
    return doAddFooterBlock(true);
}

K7QSink::Status K7QFile::addEndFooter(char* block, unsigned long n)
{
    // The file footer has usually closed the segment already, which makes this call return
    // FileAlreadyClosed. That is no error at the end of a stream, so the status is ignored.
    addFileFooter(block, n);
    return Ok;
}

// Blocks the calling thread and looks again every 10 ms. It must not be called from the abort
// callback that jobComplete runs: that job is counted as done after the callback returns, so the
// wait would not end.
void K7QFile::waitUntilFinished()
{
    while (jobsQueued.load() != jobsCompleted.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    while (writeQueue.queuedJobs() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Replaces pendingJob, so the caller must have flushed the previous block first. When it returns
// false the clip has been ended, and the caller must leave at once.
bool K7QFile::newJob(uint64_t capacity, int kind, uint32_t track)
{
    ZarnFileInfo& info = segment();
    pendingJob.reset(new K7QFileWriteJob(
        memoryPool, capacity, &info.file, segments[currentSegment],
        boost::bind(&K7QFile::jobComplete, this, boost::placeholders::_1, boost::placeholders::_2)));
    pendingJob->kind = kind;
    pendingJob->track = track;
    if (!pendingJob->data()) {
        Logger::Instance().log(3, "Unable to allocate %llu bytes for a clip block; ending the clip",
                               static_cast<unsigned long long>(capacity));
        // Cleared before endClip, whose footer step would otherwise try to write this job, which
        // has no memory.
        pendingJob.reset();
        endClip(Aborted, true);
        return false;
    }
    return true;
}

// dataSize thereby doubles as the offset of the next block, which the index entries store. Without
// a pending job the bytes are ignored.
void K7QFile::addBlock(const char* bytes, unsigned long n)
{
    // Only bytes a job took are counted, so the offsets always match the file.
    if (pendingJob && pendingJob->addData(bytes, n) && segmentOpen)
        segment().dataSize += n;
}

// Writes a 4096-byte stub in place of a block that cannot be kept: up to 64 bytes of its header
// under the dropped word, the rest zero. Its remaining data are discarded through mode 2.
void K7QFile::dropBlock(const char* block, unsigned long n)
{
    ZarnFileInfo& info = segment();
    if (!newJob(4096, K7QFileWriteJob::FreshJob, 0))
        return;
    uint8_t* stub = pendingJob->data();
    std::memset(stub, 0, 4096);
    std::memcpy(stub, block, std::min<unsigned long>(n, kCommonHeader));
    writeBe32(stub, kDroppedWord);
    fixUuids(stub, info);
    // The stub is filled directly and not through addBlock, so both the job's length and dataSize
    // are moved on by hand.
    pendingJob->length = 4096;
    info.dataSize += 4096;
    ++droppedBlocks;
    blockMode = 2;
    Logger::Instance().log(3, "Block Dropped");
}

// Finishes the pending job. A file header is padded with zeros and a full block is queued as it
// is. A block cut short is removed if it is the segment's first image, and otherwise shrinks to a
// dropped stub.
void K7QFile::writePreviousBlock()
{
    if (!pendingJob) {
        Logger::Instance().log(8, "writePreviousBlock() called with out a write job");
        return;
    }
    // The local copy keeps the job alive when queueJob clears pendingJob.
    const boost::shared_ptr<K7QFileWriteJob> job = pendingJob;
    if (job->kind == K7QFileWriteJob::FileHeaderJob) {
        // A header cut short still opens its segment: the rest stays zero.
        if (!job->full() && job->data()) {
            std::memset(job->data() + job->length, 0, job->capacity - job->length);
            segment().dataSize += job->capacity - job->length;
            job->length = job->capacity;
        }
        if (job->data())
            fixMetadata(job->data(), job->length, FileHeader);
        job->takeRtsBlock();
        queueJob(job);
        return;
    }
    if (job->full()) {
        queueJob(job);
        return;
    }
    Logger::Instance().log(3, "Error: Camera dropped streaming connection.");
    Logger::Instance().sendException("Tether Error: Camera dropped streaming connection.", false);
    ZarnFileInfo& info = segment();
    const unsigned t = job->track;
    // The segment's first image is undone as if it had not come: counts, index entry and dataSize
    // all go back. This works because no later block has been counted yet.
    if (job->kind == K7QFileWriteJob::ImageJob && t < kMaxImageTracks && info.framesInSegment[t] == 1) {
        --framesInClip[t];
        info.framesInSegment[t] = 0;
        info.dataSize -= job->length;
        if (info.imageIndexSize[t] >= kIndexHeadSize + kImageIndexEntrySize)
            info.imageIndexSize[t] -= kImageIndexEntrySize;
        ++removedBlocks;
        Logger::Instance().log(11, "writePreviousBlock() skipped dropped frame.");
        pendingJob.reset();
        return;
    }
    Logger::Instance().log(11, "writePreviousBlock() Dropped Type: %d", job->kind);
    markBlockDropped();
    queueJob(job);
}

// Turns the pending job into a 4096-byte stub and marks the last index entry of its track. That
// entry belongs to this block only as long as nothing has been indexed since.
void K7QFile::markBlockDropped()
{
    Logger::Instance().log(3, "Block Dropped");
    K7QFileWriteJob& job = *pendingJob;
    ZarnFileInfo& info = segment();
    uint8_t* stub = job.data();
    if (job.length < 4096)
        std::memset(stub + job.length, 0, 4096 - job.length);
    writeBe32(stub, kDroppedWord);
    // Replaces the bytes counted so far by the size of the stub: a block cut off at 10000 bytes
    // moves dataSize back by 5904.
    info.dataSize = info.dataSize - job.length + 4096;
    // Changed before queueJob, because the same capacity is added to bytesInFlight there and
    // subtracted again in jobComplete.
    job.capacity = 4096;
    job.length = 4096;
    ++droppedBlocks;
    // An area that holds nothing but its head has no entry to mark and is left alone.
    auto dropLast = [](uint8_t* area, uint32_t size, uint32_t entrySize) {
        if (size < kIndexHeadSize + entrySize)
            return;
        uint8_t* entry = area + size - entrySize;
        std::memset(entry, 0, entrySize);
        writeBe32(entry, kDroppedWord);
    };
    switch (job.kind) {
    case K7QFileWriteJob::ImageJob:
        if (job.track < kMaxImageTracks)
            dropLast(info.imageIndexBlock[job.track], info.imageIndexSize[job.track], kImageIndexEntrySize);
        break;
    case K7QFileWriteJob::AuxJob:
        if (job.track < kMaxAuxTracks)
            dropLast(info.auxIndexBlock[job.track], info.auxIndexSize[job.track], kBlockIndexEntrySize);
        break;
    case K7QFileWriteJob::AudioJob:
        dropLast(info.audioIndexBlock, info.audioIndexSize, kBlockIndexEntrySize);
        break;
    case K7QFileWriteJob::FreshJob:
        Logger::Instance().log(8, "Unknown block type dropped");
        break;
    default:
        break;
    }
}

void K7QFile::queueJob(const boost::shared_ptr<K7QFileWriteJob>& job)
{
    // Both counters go up before the job is handed over, since the write thread may finish it
    // before addJob returns.
    ++jobsQueued;
    bytesInFlight += job->capacity;
    writeQueue.addJob(job);
    if (pendingJob == job)
        pendingJob.reset();
}

uint32_t K7QFile::footerLength() const
{
    const ZarnFileInfo& info = *segments[currentSegment];
    size_t offset = 0, length = 0;
    headerMetadataArea(info, offset, length);
    // Must match what finalizeFooterBlock writes: 24 bytes for each entry, and 16 more for audio's
    // two unit totals. One image track, audio and one auxiliary track take 88, which leaves 4096 -
    // 80 - 88 = 3928 for metadata.
    const size_t entries =
        24 * size_t(info.imageTracks) + 40 * size_t(info.hasAudioTrack()) + 24 * size_t(info.auxTracks);
    const size_t room = kFooterBlock - kFooterFixed - entries;
    return uint32_t(kFooterFixed + entries +
                    wholeItemsThatFit(info.headerCopy.data() + offset, length, room));
}

// Closes the current segment: flush the pending block, settle the index sizes, write the index
// blocks, then the footer that points to them. With last set it also ends the clip. A segment that
// is already closed is refused, so repeated calls do no harm.
K7QSink::Status K7QFile::doAddFooterBlock(bool last)
{
    if (segments.empty())
        return FileInfoEmpty;
    ZarnFileInfo& info = segment();
    if (info.closed)
        return FileAlreadyClosed;
    if (pendingJob)
        writePreviousBlock();
    // A streaming header whose image never came leaves no entry behind.
    withdrawAnnouncement();
    // The footer and index sizes are settled first, because the capacity of the closing job is
    // calculated next.
    info.footerSize = padTo4096(footerLength());
    for (uint32_t t = 0; t < info.imageTracks; ++t)
        finalizeIndexBlock(info.imageIndexBlock[t], info.imageIndexSize[t]);
    if (info.hasAudioTrack())
        finalizeIndexBlock(info.audioIndexBlock, info.audioIndexSize);
    for (uint32_t t = 0; t < info.auxTracks; ++t)
        finalizeIndexBlock(info.auxIndexBlock[t], info.auxIndexSize[t]);

    // Made even when no job was pending: a segment always gets its index blocks and footer.
    const boost::shared_ptr<K7QFileWriteJob> job(new K7QFileWriteJob(
        memoryPool, info.getCalculatedFooterSize(), &info.file, segments[currentSegment],
        boost::bind(&K7QFile::jobComplete, this, boost::placeholders::_1, boost::placeholders::_2)));
    job->kind = K7QFileWriteJob::CloseJob;
    // addBlock writes to pendingJob, so the closing job has to take that place before the index
    // blocks are added.
    pendingJob = job;
    for (uint32_t t = 0; t < info.imageTracks; ++t) {
        // Noted before addBlock moves dataSize past the index block.
        info.imageIndexOffset[t] = info.dataSize;
        addBlock(reinterpret_cast<const char*>(info.imageIndexBlock[t]), info.imageIndexSize[t]);
    }
    info.imageIndexWritten = true;
    if (info.hasAudioTrack()) {
        info.audioIndexOffset = info.dataSize;
        addBlock(reinterpret_cast<const char*>(info.audioIndexBlock), info.audioIndexSize);
        info.audioIndexWritten = true;
    }
    for (uint32_t t = 0; t < info.auxTracks; ++t) {
        info.auxIndexOffset[t] = info.dataSize;
        addBlock(reinterpret_cast<const char*>(info.auxIndexBlock[t]), info.auxIndexSize[t]);
    }
    info.auxIndexWritten = true;
    // Runs after the index blocks are placed, since the footer's entries hold their offsets.
    finalizeFooterBlock(last);
    job->file = &info.file;
    job->closeFile = true;
    // Follows finalizeFooterBlock, which clears the footer area first.
    std::memcpy(info.footerBlock + 16, clipUuid.data, 16);
    std::memcpy(info.footerBlock + 32, info.fileUuid.data, 16);
    // Goes straight to the job and not through addBlock, so dataSize does not include the footer.
    job->addData(reinterpret_cast<const char*>(info.footerBlock), info.footerSize);
    if (last) {
        job->moveToFinal = true;
        job->tempFolder = info.tempFolder;
        job->clipFolder = info.clipFolder;
        // The clip is listed when its closing job is queued, which can be before the folder has
        // been moved.
        recordedClips.push_back(info.clipFolder);
    }
    queueJob(job);
    info.closed = true;
    if (last) {
        clipEnded = true;
        filenameProvider.incrementClipNumber();
        if (droppedBlocks || removedBlocks)
            Logger::Instance().log(3, "Clip %s ended with %llu dropped and %llu removed blocks",
                                   info.clipFolder.c_str(), static_cast<unsigned long long>(droppedBlocks),
                                   static_cast<unsigned long long>(removedBlocks));
    }
    return Ok;
}

void K7QFile::finalizeIndexBlock(uint8_t* area, uint32_t& size)
{
    // The used size is stored before it is padded, so the index records where its entries end. A
    // second call would store the padded size instead.
    writeBe32(area, size);
    size = uint32_t(padTo4096(size));
}

void K7QFile::finalizeFooterBlock(bool last)
{
    ZarnFileInfo& info = segment();
    uint8_t* f = info.footerBlock;
    const uint8_t* header = info.headerCopy.data();
    std::memset(f, 0, info.footerSize);
    const uint32_t length = footerLength();
    writeBe32(f, length);
    f[4] = 'Z';
    f[5] = 'R';
    f[6] = 'O';
    // With three segments the letters are F, F and C; a clip of a single segment gets B.
    f[7] = !last ? 'F' : currentSegment != 0 ? 'C' : 'B';
    std::memcpy(f + 8, header + 8, 8);
    std::memcpy(f + 48, header + 48, 16);
    writeBe64(f + 64, info.getCalculatedFileSize());
    std::memcpy(f + 76, header + 64, 4);
    uint8_t* p = f + kFooterFixed;
    // Appends one 24-byte entry and moves p on. inSegment covers this file, while inClip is the
    // running total up to and including it.
    auto entry = [&p](const char* kind, unsigned track, uint64_t offset, uint32_t longest, uint32_t inSegment,
                      uint64_t inClip) {
        std::memcpy(p, kind, 3);
        p[3] = uint8_t(track);
        writeBe32(p + 4, uint32_t(offset >> 12));
        writeBe32(p + 8, longest);
        writeBe32(p + 12, inSegment);
        writeBe64(p + 16, inClip);
        p += 24;
    };
    for (uint32_t t = 0; t < info.imageTracks; ++t)
        entry("zni", t + 1, info.imageIndexOffset[t], maxFrameSize[t], info.framesInSegment[t],
              framesInClip[t]);
    if (info.hasAudioTrack()) {
        entry("zna", 1, info.audioIndexOffset, maxAudioBlockSize, info.audioBlocksInSegment,
              audioBlocksInClip);
        writeBe64(p, info.audioUnitsInSegment);
        writeBe64(p + 8, audioUnitsInClip);
        p += 16;
    }
    for (uint32_t t = 0; t < info.auxTracks; ++t)
        entry("znx", t + 1, info.auxIndexOffset[t], maxAuxBlockSize[t], info.auxBlocksInSegment[t],
              auxBlocksInClip[t]);
    size_t offset = 0, areaLength = 0;
    headerMetadataArea(info, offset, areaLength);
    // What remains of the length after the entries is what wholeItemsThatFit allowed for the
    // metadata.
    const size_t kept = length - size_t(p - f);
    if (kept < areaLength)
        Logger::Instance().log(4, "The footer keeps %zu of the header's %zu metadata bytes", kept,
                               areaLength);
    std::memcpy(p, header + offset, kept);
    // When items were left out, the copied count field is too large and is rewritten without its
    // own two bytes: 32 bytes kept gives 30.
    if (kept >= 2 && kept < areaLength)
        writeBe16(p, uint16_t(kept - 2));
}

namespace {

// Bytes 0-63 of the rewritten header, then the index's tag, track and entry shape.
void startIndexBlock(uint8_t* area, const uint8_t* header, char kind, unsigned track, uint8_t valuesByte)
{
    std::memcpy(area, header, 64);
    area[4] = 'Z';
    area[5] = 'I';
    area[6] = uint8_t(kind);
    area[7] = uint8_t(track);
    area[64] = valuesByte;
}

} // namespace

void K7QFile::initializeImageBlocks(const uint8_t* header)
{
    ZarnFileInfo& info = segment();
    // Every possible track is prepared, whatever the header's count; the footer step writes out
    // just the tracks in use.
    for (unsigned t = 0; t < kMaxImageTracks; ++t) {
        startIndexBlock(info.imageIndexBlock[t], header, 'I', t + 1, 2);
        info.imageIndexSize[t] = kIndexHeadSize;
    }
    info.imageTracks = trackCounts.image;
}

void K7QFile::initializeAudioBlock(const uint8_t* header)
{
    ZarnFileInfo& info = segment();
    startIndexBlock(info.audioIndexBlock, header, 'A', 1, 1);
    // Prepared even without an audio track, in which case doAddFooterBlock does not write it.
    info.audioIndexSize = kIndexHeadSize;
}

void K7QFile::initializeAuxBlock(const uint8_t* header)
{
    ZarnFileInfo& info = segment();
    // addFileHeader has already refused counts above kMaxAuxTracks, which keeps the loop inside
    // the arrays.
    info.auxTracks = header[66];
    for (unsigned t = 0; t < info.auxTracks; ++t) {
        startIndexBlock(info.auxIndexBlock[t], header, 'X', t + 1, 1);
        info.auxIndexSize[t] = kIndexHeadSize;
    }
}

void K7QFile::fixUuids(uint8_t* block, const ZarnFileInfo& info) const
{
    if (!block)
        return;
    // The clip's UUID takes bytes 16 to 31 and the segment's bytes 32 to 47, so the block must
    // have at least 48 bytes.
    std::memcpy(block + 16, clipUuid.data, 16);
    std::memcpy(block + 32, info.fileUuid.data, 16);
}

// Overwrites the values of six metadata items in place, so the layout and the item lengths stay as
// received. Items the block does not contain are passed over.
void K7QFile::fixMetadata(uint8_t* block, unsigned long length, BlockType type)
{
    if (!block)
        return;
    const std::string basename = filenameProvider.getBasename();
    const std::string suffix = basename.size() >= 2 ? basename.substr(basename.size() - 2) : basename;
    const struct
    {
        MetadataTag tag;
        std::string text;
    } items[] = {
        {0x1056, filenameProvider.getFilename(int(currentSegment) + 1)},
        {0x1051, std::string(1, filenameProvider.getCameraPosition())},
        {0x1052, suffix},
        {0x1019, std::string(1, filenameProvider.getCameraLetter())},
        {0x101A, K7QFilenameProvider::threeDigits(filenameProvider.getReelNumber())},
        {0x101B, K7QFilenameProvider::threeDigits(filenameProvider.getClipNumber())},
    };
    for (const auto& item : items) {
        const unsigned long offset =
            getMetadataOffset(item.tag, reinterpret_cast<const char*>(block), length, type);
        // The offset points at an item's value, behind its four-byte head. Anything below 4 cannot
        // be one, and the length read below would fall before the block.
        if (offset < 4)
            continue;
        const unsigned long itemLength = readBe16(block + offset - 4);
        // The stated length includes the head, so an item of 12 bytes has room for 8 characters
        // and longer text is cut. Shorter text leaves the remaining old bytes.
        const unsigned long room = std::min(itemLength >= 4 ? itemLength - 4 : 0ul, length - offset);
        std::memcpy(block + offset, item.text.data(), std::min<unsigned long>(item.text.size(), room));
    }
}

void K7QFile::copy3DLUTsToDirectory(const fs::path& folder)
{
    if (!fs::is_directory(folder)) {
        Logger::Instance().log(4, "Unable to copy 3D LUTs. \"%s\" is not a directory.",
                               folder.string().c_str());
        return;
    }
    // A LUT that cannot be copied is logged and skipped, and recording goes on. Of two files with
    // the same name, the later one replaces the earlier.
    for (const fs::path& lut : lutPaths) {
        std::string name = lut.filename().string();
        // The leading dot of a hidden file is removed, so ".look.cube" arrives as "look.cube".
        if (!name.empty() && name[0] == '.')
            name.erase(0, 1);
        const fs::path target = folder / name;
        try {
            fs::copy_file(lut, target, fs::copy_options::overwrite_existing);
            Logger::Instance().log(10, "Copied 3D LUT \"%s\" to \"%s\"", lut.string().c_str(),
                                   folder.string().c_str());
        } catch (const std::exception& e) {
            Logger::Instance().log(4, "Unable to copy 3D LUT \"%s\" to \"%s\": %s", lut.string().c_str(),
                                   target.string().c_str(), e.what());
        }
    }
}

void K7QFile::jobComplete(boost::shared_ptr<K7QFileWriteJob> job, Status status)
{
    // Limited to what is left, so the unsigned counter cannot wrap below zero.
    if (job)
        bytesInFlight -= std::min<uint64_t>(bytesInFlight.load(), job->capacity);
    if (status == Ok && job && job->kind == K7QFileWriteJob::ImageJob)
        ++framesOnDisk;
    if (status != Ok) {
        // From here writing() is false: later blocks are ignored and the next file header is
        // refused.
        writeFailed = true;
        uint64_t free = 0;
        const bool full = freeBytes(outputPath, free) && free < freeSpaceMargin;
        // The write thread may not look at the segments; the clip keeps what reached the disk.
        const std::string cause = job && job->error ? ": " + std::generic_category().message(job->error) : "";
        setEndReason(std::string(framesOnDisk > 0 ? "Recording stopped: " : "Nothing was recorded: ") +
                         (full ? "only " + megabytes(free) + " free in " + outputPath
                               : "the clip could not be written to " + outputPath + cause),
                     full);
        if (abortCallback)
            abortCallback(status);
    }
    // Comes last, because waitUntilFinished, and with it the destructor, may go on as soon as the
    // two counts agree.
    ++jobsCompleted;
}

// Takes back the index entry of an announced image that has no block. The track is reset
// afterwards, so a second call removes nothing more.
void K7QFile::withdrawAnnouncement()
{
    if (streamingTrack >= 0 && !segments.empty()) {
        ZarnFileInfo& info = segment();
        if (info.imageIndexSize[streamingTrack] >= kIndexHeadSize + kImageIndexEntrySize)
            info.imageIndexSize[streamingTrack] -= kImageIndexEntrySize;
    }
    streamingTrack = -1;
}

// One full track is enough to ask for a new segment, since its next block would otherwise be left
// out. Needs an existing segment.
bool K7QFile::indexNearlyFull() const
{
    const ZarnFileInfo& info = *segments[currentSegment];
    for (uint32_t t = 0; t < info.imageTracks; ++t)
        if (info.imageIndexSize[t] + kImageIndexEntrySize > indexAreaLimit)
            return true;
    if (info.hasAudioTrack() && info.audioIndexSize + kBlockIndexEntrySize > indexAreaLimit)
        return true;
    for (uint32_t t = 0; t < info.auxTracks; ++t)
        if (info.auxIndexSize[t] + kBlockIndexEntrySize > indexAreaLimit)
            return true;
    return false;
}

// Asks the file system at most once per spaceCheckInterval, unless now is set. When it returns
// true the end reason is already recorded, and the callers end the clip.
bool K7QFile::spaceRunningOut(bool now)
{
    const auto time = std::chrono::steady_clock::now();
    if (!now && time - lastSpaceCheck < spaceCheckInterval)
        return false;
    lastSpaceCheck = time;
    uint64_t free = 0;
    if (!freeBytes(outputPath, free))
        return false;
    // Blocks still waiting for the write thread will take their share of it.
    const uint64_t waiting = bytesInFlight.load() + (pendingJob ? pendingJob->capacity : 0);
    const uint64_t available = free > waiting ? free - waiting : 0;
    const bool open = !segments.empty() && !segment().closed;
    // Keeps enough back for the index blocks and footer of the open segment, so that the clip can
    // still be closed properly once space is short.
    const uint64_t reserve = (open ? segment().getCalculatedFooterSize() : 4096) + freeSpaceMargin;
    if (available >= reserve)
        return false;
    Logger::Instance().log(3, "Only %llu bytes are free in \"%s\"; ending the clip",
                           static_cast<unsigned long long>(available), outputPath.c_str());
    setEndReason(std::string(anyFrames() ? "Recording stopped: " : "Nothing was recorded: ") + "only " +
                     megabytes(available) + " free in " + outputPath,
                 true);
    return true;
}

// Counts frames accepted for writing, whereas jobComplete goes by framesOnDisk, those that were
// really written.
bool K7QFile::anyFrames() const
{
    if (segments.empty())
        return false;
    return std::any_of(std::begin(framesInClip), std::end(framesInClip), [](uint64_t n) { return n > 0; });
}

void K7QFile::setEndReason(const std::string& why, bool lackOfSpace)
{
    // The reason is set from both the recording side and jobComplete, hence the lock.
    std::lock_guard<std::mutex> guard(reasonMutex);
    // The first cause is the one the user is told.
    if (!reason.empty())
        return;
    reason = why;
    spaceRanOut = lackOfSpace;
}

std::string K7QFile::takeName() const
{
    if (segments.empty())
        return {};
    const std::string folder = fs::path(segments.front()->clipFolder).filename().string();
    const size_t dot = folder.rfind('.');
    // Cuts the extension off the clip folder's name: "T001.abc" gives "T001". The result is empty
    // until a segment has been opened.
    return dot == std::string::npos ? folder : folder.substr(0, dot);
}

std::string K7QFile::endReason() const
{
    std::lock_guard<std::mutex> guard(reasonMutex);
    return reason;
}

bool K7QFile::hasRoomForClip(const std::string& folder, std::string& why)
{
    uint64_t free = 0;
    // Unknown free space counts as enough. The extra 4096 bytes match what spaceRunningOut
    // reserves while no segment is open.
    if (!freeBytes(folder, free) || free >= kFreeSpaceMargin + 4096)
        return true;
    why = "only " + megabytes(free) + " free in " + folder;
    return false;
}

bool K7QFile::writeQueueFull(uint64_t capacity) const
{
    if (!memoryPool)
        return false;
    const uint64_t inFlight = bytesInFlight.load();
    // With nothing in flight a block is accepted even if it is larger than the pool's limit.
    // Otherwise, with a limit of 100 MB and 80 MB waiting, a block of 30 MB ends the clip.
    if (inFlight == 0 || inFlight + capacity <= memoryPool->maxSize())
        return false;
    Logger::Instance().log(3, "%llu bytes wait for the disk; ending the clip",
                           static_cast<unsigned long long>(inFlight));
    return true;
}

// Ends the clip early but in good order. The callback comes last, so it finds the clip already
// marked as ended; callers that return the status themselves pass notify as false.
void K7QFile::endClip(Status status, bool notify)
{
    if (!segments.empty() && !segment().closed)
        doAddFooterBlock(true);
    // Set here as well, because without an open segment no footer is written that would set it.
    clipEnded = true;
    endStatus = status;
    if (notify && abortCallback)
        abortCallback(status);
}

} // namespace K7QStreamServer
