#pragma once

#include "audio/Ixml.h"

#include <QString>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>

// The interface of the audio file readers (WAV/broadcast WAV and MP3). One reader is shared by every
// user of its file, so implementations serialise their sample requests.
class BaseAudioReader
{
public:
    // Encoding codes: PCM WAV, MP3 files; MPEG audio inside WAV reports its layer (1, 2 or 4).
    static constexpr unsigned short EncodingPcm = 8;
    static constexpr unsigned short EncodingMp3 = 4;

    virtual ~BaseAudioReader() = default;

    virtual bool load(QString const& path) = 0;
    // Reads `count` sample frames from frame `start` into `destination`. `*amount` holds the capacity
    // of the destination in bytes on entry and what was read on return.
    virtual bool get_samples(unsigned long start, unsigned long count, unsigned char* destination,
                             unsigned long* amount) = 0;
    virtual unsigned long get_sample_rate() const = 0;
    virtual unsigned long get_time_reference_low() const { return 0; }
    virtual unsigned long get_time_reference_high() const { return 0; }
    virtual unsigned long get_bits_per_sample() const = 0;
    virtual unsigned long get_number_of_channels() const = 0;
    virtual unsigned long get_number_of_samples() const = 0;
    // The sample frames the file's header says it holds: more than it holds when it is cut short (copied
    // or written in part); as many where the header does not tell.
    virtual unsigned long get_declared_number_of_samples() const { return get_number_of_samples(); }
    virtual QString get_origination_date() const { return QString(); }
    virtual boost::shared_ptr<bwf::ixml> get_ixml() const { return boost::make_shared<bwf::ixml>(); }
    virtual bool is_valid() const = 0;
    // Why a file that is there was refused, in words a user reads (its encoding, its bit depth); empty
    // when it was not refused or the reader cannot tell.
    virtual QString refusal() const { return QString(); }
    virtual bool isBWF() const { return false; }
    virtual unsigned short getAudioEncoding() const { return m_audioEncoding; }
    virtual void setAudioEncoding(unsigned short encoding) { m_audioEncoding = encoding; }

private:
    unsigned short m_audioEncoding = EncodingPcm;
};
