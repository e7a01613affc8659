#pragma once

#include "playback/AudioOutput.h"

#include <QList>
#include <QMutex>
#include <QReadWriteLock>

#include <cstdint>
#include <vector>

// The audio output on SDL2's audio device: 16-bit big-endian samples, at most two channels, one queued
// buffer handed over per device request.
class AudioOutputSDL : public AudioOutput
{
public:
    // SDL takes the buffer size as 16 bits.
    static constexpr uint64_t MaxBufferSamples = 65535;

    AudioOutputSDL();
    ~AudioOutputSDL() override;

    uint64_t getMaxChannels() override { return 2; }
    AudioStreamBuilder::AudioBufferFormat getAudioBufferFormat() override { return m_format; }
    bool setup(uint64_t sampleRate, uint64_t channels, uint64_t bufferSamples) override;
    void play() override;
    void stop() override;
    void clear() override;
    bool enqueueMoreSamples(unsigned char const* bytes, uint64_t length) override;

    bool isAudioOpen() const;
    int queuedChunkCount() const;

    // The device callback's work: the oldest queued buffer into `destination`, silence for what it lacks.
    void copyNextBufferToSDL(unsigned char* destination, int length);

private:
    struct AudioChunk
    {
        std::vector<unsigned char> bytes;
    };

    void clearAudioChunkBuffer();
    void closeDevice();

    AudioStreamBuilder::AudioBufferFormat m_format = AudioStreamBuilder::Format16BE;
    uint32_t m_deviceId = 0;
    QList<AudioChunk*> m_queue;
    mutable QMutex m_queueLock;
    mutable QReadWriteLock m_deviceLock;
    bool m_open = false;
    bool m_sdlReady = false;
};

// The callback registered with the device; `userData` is the AudioOutputSDL.
void getMoreAudio(void* userData, unsigned char* stream, int length);
