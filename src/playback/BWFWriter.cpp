/*
 * Writes a timeline's audio tracks as a broadcast WAVE file of 24-bit PCM. save_bwf_file() picks
 * tracks and frames, builds the samples frame by frame with an AudioStreamBuilder and feeds them
 * to a BWFWriter. The writer puts all headers down in begin(), with zeros for the two sizes not
 * yet known, appends in add_samples() and fills the sizes in at end(). The output becomes the
 * destination file when end() commits it; a writer destroyed earlier drops it.
 */
#include "playback/BWFWriter.h"

#include "audio/BWFFormat.h"
#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipZarnInfo.h"
#include "core/AtomicSaveFile.h"
#include "core/Logger.h"
#include "playback/AudioFrameRate.h"
#include "playback/AudioStreamBuilder.h"
#include "time/FrameSampleRule.h"
#include "time/TimeCode.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QDomDocument>

#include <cmath>
#include <cstring>

namespace bwf {

namespace {

// Counted from after the RIFF size field: 4 for "WAVE", 24 for fmt, 8 + 602 for bext and 8 for the
// data header make 646. A field added to a chunk has to be added here too, or the RIFF size will
// be wrong.
constexpr uint32_t RiffOverhead = 646;     // "WAVE", fmt, bext and data chunk headers
constexpr uint32_t RiffOverheadIxml = 654; // the same plus the iXML chunk header

} // namespace

BWFWriter::BWFWriter() = default;

BWFWriter::~BWFWriter()
{
    // An unfinished file is dropped with its temporary; nothing reaches the destination path.
    if (m_file)
        m_file->cancelWriting();
    m_clip.reset();
}

// A short write counts as a failure, and so does a missing file, which lets callers chain the
// writes with && and stop at the first error.
bool BWFWriter::write(void const* data, qint64 size)
{
    return m_file && m_file->write(static_cast<char const*>(data), size) == size;
}

// The bytes are laid out by hand, lowest first, so the file is little-endian on any host: 646
// becomes 86 02 00 00 in hex.
bool BWFWriter::write32(uint32_t value)
{
    unsigned char const b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16),
                                static_cast<unsigned char>(value >> 24)};
    return write(b, 4);
}

bool BWFWriter::write16(uint16_t value)
{
    unsigned char const b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    return write(b, 2);
}

// The iXML switch and the time code rate must be set before this call, since the chunks are
// written here. The fmt chunk has to precede the bext chunk because it stores the sample rate that
// the time reference is counted in. If a later step fails, m_file stays open and the destructor
// cancels it.
bool BWFWriter::begin(boost::shared_ptr<TOVA::Clip> clip, QString const& path, TimeCode const& start,
                      unsigned long channels, unsigned long bitsPerSample, unsigned long sampleRate)
{
    m_total = 0;
    m_ixmlLength = 0;
    m_clip = clip;
    if (!m_clip) {
        Logger::Instance().log(Logger::LevelVerbose, "BWFWriter - Invalid clip pointer.");
        return false;
    }
    m_file = std::make_unique<AtomicSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        Logger::Instance().log(Logger::LevelVerbose, "BWFWriter - Failed to open file %s for writing.",
                               path.toLocal8Bit().constData());
        m_file.reset();
        return false;
    }
    return write_header() && write_fmt_chunk(channels, bitsPerSample, sampleRate) && write_bwf_chunk(start) &&
           write_ixml_chunk() && write_data_chunk_header();
}

// The zero is a placeholder for the RIFF size at byte 4, which end() overwrites.
bool BWFWriter::write_header()
{
    return write("RIFF", 4) && write32(0) && write("WAVE", 4);
}

bool BWFWriter::write_fmt_chunk(unsigned long channels, unsigned long bitsPerSample, unsigned long sampleRate)
{
    m_sampleRate = static_cast<uint32_t>(sampleRate);
    // A block is one sample of all channels: 2 channels of 24 bits make 6 bytes, and at 48000 Hz
    // that is 288000 bytes per second.
    uint16_t const blockAlign = static_cast<uint16_t>((bitsPerSample / 8) * channels);
    return write("fmt ", 4) && write32(16) && write16(FormatPcm) &&
           write16(static_cast<uint16_t>(channels)) && write32(m_sampleRate) &&
           write32(m_sampleRate * blockAlign) && write16(blockAlign) &&
           write16(static_cast<uint16_t>(bitsPerSample));
}

// Gives the start time code as a sample count. One hour at 24/1 and 48000 Hz is frame 86400, thus
// sample 172800000. An invalid rate, such as one with a zero denominator, and a negative position
// both give 0.
uint64_t BWFWriter::timeReference(TimeCode const& start, uint64_t numerator, uint64_t denominator,
                                  uint64_t sampleRate)
{
    TOVA::framerate_t exact;
    exact.numerator = numerator;
    exact.denominator = denominator;
    exact.fps = denominator ? double(numerator) / double(denominator) : 0.0;
    TIMELINE::FrameRate const rate = audioFrameRate(exact);
    if (!rate.isValid())
        return 0;
    // The first sample of the time code's frame (at double rates the frame of the pair it denotes).
    int64_t const frame = start.getFrameNum(static_cast<float>(rate.toDouble()));
    int64_t const samples = TIMELINE::sampleOfFrame(frame, sampleRate, rate);
    return samples < 0 ? 0 : uint64_t(samples);
}

QByteArray BWFWriter::originationDate(QString const& recordingDate)
{
    QString const text = recordingDate.trimmed();
    if (text.size() != 8)
        return QByteArray();
    for (QChar const c : text)
        if (!c.isDigit())
            return QByteArray();
    QString dated = text;
    // The rear hyphen goes in first so that it does not shift the place of the front one:
    // "12345678" becomes "123456-78" and then "1234-56-78".
    dated.insert(6, QLatin1Char('-'));
    dated.insert(4, QLatin1Char('-'));
    return dated.toLocal8Bit().left(10);
}

bool BWFWriter::write_bwf_chunk(TimeCode const& start)
{
    broadcast_chunk chunk;
    // A rate set on the writer wins over the clip's own; a numerator of 0 means that none was set.
    TOVA::framerate_t const rate = m_timecodeRate.numerator != 0 ? m_timecodeRate
                                   : m_clip                      ? m_clip->frame_rate_ex()
                                                                 : TOVA::framerate_t{};
    uint64_t const reference = timeReference(start, rate.numerator, rate.denominator, m_sampleRate);
    // The 64-bit position is split into two words, the low one written first: 5000000000 gives
    // high 1 and low 705032704.
    chunk.time_reference_low = static_cast<uint32_t>(reference & 0xFFFFFFFFu);
    chunk.time_reference_high = static_cast<uint32_t>(reference >> 32);
    chunk.version = 1;
    if (m_clip) {
        if (boost::shared_ptr<ClipMetadataStore> const metadata = m_clip->getMetadata()) {
            QByteArray const date =
                originationDate(metadata->getItem(ClipMetadata::LocalDate).value.toString());
            // The field is exactly 10 bytes with no terminator. An empty date copies nothing and
            // leaves the field as the chunk was created.
            std::memcpy(chunk.origination_date, date.constData(), std::min<size_t>(date.size(), 10));
        }
    }
    // Written field by field, so neither struct padding nor the byte order of the host gets into
    // the file. The fields add up to 602 bytes and must agree with the size written before them.
    return write("bext", 4) && write32(broadcast_chunk::FixedSize) && write(chunk.description, 256) &&
           write(chunk.originator, 32) && write(chunk.originator_reference, 32) &&
           write(chunk.origination_date, 10) && write(chunk.origination_time, 8) &&
           write32(chunk.time_reference_low) && write32(chunk.time_reference_high) &&
           write16(chunk.version) && write(chunk.umid, 64) && write(chunk.reserved, 190);
}

QByteArray BWFWriter::ixmlText(TOVA::Clip const& clip)
{
    return ixmlText(clip, clip.frame_rate_ex());
}

// Builds the iXML document for the clip with `rate` as its time code rate. A clip without the info
// object still gets all elements, with empty texts and CIRCLE as FALSE.
QByteArray BWFWriter::ixmlText(TOVA::Clip const& clip, TOVA::framerate_t const& rate)
{
    ClipZarnInfo const* const info = clip.getZarnInfo();
    auto value = [info](char const* key) {
        return info ? info->getString(QString::fromLatin1(key)) : QString();
    };
    QString tape;
    // The reel name is left out when the clip runs at a rate other than `rate`.
    if (boost::shared_ptr<ClipMetadataStore> const metadata = clip.getMetadata();
        metadata && !TIMELINE::TimeLine_Core::runsAtOtherRate(clip, rate))
        tape = metadata->getItem(ClipMetadata::ReelIdFull).value.toString();
    // CIRCLE is TRUE for a number other than zero: "2" gives TRUE, while "0", an empty text and a
    // word give FALSE.
    bool circleIsNumber = false;
    int const circle = value("circle").toInt(&circleIsNumber, 10);

    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("BWFXML"));
    document.appendChild(root);
    auto add = [&document](QDomElement& parent, char const* name, QString const& text) {
        QDomElement element = document.createElement(QString::fromLatin1(name));
        element.appendChild(document.createTextNode(text));
        parent.appendChild(element);
    };
    add(root, "IXML_VERSION", QStringLiteral("1.61"));
    add(root, "PROJECT", value("project"));
    add(root, "SCENE", value("scene"));
    add(root, "TAKE", value("take"));
    add(root, "TAPE", tape);
    add(root, "CIRCLE", circleIsNumber && circle != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    add(root, "NOTE", value("note"));
    QDomElement speed = document.createElement(QStringLiteral("SPEED"));
    root.appendChild(speed);
    add(speed, "TIMECODE_RATE", QStringLiteral("%1/%2").arg(rate.numerator).arg(rate.denominator));
    add(speed, "TIMECODE_FLAG", QStringLiteral("NDF"));

    QByteArray text =
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + document.toString(4).toUtf8();
    // RIFF chunks are aligned to two bytes. A space after the root element is harmless in XML and
    // keeps the length even, so 1001 bytes become 1002 and no separate pad byte has to be counted.
    // The size is taken after the UTF-8 conversion because the chunk counts bytes, not characters.
    if (text.size() % 2 != 0)
        text.append(' ');
    return text;
}

bool BWFWriter::write_ixml_chunk()
{
    // Leaving the chunk out is a success, and m_ixmlLength stays 0 as begin() set it.
    if (!m_includeIxml)
        return true;
    if (!m_clip)
        return false;
    QByteArray const text =
        ixmlText(*m_clip, m_timecodeRate.numerator != 0 ? m_timecodeRate : m_clip->frame_rate_ex());
    m_ixmlLength = static_cast<uint64_t>(text.size());
    return write("iXML", 4) && write32(static_cast<uint32_t>(text.size())) &&
           write(text.constData(), text.size());
}

bool BWFWriter::write_data_chunk_header()
{
    if (!write("data", 4))
        return false;
    // Remembered between the chunk name and its size, since the place depends on the length of the
    // iXML text; end() seeks back to it.
    m_dataSizePosition = m_file->pos();
    return write32(0);
}

// Appends raw sample bytes, which must already be in the format begin() announced. Null or empty
// input is refused like a failed write, and m_total grows after a complete write.
bool BWFWriter::add_samples(unsigned char const* bytes, unsigned long length)
{
    uint64_t const overhead = m_includeIxml ? m_ixmlLength + RiffOverheadIxml : RiffOverhead;
    uint64_t const data = m_total + length;
    // The limit is tested before writing and includes the headers and a possible pad byte, because
    // the RIFF size has to fit in 32 bits.
    if (bytes && length && data + (data % 2) + overhead > MaxFileSize) {
        Logger::Instance().log(Logger::LevelVerbose,
                               "BWFWriter - Failed to add samples to file: it would pass 4 GiB.");
        return false;
    }
    if (!bytes || length == 0 || !write(bytes, static_cast<qint64>(length))) {
        Logger::Instance().log(Logger::LevelVerbose, "BWFWriter - Failed to add samples to file.");
        return false;
    }
    m_total += length;
    return true;
}

// Finishes the file in a fixed order: the pad byte goes first, while the position is still at the
// end of the data, and the seeks to the two size fields follow. If a write or seek fails, m_file
// is kept and the destructor cancels it. After the commit it is released whatever the result, so a
// second call returns false.
bool BWFWriter::end()
{
    if (!m_file)
        return false;
    // A chunk of odd size is followed by one pad byte, which the RIFF size counts and the data size not.
    uint64_t const pad = m_total % 2;
    char const zero = 0;
    if (pad != 0 && !write(&zero, 1))
        return false;
    // For example, 288000 data bytes without iXML give 288000 + 646 + 0 = 288646.
    uint64_t const riffSize =
        (m_includeIxml ? m_total + m_ixmlLength + RiffOverheadIxml : m_total + RiffOverhead) + pad;
    if (!m_file->seek(4) || !write32(static_cast<uint32_t>(riffSize)))
        return false;
    if (!m_file->seek(m_dataSizePosition) || !write32(static_cast<uint32_t>(m_total)))
        return false;
    if (!m_file->commit()) {
        m_file.reset();
        return false;
    }
    m_file.reset();
    return true;
}

namespace {

// The clip whose metadata fills the broadcast and iXML chunks: the first clip the timeline shows, else
// the clip of the first non-empty slug of the last audio track that has one.
boost::shared_ptr<TOVA::Clip> metadataClip(TIMELINE::TimeLine_Core const& timeline, unsigned long total,
                                           QList<TIMELINE::TrackPtr> const& tracks)
{
    for (unsigned long f = 0; f < total;) {
        TIMELINE::SlugPtr const slug = timeline.findSlug(f);
        if (slug && !slug->isEmpty() && slug->getClip())
            return slug->getClip();
        // Jumps over a slug that has no clip to offer, and moves one frame at a time through gaps
        // and black slugs. The test against f + 1 makes sure that f grows in each round, so the
        // loop ends.
        f = (slug && !slug->isBlackSlug() && slug->End() > f + 1) ? slug->End() : f + 1;
    }
    boost::shared_ptr<TOVA::Clip> found;
    for (int t = std::max(0, timeline.audioTrackIdx()); t < tracks.size(); ++t) {
        for (TIMELINE::SlugPtr const& slug : tracks[t]->getSortedSlugs()) {
            if (slug && !slug->isEmpty() && slug->getClip()) {
                found = slug->getClip();
                // Leaves the slug loop alone; the track loop goes on, so a later track with a clip
                // replaces the one found.
                break;
            }
        }
    }
    return found;
}

} // namespace

// Exports the chosen audio tracks from firstFrame to lastFrame inclusive. A missing or empty
// timeline and a mask that selects no track count as success with no file written. On a failure
// after begin() the writer goes out of scope and the unfinished file is dropped.
bool save_bwf_file(QString const& path, boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                   TimeCode const& start, unsigned long trackMask, bool includeIxml,
                   boost::function<void()> progress, long firstFrame, long lastFrame)
{
    if (!timeline)
        return true;
    QList<TIMELINE::TrackPtr> const tracks = timeline->getTracks();
    int const audioIndex = std::max(0, timeline->audioTrackIdx());
    uint64_t const audioTracks = tracks.size() > audioIndex ? uint64_t(tracks.size() - audioIndex) : 0;
    // Bit 0 of the mask stands for the first audio track, not the first track of the timeline. The
    // count is capped at 64, as is the track loop below.
    uint64_t const channels = TIMELINE::CountChannelsByMask(trackMask, std::min<uint64_t>(audioTracks, 64));
    if (channels == 0)
        return true;
    unsigned long const total = timeline->Total();
    if (total == 0)
        return true;
    // A negative or too large lastFrame means the last frame of the timeline: with 100 frames, -1
    // gives 99. The start is then held between 0 and that frame, so at least one frame is
    // exported.
    long const last =
        (lastFrame < 0 || static_cast<unsigned long>(lastFrame) >= total) ? long(total) - 1 : lastFrame;
    long const first = std::min(std::max(firstFrame, 0L), last);

    uint64_t const sampleRate = timeline->getSampleRate();
    TOVA::framerate_t const exact = timeline->getFrameRateEx();
    TIMELINE::FrameRate const rate = audioFrameRate(exact);
    if (std::fabs(rate.toDouble()) <= 1e-12 || !rate.isValid()) {
        Logger::Instance().log(Logger::LevelError,
                               "ExportAudioTimeline: Unable to export timeline - Invalid Timeline Framerate");
        return false;
    }
    float const frameRate = static_cast<float>(rate.toDouble());

    // Both setters have to run before begin(), which writes the chunks that depend on them.
    BWFWriter writer;
    writer.set_include_ixml(includeIxml);
    // The file counts the timeline's frames: its start time code and its speed are at the timeline's rate.
    writer.set_timecode_rate(exact);
    if (!writer.begin(metadataClip(*timeline, total, tracks), path, start, channels, 24, sampleRate)) {
        Logger::Instance().log(Logger::LevelSevere, "Failed to start BWF file.");
        return false;
    }

    // Builder and byte array are reused for all frames, so memory use depends on the length of a
    // frame and not on that of the export.
    AudioStreamBuilder builder;
    QByteArray bytes;
    for (long f = first; f <= last; ++f) {
        int64_t const frameStart = TIMELINE::sampleOfFrame(f, sampleRate, rate);
        // The count is asked for per frame because it can vary: at 48000 Hz and 30000/1001 frames
        // per second a frame lasts 1601.6 samples.
        uint64_t const frameSamples = uint64_t(TIMELINE::samplesInFrame(f, sampleRate, rate));
        // The 24-bit little-endian format must match the bit depth given to begin(), as the writer
        // stores the bytes unchanged.
        builder.startSetup(AudioStreamBuilder::Format24LE, sampleRate, channels);
        for (int t = audioIndex; t < tracks.size() && t - audioIndex < 64; ++t) {
            if (!(trackMask & (1ul << (t - audioIndex))))
                continue;
            // A hidden track is silent, as the viewer's player plays it.
            TIMELINE::SlugPtr const slug = tracks[t]->isVisible()
                                               ? tracks[t]->findSlug(static_cast<unsigned long>(f))
                                               : TIMELINE::SlugPtr();
            boost::shared_ptr<TOVA::Clip> const clip = slug && !slug->isEmpty() ? slug->getClip() : nullptr;
            boost::shared_ptr<ClipBaseAudio> const audio = clip ? clip->getBaseAudio() : nullptr;
            if (!audio) {
                // A selected track without sound at this frame still adds a silent channel, so the
                // tracks after it keep their place in the file.
                builder.addBlankSource(frameStart, frameSamples, 1, 0, 0, sampleRate);
                continue;
            }
            // Sample positions follow the frame rule from the slug's start, so consecutive frames of a
            // slug read consecutive samples.
            uint64_t const clipRate = audio->audio_sample_rate();
            // The same frame start as frameStart, but counted at the clip's rate, which may differ
            // from the file's.
            int64_t const clipFrameStart = TIMELINE::sampleOfFrame(f, clipRate, rate);
            AudioStreamBuilder::SequencePiece piece;
            // rows counts samples at the file's rate and sampleCount those read at the clip's
            // rate. At 24 frames per second a 48000 Hz file needs 2000 rows, for which a 44100 Hz
            // clip supplies about 1837.5 samples.
            piece.rows = frameSamples;
            piece.audio = audio;
            piece.startSample =
                clipAudioSampleAt(*slug, audio->getAudioSyncFrameOffset(), clipFrameStart, clipRate, rate);
            piece.sampleCount = uint64_t(TIMELINE::samplesInFrame(f, clipRate, rate));
            piece.channelMask = audio->getPlaybackAudioChannelMask();
            piece.frameOffset = uint64_t(audio->getVideoSlateFrame());
            piece.sampleOffset = audio->getAudioSlatePosition();
            piece.videoFrameRate = frameRate;
            // Sound at another rate is resampled to the file's, frame by frame without a seam.
            piece.streamStart = frameStart;
            // The distance between the clip's samples and the timeline's, which stays the same
            // along a slug: 50000 - 48000 = 2000 in one frame and 52000 - 50000 = 2000 in the
            // next.
            piece.audioOrigin = piece.startSample - clipFrameStart;
            builder.addPieceSource(piece);
        }
        // The sources must be complete before finalizeSetup(), and the load comes before the copy.
        // The || chain stops at the first step that fails, so no bytes of a failed load reach the
        // writer.
        builder.finalizeSetup();
        if (!builder.LoadBufferFromSource() || !builder.copyToQByteArray(bytes) ||
            !writer.add_samples(reinterpret_cast<unsigned char const*>(bytes.constData()),
                                static_cast<unsigned long>(bytes.size()))) {
            Logger::Instance().log(Logger::LevelSevere, "Failed to add samples for frame %lu to bwf file",
                                   static_cast<unsigned long>(f));
            return false;
        }
        // Called after a frame has been written, once per frame; an empty function is allowed.
        if (progress)
            progress();
    }
    // Without this call the two sizes would stay 0 and the destructor would discard the file, even
    // with all frames added.
    if (!writer.end()) {
        Logger::Instance().log(Logger::LevelSevere, "Failed to end BWF file.");
        return false;
    }
    return true;
}

} // namespace bwf
