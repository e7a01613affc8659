/*
 * Plays queued byte buffers through an SDL device that fetches them from its own callback.
 * enqueueMoreSamples appends a copy of the caller's bytes; getMoreAudio forwards a device request
 * to copyNextBufferToSDL, which takes one chunk off the front and tells the target how many are
 * left. The queue has a mutex, the device id and its open flag a read-write lock. setup() leaves
 * the device paused, so play() has to follow before sound is heard.
 */
#include "playback/AudioOutputSDL.h"

#include "core/Logger.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

namespace {

// Device failures are logged once per process.
std::atomic<bool> g_openFailureLogged{false};

} // namespace

void getMoreAudio(void* userData, unsigned char* stream, int length)
{
    if (userData)
        static_cast<AudioOutputSDL*>(userData)->copyNextBufferToSDL(stream, length);
    else if (stream && length > 0)
        std::memset(stream, 0, size_t(length));
}

AudioOutputSDL::AudioOutputSDL()
{
    // The audio subsystem alone, counted by SDL, so another user of SDL is not shut down with us.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Logger::Instance().log(Logger::LevelSevere, "AudioOutputSDL -Unable to init SDL: %s\n",
                               SDL_GetError());
        // m_sdlReady stays false, so a later setup() that needs a device fails and the destructor
        // does not quit the subsystem.
        return;
    }
    m_sdlReady = true;
    if (char const* driver = SDL_GetCurrentAudioDriver())
        Logger::Instance().log(Logger::LevelVerbose, "SDL Audio driver is %s", driver);
}

AudioOutputSDL::~AudioOutputSDL()
{
    // Closed first, so that no callback can run while the subsystem and the queue go.
    closeDevice();
    if (m_sdlReady)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    clearAudioChunkBuffer();
}

void AudioOutputSDL::closeDevice()
{
    uint32_t id = 0;
    {
        QWriteLocker locker(&m_deviceLock);
        if (!m_open)
            return;
        id = m_deviceId;
        m_open = false;
        m_deviceId = 0;
    }
    // Outside the lock: closing waits for a running callback.
    SDL_CloseAudioDevice(id);
}

bool AudioOutputSDL::setup(uint64_t sampleRate, uint64_t channels, uint64_t bufferSamples)
{
    // Cut down before the base class stores it, so getNumActiveChannels reports what the device
    // plays: 6 channels asked for give 2.
    channels = std::min(channels, getMaxChannels());
    AudioOutput::setup(sampleRate, channels, bufferSamples);
    clearAudioChunkBuffer();
    closeDevice();
    if (channels == 0)
        return true;
    if (bufferSamples == 0 || bufferSamples > MaxBufferSamples || sampleRate == 0 ||
        sampleRate > 0x7FFFFFFF) {
        Logger::Instance().log(
            Logger::LevelSevere,
            "AudioOutputSDL - Unable to open audio: %llu samples at %llu Hz cannot be played\n",
            static_cast<unsigned long long>(bufferSamples), static_cast<unsigned long long>(sampleRate));
        return false;
    }
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = static_cast<int>(sampleRate);
    // Has to agree with m_format, the layout reported to whoever builds the buffers.
    wanted.format = AUDIO_S16MSB;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = static_cast<Uint16>(bufferSamples);
    wanted.callback = &getMoreAudio;
    wanted.userdata = this;
    // The last 0 allows SDL no changes to the format, so the callback is asked for data exactly as
    // specified here.
    SDL_AudioDeviceID const id = m_sdlReady ? SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0) : 0;
    if (id == 0) {
        if (!g_openFailureLogged.exchange(true))
            Logger::Instance().log(Logger::LevelSevere, "AudioOutputSDL - Unable to open audio: %s\n",
                                   m_sdlReady ? SDL_GetError() : "SDL audio is not initialised");
        return false;
    }
    SDL_PauseAudioDevice(id, 0);
    SDL_PauseAudioDevice(id, 1);
    QWriteLocker locker(&m_deviceLock);
    m_deviceId = id;
    m_open = true;
    return true;
}

bool AudioOutputSDL::isAudioOpen() const
{
    QReadLocker locker(&m_deviceLock);
    return m_open;
}

int AudioOutputSDL::queuedChunkCount() const
{
    QMutexLocker locker(&m_queueLock);
    return m_queue.size();
}

void AudioOutputSDL::play()
{
    AudioOutput::play();
    // Held across the pause call, so closeDevice cannot retire the id between the test and its
    // use.
    QReadLocker locker(&m_deviceLock);
    if (m_open)
        SDL_PauseAudioDevice(m_deviceId, 0);
}

void AudioOutputSDL::stop()
{
    AudioOutput::stop();
    {
        QReadLocker locker(&m_deviceLock);
        if (m_open)
            SDL_PauseAudioDevice(m_deviceId, 1);
    }
    clearAudioChunkBuffer();
}

void AudioOutputSDL::clear()
{
    // The base calls the virtual stop(), so the device is paused and the queue emptied here too.
    AudioOutput::clear();
}

bool AudioOutputSDL::enqueueMoreSamples(unsigned char const* bytes, uint64_t length)
{
    QMutexLocker locker(&m_queueLock);
    auto* chunk = new AudioChunk;
    if (bytes && length)
        chunk->bytes.assign(bytes, bytes + length);
    m_queue.append(chunk);
    // Called with the queue lock held: a target that came back into the queue from here would
    // deadlock.
    if (m_target)
        m_target->enqueuedOutputBufferCountChanged(uint64_t(m_queue.size()));
    return true;
}

void AudioOutputSDL::copyNextBufferToSDL(unsigned char* destination, int length)
{
    AudioChunk* chunk = nullptr;
    uint64_t remaining = 0;
    {
        QMutexLocker locker(&m_queueLock);
        if (!m_queue.isEmpty()) {
            chunk = m_queue.takeFirst();
            remaining = uint64_t(m_queue.size());
        }
    }
    size_t const wanted = length > 0 ? size_t(length) : 0;
    size_t copied = 0;
    if (chunk) {
        // One chunk serves one request, and bytes beyond `length` go with the chunk. For 8008
        // stereo samples of 16 bits, request and full chunk are both 32032 bytes.
        copied = std::min(wanted, chunk->bytes.size());
        if (copied)
            std::memcpy(destination, chunk->bytes.data(), copied);
        delete chunk;
    }
    // An underrun or a short chunk plays silence, never the device's stale samples.
    if (copied < wanted)
        std::memset(destination + copied, 0, wanted - copied);
    // Told after the queue lock is released; with one chunk or none left, more are asked for.
    if (m_target) {
        m_target->enqueuedOutputBufferCountChanged(remaining);
        if (remaining < 2)
            m_target->moreSamplesNeeded();
    }
}

void AudioOutputSDL::clearAudioChunkBuffer()
{
    QMutexLocker locker(&m_queueLock);
    qDeleteAll(m_queue);
    m_queue.clear();
}
