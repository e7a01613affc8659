/*
 * Reads WAV files chunk by chunk and serves sample frames from their data chunk. load() clears the
 * state, checks the RIFF header and lets walkChunks() collect format, metadata and the place of
 * the sound; it then settles the time reference and opens a decoder for MPEG sound. get_samples()
 * later reads PCM straight from the file or asks the decoder. Both take m_requestMutex, because
 * they share one file handle and its position. When a file is refused, the reason stays in
 * m_refusal, which close() leaves alone so that it can still be asked for.
 */
#include "audio/BWFReader.h"

#include "core/Logger.h"
#include "core/XmlNesting.h"
#include "platform/os/VOSFile.h"

#include <QDomDocument>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace bwf {

namespace {

// Little-endian fields of a chunk payload; bytes beyond its end read as 0.
class PayloadCursor
{
public:
    // Keeps a reference to the bytes, so the array must outlive the cursor; a temporary would
    // dangle.
    explicit PayloadCursor(QByteArray const& bytes) : m_bytes(bytes) {}

    uint16_t u16() { return static_cast<uint16_t>(take(2)); }
    uint32_t u32() { return static_cast<uint32_t>(take(4)); }
    void bytes(void* out, int size)
    {
        // Zeroed first, so whatever the payload lacks reads as 0.
        std::memset(out, 0, static_cast<size_t>(size));
        // With a 10-byte payload, offset 8 and size 4, two bytes are copied; an offset past the
        // end makes the difference negative and the clamp turns it into 0.
        const int available = std::clamp(m_bytes.size() - m_offset, 0, size);
        std::memcpy(out, m_bytes.constData() + m_offset, static_cast<size_t>(available));
        // Moves by the full size even past the end, so that later fields keep their places in the
        // record.
        m_offset += size;
    }

private:
    uint64_t take(int size)
    {
        uint64_t value = 0;
        for (int i = 0; i < size; ++i) {
            const int at = m_offset + i;
            // The lowest byte comes first: 0x44 then 0xAC gives 0xAC44, which is 44100. The cast
            // to uint8_t keeps bytes of 0x80 and above from being sign-extended over the higher
            // ones.
            if (at < m_bytes.size())
                value |= uint64_t(static_cast<uint8_t>(m_bytes[at])) << (8 * i);
        }
        m_offset += size;
        return value;
    }

    QByteArray const& m_bytes;
    int m_offset = 0;
};

QString latin1UpToNul(char const* bytes, int size)
{
    // A fixed-size field may be filled to its last character with no NUL behind it, as a
    // 10-character date is, so the length is bounded by the field size.
    return QString::fromLatin1(bytes, static_cast<int>(strnlen(bytes, static_cast<size_t>(size))));
}

QString utf8UpToNul(QByteArray const& bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

QString firstChildText(QDomElement const& parent, char const* name)
{
    // Qt answers calls on null nodes with null nodes, so an absent or empty element ends as an
    // empty string without a test here.
    return parent.firstChildElement(QString::fromLatin1(name)).firstChild().nodeValue();
}

uint32_t unsignedOrZero(QString const& text)
{
    // Empty text, a minus sign, stray letters and values above 4294967295 all fail the conversion
    // and count as 0.
    bool ok = false;
    const uint32_t value = text.trimmed().toUInt(&ok);
    return ok ? value : 0;
}

void logInfo(char const* text)
{
    Logger::Instance().log(Logger::LevelVerbose, "%s", text);
}

} // namespace

BWFReader::~BWFReader()
{
    close();
}

void BWFReader::closeBwfFile()
{
    if (m_file) {
        fclose(m_file);
        // Set to null so that a second close does nothing and get_samples() can tell that it must
        // reopen the file.
        m_file = nullptr;
    }
}

// Drops the file, the decoder and the parsed format and broadcast records. The path, the refusal,
// the iXML data and the data position stay; load() resets those itself.
void BWFReader::close()
{
    closeBwfFile();
    m_format = format_chunk{};
    m_mpegFormat = mpeg_format_chunk{};
    m_formatExtension = format_extension{};
    m_sampleFormat = 0;
    m_broadcast = broadcast_chunk{};
    m_mpegExtension = mpeg_extension_chunk{};
    m_decoder.reset();
    m_valid = false;
}

unsigned long BWFReader::get_bits_per_sample() const
{
    // For MPEG the width is that of the decoder's output, known once the decoder exists.
    if (m_mpeg)
        return m_decoder ? m_decoder->bitsPerSample() : 0;
    return m_format.bits_per_sample;
}

int64_t BWFReader::frameSize() const
{
    // The block alignment is the frame size; files that leave it 0 get whole bytes per sample.
    if (m_format.block_align != 0)
        return m_format.block_align;
    // Rounded up to whole bytes per sample: 24-bit stereo gives 3 x 2 = 6 bytes, 12-bit mono gives
    // 2.
    return int64_t((m_format.bits_per_sample + 7) / 8) * m_format.channels;
}

unsigned long BWFReader::get_number_of_samples() const
{
    if (m_mpeg) {
        // The fact chunk's count comes first; openMpegDecoder() clears m_factSeen when the sound
        // cannot hold that many.
        if (m_factSeen && m_factSamples != 0)
            return m_factSamples;
        return m_decoder ? static_cast<unsigned long>(m_decoder->length()) : 0;
    }
    const int64_t size = frameSize();
    // Division drops a partial last frame: 1003 bytes in 4-byte frames count as 250 samples.
    return size > 0 ? static_cast<unsigned long>(m_dataSize / size) : 0;
}

unsigned long BWFReader::get_declared_number_of_samples() const
{
    const int64_t size = frameSize();
    // The declared figure differs for cut-short PCM alone: 1920000 declared bytes with 960000
    // held, in 4-byte frames, give 480000 here against 240000 from get_number_of_samples(). A
    // declared size of 0, kept for a size the writer left unfilled, falls back to what is held.
    if (m_mpeg || size <= 0 || m_declaredDataSize <= m_dataSize)
        return get_number_of_samples();
    return static_cast<unsigned long>(m_declaredDataSize / size);
}

QString BWFReader::get_origination_date() const
{
    return latin1UpToNul(m_broadcast.origination_date, sizeof(m_broadcast.origination_date));
}

// Leaves the file at byte 12, right behind the WAVE mark, where walkChunks() starts. The RIFF size
// is kept as declared and later sets where the walk ends.
bool BWFReader::read_header()
{
    char riff[4];
    unsigned char size[4];
    char wave[4];
    if (fread(riff, 1, 4, m_file) != 4 || std::memcmp(riff, "RIFF", 4) != 0)
        return false;
    if (fread(size, 1, 4, m_file) != 4)
        return false;
    m_riffSize = qFromLittleEndian<quint32>(size);
    return fread(wave, 1, 4, m_file) == 4 && std::memcmp(wave, "WAVE", 4) == 0;
}

// Reads at most the smallest of the chunk's size, the caller's cap and what remains in the file.
// `held` reports the size before the cap, so a caller can tell a chunk it chose to cut from one
// the file cuts: size 5000, cap 602 and 3000 bytes left give 602 bytes and held 3000.
QByteArray BWFReader::readPayload(int64_t size, int64_t cap, int64_t* held)
{
    // Never trust a declared size beyond what the file holds.
    const int64_t position = ftello(m_file);
    // ftello() answers -1 on failure, which is counted as position 0.
    const int64_t available = std::max<int64_t>(0, m_fileSize - std::max<int64_t>(position, 0));
    if (held)
        *held = std::min(size, available);
    const int64_t wanted = std::min({size, cap, available});
    QByteArray bytes(static_cast<int>(std::max<int64_t>(wanted, 0)), '\0');
    const size_t got = fread(bytes.data(), 1, static_cast<size_t>(bytes.size()), m_file);
    // A short read shrinks the array, so callers that test its size see the bytes really read.
    bytes.truncate(static_cast<int>(got));
    return bytes;
}

// Parses the format and decides whether the sound can be read; false ends the whole load. `held`
// is used for the size checks because the payload may have been capped. The records are reset
// first, so a second format chunk replaces the former one entirely.
bool BWFReader::read_fmt_chunk(QByteArray const& payload, int64_t held)
{
    m_format = format_chunk{};
    m_mpegFormat = mpeg_format_chunk{};
    m_formatExtension = format_extension{};
    m_sampleFormat = 0;
    const uint32_t size = static_cast<uint32_t>(held);
    if (size < 16)
        return refuseFormat(QStringLiteral("Its format chunk is incomplete."));
    PayloadCursor in(payload);
    // Each read moves the cursor on, so these calls must keep the order of the fields in the file.
    m_format.format_tag = in.u16();
    m_format.channels = in.u16();
    m_format.sample_rate = in.u32();
    m_format.byte_rate = in.u32();
    m_format.block_align = in.u16();
    m_format.bits_per_sample = in.u16();

    const bool extensible = m_format.format_tag == FormatExtensible;
    uint32_t extension = 0;
    if (m_format.format_tag == FormatMpeg) {
        m_mpegFormat.format = m_format;
        m_mpegFormat.cb_size = in.u16();
        m_mpegFormat.head_layer = in.u16();
        m_mpegFormat.head_bit_rate = in.u32();
        m_mpegFormat.head_mode = in.u16();
        m_mpegFormat.head_mode_ext = in.u16();
        m_mpegFormat.head_emphasis = in.u16();
        m_mpegFormat.head_flags = in.u16();
        m_mpegFormat.pts_low = in.u32();
        m_mpegFormat.pts_high = in.u32();
        m_sampleFormat = FormatMpeg;
    } else if (extensible) {
        // Without the whole extension the samples' real format is unknown.
        extension = in.u16();
        // The 16 fixed bytes, the 2-byte size and the 22-byte extension make 40, the least an
        // extensible chunk needs; one of 18 bytes with an extension size of 0 is refused.
        if (size < 18 || extension < format_extension::Size || size < 18 + extension)
            return refuseFormat(QStringLiteral("Its format chunk is incomplete."));
        m_formatExtension.valid_bits_per_sample = in.u16();
        m_formatExtension.channel_mask = in.u32();
        in.bytes(m_formatExtension.sub_format, sizeof(m_formatExtension.sub_format));
        if (extension > format_extension::Size)
            Logger::Instance().log(Logger::LevelVerbose,
                                   "BWFReader - Skipping %d bytes of extended header data.",
                                   static_cast<int>(extension - format_extension::Size));
        // The sub-format replaces the outer tag: a standard GUID beginning 01 00 gives 1, plain
        // PCM, and one outside the family gives 0, which is refused below.
        m_sampleFormat = m_formatExtension.subFormatTag();
    } else {
        m_sampleFormat = m_format.format_tag;
    }
    const bool mpeg = m_format.format_tag == FormatMpeg;
    // Extra bytes are logged and do not stop the read: a plain chunk of 18 bytes, for instance, is
    // accepted. walkChunks() seeks past them afterwards.
    if (!mpeg && !extensible && size >= 17)
        Logger::Instance().log(
            Logger::LevelWarning,
            "BWFReader - mismatched fmt chunk size. Expected %lu but got %lu. Compensating.", 16ul,
            static_cast<unsigned long>(size));
    else if (extensible && size > 18 + extension)
        Logger::Instance().log(Logger::LevelWarning,
                               "BWFReader - mismatched fmt extended chunk size. Expected %lu but got %lu. "
                               "Compensating.",
                               static_cast<unsigned long>(18 + extension), static_cast<unsigned long>(size));
    else if (mpeg && size >= 41)
        Logger::Instance().log(
            Logger::LevelWarning,
            "BWFReader - mismatched fmt_mpeg chunk size. Expected %lu but got %lu. Compensating.", 40ul,
            static_cast<unsigned long>(size));

    // Refused: other formats (IEEE float among them, plain or extensible), no channels, and PCM samples
    // narrower than a byte (no frame size).
    if (m_sampleFormat == FormatFloat)
        return refuseFormat(
            QStringLiteral("%1-bit floating-point sound is not read; PCM sound is.").arg(m_format.bits_per_sample));
    if (m_sampleFormat != FormatPcm && m_sampleFormat != FormatMpeg)
        return refuseFormat(
            m_sampleFormat == 0
                ? QStringLiteral("Its sound encoding is not one that is read; PCM and MPEG sound are.")
                : QStringLiteral("Its sound encoding (format %1) is not read; PCM and MPEG sound are.")
                      .arg(QStringLiteral("0x%1").arg(m_sampleFormat, 4, 16, QLatin1Char('0'))));
    if (m_format.channels == 0)
        return refuseFormat(QStringLiteral("It declares no sound channels."));
    // Samples are handed on in 2 to 4 bytes: wider ones would play as silence.
    if (m_sampleFormat == FormatPcm && (m_format.bits_per_sample < 8 || m_format.bits_per_sample > 32))
        return refuseFormat(QStringLiteral("%1-bit sound is not read; PCM samples of 8 to 32 bits are.")
                                .arg(m_format.bits_per_sample));
    // The rate sizes every read and the rate of the sound it is mixed with: one no recording has is
    // damage, not a rate to resample a whole track to.
    if (m_format.sample_rate < MinSampleRate || m_format.sample_rate > MaxSampleRate)
        return refuseFormat(QStringLiteral("Its sample rate of %1 Hz is not one sound is recorded at; rates "
                                           "of %2 to %3 Hz are read.")
                                .arg(m_format.sample_rate)
                                .arg(MinSampleRate)
                                .arg(MaxSampleRate));
    // The frame size it states holds exactly its channels' samples: a damaged channel count or frame size
    // would size every read and every channel of the file's sound after it.
    const uint32_t frameBytes = uint32_t(m_format.channels) * ((m_format.bits_per_sample + 7u) / 8u);
    // Two channels of 24 bits make 6 bytes, so a stated 8 is refused. A stated 0 passes, because
    // frameSize() then works the size out the same way. MPEG sound is exempt, since its samples
    // come from the decoder.
    if (m_sampleFormat == FormatPcm && m_format.block_align != 0 && m_format.block_align != frameBytes)
        return refuseFormat(QStringLiteral("Its format chunk is damaged: %1 channels of %2-bit samples make "
                                           "frames of %3 bytes, but it says its frames are %4 bytes.")
                                .arg(m_format.channels)
                                .arg(m_format.bits_per_sample)
                                .arg(frameBytes)
                                .arg(m_format.block_align));
    return true;
}

// Returns false, as refuse() does, so that a check can log, record the reason and leave in one
// statement.
bool BWFReader::refuseFormat(QString const& why)
{
    Logger::Instance().log(Logger::LevelSevere,
                           "This audio file does not contain a valid BWF format, aborting read.");
    return refuse(why);
}

bool BWFReader::refuse(QString const& why)
{
    // The reason has to be set before load() calls close(), which does not touch it.
    m_refusal = why;
    Logger::Instance().log(Logger::LevelSevere, "BWFReader - %s refused: %s", m_path.toLocal8Bit().constData(),
                           why.toLocal8Bit().constData());
    return false;
}

// The count matters for MPEG sound, whose length does not follow from its byte size. Bytes the
// payload lacks read as 0, and get_number_of_samples() passes over a count of 0.
bool BWFReader::read_fact_chunk(QByteArray const& payload)
{
    PayloadCursor in(payload);
    m_factSamples = in.u32();
    m_factSeen = true;
    return payload.size() >= 4;
}

bool BWFReader::read_bext_chunk(QByteArray const& payload)
{
    // Reset before the size check, so a chunk that is too short leaves empty texts and a time
    // reference of 0, not those of an earlier chunk.
    m_broadcast = broadcast_chunk{};
    if (static_cast<uint32_t>(payload.size()) < broadcast_chunk::FixedSize)
        return false;
    // The fields read below add up to exactly the 602 bytes just checked, in file order, so the
    // cursor stays within the payload.
    PayloadCursor in(payload);
    in.bytes(m_broadcast.description, sizeof(m_broadcast.description));
    in.bytes(m_broadcast.originator, sizeof(m_broadcast.originator));
    in.bytes(m_broadcast.originator_reference, sizeof(m_broadcast.originator_reference));
    in.bytes(m_broadcast.origination_date, sizeof(m_broadcast.origination_date));
    in.bytes(m_broadcast.origination_time, sizeof(m_broadcast.origination_time));
    m_broadcast.time_reference_low = in.u32();
    m_broadcast.time_reference_high = in.u32();
    m_broadcast.version = in.u16();
    in.bytes(m_broadcast.umid, sizeof(m_broadcast.umid));
    in.bytes(m_broadcast.reserved, sizeof(m_broadcast.reserved));
    return true;
}

// Accepts a short chunk, with 0 for the fields it lacks. walkChunks() takes the chunk's presence
// as a mark of MPEG sound, whatever these fields hold.
bool BWFReader::read_mext_chunk(QByteArray const& payload)
{
    PayloadCursor in(payload);
    m_mpegExtension.sound_information = in.u16();
    m_mpegExtension.frame_size = in.u16();
    m_mpegExtension.ancillary_data_length = in.u16();
    m_mpegExtension.ancillary_data_def = in.u16();
    m_mpegExtension.reserved = in.u32();
    return true;
}

// Fills m_ixml from the XML. The object is made before parsing, so a failure leaves an empty one
// behind and not null; the false result makes load() fall back on the bext description.
bool BWFReader::read_ixml_chunk(QByteArray const& payload)
{
    m_ixml = boost::make_shared<bwf::ixml>();
    static const QByteArray endTag("</BWFXML>");
    // The text is cut after the last closing tag, because padding behind it, such as NUL bytes,
    // would make the XML parser fail.
    const int end = payload.lastIndexOf(endTag);
    if (end < 0) {
        Logger::Instance().log(Logger::LevelSevere, "BWFReader - iXML parse error. Invalid XML.");
        return false;
    }
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    // Deep nesting would overflow the parser's stack, declared entities grow without bound: such a chunk is
    // refused before the parser sees it, and the file is read without it.
    if (!XmlNesting::setContent(document, payload.left(end + endTag.size()), false, &message, &line, &column)) {
        Logger::Instance().log(Logger::LevelSevere, "BWFReader - iXML parse error: %s %d %d",
                               message.toLocal8Bit().constData(), line, column);
        Logger::Instance().log(Logger::LevelSevere, "BWFReader - %s is read without its iXML chunk: %s.",
                               m_path.toLocal8Bit().constData(), message.toLocal8Bit().constData());
        return false;
    }
    const QDomElement root = document.documentElement();
    if (root.isNull()) {
        Logger::Instance().log(Logger::LevelSevere, "BWFReader - iXML fatal error, no BWFXML element found!");
        return false;
    }
    m_ixml->scene = firstChildText(root, "SCENE");
    m_ixml->take = firstChildText(root, "TAKE");
    m_ixml->tape = firstChildText(root, "TAPE");
    m_ixml->note = firstChildText(root, "NOTE");

    const QDomElement trackList = root.firstChildElement(QStringLiteral("TRACK_LIST"));
    // Without a TRACK_LIST the first element is null and the loop does not run.
    for (QDomElement track = trackList.firstChildElement(QStringLiteral("TRACK")); !track.isNull();
         track = track.nextSiblingElement(QStringLiteral("TRACK"))) {
        ixml_track entry;
        entry.channel_index = firstChildText(track, "CHANNEL_INDEX").trimmed().toInt();
        entry.interleave_index = firstChildText(track, "INTERLEAVE_INDEX").trimmed().toInt();
        entry.name = firstChildText(track, "NAME");
        entry.function = firstChildText(track, "FUNCTION");
        // Stored under the channel index, so a later track with the same index replaces the
        // earlier one. An index that is no number becomes 0.
        m_ixml->tracks[entry.channel_index] = entry;
    }

    const QDomElement speed = root.firstChildElement(QStringLiteral("SPEED"));
    // The time reference is taken from SPEED first, and then a BEXT element overrides it, word by
    // word. A BEXT element that is present but unreadable overrides with 0.
    m_ixml->time_reference_low = unsignedOrZero(firstChildText(speed, "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO"));
    m_ixml->time_reference_high =
        unsignedOrZero(firstChildText(speed, "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI"));
    const QDomElement bext = root.firstChildElement(QStringLiteral("BEXT"));
    const QDomElement low = bext.firstChildElement(QStringLiteral("BWF_TIME_REFERENCE_LOW"));
    if (!low.isNull())
        m_ixml->time_reference_low = unsignedOrZero(low.firstChild().nodeValue());
    const QDomElement high = bext.firstChildElement(QStringLiteral("BWF_TIME_REFERENCE_HIGH"));
    if (!high.isNull())
        m_ixml->time_reference_high = unsignedOrZero(high.firstChild().nodeValue());
    return true;
}

// Fallback for files without usable iXML: some recorders write lines of KEY=value into the bext
// description. Scene, take, tape and note found there go into m_ixml, which is created if need be.
void BWFReader::parse_bext_description_chunk()
{
    const QByteArray description(m_broadcast.description, 255);
    QByteArray values[4];
    static char const* const keys[4] = {"SCENE", "TAKE", "TAPE", "NOTE"};
    for (const QByteArray& rawLine : description.split('\n')) {
        const QList<QByteArray> parts = rawLine.trimmed().split('=');
        // A line must hold exactly one equals sign; NOTE=a=b splits into three parts and is passed
        // over.
        if (parts.size() != 2)
            continue;
        const QByteArray key = parts[0].trimmed();
        for (int k = 0; k < 4; ++k) {
            // Matching the end of the key allows for a prefix: sSCENE=12A sets the scene to 12A.
            // When a key occurs twice, the later line wins.
            if (key.endsWith(keys[k])) {
                values[k] = parts[1].trimmed();
                break;
            }
        }
    }
    QString texts[4];
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        // The last value may run on into the NUL padding of the field, which trimmed() keeps and
        // this cuts off.
        texts[k] = utf8UpToNul(values[k]);
        any = any || !texts[k].isEmpty();
    }
    // With nothing found, m_ixml stays as it was, possibly null.
    if (!any)
        return;
    if (!m_ixml)
        m_ixml = boost::make_shared<bwf::ixml>();
    m_ixml->scene = texts[0];
    m_ixml->take = texts[1];
    m_ixml->tape = texts[2];
    m_ixml->note = texts[3];
    Logger::Instance().log(Logger::LevelVerbose,
                           "Parsed BWF bext description: scene='%s' take='%s' tape='%s' note='%s'",
                           texts[0].toUtf8().constData(), texts[1].toUtf8().constData(),
                           texts[2].toUtf8().constData(), texts[3].toUtf8().constData());
}

namespace {

// A chunk id as a message names it: its four characters when they are text.
QString chunkName(unsigned char const* header)
{
    // walkChunks() recognises bytes that are no chunk by the leading "a " of this answer, so the
    // wording here and the test there must change together.
    for (int i = 0; i < 4; ++i)
        if (header[i] < 0x20 || header[i] > 0x7E)
            return QStringLiteral("a chunk");
    return QStringLiteral("its \"%1\" chunk").arg(QString::fromLatin1(reinterpret_cast<char const*>(header), 4));
}

} // namespace

// Visits the chunks in file order and hands each known one to its reader; unknown ones are
// skipped. A bad format chunk, or a walk that meets an empty chunk before any sound, returns false
// with the reason set; a failure in another chunk is logged and the walk goes on.
bool BWFReader::walkChunks(bool& formatSeen, bool& ixmlRead)
{
    bool mpegExtensionSeen = false;
    // The RIFF mark, its size and the WAVE mark take 12 bytes. This position is compared with the
    // RIFF size, while seeking uses chunkStart.
    int64_t position = 12;
    QString previousChunk;
    int64_t previousSize = 0;
    // On while a whole chunk header fits before the RIFF end (8 + RIFF size), so that a last chunk of
    // only a few bytes is still read.
    while (position + 8 <= int64_t(m_riffSize) + 8) {
        const int64_t chunkStart = ftello(m_file);
        unsigned char header[8] = {};
        const bool gotHeader = fread(header, 1, 8, m_file) == 8;
        char id[5] = {};
        // Ids are compared in lower case, so iXML and IXML both match "ixml" below.
        for (int i = 0; i < 4; ++i)
            id[i] = static_cast<char>(std::tolower(header[i]));
        const int64_t declared = qFromLittleEndian<quint32>(header + 4);
        // Chunks are padded to an even length: one that declares 5 bytes takes up 6, and the next
        // header follows the pad byte.
        const int64_t size = declared + (declared % 2);
        const QByteArray chunkId(id, 4);
        // Before the sound, a chunk that is no chunk or runs past the file's end hides the sound behind
        // it: the file is damaged (a size a copy lost, a chunk written without its pad byte), not silent.
        if (m_dataPosition == 0 && m_overrun.isEmpty() && gotHeader) {
            if (chunkName(header).startsWith(QLatin1String("a ")) && previousChunk.size() > 0)
                m_overrun = QStringLiteral("the bytes at byte %1 after %2 of %3 bytes are no chunk")
                                .arg(chunkStart)
                                .arg(previousChunk)
                                .arg(previousSize);
            else if (chunkId != "data" && chunkStart + 8 + size > m_fileSize)
                m_overrun = QStringLiteral("%1 at byte %2 says it holds %3 bytes, past the end of the file at "
                                           "byte %4")
                                .arg(chunkName(header))
                                .arg(chunkStart)
                                .arg(declared)
                                .arg(m_fileSize);
        }
        // After some sound has been found, an unreadable or empty header simply ends the walk;
        // before that the file is refused. The message names the damage first if there was any,
        // then an empty data chunk, then the absence of one.
        if (!gotHeader || id[0] == 0 || size == 0) {
            logInfo("BWFReader - Empty chunk detected. Aborting read.");
            if (m_dataPosition == 0 || m_dataSize == 0)
                return refuse(!m_overrun.isEmpty()
                                  ? QStringLiteral("It is damaged: %1, so its sound cannot be read.").arg(m_overrun)
                              : chunkId == "data" || m_dataPosition != 0
                                  ? QStringLiteral("Its sound data chunk is empty.")
                                  : QStringLiteral("Its chunks end at byte %1, before any sound data.").arg(chunkStart));
            break;
        }
        // Updated after the checks above, which need the name and size of the chunk before this
        // one.
        previousChunk = chunkName(header);
        previousSize = declared;
        bool ok = true;
        if (chunkId == "fmt ") {
            // The fixed part, a 16-bit extension size and at most that many bytes: the rest is never read.
            int64_t held = 0;
            const QByteArray payload = readPayload(size, 18 + 0xFFFF, &held);
            if (!read_fmt_chunk(payload, held))
                return false;
            formatSeen = true;
        } else if (chunkId == "fact") {
            ok = read_fact_chunk(readPayload(size, 4));
        } else if (chunkId == "ixml") {
            int64_t held = 0;
            const QByteArray payload = readPayload(size, MaxIxmlBytes + 1, &held);
            // The size is judged by `held`, as the payload itself stops one byte above the limit.
            if (held > MaxIxmlBytes) {
                // Production metadata runs to kilobytes; a tree of this size would cost the memory of many.
                m_ixml = boost::make_shared<bwf::ixml>();
                Logger::Instance().log(Logger::LevelSevere,
                                       "BWFReader - %s is read without its iXML chunk: it is %lld bytes, more "
                                       "than the %lld read.",
                                       m_path.toLocal8Bit().constData(), static_cast<long long>(held),
                                       static_cast<long long>(MaxIxmlBytes));
                // ixmlRead turns false, so load() looks in the bext description instead.
                ok = ixmlRead = false;
            } else {
                ok = ixmlRead = read_ixml_chunk(payload);
            }
        } else if (chunkId == "bext") {
            ok = read_bext_chunk(readPayload(size, broadcast_chunk::FixedSize));
            m_broadcastSeen = true;
        } else if (chunkId == "mext") {
            ok = read_mext_chunk(readPayload(size, 12));
            mpegExtensionSeen = true;
        } else if (chunkId == "data") {
            // At least 20, since the first chunk header starts at byte 12; 0 can therefore stand
            // for no data chunk seen.
            m_dataPosition = chunkStart + 8;
            // The pad byte of an odd payload is no sample, and a truncated recording holds less than
            // its header claims.
            m_dataSize = std::min<int64_t>(declared, std::max<int64_t>(0, m_fileSize - m_dataPosition));
            // All ones is the size a writer leaves when it cannot go back to fill it in.
            m_declaredDataSize = declared == 0xFFFFFFFF ? 0 : declared;
        }
        if (!ok)
            Logger::Instance().log(Logger::LevelVerbose, "BWFReader - Failed to read chunk %s.", id);
        // Whatever a chunk reader consumed, the next chunk starts right after this one.
        if (fseeko(m_file, chunkStart + 8 + size, SEEK_SET) != 0)
            break;
        position += 8 + size;
        if (position > int64_t(m_riffSize) + 8) {
            logInfo("BWFReader - past the end of the file. Aborting.");
            break;
        }
    }
    // MPEG audio is marked by an MPEG extension chunk or, as most tools write it, by the format tag.
    m_mpeg = mpegExtensionSeen || m_sampleFormat == FormatMpeg;
    return true;
}

// Parses the file and returns whether its samples can be read. An object can be loaded again:
// everything from the former file is reset first. m_valid is set near the end, once the format and
// the data chunk are known.
bool BWFReader::load(QString const& path)
{
    // Keeps get_samples() out while the handle and the records are being replaced.
    std::lock_guard<std::mutex> guard(m_requestMutex);
    close();
    m_path = path;
    m_valid = m_broadcastSeen = m_mpeg = m_loaded = m_factSeen = false;
    // Cleared here and not in close(), because close() also runs after a refusal.
    m_refusal.clear();
    m_overrun.clear();
    m_riffSize = 0;
    m_dataPosition = m_dataSize = m_declaredDataSize = 0;
    m_factSamples = 0;
    m_ixml.reset();
    // Stands for PCM files; openMpegDecoder() puts the MPEG layer in its place.
    setAudioEncoding(EncodingPcm);

    m_file = VOS::fopen(path, QStringLiteral("rb"));
    if (!m_file) {
        Logger::Instance().log(Logger::LevelVerbose, "BWFReader - Failed to open file %s for reading.",
                               path.toLocal8Bit().constData());
        return false;
    }
    // The real size is measured once, and it bounds the payloads and the data chunk whatever their
    // headers declare.
    fseeko(m_file, 0, SEEK_END);
    m_fileSize = ftello(m_file);
    fseeko(m_file, 0, SEEK_SET);
    if (!read_header()) {
        logInfo("BWFReader - Failed to read wav header.");
        m_refusal = QStringLiteral("It is not a WAV file: it does not start with a RIFF WAVE header.");
        close();
        return false;
    }
    bool formatSeen = false;
    bool ixmlRead = false;
    if (!walkChunks(formatSeen, ixmlRead)) {
        close();
        return false;
    }
    if (!formatSeen) {
        logInfo("BWFReader - failed to find format chunk in file. Aborting.");
        // When the walk met damage before the sound, that is given as the cause, as the format
        // chunk may lie behind it.
        m_refusal = m_overrun.isEmpty()
                        ? QStringLiteral("It holds no format chunk, so its sound cannot be read.")
                        : QStringLiteral("It is damaged: %1, so its sound cannot be read.").arg(m_overrun);
        close();
        return false;
    }
    if (m_dataPosition == 0) {
        // Read as valid it would play as silence, its length 0, with nothing said.
        refuse(m_overrun.isEmpty()
                   ? QStringLiteral("It holds no sound data chunk.")
                   : QStringLiteral("It is damaged: %1, so its sound cannot be read.").arg(m_overrun));
        close();
        return false;
    }
    // The iXML reference wins when its low word is not 0, and then both words are taken together,
    // so a count is not mixed from two sources. With a low word of 0 the bext values stand. m_ixml
    // exists here because ixmlRead is true after a successful parse.
    if (ixmlRead && m_ixml->time_reference_low != 0) {
        if (m_broadcast.time_reference_low != m_ixml->time_reference_low)
            logInfo(
                "BWFReader - mismatch between bext and ixml bext time reference low. Preferring iXML value.");
        if (m_broadcast.time_reference_high != m_ixml->time_reference_high)
            logInfo("BWFReader - mismatch between bext and ixml bext time reference high. Preferring iXML "
                    "value.");
        m_broadcast.time_reference_low = m_ixml->time_reference_low;
        m_broadcast.time_reference_high = m_ixml->time_reference_high;
    } else if (!ixmlRead) {
        parse_bext_description_chunk();
    }
    m_valid = true;
    if (!m_mpeg) {
        // PCM needs the file again when samples are asked for; get_samples() then reopens it by
        // its path.
        if (m_closeAfterLoad)
            closeBwfFile();
    } else if (!openMpegDecoder()) {
        const bool broadcastSeen = m_broadcastSeen;
        close();
        m_broadcastSeen = broadcastSeen;
        return false;
    }
    // Tells get_samples() that the path is good to reopen.
    m_loaded = true;
    return true;
}

// Sets up the decoder for MPEG sound inside the WAV file, and checks the fact count against it.
// False makes load() fail.
bool BWFReader::openMpegDecoder()
{
    setAudioEncoding(m_mpegFormat.head_layer);
    if (m_dataPosition == 0 || m_dataSize == 0) {
        Logger::Instance().log(Logger::LevelInfo, "Mp3Reader - Failed to open file %s for reading: %s",
                               m_path.toLocal8Bit().constData(), "no data chunk");
        return false;
    }
    m_decoder = std::make_unique<Mpg123Decoder>();
    // The decoder gets the start and length of the data chunk, so that the WAV headers and
    // metadata around it are not part of its stream.
    if (!m_decoder->openWindow(m_path, m_dataPosition, m_dataSize))
        return false;
    // An extensible format chunk has no MPEG fields: the layer comes from the stream, coded as the head
    // layer field codes it (1, 2, 4).
    if (m_mpegFormat.head_layer == 0)
        setAudioEncoding(m_decoder->layer() == 3 ? 4 : static_cast<unsigned short>(m_decoder->layer()));
    // A fact count its data cannot hold would size every list and read of the file.
    if (m_factSeen && m_factSamples > m_decoder->mostSamplesHeld()) {
        Logger::Instance().log(Logger::LevelWarning,
                               "BWFReader - %s: its fact chunk says %lu samples, more than its %lld bytes of "
                               "sound can hold; its length is the decoder's.",
                               m_path.toLocal8Bit().constData(), static_cast<unsigned long>(m_factSamples),
                               static_cast<long long>(m_dataSize));
        // From here get_number_of_samples() uses the decoder's length.
        m_factSeen = false;
    }
    return true;
}

// Reads up to `count` frames from frame `start`. `amount` works both ways: the buffer's size in
// bytes going in, for PCM the number of frames read coming out. Null pointers and a count of 0 are
// refused.
bool BWFReader::get_samples(unsigned long start, unsigned long count, unsigned char* destination,
                            unsigned long* amount)
{
    std::lock_guard<std::mutex> guard(m_requestMutex);
    if (!amount || !destination || count == 0)
        return false;
    // The handle is absent when it was closed after loading or after the previous read. MPEG sound
    // does not need it, as the decoder was opened with the path.
    if (!m_file && m_loaded && !m_mpeg) {
        m_file = VOS::fopen(m_path, QStringLiteral("rb"));
        if (!m_file) {
            Logger::Instance().log(Logger::LevelVerbose, "BWFReader - Failed to open file %s for reading.",
                                   m_path.toLocal8Bit().constData());
            return false;
        }
        Logger::Instance().log(Logger::LevelVerbose,
                               "BWFReader - Audio file %s is open for playback and can not be deleted.",
                               m_path.toLocal8Bit().constData());
    }
    if (!m_file && !m_mpeg)
        return false;
    const bool result = get_samples_from_file(start, count, destination, amount);
    // Released again after the read, so the file is held open just while samples are copied.
    if (!m_mpeg && m_closeAfterLoad)
        closeBwfFile();
    return result;
}

bool BWFReader::get_samples_from_file(unsigned long start, unsigned long count, unsigned char* destination,
                                      unsigned long* amount)
{
    if (m_mpeg)
        return m_decoder &&
               m_decoder->readAt(start, count, destination, amount, "Mp3Reader - Failed to seek in file: %s");
    const int64_t size = frameSize();
    if (size <= 0)
        return false;
    // Bounded by the data chunk and by the caller's buffer.
    const __int128 byteOffset = static_cast<__int128>(start) * size;
    // The offset is computed in 128 bits, so a huge start compares as too large and does not wrap
    // into a valid one; it is narrowed after this check. A start at the very end of the data fails
    // as well.
    if (byteOffset >= m_dataSize || m_dataPosition + byteOffset > int64_t(m_riffSize) + 8)
        return false;
    const int64_t offset = static_cast<int64_t>(byteOffset);
    // The smallest of three limits: with 1000 frames wanted, 3000 bytes of data left and a
    // 2048-byte buffer, 4-byte frames allow 1000, 750 and 512, so 512 are read. Both divisions
    // drop partial frames.
    const uint64_t frames = std::min<uint64_t>(
        {count, static_cast<uint64_t>((m_dataSize - offset) / size), static_cast<uint64_t>(*amount / size)});
    if (fseeko(m_file, m_dataPosition + offset, SEEK_SET) != 0) {
        Logger::Instance().log(Logger::LevelVerbose, "BWFReader - error seeking in file. %d", errno);
        return false;
    }
    *amount = static_cast<unsigned long>(fread(destination, static_cast<size_t>(size), frames, m_file));
    // A read that comes up short still succeeds; the caller learns the number of whole frames from
    // `amount`.
    return true;
}

} // namespace bwf
