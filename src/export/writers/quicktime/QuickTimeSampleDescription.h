// The sample description atoms ("stsd") of the movie's three tracks, each holding one entry that tells a
// reader how to decode the samples, and the name atom that follows a timecode entry.
#pragma once

#include "export/writers/quicktime/QuickTimeAtom.h"
#include "look/OutputTransformSettings.h"

#include <cstdint>
#include <string>

struct qt_format_descriptor_t
{
    char const* code;
    char const* name;
};

class QuickTimeSampleDescription : public QuickTimeAtom
{
public:
    // The "nclc" code points for an output colour space and gamma.
    struct ColorTags
    {
        std::uint16_t primaries;
        std::uint16_t transfer;
        std::uint16_t matrix;
    };
    static ColorTags colorTags(OutputTransformSettings::OtsColorSpace space,
                               OutputTransformSettings::OtsGamma gamma);

    std::uint32_t Size() const override { return 16 + mEntries.Size(); }
    int Compose(std::uint8_t*& p) override;

protected:
    BaseList mEntries;
};

class QuickTimeVideoSampleDescription : public QuickTimeSampleDescription
{
public:
    static constexpr std::uint32_t kEntrySize = 134;
    // -1 without a descriptor or for a display name longer than 254 characters.
    int AddSampleDescriptionEntry(qt_format_descriptor_t const* format, std::uint16_t width,
                                  std::uint16_t height, ColorTags tags);
};

class QuickTimeSoundSampleDescription : public QuickTimeSampleDescription
{
public:
    // Version 2 linear PCM, 32-bit big-endian integers, followed by the channel layout.
    int AddSampleDescriptionEntry(std::uint32_t channels, double sampleRate, bool forceMono);
};

// The "name" atom: a text without terminator.
class QuickTimeTimecodeSourceReference : public QuickTimeAtom
{
public:
    explicit QuickTimeTimecodeSourceReference(std::string text) : mText(std::move(text)) {}
    std::uint32_t Size() const override { return 12 + std::uint32_t(mText.size()); }
    int Compose(std::uint8_t*& p) override;

private:
    std::string mText;
};

class QuickTimeTimecodeSampleDescription : public QuickTimeSampleDescription
{
public:
    int AddSampleDescriptionEntry(std::uint32_t flags, std::uint32_t timeScale, std::uint32_t frameDuration,
                                  std::uint8_t framesPerSecond, QuickTimeTimecodeSourceReference& name);
};
