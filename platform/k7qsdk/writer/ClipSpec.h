// What a K7Q clip to be written looks like: geometry, sample format, rates, time codes, names, tracks and
// metadata items (by SDK key, through the schema).
#pragma once

#include "k7q/Blocks.h"
#include "k7q/MetadataSet.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace k7q {

struct ClipSpec
{
    uint32_t width = 1920;
    uint32_t height = 1080;
    uint8_t bitDepth = 16;
    Cfa cfa = Cfa::RGGB;
    Codec codec = Codec::R1;
    uint16_t sliceRows = 16;
    uint32_t blackLevel = 2048;
    uint32_t whiteLevel = 65535;

    uint32_t fpsNumerator = 24;
    uint32_t fpsDenominator = 1;
    double timecodeRate = 0;      // 0: the frame rate
    int64_t absTimecodeStart = 0; // frames from 00:00:00:00
    int64_t edgeTimecodeStart = 0;

    // Names: LRRR_PCCC_MMDDXY.
    char cameraLetter = 'A';
    unsigned reel = 1;
    char cameraPosition = 'C';
    unsigned clip = 1;
    std::string monthDay = "0101";
    std::string suffix = "AB";

    unsigned imageTracks = 1; // 2: a second (X) track for HDR
    bool audio = false;
    AudioTrackInfo audioTrack;
    std::vector<AuxTrackInfo> auxTracks;

    // Clip items beyond the ones the writer derives (camera model, levels, rates, time codes, names).
    MetadataSet items;

    uint64_t rotationSize = 4190109696ull;
    std::string rts;       // optional RTS text (key=value lines), written after each header
    uint64_t uuidSeed = 0; // 0: random UUIDs; otherwise reproducible ones
    uint64_t captureTimeUs = 0;

    // Sets a clip item by SDK key; false for an unknown key or a value of the wrong type.
    bool setItem(std::string_view key, std::string_view value) { return items.setByKey(key, value); }

    std::string baseName() const;              // A001_C001_0101AB
    std::string segmentName(unsigned n) const; // A001_C001_0101AB_001.K7Q
    double framerate() const { return fpsDenominator ? double(fpsNumerator) / fpsDenominator : 0.0; }
    double effectiveTimecodeRate() const { return timecodeRate > 0 ? timecodeRate : framerate(); }
    // Audio sample frames that go with frame n: sample 0 aligns with frame 0.
    uint32_t audioSamplesForFrame(uint64_t n) const;
    // Empty when valid, else what is wrong.
    std::string validate() const;

    // The header's items: derived ones, then `items`; naming items carry `segmentFile`. User texts are
    // shortened when the area would pass 3072 bytes; empty set and false when it still does not fit.
    bool headerItems(const std::string& segmentFile, MetadataSet& out) const;
};

} // namespace k7q
