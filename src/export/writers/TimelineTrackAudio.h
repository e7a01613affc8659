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
// timeline's `sampleRate` (a clip's audio is read at its own rate).
void addTimelineTrackSource(AudioStreamBuilder& builder, TIMELINE::Track const& track,
                            std::int64_t firstFrame, std::int64_t frames, std::uint64_t sampleRate,
                            TIMELINE::FrameRate rate);
