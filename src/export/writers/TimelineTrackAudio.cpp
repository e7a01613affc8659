#include "export/writers/TimelineTrackAudio.h"

#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "playback/AudioFrameRate.h"
#include "playback/AudioStreamBuilder.h"
#include "timeline/Slug.h"
#include "timeline/Track.h"

#include <vector>

namespace {

// The first frame after `frame` at which the track's slug under it may change: a slug's start or end.
std::int64_t nextEdge(TIMELINE::SlugList const& slugs, std::int64_t frame, std::int64_t end)
{
    std::int64_t edge = end;
    for (TIMELINE::SlugPtr const& slug : slugs) {
        for (auto const at : {std::int64_t(slug->Start()), std::int64_t(slug->End())})
            if (at > frame && at < edge)
                edge = at;
    }
    return edge;
}

} // namespace

std::int64_t sampleFromOrigin(std::int64_t frame, std::uint64_t sampleRate, TIMELINE::FrameRate rate,
                              std::int64_t originFrame)
{
    return TIMELINE::sampleOfFrame(originFrame + frame, sampleRate, rate) -
           TIMELINE::sampleOfFrame(originFrame, sampleRate, rate);
}

void addTimelineTrackSource(AudioStreamBuilder& builder, TIMELINE::Track const& track,
                            std::int64_t firstFrame, std::int64_t frames, std::uint64_t sampleRate,
                            TIMELINE::FrameRate rate, std::int64_t originFrame)
{
    auto const at = [&](std::int64_t frame, std::uint64_t rateOfSamples) {
        return sampleFromOrigin(frame, rateOfSamples, rate, originFrame);
    };
    float const frameRate = float(rate.toDouble());
    std::int64_t const end = firstFrame + frames;
    // A hidden track is silent, as the viewer's player plays it.
    TIMELINE::SlugList const slugs = track.isVisible() ? track.getSlugs() : TIMELINE::SlugList();
    std::vector<AudioStreamBuilder::SequencePiece> pieces;
    // Piece by piece between slug edges, so each clip's sound starts and ends with its picture whatever
    // the stretch.
    for (std::int64_t frame = firstFrame; frame < end;) {
        std::int64_t const next = nextEdge(slugs, frame, end);
        AudioStreamBuilder::SequencePiece piece;
        piece.rows = std::uint64_t(at(next, sampleRate) - at(frame, sampleRate));
        piece.startSample = at(frame, sampleRate);
        piece.sampleCount = piece.rows;
        piece.streamStart = piece.startSample;
        TIMELINE::SlugPtr const slug =
            slugs.isEmpty() ? TIMELINE::SlugPtr() : track.findSlug(static_cast<unsigned long>(frame));
        boost::shared_ptr<TOVA::Clip> const clip = slug && !slug->isEmpty() ? slug->getClip() : nullptr;
        if (boost::shared_ptr<ClipBaseAudio> const audio = clip ? clip->getBaseAudio() : nullptr) {
            std::uint64_t const clipRate = audio->audio_sample_rate();
            std::int64_t const start = at(frame, clipRate);
            // The slug's first frame lines up with its clip frame, so consecutive pieces read on sample by
            // sample.
            piece.audio = audio;
            piece.startSample =
                start - at(std::int64_t(slug->Start()), clipRate) +
                TIMELINE::sampleOfFrame(std::int64_t(slug->ClipStart()) - audio->getAudioSyncFrameOffset(),
                                        clipRate, rate);
            piece.sampleCount = std::uint64_t(at(next, clipRate) - start);
            // Constant over a slug, so that sound resampled piece by piece joins up.
            piece.audioOrigin = piece.startSample - start;
            piece.channelMask = audio->getPlaybackAudioChannelMask();
            piece.frameOffset = std::uint64_t(audio->getVideoSlateFrame());
            piece.sampleOffset = audio->getAudioSlatePosition();
            piece.videoFrameRate = frameRate;
        }
        pieces.push_back(piece);
        frame = next;
    }
    builder.addSequenceSource(pieces);
}
