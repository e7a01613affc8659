// Opening a K7Q clip: segment discovery, header, footer and index of every segment (salvage walk when
// the footer is missing), metadata, markers, audio, auxiliary records and the file layout. Immutable
// after open() except for the lazily reopened file handles and the frames found damaged when read, so one
// reader serves many threads.
#pragma once

#include "k7q/Blocks.h"
#include "k7q/ImageBlockDecoder.h"
#include "k7q/MetadataSet.h"
#include "k7q/Status.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace k7q {

struct MarkerInfo
{
    int32_t kind = 1; // 1: still-frame marker
    uint64_t frame = 0;
};

struct BlockLocation
{
    uint64_t offset = 0; // file offset, RTS shift included
    uint32_t length = 0; // unpadded block length
    uint32_t flags = 0;  // image index flags (bit 0 still-frame marker)
    uint32_t units = 0;  // audio: sample frames; aux: record count
    bool dropped = false;
};

struct SegmentLayout
{
    std::string path;
    uint64_t fileLength = 0;
    uint64_t rtsShift = 0; // bytes of the RTS block after the header
    bool salvaged = false; // footer missing or inconsistent: blocks found by walking the file
    char footerKind = 0;   // 'F', 'B', 'C'; 0 when salvaged
    std::vector<BlockLocation> image[kMaxImageTracks];
    std::vector<BlockLocation> audio;
    std::vector<BlockLocation> aux[kMaxAuxTracks];
};

struct AuxRecord // one IMU sample as stored (host order once read)
{
    uint64_t timeUs = 0;
    float accel[3] = {0, 0, 0};
    float gyro[3] = {0, 0, 0};
};

class ClipReader
{
public:
    ClipReader();
    ~ClipReader();
    ClipReader(const ClipReader&) = delete;
    ClipReader& operator=(const ClipReader&) = delete;

    // Any segment of a multi-segment clip opens the whole clip: the unbroken run of segments around it
    // whose stored frame numbers continue each other. errno stays meaningful for PathNotFound and
    // OpenFailed.
    LoadStatus open(const std::string& path);
    bool isOpen() const;
    // What the last open() found wrong with the clip, one line each (missing or damaged segments,
    // salvaged ones, a refused header), then the frames found damaged since, when they were read. Empty
    // for a sound clip.
    std::vector<std::string> openNotes() const;
    // Whether segments or frames of the recording are lost: found by open(), or a frame whose block
    // turned out damaged when it was read (the notes say which).
    bool damaged() const;
    // Whether the clip's own metadata items (segment 1's header) do not read whole, or restate the tables
    // otherwise: the clip opens with those before the fault and the tables' values, and the notes say where.
    bool metadataDamaged() const;
    // Whether the header's sound track says what its blocks do not hold (a channel count or rate of
    // another recording, none at all): the clip opens without its sound; or whether a segment's header or
    // index disagrees with the blocks: that segment's or those frames' sound is silent in its place. The
    // notes say why.
    bool soundDamaged() const;
    // A frame whose block cannot be decoded: noted once, and the clip is damaged from then on. Checking
    // every block at open would cost a seek per frame, so damage inside the footer's index is found here.
    void noteDamagedFrame(unsigned track, uint64_t frame, const std::string& what) const;
    // Takes each note of a damaged frame as it is made, on the thread that found it; set before open().
    void setDamageListener(std::function<void(const std::string&)> listener)
    {
        damageListener_ = std::move(listener);
    }
    // Closes the file descriptors; the next read reopens them.
    void closeFiles() const;
    // Closes the file descriptors for good: reads from then on fail, and the descriptor of a read under
    // way closes as that read ends. Waits up to `limit` for those reads; false when one outlasts it.
    bool shutFiles(std::chrono::milliseconds limit) const;

    // Segments, in clip order.
    const std::vector<std::string>& segmentPaths() const;
    size_t segmentCount() const;
    const SegmentLayout& segment(size_t i) const;

    // Segment 1's header.
    const FileHeader& fileHeader() const;
    unsigned imageTrackCount() const;
    const ImageTrackInfo& imageTrack(unsigned track = 0) const;
    uint32_t width() const;
    uint32_t height() const;
    uint32_t fpsNumerator() const;
    uint32_t fpsDenominator() const;
    double framerate() const;
    // Frames of image track 1 over all segments.
    uint64_t frameCount() const;
    // The stored (recorded, 1-based) number of clip frame 0: above 1 when the clip's first segments are
    // missing.
    uint64_t firstRecordedFrame() const;
    Uuid clipUuid() const;

    // Clip items (segment 1's header, plus framerate, sizes, audio and uuid items synthesised when
    // missing), in tag order.
    const MetadataSet& clipMetadata() const;
    // Header items overlaid by the frame's block items.
    DecodeStatus frameMetadata(unsigned track, uint64_t frame, MetadataSet& out) const;

    // Still-frame markers from the index flags.
    const std::vector<MarkerInfo>& markers() const;

    double timecodeRate() const;
    // The time codes of the first kept frame, as its own block stores them (frames from midnight).
    int64_t absTimecodeStart() const;
    int64_t edgeTimecodeStart() const;
    std::string absoluteTimecode(uint64_t frame) const;
    std::string edgeTimecode(uint64_t frame) const;
    // user_timecode_preference: 1 picks the edge time code, anything else the absolute one.
    std::string preferredTimecode(uint64_t frame) const;

    // Audio (none: zero channels).
    bool hasAudio() const;
    const AudioTrackInfo& audioTrack() const;
    unsigned audioChannels() const;
    uint64_t audioBlockCount() const;
    uint64_t audioSampleFrames() const;
    uint64_t maxAudioBlockDataBytes() const;
    // One block's interleaved samples (3 bytes BE + a zero byte each). `size` in: buffer bytes; out: the
    // bytes written. InvalidBuffer when too small.
    DecodeStatus readAudioBlock(uint64_t block, void* buffer, uint64_t& size) const;
    // Sample frames from `first`; `count` in: wanted; out: read (lowered at the end or to fit).
    DecodeStatus readAudio(uint64_t first, uint64_t& count, void* buffer, uint64_t bufferBytes) const;

    // IMU records of the first IMU auxiliary track.
    uint64_t imuSampleCount() const;
    uint64_t readImuSamples(AuxRecord* out, uint64_t first, uint64_t count) const;

    // Where things are: frame i of a track maps by cumulative counts of image track 1.
    bool locateFrame(unsigned track, uint64_t frame, size_t& segment, BlockLocation& where) const;
    bool segmentFrameLocation(size_t segment, unsigned track, uint64_t localFrame,
                              BlockLocation& where) const;
    // PCM data of an audio block in a segment: offset and bytes.
    bool segmentAudioDataLocation(size_t segment, uint64_t localBlock, uint64_t& offset,
                                  uint64_t& bytes) const;

    // The whole image block (unpadded) as stored; DroppedFrame for a dropped frame, Corrupt (the frame
    // noted damaged) for the block of another frame. With `parallel`, a large block is read in pieces on
    // the workers.
    DecodeStatus readImageBlock(unsigned track, uint64_t frame, std::vector<uint8_t>& block,
                                const ParallelFor* parallel = nullptr) const;
    // The frame's image block, read and checked against the track's geometry before anything is sized
    // from it.
    DecodeStatus readFrameBlock(unsigned track, uint64_t frame, std::vector<uint8_t>& block,
                                DecodedBlockInfo& info, const ParallelFor* parallel = nullptr) const;
    // The frame's mosaic, width × height samples. `outSamples` guards the buffer.
    DecodeStatus readMosaic(unsigned track, uint64_t frame, uint16_t* out, size_t outSamples,
                            const ParallelFor* parallel = nullptr, DecodedBlockInfo* info = nullptr) const;

private:
    // Corrupt, the frame noted damaged, when the image block read for it carries another frame's number.
    DecodeStatus checkFrameNumber(unsigned track, uint64_t frame, const std::vector<uint8_t>& block) const;

    struct State;
    std::unique_ptr<State> s_;
    std::vector<std::string> notes_;
    bool damaged_ = false;
    bool metadataDamaged_ = false;
    bool soundDamaged_ = false;
    std::function<void(const std::string&)> damageListener_;
};

// Segment discovery: the list of segment files of the clip that `path` belongs to (just `path` for a name
// without the _NNN.K7Q ending). Empty when `path` is not a readable file.
std::vector<std::string> discoverSegments(const std::string& path);

} // namespace k7q
