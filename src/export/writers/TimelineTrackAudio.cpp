#include "export/writers/TimelineTrackAudio.h"

#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "playback/AudioFrameRate.h"
#include "playback/AudioStreamBuilder.h"
#include "timeline/Slug.h"
#include "timeline/Track.h"

void addTimelineTrackSource(AudioStreamBuilder& builder, TIMELINE::Track const& track, std::int64_t firstFrame,
                            std::int64_t frames, std::uint64_t sampleRate, TIMELINE::FrameRate rate)
{
    auto span = [&](std::uint64_t rateOfSamples, std::int64_t& start) {
        start = TIMELINE::sampleOfFrame(firstFrame, rateOfSamples, rate);
        return std::uint64_t(TIMELINE::sampleOfFrame(firstFrame + frames, rateOfSamples, rate) - start);
    };
    float const frameRate = float(rate.toDouble());
    TIMELINE::SlugPtr const slug = track.findSlug(static_cast<unsigned long>(firstFrame));
    boost::shared_ptr<TOVA::Clip> const clip = slug && !slug->isEmpty() ? slug->getClip() : nullptr;
    boost::shared_ptr<ClipBaseAudio> const audio = clip ? clip->getBaseAudio() : nullptr;
    std::int64_t start = 0;
    if (!audio) {
        std::uint64_t const samples = span(sampleRate, start);
        builder.addBlankSource(start, samples, 1, 0, 0, std::uint64_t(frameRate));
        return;
    }
    std::uint64_t const clipRate = audio->audio_sample_rate();
    std::uint64_t const samples = span(clipRate, start);
    // The slug's first frame lines up with its clip frame, so consecutive stretches read on sample by sample.
    std::int64_t const clipStart = clipAudioSampleAt(*slug, audio->getAudioSyncFrameOffset(), start, clipRate, rate);
    builder.addSource(audio, clipStart, samples, audio->getPlaybackAudioChannelMask(),
                      std::uint64_t(audio->getVideoSlateFrame()), audio->getAudioSlatePosition(), frameRate);
}
