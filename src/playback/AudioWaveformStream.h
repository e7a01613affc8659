#pragma once

#include "playback/AudioWaveformSource.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

class AudioStreamBuilder;

namespace TOVA {
class Clip;
}

// A copy of a stream's output.
class AudioWaveformBuffer
{
public:
    explicit AudioWaveformBuffer(uint64_t size) : m_bytes(size) {}
    unsigned char* getBuffer() { return m_bytes.data(); }
    unsigned char const* getBuffer() const { return m_bytes.data(); }
    uint64_t getSize() const { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
};

typedef boost::shared_ptr<AudioWaveformBuffer> AudioWaveformBufferPtr;

// Loads the stretch of one waveform source that a window of frames covers, as 24-bit samples in 32-bit
// big-endian words.
class AudioWaveformStream
{
public:
    struct Info
    {
        int64_t sampleCount = 0;
        int64_t frameCount = 0;
        int64_t startSample = 0;
    };

    AudioWaveformStream();

    bool setup(boost::shared_ptr<TOVA::Clip> const& clip, uint64_t frameCount,
               AudioWaveformSourcePtr const& source, int64_t startFrame);
    bool load();
    AudioWaveformBufferPtr getBuffer();
    Info getInfo() const { return m_info; }

private:
    boost::shared_ptr<AudioStreamBuilder> m_builder;
    Info m_info;
};

typedef boost::shared_ptr<AudioWaveformStream> AudioWaveformStreamPtr;
