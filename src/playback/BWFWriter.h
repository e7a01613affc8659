#pragma once

#include "frames/Mode.h"

#include <QString>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>

class AtomicSaveFile;
class TimeCode;

namespace TOVA {
class Clip;
}
namespace TIMELINE {
class TimeLine_Core;
}

namespace bwf {

// Writes one broadcast WAV file: RIFF header, PCM format, broadcast extension with the time reference of
// a start time code, optional iXML from a clip's metadata, then the samples. The file is written beside
// its destination and only takes its name once `end` has patched the sizes, so a failed or abandoned
// write never leaves a file that looks complete.
class BWFWriter
{
public:
    // RIFF sizes are 32-bit: no file may pass 4 GiB.
    static constexpr uint64_t MaxFileSize = 0xFFFFFFFFull;

    BWFWriter();
    ~BWFWriter();
    BWFWriter(BWFWriter const&) = delete;
    BWFWriter& operator=(BWFWriter const&) = delete;

    void set_include_ixml(bool include) { m_includeIxml = include; }
    // The rate the start time code counts at, which the file states: its clip's when none is set.
    void set_timecode_rate(TOVA::framerate_t const& rate) { m_timecodeRate = rate; }

    bool begin(boost::shared_ptr<TOVA::Clip> clip, QString const& path, TimeCode const& start,
               unsigned long channels, unsigned long bitsPerSample, unsigned long sampleRate);
    bool add_samples(unsigned char const* bytes, unsigned long length);
    bool end();

    bool write_header();
    bool write_fmt_chunk(unsigned long channels, unsigned long bitsPerSample, unsigned long sampleRate);
    bool write_bwf_chunk(TimeCode const& start);
    bool write_ixml_chunk();
    bool write_data_chunk_header();

    // The samples since midnight of `start` for a clip of frame rate num/den and audio at `sampleRate`: the
    // first sample of the time code's frame number by the frame-sample rule at that exact rate (so 1001
    // rates count 48048 samples a nominal second at 48000).
    static uint64_t timeReference(TimeCode const& start, uint64_t numerator, uint64_t denominator,
                                  uint64_t sampleRate);
    // yyyymmdd as yyyy-mm-dd; empty for anything else.
    static QByteArray originationDate(QString const& recordingDate);
    // The iXML text (declaration, document) as UTF-8, padded with a space to an even length.
    static QByteArray ixmlText(TOVA::Clip const& clip);
    // The same with the time code's rate: the clip's tape is named only where the clip runs at that rate,
    // since its time code would count other frames.
    static QByteArray ixmlText(TOVA::Clip const& clip, TOVA::framerate_t const& timecodeRate);

private:
    bool write(void const* data, qint64 size);
    bool write32(uint32_t value);
    bool write16(uint16_t value);

    boost::shared_ptr<TOVA::Clip> m_clip;
    bool m_includeIxml = false;
    std::unique_ptr<AtomicSaveFile> m_file;
    qint64 m_dataSizePosition = 0;
    uint64_t m_total = 0;
    uint64_t m_ixmlLength = 0;
    uint32_t m_sampleRate = 0;
    TOVA::framerate_t m_timecodeRate{};
};

// Renders the timeline's selected audio tracks frame by frame as 24-bit PCM at the timeline's rate and
// writes them as a broadcast WAV file. True when written, and in the trivial cases (no timeline, no track
// selected, empty timeline), which write nothing.
bool save_bwf_file(QString const& path, boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                   TimeCode const& start, unsigned long trackMask, bool includeIxml,
                   boost::function<void()> progress, long firstFrame, long lastFrame);

} // namespace bwf
