/*
 * Opens a K7Q clip from one of its segment files and serves pictures, sound, motion samples,
 * metadata and time codes by clip-wide numbers. open() finds the sibling files, keeps the unbroken
 * run around the chosen one, gets block locations from footer and indexes or by walking the file,
 * and checks frame numbers and sound. It then builds running totals that turn a frame or audio
 * block number into a segment and a byte offset. All this sits in one State, installed at the end
 * of open(). Reads share its file handles under a lock, and damage met while reading is collected
 * there too.
 */
#include "k7q/ClipReader.h"

#include "k7q/ByteOrder.h"
#include "k7q/Timecode.h"
#include "k7q/schema.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace k7q {

namespace {

namespace fs = std::filesystem;

// An open descriptor; readers keep their own reference, so closeFiles() never pulls it from under a read.
class FileHandle
{
public:
    // Takes ownership of `fd`: the destructor closes it, and copying is deleted so that one
    // descriptor is not closed twice.
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() { ::close(fd_); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool readAt(uint64_t offset, void* buffer, size_t size) const
    {
        auto* p = static_cast<uint8_t*>(buffer);
        while (size > 0) {
            // pread takes its own offset and leaves the file position alone, so several threads
            // can read through one handle at once. A short count is no error: the loop goes on
            // from where it stopped.
            const ssize_t n = ::pread(fd_, p, size, off_t(offset));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // Zero means that the file ended before `size` bytes were read. That counts as
            // failure, and the buffer may be partly filled by then.
            if (n <= 0) {
                return false;
            }
            p += n;
            size -= size_t(n);
            offset += uint64_t(n);
        }
        return true;
    }

private:
    int fd_;
};

std::shared_ptr<FileHandle> openHandle(const std::string& path)
{
    // O_CLOEXEC keeps the descriptor from leaking into programs that this process starts. A failed
    // open becomes a null pointer, which callers test before they read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd < 0 ? nullptr : std::make_shared<FileHandle>(fd);
}

// "_NNN.K7Q" ending of a segment name (any case): the number, or -1.
int segmentNumber(const std::string& name, std::string* stem = nullptr)
{
    // The ending takes 8 characters, so 9 leave at least one for the stem: A_002.K7Q gives stem A
    // and number 2, while _002.K7Q alone gives -1.
    if (name.size() < 9) {
        return -1;
    }
    const std::string tail = name.substr(name.size() - 8);
    // The casts are needed because isdigit is undefined for a negative char, which a byte of a
    // UTF-8 name can be.
    if (tail[0] != '_' || !std::isdigit((unsigned char)tail[1]) || !std::isdigit((unsigned char)tail[2]) ||
        !std::isdigit((unsigned char)tail[3]) || tail[4] != '.') {
        return -1;
    }
    std::string ext = tail.substr(5);
    for (auto& c : ext) {
        c = char(std::toupper((unsigned char)c));
    }
    if (ext != "K7Q") {
        return -1;
    }
    // The stem keeps its case and discoverSegmentFiles() compares it exactly; case is ignored in
    // the extension alone.
    if (stem) {
        *stem = name.substr(0, name.size() - 8);
    }
    // Three digits are certain at this point, so stoi cannot throw and the result lies between 0
    // and 999.
    return std::stoi(tail.substr(1, 3));
}

bool readClipUuid(const std::string& path, Uuid& uuid)
{
    auto h = openHandle(path);
    uint8_t head[kCommonHeaderSize];
    CommonHeader common;
    // The tag is not compared, so success means that the file starts with a Z2 header, not that
    // its file header is valid; open() tests that later.
    if (!h || !h->readAt(0, head, sizeof head) || !parseCommonHeader(head, sizeof head, common)) {
        return false;
    }
    uuid = common.clipUuid;
    return true;
}

std::string uuidText(const Uuid& u)
{
    static const char* hex = "0123456789abcdef";
    std::string s;
    // Two digits for each byte, high half first and without dashes: 16 bytes give 32 characters.
    for (uint8_t b : u) {
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}

// A frame whose item list does not parse: its checksum may be among the items lost.
std::string itemsDamage(size_t blockOffset)
{
    return "its image block's metadata items are damaged at byte " + std::to_string(blockOffset) +
           " of the block; the frame cannot be decoded";
}

// The item list of the image block at `where`, read through `readAt(offset, buffer, size)` without the
// payload: Ok, IoError, or Corrupt with `damage` saying what is wrong (a frame whose list does not parse
// may have lost its checksum with it).
template <typename ReadAt>
DecodeStatus readBlockItems(const ReadAt& readAt, const BlockLocation& where, MetadataSet& items,
                            std::string& damage)
{
    // The first read takes up to 1024 bytes, the offset at which writers put the payload, so the
    // usual list arrives in one read. A shorter block is read whole.
    std::vector<uint8_t> head(std::min<size_t>(where.length, kImagePayloadOffset));
    if (!readAt(where.offset, head.data(), head.size())) {
        return DecodeStatus::IoError;
    }
    // A head too short to hold the payload offset and the item count gives 0, which the next test
    // refuses.
    const uint32_t payloadOffset = head.size() >= kImageItemsOffset + 2 ? readBe32(head.data() + 80) : 0;
    if (payloadOffset < kImageItemsOffset + 2 || payloadOffset > where.length) {
        damage = "its image block's header is damaged; the frame cannot be decoded";
        return DecodeStatus::Corrupt;
    }
    // A payload that starts later means a longer item list, so the head is read again up to the
    // payload. The size is bounded by where.length, which was tested just above.
    if (payloadOffset > head.size()) {
        head.resize(payloadOffset);
        if (!readAt(where.offset, head.data(), head.size())) {
            return DecodeStatus::IoError;
        }
    }
    size_t fault = 0;
    if (!items.parse(head.data() + kImageItemsOffset, payloadOffset - kImageItemsOffset, &fault)) {
        // `fault` counts from the start of the list and the note from the start of the block: a
        // fault at 10 is told as byte 104.
        damage = itemsDamage(kImageItemsOffset + fault);
        return DecodeStatus::Corrupt;
    }
    return DecodeStatus::Ok;
}

} // namespace

namespace {

struct NumberedSegment
{
    int number = -1;
    std::string path;
};

// Files that carry the clip's name and segment numbers but another clip's UUID, by number.
using ForeignSegments = std::map<int, std::string>;

// Every segment file of the clip that `path` belongs to (same stem, same clip UUID), sorted by number,
// and the index of `path` among them. A name without the _NNN.K7Q ending is a clip of its own (number -1).
// `foreign`, when given, takes the files of the name that belong to another clip.
std::vector<NumberedSegment> discoverSegmentFiles(const std::string& path, size_t& self,
                                                  ForeignSegments* foreign = nullptr)
{
    self = 0;
    std::error_code ec;
    // An empty result means that the path is no regular file; open() answers PathNotFound for it.
    if (!fs::is_regular_file(path, ec)) {
        return {};
    }
    const fs::path p(path);
    std::string stem;
    const int own = segmentNumber(p.filename().string(), &stem);
    Uuid ownUuid;
    // Without a number or a readable UUID there is nothing to match siblings by, so the file
    // stands alone.
    if (own < 0 || !readClipUuid(path, ownUuid)) {
        return {{-1, path}};
    }
    std::vector<NumberedSegment> found;
    // A bare file name has no parent path; its siblings are then looked for in the current folder.
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    // The error_code forms keep an unreadable folder from throwing. An error while stepping ends
    // the listing, and the files found so far are kept.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::string otherStem;
        const int n = segmentNumber(name, &otherStem);
        Uuid u;
        // `n == own` passes over the opened file as well as another spelling of its number; the
        // opened path itself is added once after the loop.
        if (n < 0 || otherStem != stem || n == own || !it->is_regular_file(ec)) {
            continue;
        }
        if (!readClipUuid(it->path().string(), u)) {
            continue;
        }
        if (u == ownUuid) {
            found.push_back({n, it->path().string()});
        } else if (foreign) {
            // emplace keeps the first file met for a number, so a second foreign file with the
            // same number is not listed.
            foreign->emplace(n, it->path().string());
        }
    }
    found.push_back({own, path});
    // The path breaks ties, so two spellings of a number get a fixed order whatever order the
    // folder lists them in.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.number != b.number ? a.number < b.number : a.path < b.path;
    });
    // Two spellings of one number (_002.K7Q and _002.k7q): the opened file, else the first listed.
    std::vector<NumberedSegment> unique;
    for (auto& e : found) {
        if (!unique.empty() && unique.back().number == e.number) {
            if (e.path == path) {
                unique.back() = std::move(e);
            }
            continue;
        }
        unique.push_back(std::move(e));
    }
    // Sorting and merging have moved the entries, so the opened file is found again by its number,
    // which is unique by now.
    for (size_t i = 0; i < unique.size(); ++i) {
        if (unique[i].number == own) {
            self = i;
        }
    }
    return unique;
}

// The unbroken run of numbers that holds the opened segment: [first, last] indices into `files`.
void segmentRun(const std::vector<NumberedSegment>& files, size_t self, size_t& first, size_t& last)
{
    // Grows outwards from the opened segment while the numbers stay neighbours. Files 1, 2, 4 and
    // 5 give 4 and 5 when 5 was opened, and 1 and 2 when 2 was. A lone file gives first == last.
    first = last = self;
    while (first > 0 && files[first - 1].number == files[first].number - 1) {
        --first;
    }
    while (last + 1 < files.size() && files[last + 1].number == files[last].number + 1) {
        ++last;
    }
}

std::string segmentText(int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%03d", number);
    return text;
}

} // namespace

std::vector<std::string> discoverSegments(const std::string& path)
{
    size_t self = 0, first = 0, last = 0;
    const std::vector<NumberedSegment> files = discoverSegmentFiles(path, self);
    if (files.empty()) {
        return {};
    }
    // This run rests on names, numbers and UUIDs. open() can keep fewer segments, since it also
    // looks at headers and frame numbers.
    segmentRun(files, self, first, last);
    std::vector<std::string> out;
    for (size_t i = first; i <= last; ++i) {
        out.push_back(files[i].path);
    }
    return out;
}

// What open() learns about a clip. The plain members are filled during open() and read without a
// lock afterwards. The mutable ones change during const reads: handleLock guards the handles, the
// read count and `shut`, while damageLock guards the damaged frames and their notes.
struct ClipReader::State
{
    std::vector<std::string> paths;
    std::vector<SegmentLayout> segments;
    FileHeader header;
    MetadataSet clipItems;
    std::vector<MarkerInfo> markers;
    // Segments of 100, 80 and 50 frames give 0, 100 and 180. locateFrame() searches this list to
    // find the segment of a frame.
    std::vector<uint64_t> frameStart;  // per segment: first clip frame (track 1)
    std::vector<uint64_t> audioStart;  // per segment: first clip audio block
    // Block n covers the sample frames from sampleStart[n] up to sampleStart[n + 1], so the extra
    // last entry is the clip's length in sample frames.
    std::vector<uint64_t> sampleStart; // per clip audio block: first sample frame; one extra at the end
    std::vector<AudioTrackInfo> ownSound; // per segment: the sound track its own header gives
    uint64_t frames = 0;
    // The stored number of clip frame 0. It is above 1 when the clip starts partway through the
    // recording; checkFrameNumber() adds the clip frame to it.
    uint64_t firstRecorded = 1;
    uint64_t maxAudioData = 0;
    int64_t absStart = 0;
    int64_t edgeStart = 0;
    double tcRate = 24.0;
    mutable std::mutex handleLock;
    mutable std::condition_variable readsEnded;
    mutable std::vector<std::shared_ptr<FileHandle>> handles;
    // Counts the calls that are inside readAt(); shutFiles() waits for it to reach zero.
    mutable size_t readsUnderWay = 0;
    mutable bool shut = false;
    // Frames found damaged when read, and what was found.
    mutable std::mutex damageLock;
    // Keyed by track and frame, so a frame that is read again and again is noted once.
    mutable std::set<std::pair<unsigned, uint64_t>> damagedFrames;
    mutable std::vector<std::string> damageNotes;
    // Lets damaged() answer without a lock, and openNotes() take the lock just when there is
    // something to add.
    mutable std::atomic<bool> damageFound{false};

    bool readAt(size_t segment, uint64_t offset, void* buffer, size_t size) const
    {
        std::shared_ptr<FileHandle> h;
        {
            // The test of `shut` and the count go under one lock, so shutFiles() either stops this
            // read here or sees it counted and waits for it.
            std::lock_guard<std::mutex> lock(handleLock);
            if (shut) {
                return false;
            }
            // The copied pointer keeps the descriptor open for the length of this read, even if
            // closeFiles() clears the list meanwhile. Null means that the file has to be opened
            // again.
            h = handles[segment];
            ++readsUnderWay;
        }
        bool ok = false;
        if (!h) {
            // Opened outside the lock: an open on a dead volume may never return, and shutFiles() must not
            // wait on it for longer than it chooses.
            std::shared_ptr<FileHandle> opened = openHandle(paths[segment]);
            std::lock_guard<std::mutex> lock(handleLock);
            // The state may have changed while the file was being opened. After shutFiles() the
            // new descriptor is not kept and closes with `opened`; if another read stored a handle
            // first, that one is used.
            if (!shut) {
                if (!handles[segment]) {
                    handles[segment] = opened;
                }
                h = handles[segment];
            }
        }
        if (h) {
            ok = h->readAt(offset, buffer, size);
        }
        // Let go of the descriptor before saying the read ended: after shutFiles() it closes here.
        h.reset();
        std::lock_guard<std::mutex> lock(handleLock);
        // The last read to end wakes shutFiles(). The count goes down on failures too, or that
        // wait would run to its limit.
        if (--readsUnderWay == 0) {
            readsEnded.notify_all();
        }
        return ok;
    }

    bool audioBlock(uint64_t block, size_t& segment, BlockLocation& where) const
    {
        // sampleStart has one entry more than there are blocks, hence the + 1: with 3 blocks it
        // holds 4, and block 3 is refused.
        if (block + 1 >= sampleStart.size()) {
            return false;
        }
        // Finds the first segment that starts after the block and steps back one. A segment
        // without sound shares its start with the next, and the later one wins: starts 0, 50, 50
        // and block 50 give segment 2.
        const auto it = std::upper_bound(audioStart.begin(), audioStart.end(), block);
        segment = size_t(it - audioStart.begin()) - 1;
        where = segments[segment].audio[block - audioStart[segment]];
        return true;
    }
};

namespace {

// Reads a whole block whose header is at `offset`: its length comes from bytes 0-3.
bool readBlockAt(const FileHandle& h, uint64_t offset, uint64_t fileLength, std::vector<uint8_t>& out)
{
    uint8_t head[8];
    if (offset + kCommonHeaderSize > fileLength || !h.readAt(offset, head, 8)) {
        return false;
    }
    const uint32_t length = blockLengthWord(readBe32(head));
    // The length comes from the file, so it is held to the end of the file before the buffer is
    // sized from it. It must also cover the common header.
    if (length < kCommonHeaderSize || offset + length > fileLength) {
        return false;
    }
    out.resize(length);
    return h.readAt(offset, out.data(), length);
}

// The RTS block after the header, when there is one: its padded size.
uint64_t rtsSizeAt4096(const FileHandle& h, uint64_t fileLength)
{
    uint8_t head[kCommonHeaderSize];
    CommonHeader common;
    // No readable block after the header, or one with another tag, gives 0, and then block offsets
    // need no shift.
    if (fileLength < kFileHeaderSize + kCommonHeaderSize || !h.readAt(kFileHeaderSize, head, sizeof head) ||
        !parseCommonHeader(head, sizeof head, common) || std::memcmp(common.tag.data(), "ZNP1", 4) != 0) {
        return 0;
    }
    // What counts is the room that the block takes up: 5000 bytes take 8192, because the next
    // block starts on a 4096-byte boundary.
    return pad4k(readBe32(head) & 0x7FFFFFFFu);
}

BlockLocation locationOf(const IndexEntry& e, uint64_t rts, bool image, uint32_t unitBytes)
{
    BlockLocation l;
    // An image entry marks a drop in its offset word. For sound and aux, `a` repeats the block's
    // length word, so the flag can stand there as well; for an image, `a` is a plain length and is
    // not tested.
    l.dropped = e.dropped() || (!image && (e.a & kDroppedFlag));
    if (l.dropped) {
        return l;
    }
    // Index offsets count 4096-byte units and leave out the RTS block: an offset of 2 is byte
    // 8192, or byte 12288 behind an RTS block of 4096 bytes.
    l.offset = (uint64_t(e.offset4k) << 12) + rts;
    if (image) {
        l.length = e.a;
        l.flags = e.b;
    } else {
        l.length = blockLengthWord(e.a);
        // Sound and aux data both start at byte 128, so one offset serves both. A stereo block of
        // 16128 bytes at 8 bytes a sample frame gives (16128 - 128) / 8 = 2000 units. A unit size
        // of 0 gives 0 units instead of a division by zero.
        const uint32_t head = kAudioDataOffset;
        l.units = l.length > head && unitBytes ? (l.length - head) / unitBytes : 0;
    }
    return l;
}

// The per-unit bytes of audio (4 × channels) and aux records.
struct UnitSizes
{
    uint32_t audio = 0;
    uint32_t aux[kMaxAuxTracks] = {};
};

UnitSizes unitSizesOf(const FileHeader& h)
{
    UnitSizes u;
    if (!h.audioTracks.empty()) {
        // A sample takes 4 bytes in the file whatever its bit depth; parseAudioBlockHeader()
        // refuses other sizes. Stereo therefore has units of 8 bytes.
        u.audio = 4u * h.audioTracks[0].channels;
    }
    for (size_t i = 0; i < h.auxTracks.size(); ++i) {
        // The array cannot overrun, because parseFileHeader() refuses more than kMaxAuxTracks aux
        // tracks.
        u.aux[i] = h.auxTracks[i].recordSize;
    }
    return u;
}

// A dropped entry as a camera writes one: an image entry's offset marked, with no length; a sound or aux
// entry's length word that of the stub. One marked dropped that gives a block's length is a damaged index
// (a flipped bit would drop a recorded frame): the blocks are then found by walking the file.
bool droppedAsWritten(const IndexEntry& e, bool image)
{
    return image ? e.a == 0 : (e.a == kDroppedStubWord || (e.dropped() && e.a == 0));
}

bool locationFits(const BlockLocation& l, uint64_t limit)
{
    // A dropped entry has no place to test. Others need room for a common header and must end at
    // or before `limit`.
    return l.dropped || (l.length >= kCommonHeaderSize && l.offset + l.length <= limit);
}

// Footer and index: false when missing or inconsistent (the caller then walks the file).
bool readFromFooter(const FileHandle& h, const FileHeader& header, SegmentLayout& seg)
{
    // The footer is looked for in the last 4096 bytes, so the file must have room for a header and
    // a footer and end on a block boundary.
    if (seg.fileLength < 2 * kFileHeaderSize || seg.fileLength % kBlockAlign != 0) {
        return false;
    }
    std::vector<uint8_t> block(kFileHeaderSize);
    Footer footer;
    // The footer must agree with the header on how many image, sound and aux tracks there are,
    // because the loops below use the footer's counts to index lists that belong to the header's
    // tracks.
    if (!h.readAt(seg.fileLength - kFileHeaderSize, block.data(), block.size()) ||
        !parseFooter(block.data(), block.size(), footer) || footer.fileSize > seg.fileLength ||
        footer.imageEntries.size() != header.imageTracks.size() ||
        footer.audioEntry.has_value() != !header.audioTracks.empty() ||
        footer.auxEntries.size() != header.auxTracks.size()) {
        return false;
    }
    // The footer's size leaves out the RTS block, so the difference is the size of that block:
    // 1052672 bytes on disk and 1048576 in the footer give 4096. Such a block must really lie
    // after the header, or offsets shifted by it would point at the wrong bytes.
    const uint64_t rts = seg.fileLength - footer.fileSize;
    if (rts > 0 && rtsSizeAt4096(h, seg.fileLength) != rts) {
        return false;
    }
    seg.rtsShift = rts;
    seg.footerKind = footer.kind;
    // An index has to end before the footer block begins.
    const uint64_t limit = seg.fileLength - kFileHeaderSize;
    const UnitSizes units = unitSizesOf(header);
    auto readIndex = [&](uint32_t offset4k, char kind, uint32_t expected, std::vector<BlockLocation>& out,
                         uint32_t unitBytes) {
        std::vector<uint8_t> data;
        IndexBlock index;
        const uint64_t offset = (uint64_t(offset4k) << 12) + rts;
        // An index that parses is still refused when its kind or its number of entries is not what
        // the footer says, since a frame is found by its place in this list.
        if (!readBlockAt(h, offset, limit, data) || !parseIndexBlock(data.data(), data.size(), index) ||
            index.kind != kind || index.entries.size() != expected) {
            return false;
        }
        for (const auto& e : index.entries) {
            const BlockLocation l = locationOf(e, rts, kind == 'I', unitBytes);
            // With the index's own offset as the limit, a block must end before the index that
            // lists it. One bad entry rejects the whole index; entries already added to `out` are
            // cleared by salvage().
            if (!locationFits(l, offset) || (l.dropped && !droppedAsWritten(e, kind == 'I'))) {
                return false;
            }
            out.push_back(l);
        }
        return true;
    };
    // Lists are filled by position: the first footer entry belongs to the first track. The unit
    // size is 0 because locationOf() counts no units for images.
    for (size_t t = 0; t < footer.imageEntries.size(); ++t) {
        const auto& e = footer.imageEntries[t];
        if (!readIndex(e.indexOffset4k, 'I', e.framesInSegment, seg.image[t], 0)) {
            return false;
        }
    }
    if (footer.audioEntry && !readIndex(footer.audioEntry->indexOffset4k, 'A',
                                        footer.audioEntry->blocksInSegment, seg.audio, units.audio)) {
        return false;
    }
    for (size_t t = 0; t < footer.auxEntries.size(); ++t) {
        const auto& e = footer.auxEntries[t];
        // Aux entries reuse the image entry's shape, so framesInSegment holds the number of aux
        // blocks here.
        if (!readIndex(e.indexOffset4k, 'X', e.framesInSegment, seg.aux[t], units.aux[t])) {
            return false;
        }
    }
    return true;
}

// Where a salvage walk stopped, and so what was lost.
struct SalvageEnd
{
    enum Kind
    {
        EndOfFile, // after the last block: only the index and footer are missing
        CutBlock,  // inside a block that runs past the end: that block and all after it are lost
        AtIndex,   // at an index or the footer: every block was read, only the index or footer is damaged
        Foreign,   // at unreadable bytes: the blocks after them are lost
    } kind = EndOfFile;
    // Whether blocks of the recording are lost beyond what the walk read.
    bool lost() const { return kind != AtIndex; }
    // The byte where the walk stopped, which salvageNote() quotes to the user.
    uint64_t at = 0;
};

// Without a usable footer: walk the blocks from the first one after the header.
SalvageEnd salvage(const FileHandle& h, const FileHeader& header, SegmentLayout& seg)
{
    // readFromFooter() may have filled some lists before it gave up. Left in place, those blocks
    // would be there twice.
    for (auto& v : seg.image) {
        v.clear();
    }
    seg.audio.clear();
    for (auto& v : seg.aux) {
        v.clear();
    }
    seg.salvaged = true;
    // With no footer kind set, open() does not take this segment for one that says more follow.
    seg.footerKind = 0;
    seg.rtsShift = rtsSizeAt4096(h, seg.fileLength);
    const UnitSizes units = unitSizesOf(header);
    uint64_t pos = kFileHeaderSize + seg.rtsShift;
    uint8_t head[kCommonHeaderSize];
    while (pos + kCommonHeaderSize <= seg.fileLength) {
        CommonHeader common;
        // The length has to cover the header itself: a length of 0 would leave `pos` where it is,
        // and the walk would not end.
        if (!h.readAt(pos, head, sizeof head) || !parseCommonHeader(head, sizeof head, common) ||
            common.length < kCommonHeaderSize) {
            return {SalvageEnd::Foreign, pos};
        }
        // The block itself must be whole, but not the padding behind it: a last block of 5000
        // bytes counts even if the file ends right after it.
        if (pos + common.length > seg.fileLength) {
            return {SalvageEnd::CutBlock, pos};
        }
        BlockLocation l;
        l.offset = pos;
        l.length = common.length;
        l.dropped = common.dropped;
        // The track number is the byte's value, starting at 1. A number beyond the header's tracks
        // matches none of the branches below and ends the walk as Foreign.
        const unsigned track = unsigned(uint8_t(common.tag[3]));
        if (common.tagIs("ZNI") && track >= 1 && track <= header.imageTracks.size()) {
            seg.image[track - 1].push_back(l);
        } else if (common.tagIs("ZNA") && !header.audioTracks.empty()) {
            // Counted from the block's length for now; for blocks that pass its checks,
            // soundLeftOut() takes the count from the block's own header instead.
            l.units = !l.dropped && l.length > kAudioDataOffset && units.audio
                          ? (l.length - uint32_t(kAudioDataOffset)) / units.audio
                          : 0;
            seg.audio.push_back(l);
        } else if (common.tagIs("ZNX") && track >= 1 && track <= header.auxTracks.size()) {
            l.units = !l.dropped && l.length > kAuxDataOffset && units.aux[track - 1]
                          ? (l.length - uint32_t(kAuxDataOffset)) / units.aux[track - 1]
                          : 0;
            seg.aux[track - 1].push_back(l);
        } else if (common.tag[0] == 'Z' && (common.tag[1] == 'I' || common.tagIs("ZRO"))) {
            return {SalvageEnd::AtIndex, pos}; // the blocks ended where the camera wrote its index
        } else {
            return {SalvageEnd::Foreign, pos};
        }
        // Steps to the next 4096-byte boundary: a dropped stub of 64 bytes takes up 4096.
        pos += pad4k(common.length);
    }
    // Some bytes left over, but fewer than a header's 64, mean a file cut inside a block. At or
    // past the end, the last block was whole.
    return {pos < seg.fileLength ? SalvageEnd::CutBlock : SalvageEnd::EndOfFile, pos};
}

std::string salvageNote(const SegmentLayout& seg, const SalvageEnd& end)
{
    size_t dropped = 0;
    // Frames are counted on the first image track, as the clip's frame count is. Dropped frames
    // are part of the total given below.
    for (const auto& l : seg.image[0]) {
        dropped += l.dropped ? 1 : 0;
    }
    std::string note =
        "no usable footer, salvaged by walking the file: " + std::to_string(seg.image[0].size()) + " frames";
    if (dropped) {
        note += " (" + std::to_string(dropped) + " of them dropped)";
    }
    note += ", " + std::to_string(seg.audio.size()) + " audio blocks; ";
    switch (end.kind) {
    case SalvageEnd::EndOfFile:
        note += "the index and footer are missing";
        break;
    case SalvageEnd::CutBlock:
        note += "the file is cut inside the block at byte " + std::to_string(end.at) + " of " +
                std::to_string(seg.fileLength) + ": that block, all after it, the index and footer are lost";
        break;
    case SalvageEnd::AtIndex:
        note += "the index or footer at byte " + std::to_string(end.at) + " is damaged, no frame is lost";
        break;
    case SalvageEnd::Foreign:
        note += "unreadable bytes at byte " + std::to_string(end.at) + " of " + std::to_string(seg.fileLength) +
                ": the blocks after them, the index and footer are lost";
        break;
    }
    // The marker bit is stored in the index entries, not in the blocks that the walk reads, so a
    // salvaged segment yields no markers.
    return note + "; still-frame markers of this segment are lost";
}

// The stored frame number (1-based over the recording) of the first frame of a segment that has one,
// and that frame's place in the segment; false when every frame is dropped or unreadable.
bool firstStoredFrame(const FileHandle& h, const SegmentLayout& seg, uint64_t& number, uint64_t& index)
{
    for (size_t i = 0; i < seg.image[0].size(); ++i) {
        const BlockLocation& l = seg.image[0][i];
        // 80 bytes reach to the end of the frame number at bytes 72 to 79. Frames that are
        // dropped, too short or unreadable are passed over, and `index` tells the caller how many
        // came before the one used.
        uint8_t head[80];
        if (l.dropped || l.length < sizeof head || !h.readAt(l.offset, head, sizeof head)) {
            continue;
        }
        CommonHeader common;
        if (!parseCommonHeader(head, sizeof head, common) || !common.tagIs("ZNI")) {
            continue;
        }
        number = readBe64(head + kImageNumberOffset);
        index = i;
        return true;
    }
    return false;
}

// The time-code items the first frame of the run carries, made into the run's start (frame 0), when
// that frame has them.
void storedTimecodeStarts(const FileHandle& h, const SegmentLayout& seg, uint64_t index, uint64_t clipIndex,
                          std::optional<int64_t>& abs, std::optional<int64_t>& edge)
{
    MetadataSet items;
    std::string damage;
    // A damaged list is the frame's damage, named when it is read; the header's starts stand meanwhile.
    if (readBlockItems(
            [&h](uint64_t offset, void* buffer, size_t size) { return h.readAt(offset, buffer, size); },
            seg.image[0][index], items, damage) != DecodeStatus::Ok) {
        return;
    }
    if (const MetadataItem* a = items.find(tag::AbsTimecode)) {
        // Counts back to frame 0 of the run: frame 2 carrying 1002 gives a start of 1000. The
        // subtraction is signed, so a code smaller than the frame's place gives a negative start
        // instead of wrapping.
        abs = int64_t(a->asUInt()) - int64_t(clipIndex);
    }
    if (const MetadataItem* e = items.find(tag::EdgeTimecode)) {
        edge = int64_t(e->asUInt()) - int64_t(clipIndex);
    }
}

// The start of the kept run: the stored number of its frame 0 and that frame's time codes. Each further
// segment must continue the stored numbers, else frames are missing between.
struct RunStart
{
    bool known = false;
    uint64_t recordedFrame = 1;
    std::optional<int64_t> abs, edge;

    // Empty when the segment continues the run, else why it does not.
    std::string take(const FileHandle& h, const SegmentLayout& seg, uint64_t framesBefore)
    {
        uint64_t number = 0, index = 0;
        if (!firstStoredFrame(h, seg, number, index)) {
            // A segment without a readable frame number cannot contradict the run, so it is
            // accepted. If it comes first, the start stays unknown and a later segment sets it,
            // with these frames counted in framesBefore.
            return {};
        }
        const uint64_t clipIndex = framesBefore + index;
        if (!known) {
            // Stored numbers count from 1, so the frame at clip index 2 must have at least number
            // 3. A smaller one would put the start of the run below 1.
            if (number < 1 + clipIndex) {
                return "its frame numbers start at " + std::to_string(number) +
                       ", below the frames before it";
            }
            known = true;
            // A frame at clip index 2 with the stored number 243 makes the run begin at recorded
            // frame 241.
            recordedFrame = number - clipIndex;
            storedTimecodeStarts(h, seg, index, clipIndex, abs, edge);
            return {};
        }
        // A run that starts at recorded frame 241 and has 100 frames so far must go on with 341. A
        // higher number means a gap, and a lower one an overlap; both end the run.
        if (number != recordedFrame + clipIndex) {
            return "its frames start at recorded frame " + std::to_string(number) + " where " +
                   std::to_string(recordedFrame + clipIndex) + " follows (frames are missing between)";
        }
        return {};
    }
};

std::string segmentRange(int from, int to)
{
    return from == to ? "segment " + segmentText(from)
                      : "segments " + segmentText(from) + " to " + segmentText(to);
}

// The frames the segment files hold, from their footers or a walk; the user is told what is left out.
uint64_t framesOfSegments(const std::vector<NumberedSegment>& files, size_t from, size_t to)
{
    uint64_t frames = 0;
    for (size_t i = from; i <= to && i < files.size(); ++i) {
        auto h = openHandle(files[i].path);
        struct stat st;
        std::vector<uint8_t> head(kFileHeaderSize);
        FileHeader header;
        if (!h || ::stat(files[i].path.c_str(), &st) != 0 || uint64_t(st.st_size) < kFileHeaderSize ||
            !h->readAt(0, head.data(), head.size()) || !parseFileHeader(head.data(), head.size(), header) ||
            header.imageTracks.empty()) {
            // A file that cannot be read or has no valid header adds nothing, so the sum is what
            // could be counted, not what was recorded.
            continue;
        }
        SegmentLayout seg;
        seg.fileLength = uint64_t(st.st_size);
        // The same order as in open(): footer and index first, the walk if they fail. No notes
        // come from here, because these files do not become part of the clip.
        if (!readFromFooter(*h, header, seg)) {
            salvage(*h, header, seg);
        }
        frames += seg.image[0].size();
    }
    return frames;
}

// The segments of [from, to] are not the clip's: missing, or files of the name that belong to another clip.
std::string missingSegments(int from, int to, const ForeignSegments& foreign)
{
    std::string others;
    int count = 0;
    // The map is sorted by number, so this visits just the entries between `from` and `to`.
    for (auto it = foreign.lower_bound(from); it != foreign.end() && it->first <= to; ++it, ++count) {
        others += (others.empty() ? "" : ", ") + fs::path(it->second).filename().string();
    }
    if (count == 0) {
        return segmentRange(from, to) + " missing";
    }
    // For segments 002 to 004, no foreign file gives "missing", three give "belong to another
    // clip", and one or two give "missing" with those files named.
    if (count == to - from + 1) {
        return segmentRange(from, to) + (count == 1 ? " belongs" : " belong") + " to another clip (" +
               others + (count == 1 ? " holds" : " hold") + " another clip's id)";
    }
    return segmentRange(from, to) + " missing (" + others + (count == 1 ? " belongs" : " belong") +
           " to another clip)";
}

std::string framesText(uint64_t frames)
{
    return frames == 1 ? "1 frame" : std::to_string(frames) + " frames";
}

// Names the segments that the run leaves out: the ones before its first (missing, or cut off by a gap)
// and the gap after its last, with the frames the left-out files hold.
void noteMissingSegments(const std::vector<NumberedSegment>& files, size_t first, size_t last,
                         const ForeignSegments& foreign, std::vector<std::string>& notes)
{
    // A file without a segment number has no neighbours that could be missing.
    if (files[first].number < 0) {
        return;
    }
    const int from = files[first].number, to = files[last].number;
    // An entry before the run means that numbers are missing right ahead of it. Files 1, 2 and 5
    // with 5 opened report 003 to 004 as missing and 001 to 002 as left out, with their frames.
    if (first > 0) {
        notes.push_back(missingSegments(files[first - 1].number + 1, from - 1, foreign) +
                        ": the clip opens from " + segmentText(from) + ", without " +
                        segmentRange(files[0].number, files[first - 1].number) + ", which hold " +
                        framesText(framesOfSegments(files, 0, first - 1)));
    } else if (from > 1) {
        // No file lies before the run here, so there are no frames to count. A run that starts
        // with number 0 or 1 gets no note.
        notes.push_back(missingSegments(1, from - 1, foreign) + ": the clip opens from " + segmentText(from));
    }
    // A gap shows here when a file lies beyond it. Segments missing at the very end leave no such
    // trace; open() finds those through the last footer.
    if (last + 1 < files.size()) {
        notes.push_back(missingSegments(to + 1, files[last + 1].number - 1, foreign) +
                        ": the clip ends with " + segmentText(to) + ", without " +
                        segmentRange(files[last + 1].number, files.back().number) + ", which hold " +
                        framesText(framesOfSegments(files, last + 1, files.size() - 1)));
    }
}

// The codec's block-geometry rule on a header's image tracks: empty when every track can be decoded.
std::string invalidGeometry(const FileHeader& header)
{
    // Runs on the header alone, before a frame is read. The first bad track is named, counted from
    // 1 as users see it.
    for (size_t t = 0; t < header.imageTracks.size(); ++t) {
        const ImageTrackInfo& i = header.imageTracks[t];
        MosaicGeometry g;
        g.width = i.width;
        g.height = i.height;
        g.bitDepth = i.bitDepth;
        g.cfa = i.cfa;
        if (!g.valid()) {
            return "image track " + std::to_string(t + 1) + " has an impossible geometry (" +
                   std::to_string(i.width) + "x" + std::to_string(i.height) + ", " +
                   std::to_string(i.bitDepth) + " bits, CFA " + std::to_string(i.cfa) + ")";
        }
    }
    return {};
}

// What the header's sound track says that its blocks do not hold: empty when the first segment's blocks
// fit it. The count and rate size every sound read and a track per channel, so they are checked against
// the blocks before anything is sized from them: the lengths of the first segment's blocks, and the header
// of its first. Later segments are held to the track so confirmed, block by block (soundLeftOut).
std::string soundFault(const FileHeader& header, const std::vector<SegmentLayout>& segments,
                       const std::vector<std::shared_ptr<FileHandle>>& handles)
{
    if (header.audioTracks.empty()) {
        return {};
    }
    const AudioTrackInfo& track = header.audioTracks[0];
    // Without this test the remainder by frameBytes below would divide by zero.
    if (track.channels == 0) {
        return "its header's sound track has no channels";
    }
    // Dropped blocks take their length from this rate, so a rate of 0 would give them no samples
    // and move later sound forward.
    if (track.sampleRate == 0) {
        return "its header's sound track has a rate of 0 Hz";
    }
    const std::string says = "its header says " + std::to_string(track.channels) + " sound channels at " +
                             std::to_string(track.sampleRate) + " Hz";
    // Stereo makes 8 bytes a sample frame. A block of 16128 bytes then holds (16128 - 128) / 8 =
    // 2000 of them, while one of 16130 holds no whole number and proves the header wrong.
    const uint64_t frameBytes = 4ull * track.channels;
    uint64_t blocks = 0, recorded = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        bool firstRead = false;
        for (const BlockLocation& l : segments[i].audio) {
            ++blocks;
            if (l.dropped) {
                continue;
            }
            ++recorded;
            // Blocks of later segments are counted for the all-dropped test at the end, but their
            // contents are left to soundLeftOut().
            if (i > 0) {
                continue;
            }
            if (l.length < kAudioDataOffset || (l.length - kAudioDataOffset) % frameBytes != 0) {
                return says + ", but a sound block of " + std::to_string(l.length) + " bytes at byte " +
                       std::to_string(l.offset) + " holds no whole number of such frames";
            }
            if (firstRead) {
                continue;
            }
            firstRead = true;
            uint8_t head[kAudioDataOffset];
            AudioBlockHeader h;
            if (!handles[i] || !handles[i]->readAt(l.offset, head, sizeof head)) {
                continue; // a block that cannot be read is told when it is read
            }
            // The 128 bytes read are enough, since the parser holds the sample count against the
            // length word and not against the bytes it was given.
            if (!parseAudioBlockHeader(head, sizeof head, h) || h.common.length != l.length) {
                return says + ", but its sound block at byte " + std::to_string(l.offset) +
                       " does not read as one";
            }
            if (h.channels != track.channels || h.sampleRate != track.sampleRate ||
                kAudioDataOffset + uint64_t(h.sampleFrames) * frameBytes != l.length) {
                return says + ", but its sound blocks hold " + std::to_string(h.channels) + " at " +
                       std::to_string(h.sampleRate) + " Hz";
            }
        }
    }
    // Dropped blocks are sized from the header's rate: with none recorded, nothing shows that rate true.
    if (blocks > 0 && recorded == 0) {
        return says + ", but all " + std::to_string(blocks) + " of its sound blocks were dropped";
    }
    return {};
}

std::string channelsText(unsigned channels)
{
    return std::to_string(channels) + (channels == 1 ? " sound channel" : " sound channels");
}

// Empty when the block that an index entry (or a walk) gives at `l` is a sound block of `track` whose own
// length word is the entry's; `frames` then takes its sample frames. Else what is there instead.
std::string soundBlockFault(const FileHandle* h, const BlockLocation& l, const AudioTrackInfo& track,
                            uint32_t& frames)
{
    // The texts are ends of sentences: soundLeftOut() puts the segment and "its sound index entry
    // for frame N" in front of them. The tests run from the entry's length to the block's own
    // fields, and the first that fails is told.
    const std::string at = "byte " + std::to_string(l.offset);
    uint8_t head[kAudioDataOffset];
    if (l.length < kAudioDataOffset) {
        return "gives a sound block of " + std::to_string(l.length) + " bytes at " + at;
    }
    if (!h || !h->readAt(l.offset, head, sizeof head)) {
        return "points at " + at + ", which cannot be read";
    }
    CommonHeader common;
    if (!parseCommonHeader(head, sizeof head, common)) {
        return "points at " + at + ", where no block lies";
    }
    if (!common.tagIs("ZNA")) {
        return "points at " + at + ", where a " + std::string(common.tag.data(), 3) +
               " block lies, not a sound block";
    }
    // The lengths must agree because readers take the place of the samples from the entry and
    // their number from the block's header.
    if (common.dropped || common.length != l.length) {
        return "gives a sound block of " + std::to_string(l.length) + " bytes at " + at + ", which says " +
               std::to_string(common.length) + (common.dropped ? " and dropped" : "");
    }
    AudioBlockHeader a;
    if (!parseAudioBlockHeader(head, sizeof head, a)) {
        return "points at " + at + ", whose sound block does not read as one";
    }
    if (a.channels != track.channels || a.sampleRate != track.sampleRate) {
        return "points at " + at + ", whose sound block holds " + channelsText(a.channels) + " at " +
               std::to_string(a.sampleRate) + " Hz";
    }
    // Here the samples must fill the block exactly. Stereo with 2000 sample frames needs 128 +
    // 2000 * 8 = 16128 bytes, no more and no less.
    if (kAudioDataOffset + uint64_t(a.sampleFrames) * 4 * track.channels != l.length) {
        return "points at " + at + ", whose sound block of " + std::to_string(l.length) + " bytes says it holds " +
               std::to_string(a.sampleFrames) + " sample frames";
    }
    frames = a.sampleFrames;
    return {};
}

// Each segment's sound held to the clip's track (segment 1's, confirmed by soundFault): a segment whose own
// header says another track, or a block that is not the one its index entry gives (another block, another
// length), is left out. Left-out blocks are marked dropped, so they keep their frames' place as silence
// and no later sound moves; the others take their sample frames from their own headers, never from a
// segment's count. One note a segment; answers whether anything was left out.
bool soundLeftOut(const AudioTrackInfo& track, const std::vector<AudioTrackInfo>& own,
                  std::vector<SegmentLayout>& segments, const std::vector<std::shared_ptr<FileHandle>>& handles,
                  std::vector<std::vector<bool>>& leftOut, std::vector<std::string>& notes)
{
    bool any = false;
    // Blocks in the segments before this one, so `before + b` is a block's number in the clip. One
    // block goes with each frame, which is why the notes can call it a frame number.
    uint64_t before = 0;
    // True marks a block that was left out here. open() needs this to tell such blocks from the
    // ones the camera dropped, as both end up marked dropped.
    leftOut.assign(segments.size(), {});
    for (size_t i = 0; i < segments.size(); ++i) {
        std::vector<BlockLocation>& audio = segments[i].audio;
        leftOut[i].assign(audio.size(), false);
        const std::string name = "segment " + fs::path(segments[i].path).filename().string() + ": ";
        const AudioTrackInfo& mine = own[i];
        // Samples of another rate or channel count cannot be joined to the clip's track, so the
        // whole segment falls silent while its blocks keep their places.
        if (mine.channels != track.channels || mine.sampleRate != track.sampleRate) {
            if (!audio.empty()) {
                notes.push_back(name + "its header says " + channelsText(mine.channels) + " at " +
                                std::to_string(mine.sampleRate) + " Hz, the clip's first segment " +
                                std::to_string(track.channels) + " at " + std::to_string(track.sampleRate) +
                                " Hz: its sound is left out, silent in its frames' place");
                any = true;
            }
            for (size_t b = 0; b < audio.size(); ++b) {
                // Has to be noted before the entry is wiped. A block that the camera had already
                // dropped stays false, and open() reports it as dropped.
                leftOut[i][b] = !audio[b].dropped;
                audio[b] = BlockLocation{};
                audio[b].dropped = true;
            }
            before += audio.size();
            continue;
        }
        std::string first;
        std::vector<uint64_t> frames;
        for (size_t b = 0; b < audio.size(); ++b) {
            BlockLocation& l = audio[b];
            if (l.dropped) {
                continue;
            }
            uint32_t units = 0;
            const std::string fault = soundBlockFault(handles[i].get(), l, track, units);
            if (fault.empty()) {
                // The block's own count replaces the one worked out from its length or index
                // entry.
                l.units = units;
                continue;
            }
            if (first.empty()) {
                // A walked segment has no index: its blocks were found where they lie.
                first = (segments[i].salvaged ? "its sound block for frame " : "its sound index entry for frame ") +
                        std::to_string(before + b) + " " + fault;
            }
            frames.push_back(before + b);
            leftOut[i][b] = true;
            // From here on the block is treated like one that the camera dropped: open() gives it
            // units from the frame rate, and the readers return silence for it.
            l = BlockLocation{};
            l.dropped = true;
        }
        if (!frames.empty()) {
            std::string note = name + first;
            // The first fault is told in full and the others by frame number, up to 8 of them: 12
            // bad entries give "12 entries disagree", 8 numbers and an ellipsis.
            if (frames.size() > 1) {
                note += " (" + std::to_string(frames.size()) + " entries disagree: frame";
                for (size_t k = 0; k < frames.size() && k < 8; ++k) {
                    note += (k ? ", " : " ") + std::to_string(frames[k]);
                }
                note += frames.size() > 8 ? ", ...)" : ")";
            }
            note += frames.size() == 1 ? ": the sound of that frame is left out, silent in its place"
                                       : ": the sound of those frames is left out, silent in their place";
            notes.push_back(note);
            any = true;
        }
        before += audio.size();
    }
    return any;
}

bool sameTracks(const FileHeader& a, const FileHeader& b)
{
    // Segments are joined when their track counts and the first track's picture size agree; a
    // different sound format is left to soundLeftOut(). Element 0 exists because parseFileHeader()
    // demands at least one image track.
    return a.imageTracks.size() == b.imageTracks.size() && a.audioTracks.size() == b.audioTracks.size() &&
           a.auxTracks.size() == b.auxTracks.size() && a.imageTracks[0].width == b.imageTracks[0].width &&
           a.imageTracks[0].height == b.imageTracks[0].height;
}

} // namespace

ClipReader::ClipReader() = default;
// State is defined in this source file alone, so the code that destroys one has to be here as
// well.
ClipReader::~ClipReader() = default;

LoadStatus ClipReader::open(const std::string& path)
{
    // The old clip goes first, so that after a failure isOpen() answers false and the notes speak
    // of this attempt.
    s_.reset();
    notes_.clear();
    damaged_ = false;
    metadataDamaged_ = false;
    soundDamaged_ = false;
    struct stat st;
    // errno is part of the answer: stat leaves its reason there, an empty path gets ENOENT, and
    // refusals because of the contents set it to 0 further down.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        if (path.empty()) {
            errno = ENOENT;
        }
        return LoadStatus::PathNotFound;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EISDIR;
        return LoadStatus::OpenFailed;
    }
    {
        // A trial open, closed at once. It tells a file that may not be read from one whose
        // contents are bad, and leaves the reason in errno.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return LoadStatus::OpenFailed;
        }
        ::close(fd);
    }
    size_t self = 0, first = 0, last = 0;
    ForeignSegments foreign;
    const std::vector<NumberedSegment> files = discoverSegmentFiles(path, self, &foreign);
    if (files.empty()) {
        errno = ENOENT;
        return LoadStatus::PathNotFound;
    }
    segmentRun(files, self, first, last);
    notes_.clear();
    noteMissingSegments(files, first, last, foreign, notes_);
    // Notes at this point speak of missing segments, and a clip with a gap counts as damaged.
    damaged_ = !notes_.empty();

    // Built aside and given to s_ at the very end, so an early return leaves the reader closed. A
    // fresh State replaces it whenever a segment shows that the clip has to start later.
    auto state = std::make_unique<State>();
    auto keptFrames = [](const State& kept) {
        uint64_t n = 0;
        for (const auto& seg : kept.segments) {
            n += seg.image[0].size();
        }
        return n;
    };
    RunStart start;
    // Goes through the run in order. What happens to a segment that does not fit depends on its
    // place: after the opened one, the clip ends before it; before the opened one, a refused
    // header makes the clip start after it, and a gap in the numbers makes it start with it. The
    // opened segment can start the clip after a gap, but a refused header there fails the open.
    for (size_t i = first; i <= last; ++i) {
        const std::string& segPath = files[i].path;
        const std::string name = "segment " + fs::path(segPath).filename().string();
        auto h = openHandle(segPath);
        struct stat sst;
        std::vector<uint8_t> head(kFileHeaderSize);
        FileHeader header;
        std::string refused;
        if (!h || ::stat(segPath.c_str(), &sst) != 0 || uint64_t(sst.st_size) < kFileHeaderSize ||
            !h->readAt(0, head.data(), head.size()) || !parseFileHeader(head.data(), head.size(), header)) {
            refused = "it has no valid K7Q file header";
        } else if (const std::string bad = invalidGeometry(header); !bad.empty()) {
            refused = bad;
        } else if (!state->segments.empty() && !sameTracks(state->header, header)) {
            refused = "its tracks differ from the segments before it";
        }
        SegmentLayout seg;
        if (refused.empty()) {
            seg.path = segPath;
            seg.fileLength = uint64_t(sst.st_size);
            if (!readFromFooter(*h, header, seg)) {
                const SalvageEnd end = salvage(*h, header, seg);
                notes_.push_back(name + ": " + salvageNote(seg, end));
                // A walk that stopped at the index has read all the blocks, so it leaves a note
                // without marking the clip as damaged.
                damaged_ = damaged_ || end.lost();
            }
            // The frame total has to be taken before this segment joins the State, because take()
            // expects the number of frames ahead of it.
            if (std::string gap = start.take(*h, seg, keptFrames(*state)); !gap.empty()) {
                if (i > self) {
                    notes_.push_back(name + ": " + gap + "; the clip ends before it");
                    damaged_ = true;
                    break;
                }
                // The opened segment or one before it: the clip starts with this segment.
                notes_.push_back(name + ": " + gap + "; the clip starts with it");
                damaged_ = true;
                // The segments so far are given up as a whole: their paths, layouts and handles go
                // with the old State. Calling take() again with 0 frames before makes this segment
                // the start of the run.
                state = std::make_unique<State>();
                start = RunStart();
                start.take(*h, seg, 0);
            }
        }
        if (!refused.empty()) {
            if (i == self) {
                notes_.push_back(name + ": " + refused + "; the clip is not opened");
                damaged_ = true;
                // No system call failed here, so errno is cleared to keep an old value from being
                // shown as the reason.
                errno = 0;
                return LoadStatus::NotRawFile;
            }
            if (i > self) {
                notes_.push_back(name + ": " + refused + "; the clip ends before it");
                damaged_ = true;
                break;
            }
            // Before the opened segment: the clip starts after it.
            notes_.push_back(name + ": " + refused + "; the clip starts after it");
            damaged_ = true;
            // Whatever was kept so far lies before the refused segment and cannot be joined to
            // what follows it, so the run begins again with the next one.
            state = std::make_unique<State>();
            start = RunStart();
            continue;
        }
        if (state->segments.empty()) {
            // The first kept segment's header speaks for the whole clip; sameTracks() held the
            // later ones to it.
            state->header = header;
        }
        // These four lists grow together, so one index means the same segment in all of them.
        state->paths.push_back(segPath);
        state->segments.push_back(std::move(seg));
        state->ownSound.push_back(header.audioTracks.empty() ? AudioTrackInfo{0, 0, 24, 4, 0, 0}
                                                             : header.audioTracks[0]);
        state->handles.push_back(h);
    }
    // The last segment of a recording ends with footer 'C' (or 'B' alone); 'F' says more follow.
    if (!state->segments.empty() && state->segments.back().footerKind == 'F' &&
        state->paths.back() == files.back().path && files.back().number >= 0) {
        // The run reaches the last file found, and its footer still says that more follow, so the
        // segment with the next number is missing or belongs to another clip.
        const int next = files.back().number + 1;
        damaged_ = true;
        notes_.push_back(missingSegments(next, next, foreign) + ": the clip ends with " +
                         segmentText(next - 1) + ", whose footer says more segments follow");
    }

    State& s = *state;
    if (s.header.itemsDamaged) {
        notes_.push_back("segment " + fs::path(s.paths.front()).filename().string() +
                         ": its header's metadata items are damaged at byte " +
                         std::to_string(s.header.itemsFaultOffset) +
                         "; the clip's metadata after its first " + std::to_string(s.header.items.size()) +
                         " items is lost");
        metadataDamaged_ = true;
    }
    // Runs before anything is sized from the header's channel count and rate. On a fault the track
    // is taken out of this copy of the header and the block lists are emptied, so hasAudio()
    // answers false and the pictures stay usable.
    if (const std::string fault = soundFault(s.header, s.segments, s.handles); !fault.empty()) {
        notes_.push_back("segment " + fs::path(s.paths.front()).filename().string() + ": " + fault +
                         "; the clip opens without its sound");
        soundDamaged_ = true;
        s.header.audioTracks.clear();
        for (SegmentLayout& seg : s.segments) {
            seg.audio.clear();
        }
    }
    // Holds an entry for each segment even when the sound check below does not run. There are no
    // sound blocks then, so no flag is looked up.
    std::vector<std::vector<bool>> leftOut(s.segments.size());
    if (!s.header.audioTracks.empty() &&
        soundLeftOut(s.header.audioTracks[0], s.ownSound, s.segments, s.handles, leftOut, notes_)) {
        soundDamaged_ = true;
    }
    // A dropped sound block keeps its frame's place as silence: counted as none, every later block would
    // play a frame early. One block follows each frame, so block n holds the samples of frame n.
    const uint64_t firstBlock = (start.known ? start.recordedFrame : 1) - 1;
    auto samplesOfBlock = [&](uint64_t n) -> uint32_t {
        const ImageTrackInfo& picture = s.header.imageTracks[0];
        if (s.header.audioTracks.empty() || picture.fpsNumerator == 0 || picture.fpsDenominator == 0) {
            return 0;
        }
        // 128 bits hold the product of a 64-bit frame number and the rate times the denominator,
        // which 64 bits might not.
        const unsigned __int128 perFrame =
            (unsigned __int128)(s.header.audioTracks[0].sampleRate) * picture.fpsDenominator;
        // The difference of two rounded totals keeps rounding errors from adding up. At 48000 Hz
        // and 30000/1001 frames a second a frame lasts 1601.6 samples, so frames 0 to 4 get 1601,
        // 1602, 1601, 1602 and 1602, together exactly 8008.
        const auto upTo = [&](uint64_t frame) { return (unsigned __int128)(frame)*perFrame / picture.fpsNumerator; };
        return uint32_t(std::min<unsigned __int128>(upTo(n + 1) - upTo(n), UINT32_MAX));
    };
    uint64_t blocks = 0;
    // The leading 0 makes the list one longer than the number of blocks, which audioBlock(),
    // audioBlockCount() and audioSampleFrames() rely on.
    s.sampleStart.push_back(0);
    for (size_t i = 0; i < s.segments.size(); ++i) {
        SegmentLayout& seg = s.segments[i];
        std::vector<uint64_t> droppedBlocks;
        for (size_t b = 0; b < seg.audio.size(); ++b) {
            if (seg.audio[b].dropped) {
                // Has to happen before the loop further down adds up the units, or a dropped block
                // would take no time.
                seg.audio[b].units = samplesOfBlock(firstBlock + blocks + b);
                // Blocks that soundLeftOut() took out are named in its own note and are not
                // reported a second time as dropped.
                if (!leftOut[i][b]) {
                    droppedBlocks.push_back(blocks + b);
                }
            }
        }
        if (!droppedBlocks.empty()) {
            std::string note = "segment " + fs::path(s.paths[i]).filename().string() + ": " +
                               std::to_string(droppedBlocks.size()) + " of its sound blocks " +
                               (droppedBlocks.size() == 1 ? "was" : "were") + " dropped (";
            for (size_t k = 0; k < droppedBlocks.size() && k < 8; ++k) {
                note += (k ? ", " : "frame ") + std::to_string(droppedBlocks[k]);
            }
            note += droppedBlocks.size() > 8 ? ", ...)" : ")";
            note += ": the sound of " + std::string(droppedBlocks.size() == 1 ? "that frame" : "those frames") +
                    " is silent";
            notes_.push_back(note);
        }
        s.frameStart.push_back(s.frames);
        for (size_t f = 0; f < seg.image[0].size(); ++f) {
            // Markers hold clip frames: frame 5 of a segment that starts at 100 becomes 105.
            if (seg.image[0][f].flags & kIndexFlagStillMarker) {
                s.markers.push_back({1, s.frames + f});
            }
        }
        s.frames += seg.image[0].size();
        s.audioStart.push_back(blocks);
        for (const auto& a : seg.audio) {
            s.sampleStart.push_back(s.sampleStart.back() + a.units);
            // The largest block in bytes, silent ones included, so a buffer of this size is enough
            // for any readAudioBlock() call.
            s.maxAudioData =
                std::max<uint64_t>(s.maxAudioData, uint64_t(a.units) * unitSizesOf(s.header).audio);
            ++blocks;
        }
    }
    // The headers were valid but listed no frame; errno is cleared because no system call failed.
    if (s.frames == 0) {
        errno = 0;
        return LoadStatus::ClipEmpty;
    }

    // Clip items, with the ones the tables imply when the header lacks them.
    s.clipItems = s.header.items;
    const ImageTrackInfo& t = s.header.imageTracks[0];
    // The header's own items are kept, and a setter runs just for a missing one. The calls that
    // follow make sure that size, rate and sound items can be found in an open clip.
    auto addMissing = [&](uint16_t tag, auto setter) {
        if (!s.clipItems.find(tag)) {
            setter();
        }
    };
    const double fps = t.fpsDenominator ? double(t.fpsNumerator) / t.fpsDenominator : 0.0;
    addMissing(tag::Framerate, [&] { s.clipItems.setFloat(tag::Framerate, float(fps)); });
    addMissing(tag::FramerateNumerator,
               [&] { s.clipItems.setUInt(tag::FramerateNumerator, t.fpsNumerator); });
    addMissing(tag::FramerateDenominator,
               [&] { s.clipItems.setUInt(tag::FramerateDenominator, t.fpsDenominator); });
    addMissing(tag::ImageWidth, [&] { s.clipItems.setUInt(tag::ImageWidth, t.width); });
    addMissing(tag::ImageHeight, [&] { s.clipItems.setUInt(tag::ImageHeight, t.height); });
    if (!s.header.audioTracks.empty()) {
        const AudioTrackInfo& a = s.header.audioTracks[0];
        addMissing(tag::Samplerate, [&] { s.clipItems.setUInt(tag::Samplerate, a.sampleRate); });
        addMissing(tag::ChannelMask, [&] { s.clipItems.setUInt(tag::ChannelMask, a.channelMask); });
        addMissing(tag::SampleSize, [&] { s.clipItems.setUInt(tag::SampleSize, a.bitsPerSample); });
    }
    addMissing(tag::ClipUuid,
               [&] { s.clipItems.setText(tag::ClipUuid, uuidText(s.header.common.clipUuid)); });
    // Items that restate the tables say what the tables say: the tables are checked against the codec and
    // the blocks, and whoever sizes frames or sound from the items would otherwise size them from a stray
    // byte.
    auto restated = [&](uint16_t item, uint32_t table, const char* what) {
        const MetadataItem* said = s.clipItems.find(item);
        // A text item does not count as agreement even if it spells the same number: it is
        // replaced by a numeric one, so that readers get the type they expect.
        if (!said || (said->type != ItemType::Text && said->asUInt() == table)) {
            return;
        }
        notes_.push_back("segment " + fs::path(s.paths.front()).filename().string() + ": its header's " + what +
                         " item says " + said->asString() + ", its tracks " + std::to_string(table) +
                         ": the tracks' value is used");
        metadataDamaged_ = true;
        s.clipItems.setUInt(item, table);
    };
    restated(tag::ImageWidth, t.width, "image width");
    restated(tag::ImageHeight, t.height, "image height");
    if (!s.header.audioTracks.empty()) {
        restated(tag::Samplerate, s.header.audioTracks[0].sampleRate, "sound rate");
    }

    const MetadataItem* rate = s.clipItems.find(tag::TimecodeRate);
    // Takes the clip's own time-code rate if it is above 0, else the frame rate, else 24, so the
    // time-code texts of an open clip are not worked out with a rate of 0.
    s.tcRate = rate && rate->asFloat() > 0 ? rate->asFloat() : (fps > 0 ? fps : 24.0);
    s.firstRecorded = start.known ? start.recordedFrame : 1;
    // The first kept frame's own time codes; the header's starts belong to the recording's first frame.
    auto settle = [&](uint16_t item, const std::optional<int64_t>& stored, int64_t& out, const char* what) {
        const MetadataItem* h = s.clipItems.find(item);
        const int64_t header = h ? int64_t(h->asUInt()) : 0;
        // A header start of 1000 with the first kept frame recorded as number 241 gives 1000 + 241
        // - 1 = 1240. A code stored in the frames themselves goes before this count.
        out = stored ? *stored : header + int64_t(s.firstRecorded) - 1;
        if (!stored && s.firstRecorded > 1) {
            notes_.push_back(
                std::string("the frames carry no ") + what +
                " time code: it is counted from the header's start and the stored frame numbers");
        } else if (h && out != header) {
            notes_.push_back(std::string(what) + " time codes start at " + timecodeText(out, s.tcRate) +
                             " (recorded frame " + std::to_string(s.firstRecorded) +
                             "), not at the header's " + timecodeText(header, s.tcRate));
        }
        // An item that the header lacks is added when the start is not 0; otherwise it stays
        // absent.
        if (h || out != 0) {
            s.clipItems.setUInt(item, uint32_t(out));
        }
    };
    // Has to come after tcRate and firstRecorded are set, as settle() uses both.
    settle(tag::AbsTimecodeStart, start.abs, s.absStart, "absolute");
    settle(tag::EdgeTimecodeStart, start.edge, s.edgeStart, "edge");
    // From here on the clip counts as open.
    s_ = std::move(state);
    errno = 0;
    return LoadStatus::Ok;
}

std::vector<std::string> ClipReader::openNotes() const
{
    std::vector<std::string> notes = notes_;
    // The result is a copy, because reads in other threads may add notes meanwhile. Notes from
    // open() come first, then those from reading in the order they were found.
    if (s_ && s_->damageFound.load()) {
        std::lock_guard<std::mutex> lock(s_->damageLock);
        notes.insert(notes.end(), s_->damageNotes.begin(), s_->damageNotes.end());
    }
    return notes;
}

bool ClipReader::damaged() const
{
    // The answer can turn from false to true while the clip is open, as soon as a read comes
    // across a bad frame.
    return damaged_ || (s_ && s_->damageFound.load());
}

bool ClipReader::metadataDamaged() const
{
    return metadataDamaged_;
}

bool ClipReader::soundDamaged() const
{
    return soundDamaged_;
}

void ClipReader::noteDamagedFrame(unsigned track, uint64_t frame, const std::string& what) const
{
    size_t seg = 0;
    BlockLocation where;
    if (!s_ || !locateFrame(track, frame, seg, where)) {
        return;
    }
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken
    // as the name.
    const std::string name = s_->paths[seg].substr(s_->paths[seg].find_last_of('/') + 1);
    std::string note = "the frame at " + absoluteTimecode(frame);
    if (track > 0) {
        note += " (track " + std::to_string(track + 1) + ")";
    }
    note += " in " + name + (where.dropped ? std::string() : " at byte " + std::to_string(where.offset)) + ": " +
            what;
    // Every view of the clip shows the notes: a card full of bad frames names the first few.
    constexpr size_t kNamedFrames = 10;
    std::string told;
    {
        std::lock_guard<std::mutex> lock(s_->damageLock);
        // insert tells whether the frame is new. One that was noted before ends here, so repeated
        // reads add no notes and do not call the listener again.
        if (!s_->damagedFrames.insert({track, frame}).second) {
            return;
        }
        // The set already contains this frame: the first 10 are named, the 11th adds one closing
        // line, and later ones are remembered without a text.
        if (s_->damagedFrames.size() <= kNamedFrames) {
            told = note;
        } else if (s_->damagedFrames.size() == kNamedFrames + 1) {
            told = "more frames cannot be decoded either";
        }
        if (!told.empty()) {
            s_->damageNotes.push_back(told);
        }
        s_->damageFound.store(true);
    }
    // Called after the lock is released: a listener that asks for openNotes() would otherwise wait
    // on a lock that its own thread holds.
    if (!told.empty() && damageListener_) {
        damageListener_(told);
    }
}

uint64_t ClipReader::firstRecordedFrame() const
{
    // 0 stands for a closed reader; recorded frames count from 1.
    return s_ ? s_->firstRecorded : 0;
}

bool ClipReader::isOpen() const
{
    return s_ != nullptr;
}

void ClipReader::closeFiles() const
{
    if (!s_) {
        return;
    }
    // Lets go of the descriptors without ending the clip: the next read opens its file again, and
    // a read under way holds its own reference. shutFiles() is the call that refuses further
    // reads.
    std::lock_guard<std::mutex> lock(s_->handleLock);
    for (auto& h : s_->handles) {
        h.reset();
    }
}

bool ClipReader::shutFiles(std::chrono::milliseconds limit) const
{
    if (!s_) {
        return true;
    }
    std::vector<std::shared_ptr<FileHandle>> dropped;
    std::unique_lock<std::mutex> lock(s_->handleLock);
    // From here on new reads fail at once, and a read that is still opening its file will not keep
    // the descriptor.
    s_->shut = true;
    // The handles are moved out so that they can be released without the lock: closing may take
    // long, and reads that want to end need this lock to say so.
    dropped.swap(s_->handles);
    s_->handles.resize(dropped.size());
    lock.unlock();
    dropped.clear();
    lock.lock();
    // True when the last read ended within `limit`. False means that a read is still running; it
    // will touch this State when it ends, so the State has to outlive it.
    return s_->readsEnded.wait_for(lock, limit, [this] { return s_->readsUnderWay == 0; });
}

const std::vector<std::string>& ClipReader::segmentPaths() const
{
    // A static empty list allows a reference to be returned when no clip is open. A reference to a
    // real list is good until the next open() replaces the State.
    static const std::vector<std::string> none;
    return s_ ? s_->paths : none;
}

size_t ClipReader::segmentCount() const
{
    return s_ ? s_->segments.size() : 0;
}

const SegmentLayout& ClipReader::segment(size_t i) const
{
    static const SegmentLayout none;
    return s_ && i < s_->segments.size() ? s_->segments[i] : none;
}

const FileHeader& ClipReader::fileHeader() const
{
    static const FileHeader none;
    return s_ ? s_->header : none;
}

unsigned ClipReader::imageTrackCount() const
{
    return s_ ? unsigned(s_->header.imageTracks.size()) : 0;
}

const ImageTrackInfo& ClipReader::imageTrack(unsigned track) const
{
    // The denominator is 1 and not 0, so dividing by it stays possible when the track does not
    // exist.
    static const ImageTrackInfo none{0, 0, 0, 1, 16, 0, 0, 0};
    return s_ && track < s_->header.imageTracks.size() ? s_->header.imageTracks[track] : none;
}

uint32_t ClipReader::width() const
{
    // An open clip has at least one image track, since parseFileHeader() refuses a header without
    // one.
    return s_ ? s_->header.imageTracks[0].width : 0;
}

uint32_t ClipReader::height() const
{
    return s_ ? s_->header.imageTracks[0].height : 0;
}

uint32_t ClipReader::fpsNumerator() const
{
    return s_ ? s_->header.imageTracks[0].fpsNumerator : 0;
}

uint32_t ClipReader::fpsDenominator() const
{
    return s_ ? s_->header.imageTracks[0].fpsDenominator : 1;
}

double ClipReader::framerate() const
{
    // fpsDenominator() comes from the file and may be 0; the rate is 0 then instead of infinite.
    return fpsDenominator() ? double(fpsNumerator()) / fpsDenominator() : 0.0;
}

uint64_t ClipReader::frameCount() const
{
    return s_ ? s_->frames : 0;
}

Uuid ClipReader::clipUuid() const
{
    return s_ ? s_->header.common.clipUuid : Uuid{};
}

const MetadataSet& ClipReader::clipMetadata() const
{
    static const MetadataSet empty;
    // These are the header's items with the additions and corrections made in open();
    // fileHeader().items stays as it was read.
    return s_ ? s_->clipItems : empty;
}

DecodeStatus ClipReader::frameMetadata(unsigned track, uint64_t frame, MetadataSet& out) const
{
    if (!s_) {
        return DecodeStatus::ClipNotOpen;
    }
    size_t seg;
    BlockLocation where;
    if (track >= imageTrackCount()) {
        // Asking for the second track of a one-track clip gets a status of its own; other track
        // numbers out of range are a wrong parameter.
        return track == 1 ? DecodeStatus::NotTwoTrackClip : DecodeStatus::InvalidParameter;
    }
    if (!locateFrame(track, frame, seg, where)) {
        return DecodeStatus::OutOfRange;
    }
    // `out` starts with the header's items, so a frame that is dropped, damaged or unreadable
    // still leaves these behind beside its status.
    out = s_->header.items;
    if (where.dropped) {
        return DecodeStatus::DroppedFrame;
    }
    MetadataSet block;
    std::string damage;
    const DecodeStatus read = readBlockItems(
        [&](uint64_t offset, void* buffer, size_t size) { return s_->readAt(seg, offset, buffer, size); },
        where, block, damage);
    // A damaged list is noted against the frame. An I/O error is not, as it does not show that the
    // block itself is bad.
    if (read == DecodeStatus::Corrupt) {
        noteDamagedFrame(track, frame, damage);
    }
    if (read != DecodeStatus::Ok) {
        return read;
    }
    out.overlay(block);
    return DecodeStatus::Ok;
}

const std::vector<MarkerInfo>& ClipReader::markers() const
{
    static const std::vector<MarkerInfo> none;
    return s_ ? s_->markers : none;
}

double ClipReader::timecodeRate() const
{
    return s_ ? s_->tcRate : 0.0;
}

int64_t ClipReader::absTimecodeStart() const
{
    return s_ ? s_->absStart : 0;
}

int64_t ClipReader::edgeTimecodeStart() const
{
    return s_ ? s_->edgeStart : 0;
}

std::string ClipReader::absoluteTimecode(uint64_t frame) const
{
    // The start is that of clip frame 0, so with a start of 1240 frame 10 is told as count 1250.
    return timecodeText(absTimecodeStart() + int64_t(frame), timecodeRate());
}

std::string ClipReader::edgeTimecode(uint64_t frame) const
{
    return timecodeText(edgeTimecodeStart() + int64_t(frame), timecodeRate());
}

std::string ClipReader::preferredTimecode(uint64_t frame) const
{
    const MetadataItem* pref = clipMetadata().find(tag::UserTimecodePreference);
    // A preference of 1 picks the edge code; a missing item or another value falls back to the
    // absolute one.
    return pref && pref->asUInt() == 1 ? edgeTimecode(frame) : absoluteTimecode(frame);
}

bool ClipReader::hasAudio() const
{
    return s_ && !s_->header.audioTracks.empty();
}

const AudioTrackInfo& ClipReader::audioTrack() const
{
    static const AudioTrackInfo none{0, 0, 24, 4, 0, 0};
    return hasAudio() ? s_->header.audioTracks[0] : none;
}

unsigned ClipReader::audioChannels() const
{
    return hasAudio() ? audioTrack().channels : 0;
}

uint64_t ClipReader::audioBlockCount() const
{
    return s_ ? s_->sampleStart.size() - 1 : 0;
}

uint64_t ClipReader::audioSampleFrames() const
{
    // back() is valid for an open clip, because open() puts a 0 in the list before it adds blocks.
    return s_ ? s_->sampleStart.back() : 0;
}

uint64_t ClipReader::maxAudioBlockDataBytes() const
{
    return s_ ? s_->maxAudioData : 0;
}

DecodeStatus ClipReader::readAudioBlock(uint64_t block, void* buffer, uint64_t& size) const
{
    if (!s_) {
        return DecodeStatus::ClipNotOpen;
    }
    size_t seg;
    BlockLocation where;
    if (!s_->audioBlock(block, seg, where)) {
        return DecodeStatus::OutOfRange;
    }
    const uint64_t bytes = uint64_t(where.units) * 4 * audioChannels();
    // A missing or too small buffer gets the needed size back in `size`, so a first call with a
    // null buffer can be used to ask for it.
    if (!buffer || size < bytes) {
        size = bytes;
        return DecodeStatus::InvalidBuffer;
    }
    size = bytes;
    // A dropped block fills the buffer with silence of the right length and still says
    // DroppedFrame, so the caller can play it or report it.
    if (where.dropped || bytes == 0) {
        std::memset(buffer, 0, bytes);
        return where.dropped ? DecodeStatus::DroppedFrame : DecodeStatus::Ok;
    }
    uint8_t head[kAudioDataOffset];
    AudioBlockHeader h;
    if (!s_->readAt(seg, where.offset, head, sizeof head)) {
        return DecodeStatus::IoError;
    }
    if (!parseAudioBlockHeader(head, sizeof head, h) && blockLengthWord(readBe32(head)) < kAudioDataOffset) {
        return DecodeStatus::Corrupt;
    }
    if (!s_->readAt(seg, where.offset + kAudioDataOffset, buffer, bytes)) {
        return DecodeStatus::IoError;
    }
    return DecodeStatus::Ok;
}

DecodeStatus ClipReader::readAudio(uint64_t first, uint64_t& count, void* buffer, uint64_t bufferBytes) const
{
    if (!s_) {
        count = 0;
        return DecodeStatus::ClipNotOpen;
    }
    const uint64_t frameBytes = 4ull * audioChannels();
    const uint64_t total = audioSampleFrames();
    // Reading at or past the end, or from a clip without sound, is no error: the answer is Ok with
    // a count of 0.
    if (frameBytes == 0 || first >= total) {
        count = 0;
        return DecodeStatus::Ok;
    }
    // The smallest of three limits: 5000 wanted, 3000 left in the clip and a stereo buffer of
    // 16000 bytes, which holds 2000, give 2000.
    count = std::min({count, total - first, bufferBytes / frameBytes});
    if (count > 0 && !buffer) {
        count = 0;
        return DecodeStatus::InvalidBuffer;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    // Finds the last block that starts at or before `first`. With starts 0, 2000, 4000 and 6000,
    // sample frame 4500 lies in block 2. Blocks without samples share their start with the next
    // one and are passed over.
    auto it = std::upper_bound(s_->sampleStart.begin(), s_->sampleStart.end(), first);
    uint64_t block = uint64_t(it - s_->sampleStart.begin()) - 1;
    while (done < count) {
        size_t seg;
        BlockLocation where;
        if (!s_->audioBlock(block, seg, where)) {
            break;
        }
        const uint64_t blockFirst = s_->sampleStart[block];
        // Matters for the first block, where sample frame 4500 lies 500 into a block that starts
        // at 4000. After that each block begins where the one before ended, and this is 0.
        const uint64_t skip = first + done - blockFirst;
        const uint64_t take = std::min<uint64_t>(where.units - skip, count - done);
        if (where.dropped) {
            // Silence for a dropped block is part of the sound here, and the call still answers
            // Ok; readAudioBlock() is the one that reports the drop.
            std::memset(out + done * frameBytes, 0, take * frameBytes);
        } else if (!s_->readAt(seg, where.offset + kAudioDataOffset + skip * frameBytes,
                               out + done * frameBytes, take * frameBytes)) {
            // What was copied before the failure stays in the buffer, and `count` says how much of
            // it there is.
            count = done;
            return DecodeStatus::IoError;
        }
        done += take;
        ++block;
    }
    count = done;
    return DecodeStatus::Ok;
}

uint64_t ClipReader::imuSampleCount() const
{
    if (!s_) {
        return 0;
    }
    uint64_t n = 0;
    for (size_t t = 0; t < s_->header.auxTracks.size(); ++t) {
        // Picks the first aux track of kind 1 with 32-byte records and stops there.
        // readImuSamples() makes the same choice, so sample numbers mean the same in both.
        if (s_->header.auxTracks[t].kind != 1 || s_->header.auxTracks[t].recordSize != 32) {
            continue;
        }
        for (const auto& seg : s_->segments) {
            for (const auto& b : seg.aux[t]) {
                n += b.units;
            }
        }
        break;
    }
    return n;
}

uint64_t ClipReader::readImuSamples(AuxRecord* out, uint64_t first, uint64_t count) const
{
    if (!s_ || !out) {
        return 0;
    }
    uint64_t index = 0, written = 0;
    for (size_t t = 0; t < s_->header.auxTracks.size(); ++t) {
        if (s_->header.auxTracks[t].kind != 1 || s_->header.auxTracks[t].recordSize != 32) {
            continue;
        }
        for (size_t si = 0; si < s_->segments.size() && written < count; ++si) {
            for (const auto& b : s_->segments[si].aux[t]) {
                if (written >= count) {
                    break;
                }
                // Blocks that end at or before `first` are stepped over by their count, without
                // reading them from the file.
                if (index + b.units <= first || b.dropped) {
                    index += b.units;
                    continue;
                }
                // A block is read whole even when some of it is not wanted: with 100 samples
                // starting at index 200 and `first` at 250, the loop below skips 50 of them.
                std::vector<uint8_t> data(size_t(b.units) * 32);
                if (!s_->readAt(si, b.offset + kAuxDataOffset, data.data(), data.size())) {
                    // A failed read ends the call with the samples written so far, so fewer than
                    // `count` can come back before the end of the track.
                    return written;
                }
                for (uint32_t r = 0; r < b.units && written < count; ++r, ++index) {
                    if (index < first) {
                        continue;
                    }
                    const uint8_t* p = data.data() + size_t(r) * 32;
                    AuxRecord& rec = out[written++];
                    // A record is 32 big-endian bytes: the time in the first 8, three accel floats
                    // from byte 8 and three gyro floats from byte 20.
                    rec.timeUs = readBe64(p);
                    for (int k = 0; k < 3; ++k) {
                        rec.accel[k] = readBeFloat(p + 8 + 4 * k);
                        rec.gyro[k] = readBeFloat(p + 20 + 4 * k);
                    }
                }
            }
        }
        break;
    }
    return written;
}

bool ClipReader::locateFrame(unsigned track, uint64_t frame, size_t& segment, BlockLocation& where) const
{
    if (!s_ || track >= imageTrackCount() || frame >= s_->frames) {
        return false;
    }
    // With starts 0, 100 and 180, frame 120 is past the second start and before the third, so it
    // is frame 20 of segment 1.
    const auto it = std::upper_bound(s_->frameStart.begin(), s_->frameStart.end(), frame);
    segment = size_t(it - s_->frameStart.begin()) - 1;
    // Skip segments without frames that share a start.
    while (segment + 1 < s_->frameStart.size() && s_->frameStart[segment + 1] == s_->frameStart[segment] &&
           s_->segments[segment].image[0].empty()) {
        ++segment;
    }
    return segmentFrameLocation(segment, track, frame - s_->frameStart[segment], where);
}

bool ClipReader::segmentFrameLocation(size_t segment, unsigned track, uint64_t localFrame,
                                      BlockLocation& where) const
{
    if (!s_ || segment >= s_->segments.size() || track >= imageTrackCount()) {
        return false;
    }
    const auto& list = s_->segments[segment].image[track];
    // The clip's length comes from the first track. A second track may list fewer blocks, so each
    // list is tested on its own.
    if (localFrame >= list.size()) {
        return false;
    }
    where = list[localFrame];
    return true;
}

bool ClipReader::segmentAudioDataLocation(size_t segment, uint64_t localBlock, uint64_t& offset,
                                          uint64_t& bytes) const
{
    if (!s_ || segment >= s_->segments.size() || localBlock >= s_->segments[segment].audio.size()) {
        return false;
    }
    const BlockLocation& l = s_->segments[segment].audio[localBlock];
    // A dropped block still answers true, with offset 0 and 0 bytes: it has a place in the clip
    // but no data in the file.
    offset = l.dropped ? 0 : l.offset + kAudioDataOffset;
    bytes = l.dropped ? 0 : uint64_t(l.units) * 4 * audioChannels();
    return true;
}

DecodeStatus ClipReader::readImageBlock(unsigned track, uint64_t frame, std::vector<uint8_t>& block,
                                        const ParallelFor* parallel) const
{
    if (!s_) {
        return DecodeStatus::ClipNotOpen;
    }
    if (track >= imageTrackCount()) {
        return track == 1 ? DecodeStatus::NotTwoTrackClip : DecodeStatus::InvalidParameter;
    }
    size_t seg;
    BlockLocation where;
    if (!locateFrame(track, frame, seg, where)) {
        return DecodeStatus::OutOfRange;
    }
    if (where.dropped) {
        // Named as damage found when read is: the frame the user asked for is not in the recording.
        noteDamagedFrame(track, frame, "the camera dropped it, so it holds no picture");
        return DecodeStatus::DroppedFrame;
    }
    try {
        // The length comes from the file's index or walk. If there is no memory for it, the caller
        // gets a status instead of an exception.
        block.resize(where.length);
    } catch (const std::bad_alloc&) {
        return DecodeStatus::OutOfMemory;
    }
    // The copy out of the page cache is a large part of a frame's time on one thread.
    constexpr size_t kPiece = size_t(1) << 20;
    // Rounds up to pieces of 1 MiB: 3.5 MiB make 4 pieces, the last of them half full, and go to
    // the parallel path. Blocks of 3 MiB or less are read in one go.
    const size_t pieces = (block.size() + kPiece - 1) / kPiece;
    if (!parallel || !*parallel || pieces < 4) {
        if (!s_->readAt(seg, where.offset, block.data(), block.size())) {
            return DecodeStatus::IoError;
        }
        return checkFrameNumber(track, frame, block);
    }
    // The pieces report failure through this one flag. It and `block` are captured by reference,
    // so the parallel call must not return before its pieces are done.
    std::atomic<bool> failed{false};
    (*parallel)(pieces, [&](size_t piece) {
        // Each piece writes its own stretch of the block, so the threads need no lock between
        // them.
        const size_t begin = piece * kPiece;
        const size_t n = std::min(kPiece, block.size() - begin);
        if (!s_->readAt(seg, where.offset + begin, block.data() + begin, n)) {
            failed.store(true, std::memory_order_relaxed);
        }
    });
    // The frame number is looked at after the pieces are in, since it lies in the first of them.
    return failed.load() ? DecodeStatus::IoError : checkFrameNumber(track, frame, block);
}

DecodeStatus ClipReader::checkFrameNumber(unsigned track, uint64_t frame,
                                          const std::vector<uint8_t>& block) const
{
    // A block whose header is no image block's is left to the block's own checks, which name it.
    CommonHeader common;
    if (block.size() < kImageNumberOffset + 8 || !parseCommonHeader(block.data(), block.size(), common) ||
        !common.tagIs("ZNI")) {
        return DecodeStatus::Ok;
    }
    // Each block carries its frame's number in the recording: an index that points a frame at another
    // frame's block would show that picture in its place.
    const uint64_t stored = readBe64(block.data() + kImageNumberOffset);
    // Clip frame 0 carries firstRecorded: in a clip that starts at recorded frame 241, frame 9
    // must hold number 250.
    const uint64_t expected = s_->firstRecorded + frame;
    if (stored == expected) {
        return DecodeStatus::Ok;
    }
    noteDamagedFrame(track, frame,
                     "its index points at the image block of recorded frame " + std::to_string(stored) +
                         ", not of " + std::to_string(expected) + "; the frame cannot be decoded");
    return DecodeStatus::Corrupt;
}

DecodeStatus ClipReader::readFrameBlock(unsigned track, uint64_t frame, std::vector<uint8_t>& block,
                                        DecodedBlockInfo& info, const ParallelFor* parallel) const
{
    // Reading comes first and already covers dropped frames and wrong frame numbers. What follows
    // looks inside the block and compares it with the track.
    const DecodeStatus read = readImageBlock(track, frame, block, parallel);
    if (read != DecodeStatus::Ok) {
        return read;
    }
    const DecodeStatus inspected = inspectImageBlock(block.data(), block.size(), info);
    if (inspected == DecodeStatus::Corrupt) {
        // block.size() is the length that the index or walk gave. If the block's own word differs,
        // the note tells that; otherwise it tells where the item list breaks, and failing that it
        // blames the header.
        const uint32_t stored = block.size() >= 4 ? blockLengthWord(readBe32(block.data())) : 0;
        noteDamagedFrame(
            track, frame,
            stored != block.size()
                ? "its image block says it is " + std::to_string(stored) + " bytes long, its index " +
                      std::to_string(block.size()) + "; the frame cannot be decoded"
            : info.header.itemsDamaged ? itemsDamage(info.header.itemsFaultOffset)
                                       : "its image block's header is damaged; the frame cannot be decoded");
    }
    if (inspected != DecodeStatus::Ok) {
        return inspected;
    }
    const ImageTrackInfo& t = imageTrack(track);
    // A block can be whole and still hold a picture of another size than its track says. It is
    // refused, because width() and height() report the track's size to callers.
    if (info.geometry.width != t.width || info.geometry.height != t.height) {
        noteDamagedFrame(track, frame,
                         "its image block holds another picture size; the frame cannot be decoded");
        return DecodeStatus::Corrupt;
    }
    return DecodeStatus::Ok;
}

DecodeStatus ClipReader::readMosaic(unsigned track, uint64_t frame, uint16_t* out, size_t outSamples,
                                    const ParallelFor* parallel, DecodedBlockInfo* info) const
{
    std::vector<uint8_t> block;
    DecodedBlockInfo local;
    // `info` is optional for the caller, but inspecting and decoding need one, so a local stands
    // in when it is null.
    DecodedBlockInfo& i = info ? *info : local;
    const DecodeStatus read = readFrameBlock(track, frame, block, i);
    if (read != DecodeStatus::Ok) {
        return read;
    }
    const DecodeStatus decoded = decodeImageBlock(block.data(), block.size(), out, outSamples, &i, parallel);
    // Damage to the header or the items was noted by readFrameBlock(); this covers the picture
    // data, which is first looked at here.
    if (decoded == DecodeStatus::Corrupt) {
        noteDamagedFrame(track, frame, "its picture data is damaged; the frame cannot be decoded");
    }
    return decoded;
}

} // namespace k7q
