// Timelines of generated audio files and a log catcher for the audio engine tests.
#pragma once

#include "WavFileBuilder.h"
#include "clip/kinds/AudioClip.h"
#include "core/LogSink.h"
#include "core/Logger.h"
#include "support/TempDir.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <boost/make_shared.hpp>

#include <cstdint>
#include <mutex>
#include <string>

namespace pellix::test {

// A 16-bit mono file of `samples` samples, sample i = WavFileBuilder::value(i, channel).
inline std::string writeMono16(TempDir const& dir, std::string const& name, int samples, int channel)
{
    QByteArray data;
    data.reserve(samples * 2);
    for (int i = 0; i < samples; ++i) {
        uint16_t const v = uint16_t(int16_t(WavFileBuilder::value(i, channel)));
        data += char(v & 0xFF);
        data += char(v >> 8);
    }
    std::string const path = dir.file(name);
    WavFileBuilder().fmt(1, 1, 48000, 16).data(data).write(path);
    return path;
}

// Sample i of the full-scale test signal: every byte of the 32 bits in use, the extremes at 0 and 1.
inline int32_t fullScaleValue(int i)
{
    if (i < 2)
        return i == 0 ? INT32_MIN : INT32_MAX;
    return WavFileBuilder::value(i, 0) * 65536 + ((i * 7919) & 0xFFFF);
}

// A mono file of `samples` samples of fullScaleValue at `bits` (8, 16, 24 or 32): each sample the top bits
// of the 32-bit value, 8-bit ones unsigned.
inline std::string writeBitDepth(TempDir const& dir, std::string const& name, int bits, int samples)
{
    QByteArray data;
    for (int i = 0; i < samples; ++i) {
        uint32_t v = uint32_t(fullScaleValue(i)) >> (32 - bits);
        if (bits == 8)
            v ^= 0x80;
        for (int b = 0; b < bits / 8; ++b)
            data += char((v >> (8 * b)) & 0xFF);
    }
    std::string const path = dir.file(name);
    WavFileBuilder().fmt(1, 1, 48000, uint16_t(bits)).data(data).write(path);
    return path;
}

// An audio clip of `frames` frames over a file, playing its first channel.
inline boost::shared_ptr<TOVA::AudioClip> makeAudioClip(std::string const& path, long frames, uint64_t num,
                                                        uint64_t den)
{
    auto const clip = boost::make_shared<TOVA::AudioClip>(QString::fromStdString(path), num, den);
    clip->setInAndOut(0, frames - 1);
    clip->set_audio_channel_mask(1);
    return clip;
}

// Puts each clip on an audio track of its own at its start frame.
inline boost::shared_ptr<TIMELINE::TimeLine_Core>
makeAudioTimeline(std::vector<std::pair<boost::shared_ptr<TOVA::Clip>, unsigned long>> const& placed)
{
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(false);
    for (auto const& [clip, start] : placed)
        timeline->AppendNewTrack(TIMELINE::TrackAudio, false)
            ->Insert(TIMELINE::SlugPtr(new TIMELINE::Slug(clip, start, 0, 0)));
    return timeline;
}

// Keeps every logged line while it is installed.
class LogCatcher
{
public:
    LogCatcher() : m_sink(boost::make_shared<Sink>()) { Logger::Instance().addSink(m_sink); }
    ~LogCatcher() { Logger::Instance().removeAllSinks(); }
    int count(QString const& text) const
    {
        std::lock_guard<std::mutex> lock(m_sink->mutex);
        int n = 0;
        for (QString const& line : m_sink->lines)
            n += line.contains(text) ? 1 : 0;
        return n;
    }

private:
    struct Sink : LogSink
    {
        void log(int, char const* line, char const*) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            lines << QString::fromUtf8(line);
        }
        void flush() override {}
        mutable std::mutex mutex;
        QStringList lines;
    };
    boost::shared_ptr<Sink> m_sink;
};

} // namespace pellix::test
