#pragma once

#include "clip/Mode.h"
#include "timeline/FrameSampleRule.h"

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
