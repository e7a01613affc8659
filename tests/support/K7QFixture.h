// Tiny K7Q clips for any test suite, written through our writer into a temporary folder.
#pragma once

#include "platform/k7qsdk/writer/ClipSpec.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pellix::test {

struct K7QFixtureOptions
{
    uint64_t frames = 4;
    std::set<uint64_t> markers; // frames with a still-frame marker
    std::set<uint64_t> dropped; // frames written as dropped stubs
    std::set<uint64_t> droppedSound = {}; // frames whose sound block is written as a dropped stub
    // Frames of the first track whose image block has its length word zeroed once the clip is written,
    // its index and footer left whole: a block damaged on the card after the recording.
    std::set<uint64_t> zeroLength;
    // Frames of the first segment whose entry in the first track's index is made to point at another
    // frame's image block (frame → that frame), once the clip is written: an index damaged on the card.
    std::map<uint64_t, uint64_t> indexPointsAt = {};
    // One bit of an item's length flipped once the clip is written, as a card may flip it: in the first
    // segment's header (no frame) or in the item list of a frame's image block (first track).
    struct FlippedItemLength
    {
        std::optional<uint64_t> frame;
        uint16_t tag = 0;
        unsigned bit = 2;
    };
    std::vector<FlippedItemLength> flippedItemLengths = {};
    // Frames of the first track with one bit of their picture payload flipped, its checksum left as written.
    std::set<uint64_t> flippedPictureBit = {};
    bool scene = false; // the synthetic chart instead of a noise mosaic
    // A mosaic of the test's own for (spec, track, frame) instead of the noise mosaic.
    std::function<std::vector<uint16_t>(const k7q::ClipSpec&, unsigned, uint64_t)> mosaic;
};

// A small spec: 64×32, 16 bits, RGGB, K7Q-R1, 24 fps, 10:00:00:00, no audio.
k7q::ClipSpec tinySpec();

// A deterministic mosaic for (spec, track, frame): smooth ramps plus noise, within the bit depth.
std::vector<uint16_t> fixtureMosaic(const k7q::ClipSpec& spec, unsigned track, uint64_t frame);

// Writes the clip into `folder` and answers the path of its first segment; throws on failure. The
// mosaics are fixtureMosaic's; audio (when the ClipSpec has it) is the synthetic tone.
std::string makeK7QClip(const std::string& folder, const k7q::ClipSpec& spec,
                        const K7QFixtureOptions& options = {});

// The same with default options and `frames` frames.
std::string makeK7QClip(const std::string& folder, const k7q::ClipSpec& spec, uint64_t frames);

// A sensor picture of a white frame line 12 pixels wide round a black middle, as a camera's burnt-in frame
// line shows: what is cut of a picture shows as its lost edges.
std::vector<uint16_t> framedMosaic(const k7q::ClipSpec& spec, unsigned track, uint64_t frame);

// Rewrites the sound channel count of a segment's header (bytes 0x60-0x61 of a one-track clip), as a card's
// flipped bits leave it; the sound blocks stay as written.
void setHeaderSoundChannels(const std::string& segment, uint16_t channels);

// Rewrites the value of a 32-bit item of a segment's header in place (its length and type left alone).
void setHeaderItem(const std::string& segment, uint16_t tag, uint32_t value);

// The first segment of a clip folder (<folder>/<base>_001.K7Q).
std::string firstSegment(const std::string& clipFolder, const k7q::ClipSpec& spec);

} // namespace pellix::test
