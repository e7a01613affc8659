/*
 * Appends finished blocks to one open segment at a time and remembers an index entry for each
 * image, audio or aux block, so that closing the segment can write the indexes and a footer behind
 * the data. The public calls share one State: create() or createFile() sets it up and opens the
 * first segment, the add calls append, and finish() closes and renames. Segment counters start
 * again with each segment while the clip counters run on. The first failure sticks: its message is
 * kept, later add calls return false and finish() removes the files.
 */
#include "platform/k7qsdk/writer/ClipWriter.h"

#include "k7q/ByteOrder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace k7q {

namespace fs = std::filesystem;

namespace {

// Owns one POSIX descriptor, with -1 meaning closed. Copying is barred because two owners would
// close the same number, and the second close could hit a file opened in between.
class Fd
{
public:
    Fd() = default;
    ~Fd() { close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    bool open(const std::string& path)
    {
        close();
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        return fd_ >= 0;
    }
    // The kernel may take fewer bytes than asked, so the loop moves on by what was taken until
    // nothing is left. An interrupted call is repeated; a result of zero counts as failure, which
    // keeps the loop from spinning.
    bool write(const uint8_t* p, size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::write(fd_, p, n);
            if (w < 0 && errno == EINTR) {
                continue;
            }
            if (w <= 0) {
                return false;
            }
            p += w;
            n -= size_t(w);
        }
        return true;
    }
    bool close()
    {
        if (fd_ < 0) {
            return true;
        }
        const bool ok = ::close(fd_) == 0;
        // The descriptor is forgotten even when close fails, so the destructor does not close the
        // same number again.
        fd_ = -1;
        return ok;
    }

private:
    int fd_ = -1;
};

// State of the one file being written, from openSegment() until closeSegment() or abort() drops
// it. Destroying it also closes the descriptor, through Fd.
struct Segment
{
    std::string fileName;
    std::string path; // in the hidden folder
    Fd file;
    std::vector<uint8_t> header; // as written (the header "as received")
    MetadataSet headerItems;
    Uuid fileUuid{};
    uint64_t dataSize = 0; // RTS not counted
    std::vector<IndexEntry> image[kMaxImageTracks];
    std::vector<IndexEntry> audio;
    std::vector<IndexEntry> aux[kMaxAuxTracks];
    uint64_t audioUnits = 0;
};

// Padded size of one index block. Image entries count 12 bytes and audio or aux entries 8, so
// callers must pass the size that matches the track kind.
uint64_t indexSize(size_t entries, size_t entrySize)
{
    return pad4k(kIndexEntriesOffset + entries * entrySize);
}

} // namespace

struct ClipWriter::State
{
    ClipSpec spec;
    bool singleFile = false;
    std::string finalPath; // <folder>/<base>.VDF, or the snapshot's file path
    std::string workPath;  // hidden folder, or the hidden file of a snapshot
    std::string error;
    bool failed = false;
    bool finished = false;
    std::mt19937_64 random;
    Uuid clipUuid{};
    std::unique_ptr<Segment> segment;
    unsigned segmentsOpened = 0;
    std::vector<std::string> writtenFiles;
    uint64_t framesInClip[kMaxImageTracks] = {0, 0};
    uint64_t audioBlocksInClip = 0;
    uint64_t audioUnitsInClip = 0;
    uint64_t auxBlocksInClip[kMaxAuxTracks] = {};
    uint32_t maxFrameSize[kMaxImageTracks] = {0, 0};
    uint32_t maxAudioBlockSize = 0;
    uint32_t maxAuxBlockSize[kMaxAuxTracks] = {};

    // Two 64-bit draws fill the 16 bytes, then the version and variant bits are forced: 0xAB in
    // byte 6 becomes 0x4B, 0xFF in byte 8 becomes 0xBF. With a fixed seed the values depend on the
    // order of calls, clip first and then each segment.
    Uuid newUuid()
    {
        Uuid u;
        for (size_t i = 0; i < 16; i += 8) {
            const uint64_t r = random();
            std::memcpy(u.data() + i, &r, 8);
        }
        u[6] = uint8_t((u[6] & 0x0F) | 0x40); // version 4
        u[8] = uint8_t((u[8] & 0x3F) | 0x80);
        return u;
    }

    // Identity stamped into the blocks of the open segment. The cast of the file number cannot
    // overflow, because openSegment() stops at 999.
    BlockIds ids() const
    {
        BlockIds i;
        i.clipUuid = clipUuid;
        i.fileUuid = segment ? segment->fileUuid : Uuid{};
        i.fileNumber = uint16_t(segmentsOpened);
        i.captureTimeUs = spec.captureTimeUs;
        return i;
    }

    // Keeps the first message only, since later errors are usually consequences of it. Returning
    // false lets callers fail and return in one statement.
    bool fail(const std::string& what)
    {
        if (!failed) {
            error = what;
        }
        failed = true;
        return false;
    }

    // Mirrors what closeSegment() appends: an index per image track, the audio and aux indexes,
    // and kBlockAlign for the footer. The two must change together, because beforeFrame() decides
    // on rotation from this figure.
    uint64_t calculatedFileSize() const
    {
        if (!segment) {
            return 0;
        }
        const Segment& s = *segment;
        uint64_t size = s.dataSize + kBlockAlign;
        for (unsigned t = 0; t < spec.imageTracks; ++t) {
            size += indexSize(s.image[t].size(), 12);
        }
        if (spec.audio) {
            size += indexSize(s.audio.size(), 8);
        }
        for (size_t t = 0; t < spec.auxTracks.size(); ++t) {
            size += indexSize(s.aux[t].size(), 8);
        }
        return size;
    }

    // dataSize moves on only after a complete write. Index offsets are read from it, so a caller
    // has to record the offset first and append second.
    bool append(const std::vector<uint8_t>& bytes)
    {
        if (!segment->file.write(bytes.data(), bytes.size())) {
            return fail("cannot write " + segment->path + ": " + std::strerror(errno));
        }
        segment->dataSize += bytes.size();
        return true;
    }

    bool openSegment()
    {
        auto seg = std::make_unique<Segment>();
        ++segmentsOpened;
        if (segmentsOpened > 999) {
            return fail("too many segments in this clip");
        }
        seg->fileName =
            singleFile ? fs::path(finalPath).filename().string() : spec.segmentName(segmentsOpened);
        seg->path = singleFile ? workPath : workPath + "/" + seg->fileName;
        seg->fileUuid = newUuid();
        // Installed before the header is built, because ids() takes the file UUID from the open
        // segment.
        segment = std::move(seg);
        if (!spec.headerItems(segment->fileName, segment->headerItems)) {
            return fail("the header metadata does not fit in 3072 bytes");
        }
        segment->header = BlockBuilder::fileHeader(spec, ids(), segment->headerItems);
        if (segment->header.empty()) {
            return fail("the header metadata does not fit in 3072 bytes");
        }
        if (!segment->file.open(segment->path)) {
            return fail("cannot create " + segment->path + ": " + std::strerror(errno));
        }
        // Listed only once the file is open, so abort() does not remove a path that this clip
        // failed to open.
        writtenFiles.push_back(segment->path);
        if (!append(segment->header)) {
            return false;
        }
        if (!spec.rts.empty()) {
            const std::vector<uint8_t> rts = BlockBuilder::rts(spec.rts, ids());
            // Written directly instead of through append(), which keeps these bytes out of
            // dataSize and so out of the offsets derived from it.
            if (!segment->file.write(rts.data(), rts.size())) {
                return fail("cannot write " + segment->path + ": " + std::strerror(errno));
            }
        }
        return true;
    }

    // Writes the index blocks in the order image, audio, aux, then the footer that points to them,
    // and drops the segment. The caller passes last = false for a rotation and true from finish().
    bool closeSegment(bool last)
    {
        Segment& s = *segment;
        Footer f;
        f.common.clipUuid = clipUuid;
        f.common.fileUuid = s.fileUuid;
        // A clip of three segments gets F, F, C; a clip that never rotated gets a single B.
        f.kind = !last ? 'F' : (segmentsOpened > 1 ? 'C' : 'B');
        auto writeIndex = [&](char kind, unsigned track, const std::vector<IndexEntry>& entries) {
            // The offset is taken before append() moves dataSize, in units of 4096 bytes: an index
            // starting at byte 8192 is stored as 2. A failed append yields 0, and the check of
            // failed after the loops stops the footer from being written.
            const uint32_t offset4k = uint32_t(s.dataSize >> 12);
            return append(BlockBuilder::indexBlock(kind, track, s.header.data(), entries)) ? offset4k : 0u;
        };
        for (unsigned t = 0; t < spec.imageTracks; ++t) {
            FooterImageEntry e;
            e.track = uint8_t(t + 1);
            e.indexOffset4k = writeIndex('I', t + 1, s.image[t]);
            // The largest block length and the clip count cover everything up to this segment, not
            // this segment alone; framesInSegment is the local figure.
            e.maxBlockLength = maxFrameSize[t];
            e.framesInSegment = uint32_t(s.image[t].size());
            e.framesInClip = framesInClip[t];
            f.imageEntries.push_back(e);
        }
        if (spec.audio) {
            FooterAudioEntry a;
            a.indexOffset4k = writeIndex('A', 1, s.audio);
            a.maxBlockLength = maxAudioBlockSize;
            a.blocksInSegment = uint32_t(s.audio.size());
            a.blocksInClip = audioBlocksInClip;
            a.unitsInSegment = s.audioUnits;
            a.unitsInClip = audioUnitsInClip;
            f.audioEntry = a;
        }
        for (size_t t = 0; t < spec.auxTracks.size(); ++t) {
            FooterImageEntry e;
            e.track = uint8_t(t + 1);
            e.indexOffset4k = writeIndex('X', unsigned(t + 1), s.aux[t]);
            e.maxBlockLength = maxAuxBlockSize[t];
            e.framesInSegment = uint32_t(s.aux[t].size());
            e.framesInClip = auxBlocksInClip[t];
            f.auxEntries.push_back(e);
        }
        if (failed) {
            return false;
        }
        // Set before the footer is appended, so the footer's own kBlockAlign bytes are added by
        // hand.
        f.fileSize = s.dataSize + kBlockAlign;
        if (!append(BlockBuilder::footer(s.header.data(), f))) {
            return false;
        }
        if (!s.file.close()) {
            return fail("cannot close " + s.path + ": " + std::strerror(errno));
        }
        // A segment without images is not kept.
        if (s.image[0].empty()) {
            std::error_code ec;
            fs::remove(s.path, ec);
            // The file just closed is the newest in the list, so removing the back entry drops the
            // right one.
            writtenFiles.pop_back();
        }
        segment.reset();
        return true;
    }

    // Gate for both frame calls, and the only place where rotation happens. It runs once per frame
    // before any track is written, so the images of one frame stay in the same segment; audio and
    // aux blocks go to whichever segment is open.
    bool beforeFrame()
    {
        if (failed) {
            return false;
        }
        if (!segment) {
            return fail("the clip is not open");
        }
        // The size is tested before the new frame is added, so a segment can end up larger than
        // rotationSize. Requiring an image keeps a small limit from producing one empty segment
        // after another.
        if (!singleFile && calculatedFileSize() > spec.rotationSize && !segment->image[0].empty()) {
            return closeSegment(false) && openSegment();
        }
        return true;
    }

    // ZSIH then the block: the index entry records where the block starts.
    bool addImage(unsigned t, std::vector<uint8_t> block, uint32_t flags, bool dropped)
    {
        Segment& s = *segment;
        IndexEntry e;
        e.offset4k = uint32_t(s.dataSize >> 12);
        if (dropped) {
            const char tag4[4] = {'Z', 'N', 'I', char(t + 1)};
            block = BlockBuilder::droppedStub(ids(), tag4);
            e = IndexEntry{kDroppedStubWord, 0, 0};
        } else {
            // The first big-endian word of the block serves as its length, both in the index and
            // for the footer's largest block.
            e.a = readBe32(block.data());
            e.b = flags;
            maxFrameSize[t] = std::max(maxFrameSize[t], e.a);
        }
        // Dropped frames are counted too, so the numbers of later blocks and the totals in the
        // footer include them.
        ++framesInClip[t];
        s.image[t].push_back(e);
        return append(block);
    }
};

ClipWriter::ClipWriter() = default;

ClipWriter::~ClipWriter()
{
    abort();
}

bool ClipWriter::create(const std::string& folder, const ClipSpec& spec)
{
    abort();
    // The new State stays in place when a later step fails, so that error() can still report why.
    s_ = std::make_unique<State>();
    State& s = *s_;
    s.spec = spec;
    if (const std::string bad = spec.validate(); !bad.empty()) {
        return s.fail(bad);
    }
    // A nonzero seed makes the UUIDs repeatable. Otherwise two 32-bit draws from the random device
    // are joined into one 64-bit seed.
    s.random.seed(spec.uuidSeed ? spec.uuidSeed
                                : std::random_device{}() ^ (uint64_t(std::random_device{}()) << 32));
    s.clipUuid = s.newUuid();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The error code is tested, not the return value, because create_directories also returns
    // false when the folder is already there.
    if (ec) {
        return s.fail("cannot create " + folder + ": " + ec.message());
    }
    s.finalPath = (fs::path(folder) / (spec.baseName() + ".VDF")).string();
    const std::string base = spec.baseName();
    const std::string work = (fs::path(folder) / ("." + base)).string();
    if (fs::exists(work, ec)) {
        return s.fail(work + " exists already: another writer may be using it");
    }
    if (!fs::create_directory(work, ec)) {
        return s.fail("cannot create " + work + ": " + ec.message());
    }
    // Stored only after this writer has made the folder. On the failures above it stays empty, so
    // abort() leaves a folder belonging to another writer alone.
    s.workPath = work;
    return s.openSegment();
}

bool ClipWriter::createFile(const std::string& filePath, const ClipSpec& spec)
{
    abort();
    s_ = std::make_unique<State>();
    State& s = *s_;
    s.spec = spec;
    s.singleFile = true;
    if (const std::string bad = spec.validate(); !bad.empty()) {
        return s.fail(bad);
    }
    s.random.seed(spec.uuidSeed ? spec.uuidSeed
                                : std::random_device{}() ^ (uint64_t(std::random_device{}()) << 32));
    s.clipUuid = s.newUuid();
    const fs::path p(filePath);
    s.finalPath = filePath;
    const std::string name = p.filename().string();
    // The partial file sits beside its target, so the final rename stays within one directory. For
    // /a/b.vdf the work path is /a/.b.vdf.partial.
    s.workPath = (p.parent_path() / ("." + name + ".partial")).string();
    return s.openSegment();
}

bool ClipWriter::addFrame(const Frame& frame)
{
    if (!s_ || !s_->beforeFrame()) {
        return false;
    }
    State& s = *s_;
    // Taken before the loop because addImage() raises framesInClip[0] after the first track, and
    // all tracks of a frame need the same zero-based index. Block numbers are one higher: index 0
    // goes with block 1.
    const uint64_t index = s.framesInClip[0];
    // This reference must be taken after beforeFrame(), since a rotation there replaces the
    // segment that holds the items.
    const MetadataSet& headerItems = s.segment->headerItems;
    for (unsigned t = 0; t < s.spec.imageTracks; ++t) {
        std::vector<uint8_t> block;
        if (!frame.dropped) {
            if (!frame.mosaic[t]) {
                return s.fail("a frame needs one mosaic per image track");
            }
            const MetadataSet items = BlockBuilder::frameItems(s.spec, headerItems, index, frame.items);
            block = BlockBuilder::imageBlock(s.spec, s.ids(), t + 1, s.framesInClip[t] + 1, frame.mosaic[t],
                                             items);
            if (block.empty()) {
                return s.fail("the frame's metadata does not fit before the payload");
            }
        }
        if (!s.addImage(t, std::move(block), frame.flags, frame.dropped)) {
            return false;
        }
    }
    return true;
}

bool ClipWriter::addRawFrame(const std::vector<const std::vector<uint8_t>*>& blocks, uint32_t flags,
                             const MetadataSet* overrides)
{
    if (!s_ || !s_->beforeFrame()) {
        return false;
    }
    State& s = *s_;
    if (blocks.size() != s.spec.imageTracks) {
        return s.fail("a frame needs one block per image track");
    }
    for (unsigned t = 0; t < s.spec.imageTracks; ++t) {
        // A null pointer or an empty vector stands for a dropped frame on that track alone; the
        // other tracks still get their blocks.
        const bool dropped = !blocks[t] || blocks[t]->empty();
        std::vector<uint8_t> block;
        if (!dropped) {
            block = BlockBuilder::rawImageBlock(blocks[t]->data(), blocks[t]->size(), s.ids(),
                                                s.framesInClip[t] + 1, overrides);
            if (block.empty()) {
                return s.fail("a source image block is malformed");
            }
        }
        if (!s.addImage(t, std::move(block), flags, dropped)) {
            return false;
        }
    }
    return true;
}

// Audio does not trigger rotation. The entry is pushed with the current offset before the block is
// appended, and block numbers run through the whole clip from 1.
bool ClipWriter::addAudio(const int32_t* interleaved, uint32_t frames)
{
    if (!s_ || s_->failed || !s_->segment) {
        return false;
    }
    State& s = *s_;
    if (!s.spec.audio) {
        return s.fail("the clip has no audio track");
    }
    const std::vector<uint8_t> block =
        BlockBuilder::audioBlock(s.ids(), s.audioBlocksInClip + 1, s.spec.audioTrack.sampleRate,
                                 s.spec.audioTrack.channels, interleaved, frames);
    ++s.audioBlocksInClip;
    const uint32_t word = readBe32(block.data());
    s.maxAudioBlockSize = std::max(s.maxAudioBlockSize, word);
    s.segment->audio.push_back({uint32_t(s.segment->dataSize >> 12), word, 0});
    s.segment->audioUnits += frames;
    s.audioUnitsInClip += frames;
    return s.append(block);
}

bool ClipWriter::addDroppedAudio()
{
    if (!s_ || s_->failed || !s_->segment) {
        return false;
    }
    State& s = *s_;
    if (!s.spec.audio) {
        return s.fail("the clip has no audio track");
    }
    const char tag4[4] = {'Z', 'N', 'A', 1};
    // A dropped block takes a block number but adds nothing to the unit counts, which cover only
    // samples that were really written.
    ++s.audioBlocksInClip;
    s.segment->audio.push_back({uint32_t(s.segment->dataSize >> 12), kDroppedStubWord, 0});
    return s.append(BlockBuilder::droppedStub(s.ids(), tag4));
}

bool ClipWriter::addAux(unsigned track, const AuxRecord* records, uint32_t count)
{
    if (!s_ || s_->failed || !s_->segment) {
        return false;
    }
    State& s = *s_;
    // Tracks are numbered from 1 for callers and in the blocks, while the arrays count from 0.
    // Zero is refused here, before the subtraction could wrap.
    if (track < 1 || track > s.spec.auxTracks.size()) {
        return s.fail("no such auxiliary track");
    }
    const unsigned t = track - 1;
    const std::vector<uint8_t> block =
        BlockBuilder::auxBlock(s.ids(), track, s.auxBlocksInClip[t] + 1, records, count);
    ++s.auxBlocksInClip[t];
    const uint32_t word = readBe32(block.data());
    s.maxAuxBlockSize[t] = std::max(s.maxAuxBlockSize[t], word);
    s.segment->aux[t].push_back({uint32_t(s.segment->dataSize >> 12), word, 0});
    return s.append(block);
}

std::string ClipWriter::finish()
{
    if (!s_) {
        return {};
    }
    State& s = *s_;
    if (s.failed || !s.segment) {
        if (!s.failed) {
            s.fail("the clip is not open");
        }
        abort();
        return {};
    }
    const uint64_t frames = s.framesInClip[0];
    // closeSegment() runs even for a clip without frames, where it also deletes the file. If it
    // failed itself, fail() keeps that earlier message.
    if (!s.closeSegment(true) || frames == 0) {
        if (frames == 0) {
            s.fail("the clip has no frames");
        }
        abort();
        return {};
    }
    std::error_code ec;
    std::string target = s.finalPath;
    if (!s.singleFile && fs::exists(target, ec)) {
        // Cuts the four characters of .VDF before adding the suffix, so A.VDF becomes A_2.VDF.
        // Only this one alternative is tried.
        target = target.substr(0, target.size() - 4) + "_2.VDF";
        if (fs::exists(target, ec)) {
            s.fail("both " + s.finalPath + " and " + target + " exist");
            abort();
            return {};
        }
    }
    // Moves the whole hidden folder, or the single hidden file, to its visible name in one step,
    // so a reader does not meet a half-written clip there. In the one-file case an existing file
    // at the target is replaced.
    fs::rename(s.workPath, target, ec);
    if (ec) {
        s.fail("cannot rename " + s.workPath + " to " + target + ": " + ec.message());
        abort();
        return {};
    }
    // The old paths are no longer valid after the rename. Setting finished makes abort() return
    // early, so the destructor or a new create() leaves the clip on disk.
    s.writtenFiles.clear();
    s.workPath.clear();
    s.finished = true;
    s.finalPath = target;
    return target;
}

void ClipWriter::abort()
{
    if (!s_) {
        return;
    }
    State& s = *s_;
    if (s.finished) {
        return;
    }
    // Closes the open file before the files are removed.
    s.segment.reset();
    std::error_code ec;
    for (const auto& f : s.writtenFiles) {
        fs::remove(f, ec);
    }
    s.writtenFiles.clear();
    if (!s.singleFile && !s.workPath.empty()) {
        fs::remove(s.workPath, ec); // only when empty
    }
    s.workPath.clear();
    // Marks the State as unusable, so add calls after an abort return false while error() still
    // has a message to give.
    s.failed = true;
    if (s.error.empty()) {
        s.error = "aborted";
    }
}

const std::string& ClipWriter::error() const
{
    // Gives the returned reference something lasting to point to when no clip was ever started.
    static const std::string none;
    return s_ ? s_->error : none;
}

uint64_t ClipWriter::framesWritten() const
{
    return s_ ? s_->framesInClip[0] : 0;
}

uint64_t ClipWriter::calculatedFileSize() const
{
    return s_ ? s_->calculatedFileSize() : 0;
}

} // namespace k7q
