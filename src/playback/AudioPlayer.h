#pragma once

#include "frames/Mode.h"
#include "playback/AudioOutput.h"
#include "playback/ThreadedAudioSampleDecoder.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QReadWriteLock>
#include <QThread>
#include <QWaitCondition>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class AudioStreamBuilder;

namespace K7QSDK {
class Clip;
}
namespace TOVA {
class Clip;
}
namespace TIMELINE {
class TimeLine_Core;
class Track;
} // namespace TIMELINE

// Plays the audio of the viewer's timeline in step with the picture: walks the timeline from the current
// sample, builds four frames of two chosen audio tracks at a time, has them decoded on a decoder thread
// and queues them on the audio output, one buffer ahead of the device.
class AudioPlayer : public QThread, public IAudioSampleRequestTarget, public IThreadedAudioSampleReceiver
{
public:
    explicit AudioPlayer(QObject* parent = nullptr);
    // With an output of the caller's (the player owns it).
    AudioPlayer(std::unique_ptr<AudioOutput> output, QObject* parent);
    ~AudioPlayer() override;

    void setTimeLine(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline, uint64_t frameOffset,
                     int64_t sampleOffset);
    void setClip(K7QSDK::Clip const* clip, int32_t totalFrames, float ignored, uint64_t channelMask,
                 uint64_t frameOffset, int64_t sampleOffset);
    void audioChannelsChanged(int64_t trackA, int64_t trackB);
    void audioChannelsChanged();
    void seekToFrame(uint64_t frame);
    void play();
    void play(uint64_t frame);
    void stop();
    void setMuted(bool muted) { m_muted = muted; }
    void setLoop(bool loop) { m_loop = loop; }
    void resetOutput();
    bool getSetupInProgress() const;
    void setSetupInProgress(bool inProgress);
    AudioStreamBuilder* getNextAudioBufferToLoad();
    bool sendSamplesToAudioOutput(unsigned char const* bytes, uint64_t length);
    void shutdown();

    // One decode step: the next buffer's sources at the current sample, handed to an idle decoder.
    bool decodeNextSamples();
    // Whether a decoder is free to take the next buffer.
    bool isDecoderIdle() const;

    void enqueuedOutputBufferCountChanged(uint64_t count) override;
    void moreSamplesNeeded() override;
    void samplesLoadFinished(AudioStreamBuilder* builder, bool success) override;

    uint64_t getCurrentSample() const;
    uint64_t getTotalSamples() const;
    uint64_t getBufferSampleCount() const;
    uint64_t getSampleRate() const;
    int64_t getBuffersQueued() const { return m_buffersQueued; }
    int64_t getDecodesPending() const { return m_decodesPending; }
    int32_t getLoadIndex() const { return m_loadIndex; }
    AudioOutput* output() const { return m_output.get(); }
    boost::shared_ptr<TOVA::Clip> getCurrentClip() const;

protected:
    void run() override;

private:
    void addAudioSource(AudioStreamBuilder& builder, int track, uint64_t frame, uint64_t count);
    void addBlankSource(AudioStreamBuilder& builder, uint64_t count);
    // The timeline track played as track A or B (0 and up from the first audio track); none for -1.
    boost::shared_ptr<TIMELINE::Track> playedTrack(int track) const;
    // Samples from the current one to the next cut on a played track, at most `most`.
    uint64_t samplesToNextCut(uint64_t frame, uint64_t most) const;
    // A new generation, and the output cleared of what the old one queued.
    void leaveGeneration();
    // The chunk being built for the device: parts are appended to the transfer buffer, and the part that
    // ends the chunk queues it (unless a part failed). Called with the buffer lock held.
    void startChunk(uint64_t generation);
    bool finishChunkPart(uint64_t generation, bool endsChunk, bool loaded);
    void wakeForNextPart(bool endsChunk);
    // Has the player's thread decode the next buffer at once.
    void askForDecode();
    // Until the thread may decode: asked to, or nothing in flight or queued; false at shutdown.
    bool waitForDecodeTurn();
    // Sets the stream's length and buffer size from a rate; a missing rate leaves nothing to play.
    void setStreamTiming(uint64_t totalFrames, uint64_t sampleRate, TOVA::framerate_t const& rate);
    static void decrementToZero(std::atomic<int64_t>& counter);

    std::vector<std::unique_ptr<AudioStreamBuilder>> m_builders;
    std::unique_ptr<AudioOutput> m_output;
    std::atomic<bool> m_muted{false};
    std::atomic<bool> m_loop{false};
    std::atomic<bool> m_shutdown{false};
    QWaitCondition m_decodeCondition;
    QMutex m_runMutex;
    // A decode asked for and not yet begun (under the run mutex).
    bool m_decodeAsked = false;
    std::atomic<int64_t> m_buffersQueued{0};
    std::atomic<int64_t> m_decodesPending{0};
    std::atomic<int32_t> m_loadIndex{-1};
    K7QSDK::Clip const* m_rawClip = nullptr;
    boost::shared_ptr<TOVA::Clip> m_currentClip;
    boost::shared_ptr<TIMELINE::TimeLine_Core> m_timeline;
    uint64_t m_extAudioChannelMask = 0;
    uint64_t m_currentSample = 0;
    uint64_t m_totalSamples = 0;
    uint64_t mBufferSampleCount = 0;
    uint64_t m_totalFrames = 0;
    uint64_t m_sampleRate = 0;
    TOVA::framerate_t m_frameRate;
    int32_t m_channelCount = 0;
    uint64_t m_frameOffset = 0;
    uint64_t mClipAudioChannelMask = 0xFFFFFFFFu;
    int64_t m_sampleOffset = 0;
    QReadWriteLock m_bufferLock;
    std::vector<unsigned char> m_transferBuffer;
    uint64_t m_transferFilled = 0;
    uint64_t m_chunkGeneration = 0;
    bool m_chunkFailed = false;
    // Samples of the current device chunk already handed to loads (under the position mutex).
    uint64_t m_chunkPlanned = 0;
    std::atomic<bool> m_builderEndsChunk{true};
    mutable QMutex m_positionMutex;
    std::vector<std::unique_ptr<ThreadedAudioSampleDecoder>> m_decoders;
    uint64_t m_decoderCount = 1;
    QMutex m_finishedMutex;
    bool m_finished = true;
    QWaitCondition m_finishedCondition;
    std::atomic<int32_t> m_trackA{-1};
    std::atomic<int32_t> m_trackB{-1};
    mutable QReadWriteLock m_setupLock;
    bool m_setupInProgress = false;
    // Steps that queue nothing (hidden tracks, failed loads) are paced at one buffer's playing time.
    QElapsedTimer m_idleStepClock;
    std::atomic<bool> m_lastStepQueuedNothing{false};
    bool m_shutdownDone = false;
    // Counts seeks and stream changes; a load made before the latest one is dropped.
    std::atomic<uint64_t> m_generation{0};
    std::atomic<uint64_t> m_builderGeneration{0};
};
