#pragma once

#include "frames/Mode.h"
#include "time/FrameSampleRule.h"

// A clip's or timeline's exact frame rate as the fraction the frame-sample rule counts in; the float
// rate decides when the fraction is missing.
inline TIMELINE::FrameRate audioFrameRate(TOVA::framerate_t const& rate)
{
    if (rate.numerator != 0 && rate.denominator != 0 && rate.numerator <= 0xFFFFFFFFu &&
        rate.denominator <= 0xFFFFFFFFu)
        return TIMELINE::FrameRate{static_cast<uint32_t>(rate.numerator),
                                   static_cast<uint32_t>(rate.denominator)};
    return TIMELINE::FrameRate::fromFloat(static_cast<float>(rate.fps));
}

namespace TIMELINE {
class Slug;
}

// The sample of a slug's clip audio heard at timeline sample `timelineSample`: the slug's first frame
// lines up with its first clip frame (less the audio's sync offset in frames), and from there samples run
// on one by one, so consecutive loads along a slug read consecutive samples.
int64_t clipAudioSampleAt(TIMELINE::Slug const& slug, long syncFrameOffset, int64_t timelineSample,
                          uint64_t sampleRate, TIMELINE::FrameRate rate);
