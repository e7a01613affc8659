// Writes small WAV and broadcast WAV files chunk by chunk, so that tests can shape every byte.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace pellix::test {

class WavFileBuilder
{
public:
    // "RIFF" and "WAVE" can be replaced to make broken headers.
    explicit WavFileBuilder(QByteArray riff = "RIFF", QByteArray wave = "WAVE");

    // A raw chunk: id, declared size (the payload size unless given) and payload, padded to even.
    WavFileBuilder& chunk(QByteArray const& id, QByteArray const& payload, int64_t declaredSize = -1);
    WavFileBuilder& fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                        uint16_t blockAlign = 0, QByteArray const& extra = QByteArray(),
                        QByteArray const& id = "fmt ");
    // A bext chunk: description, origination date and time, time reference, then `codingHistory`.
    WavFileBuilder& bext(QByteArray const& description, QByteArray const& date, uint64_t timeReference,
                         QByteArray const& codingHistory = QByteArray());
    WavFileBuilder& data(QByteArray const& samples, QByteArray const& id = "data");
    // Bytes as they stand after the chunks so far: a chunk as a writer got it wrong (no pad byte).
    WavFileBuilder& raw(QByteArray const& bytes);
    // Overrides the RIFF size (the real one otherwise).
    WavFileBuilder& riffSize(uint32_t size);

    QByteArray bytes() const;
    void write(std::string const& path) const;

    // Interleaved little-endian samples: sample i of channel c is `value(i, c)`, `bytesPerSample` wide.
    static QByteArray samples(int frames, int channels, int bytesPerSample);
    static int32_t value(int frame, int channel);

    // The extension of an extensible format chunk (size field included): valid bits, channel mask and the
    // sub-format GUID of the standard family for `subFormat`, then `extra` bytes.
    static QByteArray extension(uint16_t validBits, uint32_t channelMask, uint16_t subFormat,
                                QByteArray const& extra = QByteArray());

    // An iXML document as a field recorder writes one for a two-track take of scene 24B, take 3 at
    // 10:00:00:00 (48 kHz), with `user` inside its USER element.
    static QByteArray recorderIxml(QByteArray const& user = QByteArray());
    // The same document in UTF-7 (as a mail gateway or a legacy tool leaves it): everything inside BWFXML,
    // `user` among it, hidden in one run of base64; `name` is the encoding as declared, `attributes` the
    // root's and `doctype` a document type hidden the same way before the root.
    static QByteArray recorderIxmlInUtf7(QByteArray const& name, QByteArray const& attributes = QByteArray(),
                                         QByteArray const& user = QByteArray(),
                                         QByteArray const& doctype = QByteArray());
    // A broadcast description as the same recorder writes it beside its iXML.
    static QByteArray recorderDescription();

    static QByteArray u16(uint16_t v);
    static QByteArray u32(uint32_t v);

private:
    QByteArray m_riff;
    QByteArray m_wave;
    QByteArray m_chunks;
    int64_t m_riffSize = -1;
};

// The bytes of a file; empty when it cannot be read.
QByteArray readFileBytes(std::string const& path);
// Runs ffmpeg with these arguments (no shell); true when it exits with 0.
bool runFfmpeg(std::vector<std::string> const& arguments);
// Decodes an audio file with ffmpeg into raw interleaved samples of `format` (s16le, s24le, ...).
QByteArray decodeWithFfmpeg(std::string const& path, std::string const& format);

} // namespace pellix::test
