/*
 * Decodes a timeline or a single clip ahead of the sound device. The player's thread waits in
 * waitForDecodeTurn, then decodeNextSamples plans the stretch from m_currentSample, fills the
 * builder with sources and hands it to a decoder; samplesLoadFinished joins the loaded parts into
 * a chunk and queues it on the output, whose requests start further turns. A seek or a new stream
 * raises m_generation, which makes loads begun earlier stale. Where locks nest, m_positionMutex
 * comes first, then m_setupLock, then m_bufferLock; none of these is taken while m_runMutex is
 * held.
 */
#include "playback/AudioPlayer.h"

#include "audio/ClipBaseAudio.h"
#include "audio/ClipExternalAudio.h"
#include "clip/Clip.h"
#include "core/Logger.h"
#include "core/ThreadName.h"
#include "decode/sdk/Clip.h"
#include "playback/AudioFrameRate.h"
#include "playback/AudioOutputSDL.h"
#include "playback/AudioStreamBuilder.h"
#include "time/FrameSampleRule.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <cstring>
#include <utility>

namespace {

int32_t audioTrackCount(TIMELINE::TimeLine_Core const& timeline)
{
    int const tracks = timeline.getTracks().size();
    int const first = std::max(0, timeline.audioTrackIdx());
    return tracks > first ? tracks - first : 0;
}

// The first frame after `frame` at which the track's picture changes clip: the next slug start or end.
// -1 when none follows.
int64_t nextCutOnTrack(TIMELINE::Track const& track, uint64_t frame)
{
    int64_t cut = -1;
    for (TIMELINE::SlugPtr const& slug : track.getSortedSlugs()) {
        if (!slug)
            continue;
        // An edge at `frame` itself is no cut ahead: with slugs 0 to 100 and 100 to 250, frame 100
        // yields 250. Gaps count as well, since a slug's end is an edge of its own.
        for (uint64_t const edge : {uint64_t(slug->Start()), uint64_t(slug->End())})
            if (edge > frame && (cut < 0 || int64_t(edge) < cut))
                cut = int64_t(edge);
    }
    return cut;
}

} // namespace

AudioPlayer::AudioPlayer(QObject* parent) : AudioPlayer(std::make_unique<AudioOutputSDL>(), parent) {}

AudioPlayer::AudioPlayer(std::unique_ptr<AudioOutput> output, QObject* parent)
    : QThread(parent), m_output(std::move(output))
{
    m_builders.push_back(std::make_unique<AudioStreamBuilder>());
    for (uint64_t i = 0; i < m_decoderCount; ++i) {
        m_decoders.push_back(std::make_unique<ThreadedAudioSampleDecoder>());
        m_decoders.back()->start(QThread::InheritPriority);
    }
    if (m_output)
        m_output->setSampleRequestTarget(this);
    m_idleStepClock.start();
}

AudioPlayer::~AudioPlayer()
{
    shutdown();
}

void AudioPlayer::decrementToZero(std::atomic<int64_t>& counter)
{
    // A failed exchange reloads `value` and the test runs again, so a count that a seek has just
    // reset to 0 stays there and never turns negative.
    int64_t value = counter.load();
    while (value > 0 && !counter.compare_exchange_weak(value, value - 1)) {
    }
}

// Both callers hold m_positionMutex. The stream starts over at sample 0, and a zero sample rate or
// invalid frame rate leaves totals of 0, which the other methods take as nothing to play.
void AudioPlayer::setStreamTiming(uint64_t totalFrames, uint64_t sampleRate, TOVA::framerate_t const& rate)
{
    m_totalFrames = totalFrames;
    m_sampleRate = sampleRate;
    m_frameRate = rate;
    m_currentSample = 0;
    TIMELINE::FrameRate const fraction = audioFrameRate(rate);
    if (sampleRate == 0 || !fraction.isValid()) {
        // Nothing to play: no buffer is sized from a missing rate.
        m_totalSamples = 0;
        mBufferSampleCount = 0;
        return;
    }
    m_totalSamples = uint64_t(TIMELINE::sampleOfFrame(int64_t(totalFrames), sampleRate, fraction));
    // Four frames, rounded up: 8008 samples at 23.976, 6407 at 29.97.
    __int128 const product = __int128(4) * sampleRate * fraction.den;
    // 4 * 48000 * 1001 / 30000 is 6406.4; adding the divisor less one first makes it 6407. The
    // product is held in 128 bits because a 64-bit rate times a 32-bit denominator can outgrow 64.
    mBufferSampleCount = uint64_t((product + fraction.num - 1) / fraction.num);
}

void AudioPlayer::setTimeLine(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                              uint64_t frameOffset, int64_t sampleOffset)
{
    if (!timeline)
        return;
    unsigned long const total = timeline->Total();
    int32_t const tracks = audioTrackCount(*timeline);
    TOVA::framerate_t const rate = timeline->getFrameRateEx();
    {
        QMutexLocker position(&m_positionMutex);
        // An unchanged timeline keeps its position, queue and device; past this test the stream
        // restarts from sample 0.
        if (timeline == m_timeline && total == m_totalFrames && tracks == m_channelCount &&
            rate.numerator == m_frameRate.numerator && rate.denominator == m_frameRate.denominator)
            return;
    }
    QMutexLocker position(&m_positionMutex);
    QWriteLocker setup(&m_setupLock);
    m_setupInProgress = true;
    // Done before the stream's fields change, so that a load still running for the old stream is
    // recognised as stale when it reports back.
    leaveGeneration();
    m_timeline = timeline;
    m_channelCount = tracks;
    m_rawClip = nullptr;
    m_chunkPlanned = 0;
    m_frameOffset = frameOffset;
    m_sampleOffset = sampleOffset;
    setStreamTiming(total, timeline->getSampleRate(), rate);
    if (m_output) {
        Logger::Instance().log(
            Logger::LevelVerbose,
            "AUDIO PLAYBACK MASKS: mClipAudioChannelMask: 0x%08X TimelineAudioChannelMask: 0x%08X "
            "mExtAudioChannelMask: 0x%08X TimelineExtAudioChannelMask: 0x%08X",
            unsigned(mClipAudioChannelMask), timeline->getAudioChannelMask(), unsigned(m_extAudioChannelMask),
            timeline->getExtAudioChannelMask());
        Logger::Instance().log(Logger::LevelVerbose,
                               "AUDIO PLAYBACK SampleRate: %d, mBufferSampleCount: %d, channelCount: %d",
                               int(m_sampleRate), int(mBufferSampleCount), int(m_channelCount));
        // Setting up may close the old device and wait for its running callback while the position
        // and set-up locks are held here. The output's callbacks, enqueuedOutputBufferCountChanged
        // and moreSamplesNeeded, must therefore take neither.
        if (m_totalSamples != 0)
            m_output->setup(m_sampleRate, uint64_t(m_channelCount), mBufferSampleCount);
    }
    m_setupInProgress = false;
}

void AudioPlayer::setClip(K7QSDK::Clip const* clip, int32_t totalFrames, float, uint64_t channelMask,
                          uint64_t frameOffset, int64_t sampleOffset)
{
    QMutexLocker position(&m_positionMutex);
    QWriteLocker setup(&m_setupLock);
    m_setupInProgress = true;
    if (!clip || !m_output)
        return; // stays raised: nothing is decoded until the next set-up
    leaveGeneration();
    m_rawClip = clip;
    m_timeline.reset();
    m_chunkPlanned = 0;
    TOVA::framerate_t rate;
    rate.numerator = clip->MetadataItemAsInt("framerate_numerator");
    rate.denominator = clip->MetadataItemAsInt("framerate_denominator");
    // A zero denominator cannot be divided by; the rate then becomes 0.0001, and audioFrameRate
    // falls back on that value.
    rate.fps = rate.denominator ? double(rate.numerator) / double(rate.denominator) : 0.0001;
    m_frameOffset = frameOffset;
    m_sampleOffset = sampleOffset;
    mClipAudioChannelMask = channelMask;
    setStreamTiming(totalFrames > 0 ? uint64_t(totalFrames) : 0, clip->MetadataItemAsInt("samplerate"), rate);
    if (m_totalSamples != 0)
        m_output->setup(m_sampleRate, AudioStreamBuilder::CountChannelsByMask(channelMask),
                        mBufferSampleCount);
    m_setupInProgress = false;
}

void AudioPlayer::audioChannelsChanged(int64_t trackA, int64_t trackB)
{
    m_trackA = int32_t(trackA);
    m_trackB = int32_t(trackB);
    audioChannelsChanged();
}

void AudioPlayer::audioChannelsChanged()
{
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    uint64_t frameOffset = 0;
    int64_t sampleOffset = 0;
    {
        QMutexLocker position(&m_positionMutex);
        timeline = m_timeline;
        frameOffset = m_frameOffset;
        sampleOffset = m_sampleOffset;
    }
    // For a timeline that has not changed setTimeLine returns early; newly chosen tracks are heard
    // all the same, because decodeNextSamples reads them at its next step.
    setTimeLine(timeline, frameOffset, sampleOffset);
}

void AudioPlayer::seekToFrame(uint64_t frame)
{
    {
        QMutexLocker position(&m_positionMutex);
        // `frame` may equal the total, which puts the position at the end: the next step then
        // wraps to 0 when m_loop is set.
        if ((!m_timeline && !m_rawClip) || m_totalSamples == 0 || m_totalFrames == 0 || frame > m_totalFrames)
            return;
        if (m_timeline)
            m_currentClip = m_timeline->getClip(long(frame));
        uint64_t const sample =
            uint64_t(TIMELINE::sampleOfFrame(int64_t(frame), m_sampleRate, audioFrameRate(m_frameRate)));
        if (sample > m_totalSamples)
            return;
        m_currentSample = sample;
        m_lastStepQueuedNothing = false;
        m_chunkPlanned = 0;
        // Under the position's lock: a decode planned from the new sample carries the new generation.
        leaveGeneration();
    }
    askForDecode();
}

void AudioPlayer::play()
{
    bool playable = false;
    {
        QMutexLocker position(&m_positionMutex);
        playable = m_totalSamples != 0;
    }
    if (playable && m_output)
        m_output->play();
}

void AudioPlayer::play(uint64_t frame)
{
    // The seek clears the output, which also stops it, so play() has to come second.
    seekToFrame(frame);
    play();
}

void AudioPlayer::stop()
{
    if (m_output)
        m_output->stop();
}

void AudioPlayer::resetOutput()
{
    if (m_output)
        m_output->clear();
}

bool AudioPlayer::getSetupInProgress() const
{
    QReadLocker locker(&m_setupLock);
    return m_setupInProgress;
}

void AudioPlayer::setSetupInProgress(bool inProgress)
{
    QWriteLocker locker(&m_setupLock);
    m_setupInProgress = inProgress;
}

AudioStreamBuilder* AudioPlayer::getNextAudioBufferToLoad()
{
    ++m_loadIndex;
    return m_builders.empty() ? nullptr : m_builders.front().get();
}

bool AudioPlayer::sendSamplesToAudioOutput(unsigned char const* bytes, uint64_t length)
{
    if (m_muted)
        return true;
    if (bytes && length && m_output)
        return m_output->enqueueMoreSamples(bytes, length);
    return false;
}

void AudioPlayer::enqueuedOutputBufferCountChanged(uint64_t count)
{
    // Only an empty queue is acted on. m_buffersQueued grows by one per chunk and is not counted
    // down, so this reset is what makes the player idle again and due for another decode.
    if (count == 0 && m_buffersQueued != 0)
        m_buffersQueued = 0;
}

void AudioPlayer::moreSamplesNeeded()
{
    askForDecode();
}

void AudioPlayer::askForDecode()
{
    // Under the lock the player's thread tests the request with: asked between its test and its wait, the
    // request is still seen.
    QMutexLocker run(&m_runMutex);
    m_decodeAsked = true;
    m_decodeCondition.wakeOne();
}

void AudioPlayer::samplesLoadFinished(AudioStreamBuilder* builder, bool success)
{
    if (getSetupInProgress())
        return;
    bool const endsChunk = m_builderEndsChunk;
    {
        // Under the lock a seek's clear and its counters' reset take too: a load for a position the seek
        // left behind is never queued after that clear, nor counted after that reset, where it would hold
        // the next decode back for a buffer the device no longer has.
        QWriteLocker locker(&m_bufferLock);
        if (m_builderGeneration != m_generation) {
            if (builder)
                builder->copyToCharBuffer(nullptr, 0);
            return;
        }
        bool queued = false;
        uint64_t const size = success && builder ? builder->getLoadedByteSize() : 0;
        if (size == 0) {
            if (builder)
                builder->copyToCharBuffer(nullptr, 0);
            finishChunkPart(m_builderGeneration, endsChunk, false);
        } else {
            startChunk(m_builderGeneration);
            // Parts are laid end to end. The buffer only grows here and is kept between chunks;
            // m_transferFilled tells how much of it is valid.
            if (m_transferBuffer.size() < m_transferFilled + size)
                m_transferBuffer.resize(m_transferFilled + size);
            builder->copyToCharBuffer(m_transferBuffer.data() + m_transferFilled, size);
            m_transferFilled += size;
            queued = finishChunkPart(m_builderGeneration, endsChunk, true);
        }
        // A part that merely waits for the rest of its chunk is no idle step; a failed load or a
        // finished chunk that was not played is, and the next turn is paced.
        if (!success || !builder || (!queued && endsChunk))
            m_lastStepQueuedNothing = true;
        decrementToZero(m_decodesPending);
        if (queued)
            ++m_buffersQueued;
    }
    wakeForNextPart(endsChunk);
}

// Callers hold m_positionMutex. Raising the number, zeroing the counts and emptying the output
// happen under one lock, so samplesLoadFinished sees either all of it or none.
void AudioPlayer::leaveGeneration()
{
    QWriteLocker locker(&m_bufferLock);
    ++m_generation;
    m_buffersQueued = 0;
    m_decodesPending = 0;
    if (m_output)
        m_output->clear();
}

void AudioPlayer::startChunk(uint64_t generation)
{
    // A chunk begun before the latest seek or stream change is never finished: start over.
    if (m_chunkGeneration != generation) {
        m_chunkGeneration = generation;
        m_transferFilled = 0;
        m_chunkFailed = false;
    }
}

// Needs m_bufferLock held. Returns true for a complete chunk whose parts all loaded. A failure
// sticks: after a failed first part the second is still appended, yet the chunk is thrown away at
// its end.
bool AudioPlayer::finishChunkPart(uint64_t generation, bool endsChunk, bool loaded)
{
    startChunk(generation);
    if (!loaded)
        m_chunkFailed = true;
    if (!endsChunk)
        return false;
    // A chunk with a part that failed is not played, as a failed whole one is not.
    bool const play = !m_chunkFailed && m_transferFilled != 0;
    // A muted chunk is not queued, yet true is returned, so it counts in m_buffersQueued like one
    // that was.
    if (play && !m_muted && m_output)
        m_output->enqueueMoreSamples(m_transferBuffer.data(), m_transferFilled);
    m_transferFilled = 0;
    m_chunkFailed = false;
    return play;
}

void AudioPlayer::wakeForNextPart(bool endsChunk)
{
    // The rest of a chunk cut at a clip change is decoded at once, not at the device's next request.
    if (!endsChunk)
        askForDecode();
}

void AudioPlayer::addBlankSource(AudioStreamBuilder& builder, uint64_t count)
{
    builder.addBlankSource(int64_t(m_currentSample), count, 1, m_frameOffset, int32_t(m_sampleOffset),
                           m_sampleRate);
}

boost::shared_ptr<TIMELINE::Track> AudioPlayer::playedTrack(int track) const
{
    if (track < 0 || !m_timeline)
        return nullptr;
    // `track` counts from the first audio track: with audio from index 2, track 1 is timeline
    // track 3.
    int const index = std::max(0, m_timeline->audioTrackIdx()) + track;
    if (index >= m_timeline->getTracks().size())
        return nullptr;
    return m_timeline->getTrack(unsigned(index));
}

// Takes the nearer cut of the two played tracks, limited to `most`. At 24 fps and 48000 Hz, sample
// 5000 lies in frame 2; a cut at frame 3 is sample 6000, so 1000 samples are left.
uint64_t AudioPlayer::samplesToNextCut(uint64_t frame, uint64_t most) const
{
    uint64_t count = most;
    for (int const track : {int(m_trackA), int(m_trackB)}) {
        TIMELINE::TrackPtr const played = playedTrack(track);
        // Hidden tracks add no sound in addAudioSource, so cuts on them need not split the chunk.
        if (!played || !played->isVisible())
            continue;
        int64_t const cut = nextCutOnTrack(*played, frame);
        if (cut < 0)
            continue;
        int64_t const cutSample = TIMELINE::sampleOfFrame(cut, m_sampleRate, audioFrameRate(m_frameRate));
        // A cut at or before the position would give zero or wrap round in the unsigned
        // subtraction.
        if (cutSample > int64_t(m_currentSample))
            count = std::min(count, uint64_t(cutSample) - m_currentSample);
    }
    return count;
}

void AudioPlayer::addAudioSource(AudioStreamBuilder& builder, int track, uint64_t frame, uint64_t count)
{
    // A hidden track adds nothing, whereas a missing track or an empty slug goes on and adds blank
    // samples when a timeline is set.
    TIMELINE::TrackPtr const audioTrack = playedTrack(track);
    if (audioTrack && !audioTrack->isVisible())
        return;
    boost::shared_ptr<TOVA::Clip> clip;
    TIMELINE::SlugPtr slug;
    if (audioTrack) {
        slug = audioTrack->findSlug(static_cast<unsigned long>(frame));
        if (slug && !slug->isEmpty()) {
            clip = slug->getClip();
            if (clip)
                m_currentClip = clip;
        }
    }
    builder.startSetup(m_output ? m_output->getAudioBufferFormat() : AudioStreamBuilder::Format16BE,
                       m_sampleRate, m_output ? m_output->getNumActiveChannels() : 0);
    if (!clip) {
        if (m_timeline)
            addBlankSource(builder, count);
        return;
    }
    boost::shared_ptr<ClipBaseAudio> const audio = clip->getBaseAudio();
    if (!audio) {
        addBlankSource(builder, count);
        return;
    }
    int32_t sampleOffset = 0;
    uint64_t frameOffset = 0;
    if (auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(audio)) {
        if (external->getAudioClip()) {
            sampleOffset = external->getAudioSlatePosition();
            frameOffset = uint64_t(external->getVideoSlateFrame());
        }
    }
    // A clip here implies a slug, so it can be dereferenced. With the slug at frame 100, clip
    // start 10, no sync offset, 24 fps and 48000 Hz, timeline sample 205000 reads clip sample
    // 205000 - 200000 + 20000 = 25000.
    int64_t const start = clipAudioSampleAt(*slug, audio->getAudioSyncFrameOffset(), int64_t(m_currentSample),
                                            m_sampleRate, audioFrameRate(m_frameRate));
    builder.addSource(audio, start, count, audio->getPlaybackAudioChannelMask(), frameOffset, sampleOffset,
                      static_cast<float>(audioFrameRate(m_frameRate).toDouble()));
}

bool AudioPlayer::isDecoderIdle() const
{
    for (std::unique_ptr<ThreadedAudioSampleDecoder> const& decoder : m_decoders)
        if (decoder->isIdle())
            return true;
    return false;
}

// Holds m_positionMutex for the whole step, so no seek or set-up can come between planning and
// hand-over. False means no load was started.
bool AudioPlayer::decodeNextSamples()
{
    QMutexLocker position(&m_positionMutex);
    if (m_totalSamples == 0 || m_builders.empty())
        return false;
    // The builder may still be loading on a decoder: it is only set up again once a decoder is free.
    ThreadedAudioSampleDecoder* idle = nullptr;
    for (std::unique_ptr<ThreadedAudioSampleDecoder> const& decoder : m_decoders)
        if (decoder->isIdle()) {
            idle = decoder.get();
            break;
        }
    if (!idle)
        return false;
    if (m_currentSample >= m_totalSamples && m_loop)
        m_currentSample = 0;
    TIMELINE::FrameRate const rate = audioFrameRate(m_frameRate);
    uint64_t const frame =
        uint64_t(std::max<int64_t>(0, TIMELINE::frameOfSample(int64_t(m_currentSample), m_sampleRate, rate)));
    AudioStreamBuilder* const builder = getNextAudioBufferToLoad();
    // samplesLoadFinished compares this stamp; a seek after this step raises m_generation, and the
    // load is dropped.
    m_builderGeneration = m_generation.load();
    // A chunk for the device is one buffer long; where a played track cuts to another clip inside it, the
    // chunk is built in parts, so that the incoming clip is heard from the cut's sample on.
    uint64_t count = mBufferSampleCount - std::min(m_chunkPlanned, mBufferSampleCount);
    // A single clip has no cuts, so it takes the rest of the chunk in one part.
    if (m_rawClip && !m_timeline) {
        builder->startSetup(m_output ? m_output->getAudioBufferFormat() : AudioStreamBuilder::Format16BE,
                            m_sampleRate, m_output ? m_output->getNumActiveChannels() : 0);
        builder->addSource(m_rawClip, int64_t(m_currentSample), count, mClipAudioChannelMask, m_frameOffset,
                           int32_t(m_sampleOffset));
    } else {
        count = std::max<uint64_t>(1, samplesToNextCut(frame, count));
        addAudioSource(*builder, m_trackA, frame, count);
        addAudioSource(*builder, m_trackB, frame, count);
    }
    // With 8008 samples per chunk and a cut 3000 ahead, the first step plans 3000 and leaves the
    // chunk open; the next plans 5008, reaches 8008 and closes it.
    m_chunkPlanned += count;
    bool const endsChunk = m_chunkPlanned >= mBufferSampleCount;
    if (endsChunk)
        m_chunkPlanned = 0;
    m_builderEndsChunk = endsChunk;
    // Moved on before the load has succeeded: a stretch that fails is skipped, not tried again.
    m_currentSample += count;
    if (!builder->finalizeSetup()) {
        {
            QWriteLocker locker(&m_bufferLock);
            finishChunkPart(m_builderGeneration, endsChunk, false);
        }
        m_lastStepQueuedNothing = true;
        return false;
    }
    // Cleared before the hand-over, because samplesLoadFinished may set it before setup() returns.
    m_lastStepQueuedNothing = false;
    // Counted before the hand-over, under the position's lock as a seek's reset is: the load may end
    // before setup() returns, and a seek meanwhile has reset the count of a load it left behind.
    ++m_decodesPending;
    for (std::unique_ptr<ThreadedAudioSampleDecoder> const& decoder : m_decoders)
        if (decoder->setup(builder, this))
            return true;
    decrementToZero(m_decodesPending);
    return false;
}

void AudioPlayer::run()
{
    VOS::thread_setname("AudioPlayer");
    {
        QMutexLocker finished(&m_finishedMutex);
        m_finished = false;
    }
    while (waitForDecodeTurn()) {
        // A request that came during a set-up is used up by this turn; the idle test in
        // waitForDecodeTurn starts decoding once the set-up is over.
        if (getSetupInProgress())
            continue;
        bool const started = decodeNextSamples();
        if (!started || m_lastStepQueuedNothing)
            m_idleStepClock.restart();
    }
    QMutexLocker finished(&m_finishedMutex);
    m_finished = true;
    m_finishedCondition.wakeAll();
}

bool AudioPlayer::waitForDecodeTurn()
{
    for (;;) {
        // The counters, the set-up and the pacing change outside the run lock: they are read before it
        // is taken (their locks are never taken under it), and the timeout tests them again.
        bool const idle = m_decodesPending + m_buffersQueued == 0;
        bool const ready = !getSetupInProgress() && getTotalSamples() != 0;
        uint64_t const rate = getSampleRate();
        // 8008 samples at 48000 Hz make 166 ms. After a step that queued nothing, a turn nobody
        // asked for waits that long; otherwise a run of failing stretches would be raced through.
        uint64_t const bufferMs = rate ? getBufferSampleCount() * 1000 / rate : 0;
        bool const paced = !m_lastStepQueuedNothing || m_idleStepClock.elapsed() >= qint64(bufferMs);
        QMutexLocker run(&m_runMutex);
        if (m_shutdown)
            return false;
        // Asked by the device, a seek or the rest of a cut chunk; or free to decode the next buffer.
        if (std::exchange(m_decodeAsked, false) || (idle && ready && paced))
            return true;
        // The 20 ms limit matters: the end of a set-up or of the pacing time does not wake this
        // wait, so without it the thread could sleep on with work to do.
        m_decodeCondition.wait(&m_runMutex, 20);
        if (m_shutdown)
            return false;
    }
}

void AudioPlayer::shutdown()
{
    if (m_shutdownDone)
        return;
    m_shutdownDone = true;
    // Set before the wake-up, which takes m_runMutex: the thread either sees the flag at its test
    // or is already waiting and gets the wake.
    m_shutdown = true;
    {
        QMutexLocker run(&m_runMutex);
        m_decodeCondition.wakeAll();
    }
    {
        QMutexLocker finished(&m_finishedMutex);
        while (!m_finished && isRunning())
            m_finishedCondition.wait(&m_finishedMutex, 250);
    }
    // m_finished is raised inside run(), before the thread has ended, so it is joined here before
    // anything it uses is destroyed.
    wait();
    // A load in progress finishes and queues first; then the device goes, so no callback reaches a player
    // that is being taken apart.
    m_decoders.clear();
    m_output.reset();
    {
        QMutexLocker position(&m_positionMutex);
        m_timeline.reset();
        m_currentClip.reset();
    }
    {
        QWriteLocker locker(&m_bufferLock);
        m_transferBuffer.clear();
        m_transferBuffer.shrink_to_fit();
    }
    // Comes after the decoders are gone, as one of them may be loading from the builder until
    // then.
    m_builders.clear();
}

// The position of the next stretch to decode, which runs ahead of what is heard.
uint64_t AudioPlayer::getCurrentSample() const
{
    QMutexLocker position(&m_positionMutex);
    return m_currentSample;
}

uint64_t AudioPlayer::getTotalSamples() const
{
    QMutexLocker position(&m_positionMutex);
    return m_totalSamples;
}

uint64_t AudioPlayer::getBufferSampleCount() const
{
    QMutexLocker position(&m_positionMutex);
    return mBufferSampleCount;
}

uint64_t AudioPlayer::getSampleRate() const
{
    QMutexLocker position(&m_positionMutex);
    return m_sampleRate;
}

// The clip of the last seek or decoding step, not necessarily the one heard; the returned pointer
// keeps it alive.
boost::shared_ptr<TOVA::Clip> AudioPlayer::getCurrentClip() const
{
    QMutexLocker position(&m_positionMutex);
    return m_currentClip;
}
