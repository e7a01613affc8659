/*
 * Builds WAV files in memory from chunks and runs ffmpeg for tests that need a real encoder or
 * decoder. Each chunk call appends to one byte string and returns the builder, so calls can be
 * chained and the chunks land in the file in call order. The header is put in front only when
 * bytes() or write() is called, which is why the RIFF size can count everything added so far.
 * Nothing checks that format, sizes and samples agree, so a test can make them disagree on
 * purpose.
 */
#include "audio/WavFileBuilder.h"

#include "support/Utf7Text.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <stdexcept>

namespace pellix::test {

WavFileBuilder::WavFileBuilder(QByteArray riff, QByteArray wave)
    : m_riff(std::move(riff)), m_wave(std::move(wave))
{
}

// Low byte first, as RIFF stores numbers: 0x1234 becomes 34 12.
QByteArray WavFileBuilder::u16(uint16_t v)
{
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8));
}

QByteArray WavFileBuilder::u32(uint32_t v)
{
    return u16(uint16_t(v & 0xFFFF)) + u16(uint16_t(v >> 16));
}

QByteArray WavFileBuilder::extension(uint16_t validBits, uint32_t channelMask, uint16_t subFormat,
                                     QByteArray const& extra)
{
    QByteArray const family = QByteArray::fromHex("000000001000800000aa00389b71");
    // The size field counts what follows it: 2 bytes of valid bits, 4 of mask and 16 of GUID make
    // 22, plus the extra bytes. The result is meant to be passed to fmt() as `extra`.
    return u16(uint16_t(22 + extra.size())) + u16(validBits) + u32(channelMask) + u16(subFormat) + family +
           extra;
}

WavFileBuilder& WavFileBuilder::chunk(QByteArray const& id, QByteArray const& payload, int64_t declaredSize)
{
    m_chunks += id.left(4);
    m_chunks += u32(uint32_t(declaredSize < 0 ? payload.size() : declaredSize));
    m_chunks += payload;
    // The pad byte follows the real payload size and is not counted in the declared one: 5 bytes
    // are declared as 5 but take up 6.
    if (payload.size() % 2 != 0)
        m_chunks += '\0';
    return *this;
}

WavFileBuilder& WavFileBuilder::fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                    uint16_t blockAlign, QByteArray const& extra, QByteArray const& id)
{
    // Zero means derive it: 2 channels of 16 bits give 4. The division drops odd bits, so 20-bit
    // samples stored in 3 bytes need an explicit blockAlign.
    const uint16_t align = blockAlign ? blockAlign : uint16_t(channels * (bits / 8));
    return chunk(id,
                 u16(tag) + u16(channels) + u32(rate) + u32(rate * align) + u16(align) + u16(bits) + extra);
}

WavFileBuilder& WavFileBuilder::bext(QByteArray const& description, QByteArray const& date,
                                     uint64_t timeReference, QByteArray const& codingHistory)
{
    // The fixed part of a bext chunk is 602 bytes, and the coding history starts right after it.
    // Each replace below swaps in as many bytes as it removes; a different length would shift
    // every later field.
    QByteArray payload(602, '\0');
    payload.replace(0, std::min<int>(description.size(), 256), description.left(256));
    payload.replace(320, std::min<int>(date.size(), 10), date.left(10));
    // The 64-bit reference is split with its low half first. Ten hours at 48 kHz, 1728000000, fits
    // in the low half and leaves the high one 0.
    payload.replace(338, 4, u32(uint32_t(timeReference)));
    payload.replace(342, 4, u32(uint32_t(timeReference >> 32)));
    payload.replace(346, 2, u16(1));
    return chunk("bext", payload + codingHistory);
}

// The time stamps are the sample count of 10:00:00:00, 36000 * 48000 = 1728000000, and must change
// together with the sample rate. `user` goes in unescaped, so it can carry markup.
QByteArray WavFileBuilder::recorderIxml(QByteArray const& user)
{
    QByteArray tracks;
    for (int channel = 1; channel <= 2; ++channel)
        tracks += "\r\n\t\t<TRACK>\r\n\t\t\t<CHANNEL_INDEX>" + QByteArray::number(channel) +
                  "</CHANNEL_INDEX>\r\n\t\t\t<INTERLEAVE_INDEX>" + QByteArray::number(channel) +
                  "</INTERLEAVE_INDEX>\r\n\t\t\t<NAME>" + (channel == 1 ? "BOOM" : "LAV 1") +
                  "</NAME>\r\n\t\t\t<FUNCTION></FUNCTION>\r\n\t\t</TRACK>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<BWFXML>\r\n\t<IXML_VERSION>1.61</IXML_VERSION>"
           "\r\n\t<PROJECT>FEATURE</PROJECT>\r\n\t<SCENE>24B</SCENE>\r\n\t<TAKE>3</TAKE>\r\n\t<TAPE>D001"
           "</TAPE>\r\n\t<CIRCLED>FALSE</CIRCLED>\r\n\t<NOTE></NOTE>\r\n\t<SPEED>\r\n\t\t<MASTER_SPEED>"
           "24/1</MASTER_SPEED>\r\n\t\t<CURRENT_SPEED>24/1</CURRENT_SPEED>\r\n\t\t<TIMECODE_RATE>24/1"
           "</TIMECODE_RATE>\r\n\t\t<TIMECODE_FLAG>NDF</TIMECODE_FLAG>\r\n\t\t<FILE_SAMPLE_RATE>48000"
           "</FILE_SAMPLE_RATE>\r\n\t\t<AUDIO_BIT_DEPTH>24</AUDIO_BIT_DEPTH>\r\n\t\t"
           "<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>0</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>\r\n\t\t"
           "<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>1728000000</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>\r\n\t"
           "</SPEED>\r\n\t<TRACK_LIST>\r\n\t\t<TRACK_COUNT>2</TRACK_COUNT>" +
           tracks +
           "\r\n\t</TRACK_LIST>\r\n\t<BEXT>\r\n\t\t<BWF_TIME_REFERENCE_LOW>1728000000"
           "</BWF_TIME_REFERENCE_LOW>\r\n\t\t<BWF_TIME_REFERENCE_HIGH>0</BWF_TIME_REFERENCE_HIGH>\r\n\t"
           "</BEXT>\r\n\t<USER>" +
           user + "</USER>\r\n</BWFXML>\r\n";
}

QByteArray WavFileBuilder::recorderIxmlInUtf7(QByteArray const& name, QByteArray const& attributes,
                                              QByteArray const& user, QByteArray const& doctype)
{
    QByteArray const whole = recorderIxml(user);
    // The 8 is the length of "<BWFXML>". The end is searched from the back, so a closing tag
    // inside `user` does not cut the document short.
    int const begin = whole.indexOf("<BWFXML>") + 8;
    QByteArray const inner = whole.mid(begin, whole.lastIndexOf("</BWFXML>") - begin);
    return utf7Document(name, "BWFXML", attributes, inner, doctype);
}

// Scene, take and tape repeat those in recorderIxml; keep the two in step, so that both sources
// describe the same take.
QByteArray WavFileBuilder::recorderDescription()
{
    return "sSPEED=024.000-ND\r\nsTAKE=3\r\nsSCENE=24B\r\nsTAPE=D001\r\nsFILENAME=24B_T3.WAV\r\n";
}

WavFileBuilder& WavFileBuilder::raw(QByteArray const& bytes)
{
    m_chunks += bytes;
    return *this;
}

WavFileBuilder& WavFileBuilder::data(QByteArray const& samples, QByteArray const& id)
{
    return chunk(id, samples);
}

WavFileBuilder& WavFileBuilder::riffSize(uint32_t size)
{
    // The member is wider than the argument and starts at -1, so any 32-bit size, 0 included, can
    // be forced.
    m_riffSize = size;
    return *this;
}

QByteArray WavFileBuilder::bytes() const
{
    // The RIFF size leaves out the first 8 bytes of the file but counts the 4 of the wave id. A
    // plain fmt chunk of 24 bytes and a data chunk of 16 give 4 + 24 + 16 = 44 in a file of 52
    // bytes.
    const uint32_t size = m_riffSize >= 0 ? uint32_t(m_riffSize) : uint32_t(4 + m_chunks.size());
    return m_riff + u32(size) + m_wave + m_chunks;
}

void WavFileBuilder::write(std::string const& path) const
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes()) != bytes().size())
        throw std::runtime_error("cannot write " + path);
}

int32_t WavFileBuilder::value(int frame, int channel)
{
    // For frames and channels from 0 up the result lies between -15000 and 15010, so it fits 16
    // bits. Channels differ by an offset: frame 0 is -14989 on channel 0 and -13989 on channel 1,
    // which exposes swapped channels.
    return (frame * 37 + channel * 1000 + 11) % 30011 - 15000;
}

QByteArray WavFileBuilder::samples(int frames, int channels, int bytesPerSample)
{
    QByteArray out;
    out.reserve(frames * channels * bytesPerSample);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            // The unsigned copy keeps the sign bits, so wider samples are sign-extended: -14989
            // becomes 73 C5 in two bytes and 73 C5 FF in three.
            const uint32_t v = uint32_t(value(i, c));
            for (int b = 0; b < bytesPerSample; ++b)
                out += char((v >> (8 * b)) & 0xFF);
        }
    return out;
}

QByteArray readFileBytes(std::string const& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool runFfmpeg(std::vector<std::string> const& arguments)
{
    // Without -nostdin and -y ffmpeg could stop to ask before overwriting a file, and the test
    // would hang.
    QStringList list{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    for (const std::string& a : arguments)
        list << QString::fromStdString(a);
    // A program that cannot be started or that crashes gives a negative code, so it counts as
    // false too.
    return QProcess::execute("ffmpeg", list) == 0;
}

QByteArray decodeWithFfmpeg(std::string const& path, std::string const& format)
{
    QProcess process;
    process.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-i",
                             QString::fromStdString(path), "-f", QString::fromStdString(format), "-"});
    // Waits up to ten minutes. The exit code is not looked at, so a failed run shows up as empty
    // or short output.
    process.waitForFinished(600000);
    return process.readAllStandardOutput();
}

} // namespace pellix::test
