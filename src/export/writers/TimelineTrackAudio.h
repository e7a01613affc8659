// Adds what one timeline audio track sounds like over a stretch to an audio builder, as one source: the
// audio of each clip under the stretch from its first frame to its last, silence where the track holds none.
#pragma once

#include "time/FrameSampleRule.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

class AudioStreamBuilder;

namespace TIMELINE {
class Track;
}

// The stretch is `frames` timeline frames from `firstFrame`; its samples follow the frame rule at the
// timeline's `sampleRate` (a clip's audio is read at its own rate), counted from `originFrame` of that rule
// (an export of a clip's range counts from the clip's first frame exported, so that the ranges of one clip
// rendered apart join sample for sample).
void addTimelineTrackSource(AudioStreamBuilder& builder, TIMELINE::Track const& track,
                            std::int64_t firstFrame, std::int64_t frames, std::uint64_t sampleRate,
                            TIMELINE::FrameRate rate, std::int64_t originFrame = 0);

// The first sample of timeline frame `frame` counted from `originFrame` of the frame rule.
std::int64_t sampleFromOrigin(std::int64_t frame, std::uint64_t sampleRate, TIMELINE::FrameRate rate,
                              std::int64_t originFrame);
