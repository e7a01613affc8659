/*
 * Converts only the two anchor frames through the frame rate; the timeline sample itself enters
 * the sum as it is.
 */
#include "playback/AudioFrameRate.h"

#include "timeline/Slug.h"

int64_t clipAudioSampleAt(TIMELINE::Slug const& slug, long syncFrameOffset, int64_t timelineSample,
                          uint64_t sampleRate, TIMELINE::FrameRate rate)
{
    return timelineSample - TIMELINE::sampleOfFrame(long(slug.Start()), sampleRate, rate) +
           TIMELINE::sampleOfFrame(long(slug.ClipStart()) - syncFrameOffset, sampleRate, rate);
}
