#pragma once

#include "playback/AudioStreamBuilder.h"

#include <cstdint>

// What an audio output reports to the one who feeds it.
class IAudioSampleRequestTarget
{
public:
    virtual ~IAudioSampleRequestTarget() = default;
    virtual void enqueuedOutputBufferCountChanged(uint64_t count) = 0;
    virtual void moreSamplesNeeded() = 0;
};

// The last stage of playback: owns the sound device, queues finished buffers and hands one to the device
// each time it asks.
class AudioOutput
{
public:
    AudioOutput() = default;
    AudioOutput(AudioOutput const&) = delete;
    AudioOutput& operator=(AudioOutput const&) = delete;
    virtual ~AudioOutput() = default;

    virtual uint64_t getMaxChannels() { return 0; }
    virtual uint64_t getNumActiveChannels() { return m_channels; }
    virtual void setSampleRequestTarget(IAudioSampleRequestTarget* target) { m_target = target; }
    virtual bool enqueueMoreSamples(unsigned char const* bytes, uint64_t length) = 0;
    virtual AudioStreamBuilder::AudioBufferFormat getAudioBufferFormat() = 0;
    virtual bool setup(uint64_t sampleRate, uint64_t channels, uint64_t bufferSamples)
    {
        m_sampleRate = sampleRate;
        m_channels = channels;
        m_bufferSamples = bufferSamples;
        return true;
    }
    virtual void play()
    {
        if (m_playState == 0)
            m_playState = 1;
    }
    virtual void stop()
    {
        if (m_playState == 1)
            m_playState = 0;
    }
    virtual void clear() { stop(); }

    int32_t getPlayState() const { return m_playState; }
    uint64_t getSampleRate() const { return m_sampleRate; }
    uint64_t getBufferSamples() const { return m_bufferSamples; }

protected:
    int32_t m_playState = 0;
    IAudioSampleRequestTarget* m_target = nullptr;
    uint64_t m_sampleRate = 0;
    uint64_t m_channels = 0;
    uint64_t m_bufferSamples = 0;
};
