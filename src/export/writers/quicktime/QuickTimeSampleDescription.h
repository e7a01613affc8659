// The sample description entries of the movie's three tracks.
#pragma once

#include "look/OutputTransformSettings.h"

#include <cstdint>
#include <string>

class QuickTimeQuark;

struct qt_format_descriptor_t
{
    char const* code;
    char const* name;
};

namespace QuickTimeSampleDescription {

// The "nclc" code points for an output colour space and gamma.
struct ColorTags
{
    std::uint16_t primaries;
    std::uint16_t transfer;
    std::uint16_t matrix;
};
ColorTags colorTags(OutputTransformSettings::OtsColorSpace space, OutputTransformSettings::OtsGamma gamma);

// Each writes a whole "stsd" atom with its one entry.
void writeVideo(QuickTimeQuark& out, qt_format_descriptor_t const& format, std::uint16_t width,
                std::uint16_t height, ColorTags tags);
void writeSound(QuickTimeQuark& out, std::uint32_t channels, double sampleRate, bool forceMono);
void writeTimecode(QuickTimeQuark& out, std::uint32_t flags, std::uint32_t timeScale, std::uint32_t frameDuration,
                   std::string const& reelName, std::uint8_t framesPerSecond);

} // namespace QuickTimeSampleDescription
