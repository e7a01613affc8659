/*
 * Loads the samples of one source for a window of frames and hands out a copy of them. The order
 * is setup(), load(), then getBuffer(), all working on the one builder the stream owns. getInfo()
 * describes the window of the last successful setup().
 */
#include "playback/AudioWaveformStream.h"

#include "core/Logger.h"
#include "playback/AudioStreamBuilder.h"
#include "time/FrameSampleRule.h"

#include <boost/make_shared.hpp>

#include <cstring>

AudioWaveformStream::AudioWaveformStream() : m_builder(boost::make_shared<AudioStreamBuilder>()) {}

bool AudioWaveformStream::setup(boost::shared_ptr<TOVA::Clip> const& clip, uint64_t frameCount,
                                AudioWaveformSourcePtr const& source, int64_t startFrame)
{
    if (!clip) {
        Logger::Instance().log(Logger::LevelVerbose, "AudioWaveformStream::setup(): Bad clip");
        return false;
    }
    if (!source) {
        Logger::Instance().log(Logger::LevelVerbose, "AudioWaveformStream::setup(): Bad source");
        return false;
    }
    if (source->getMask() == 0) {
        Logger::Instance().log(Logger::LevelVerbose, "AudioWaveformStream::setup(): No mask");
        return false;
    }
    // The stream runs at the source's own rate, so positions in the window are sample positions of
    // the source.
    uint64_t const sampleRate = source->getSampleRate();
    TIMELINE::FrameRate const rate =
        TIMELINE::FrameRate::fromFloat(static_cast<float>(source->getVideoFrameRate()));
    if (frameCount == 0 || sampleRate == 0 || !rate.isValid()) {
        Logger::Instance().log(Logger::LevelVerbose, "AudioWaveformStream::setup(): No frames");
        return false;
    }
    if (!m_builder->startSetup(AudioStreamBuilder::Format24BEIn32, sampleRate, 1))
        return false;
    // The window's samples by the frame rule: its length from its frame count, its start from its frame.
    m_info.sampleCount = TIMELINE::sampleOfFrame(int64_t(frameCount), sampleRate, rate);
    // At 48000 Hz and 24 frames per second a frame lasts 2000 samples, so frame 10 starts at
    // sample 20000.
    m_info.startSample = TIMELINE::sampleOfFrame(startFrame, sampleRate, rate);
    if (!source->addToStreamBuilder(*m_builder, m_info.startSample, m_info.sampleCount))
        return false;
    m_builder->finalizeSetup();
    m_info.frameCount = int64_t(frameCount);
    return true;
}

bool AudioWaveformStream::load()
{
    return m_builder->LoadBufferFromSource();
}

// The buffer has the size that was really loaded, which calculate() checks against the expected
// sample count. It is a separate copy, so a later setup() does not change it; a failed copy gives
// null.
AudioWaveformBufferPtr AudioWaveformStream::getBuffer()
{
    uint64_t const size = m_builder->getLoadedByteSize();
    auto const buffer = boost::make_shared<AudioWaveformBuffer>(size);
    if (!m_builder->copyToCharBuffer(buffer->getBuffer(), size))
        return nullptr;
    return buffer;
}
