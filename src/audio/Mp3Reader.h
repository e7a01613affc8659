#pragma once

#include "audio/BaseAudioReader.h"
#include "audio/Mpg123Decoder.h"

#include <QMutex>

#include <cstdint>

// MP3 files behind the reader interface, decoded by libmpg123 to interleaved integer PCM in the
// stream's own output format. MP3 files carry no time reference, date or iXML.
class Mp3Reader : public BaseAudioReader
{
public:
    Mp3Reader();
    Mp3Reader(const Mp3Reader&) = delete;
    Mp3Reader& operator=(const Mp3Reader&) = delete;
    ~Mp3Reader() override;

    bool load(QString const& path) override;
    // `*amount` receives the bytes decoded.
    bool get_samples(unsigned long start, unsigned long count, unsigned char* destination,
                     unsigned long* amount) override;
    unsigned long get_sample_rate() const override { return static_cast<unsigned long>(m_sampleRate); }
    unsigned long get_bits_per_sample() const override { return m_outputBitsPerSample; }
    unsigned long get_number_of_channels() const override { return static_cast<unsigned long>(m_channels); }
    unsigned long get_number_of_samples() const override
    {
        return static_cast<unsigned long>(m_numberOfSamples);
    }
    bool is_valid() const override { return m_valid; }

    bool close();

private:
    bool m_valid = false;
    size_t m_outputBlockSize = 0;
    unsigned long m_outputBitsPerSample = 0;
    int64_t m_numberOfSamples = 0;
    int m_channels = 0;
    int64_t m_sampleRate = 0;
    Mpg123Decoder m_decoder;
    // Held for a whole request, so no other request moves the decoder between its seek and its read.
    QMutex m_mutex;
};
