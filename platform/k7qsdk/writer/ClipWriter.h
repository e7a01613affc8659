// Writes a K7Q clip the way the camera stream's clip writer lays it out: a hidden folder renamed at the
// end, numbered segments rotated by size, frame and block numbers from 1, index blocks and footers.
#pragma once

#include "k7q/ClipReader.h"
#include "k7q/MetadataSet.h"
#include "platform/k7qsdk/writer/BlockBuilder.h"
#include "platform/k7qsdk/writer/ClipSpec.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace k7q {

struct Frame
{
    const uint16_t* mosaic[2] = {nullptr, nullptr}; // one per image track, width × height samples
    uint32_t flags = 0;                             // index flags: bit 0 still-frame marker
    MetadataSet items;                              // per-frame items on top of the derived ones
    bool dropped = false;                           // write a dropped stub instead
};

class ClipWriter
{
public:
    ClipWriter();
    ~ClipWriter(); // an unfinished clip is aborted
    ClipWriter(const ClipWriter&) = delete;
    ClipWriter& operator=(const ClipWriter&) = delete;

    // A clip folder <base>.VDF inside `folder` (built as the hidden .<base>).
    bool create(const std::string& folder, const ClipSpec& spec);
    // A one-file clip at exactly `filePath` (snapshots); no rotation.
    bool createFile(const std::string& filePath, const ClipSpec& spec);

    bool addFrame(const Frame& frame);
    // Stored image blocks copied with their payload untouched (trim), one per image track.
    bool addRawFrame(const std::vector<const std::vector<uint8_t>*>& blocks, uint32_t flags,
                     const MetadataSet* overrides = nullptr);
    // One audio block: `frames` interleaved sample frames of 24-bit values.
    bool addAudio(const int32_t* interleaved, uint32_t frames);
    // An audio block the camera dropped: its stub in the file and its index entry marked dropped.
    bool addDroppedAudio();
    bool addAux(unsigned track, const AuxRecord* records, uint32_t count);

    // The clip folder (or file) path; empty on failure (the files are then removed).
    std::string finish();
    // Removes everything written so far.
    void abort();

    const std::string& error() const;
    uint64_t framesWritten() const;
    // Size the open segment will have once closed.
    uint64_t calculatedFileSize() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace k7q
