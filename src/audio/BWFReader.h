#pragma once

#include "audio/BWFFormat.h"
#include "audio/BaseAudioReader.h"
#include "audio/Mpg123Decoder.h"

#include <QByteArray>

#include <cstdio>
#include <memory>
#include <mutex>

namespace bwf {

// Reads WAV and broadcast WAV files: walks the chunks at load, keeps the format, broadcast,
// MPEG-extension and iXML data, and serves the raw interleaved samples (PCM) or decoded samples (MPEG
// audio inside WAV). PCM files are not kept open between requests, so files in use can be moved.
class BWFReader : public BaseAudioReader
{
public:
    BWFReader() = default;
    BWFReader(const BWFReader&) = delete;
    BWFReader& operator=(const BWFReader&) = delete;
    ~BWFReader() override;

    // The largest iXML chunk read; a larger one is left out, and the file read without it.
    static constexpr int64_t MaxIxmlBytes = 1 << 20;
    // The sample rates read: from telephone sound to the highest rates recorders write.
    static constexpr uint32_t MinSampleRate = 8000;
    static constexpr uint32_t MaxSampleRate = 768000;

    bool load(QString const& path) override;
    bool get_samples(unsigned long start, unsigned long count, unsigned char* destination,
                     unsigned long* amount) override;
    unsigned long get_sample_rate() const override { return m_format.sample_rate; }
    unsigned long get_time_reference_low() const override { return m_broadcast.time_reference_low; }
    unsigned long get_time_reference_high() const override { return m_broadcast.time_reference_high; }
    unsigned long get_bits_per_sample() const override;
    unsigned long get_number_of_channels() const override { return m_format.channels; }
    unsigned long get_number_of_samples() const override;
    unsigned long get_declared_number_of_samples() const override;
    QString get_origination_date() const override;
    boost::shared_ptr<bwf::ixml> get_ixml() const override { return m_ixml; }
    bool is_valid() const override { return m_valid; }
    QString refusal() const override { return m_refusal; }
    bool isBWF() const override { return m_broadcastSeen; }

    // Releases everything; afterwards only is_valid() and isBWF() may be asked.
    void close();
    void closeBwfFile();

    // What the chunks held, for callers that show file details.
    format_chunk const& format() const { return m_format; }
    mpeg_format_chunk const& mpegFormat() const { return m_mpegFormat; }
    format_extension const& formatExtension() const { return m_formatExtension; }
    broadcast_chunk const& broadcast() const { return m_broadcast; }
    bool isMpeg() const { return m_mpeg; }

private:
    bool read_header();
    // `held`: the bytes of the chunk the file holds, of which `payload` may be the first part.
    bool read_fmt_chunk(QByteArray const& payload, int64_t held);
    // Keeps and logs why a format chunk is refused; false.
    bool refuseFormat(QString const& why);
    // Keeps and logs, naming the file, why it is refused; false.
    bool refuse(QString const& why);
    bool read_fact_chunk(QByteArray const& payload);
    bool read_bext_chunk(QByteArray const& payload);
    bool read_mext_chunk(QByteArray const& payload);
    bool read_ixml_chunk(QByteArray const& payload);
    void parse_bext_description_chunk();
    bool get_samples_from_file(unsigned long start, unsigned long count, unsigned char* destination,
                               unsigned long* amount);

    bool walkChunks(bool& formatSeen, bool& ixmlRead);
    // The chunk's first bytes, at most `cap`; `held` (when given) receives how many the file holds.
    QByteArray readPayload(int64_t size, int64_t cap, int64_t* held = nullptr);
    int64_t frameSize() const;
    bool openMpegDecoder();

    QString m_path;
    FILE* m_file = nullptr;
    int64_t m_fileSize = 0;
    bool m_valid = false;
    bool m_broadcastSeen = false;
    bool m_mpeg = false;
    bool m_loaded = false;
    uint32_t m_riffSize = 0;
    int64_t m_dataPosition = 0;
    int64_t m_dataSize = 0;
    // What the data chunk's header claims; 0 where it does not tell (a stream's writer leaves it unset).
    int64_t m_declaredDataSize = 0;
    format_chunk m_format;
    mpeg_format_chunk m_mpegFormat;
    format_extension m_formatExtension;
    // What the samples are: the format tag, or for an extensible chunk the tag its sub-format stands for.
    uint16_t m_sampleFormat = 0;
    QString m_refusal;
    // The first chunk before the sound data whose size runs past the file's end, as a refusal names it.
    QString m_overrun;
    broadcast_chunk m_broadcast;
    mpeg_extension_chunk m_mpegExtension;
    boost::shared_ptr<bwf::ixml> m_ixml;
    uint32_t m_factSamples = 0;
    bool m_factSeen = false;
    std::unique_ptr<Mpg123Decoder> m_decoder;
    const bool m_closeAfterLoad = true;
    // One request at a time: the reader is shared by every user of its file.
    std::mutex m_requestMutex;
};

} // namespace bwf
