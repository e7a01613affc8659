#include "export/writers/quicktime/QuickTimeWriter.h"

#include "core/AtomicSaveFile.h"
#include "core/Logger.h"
#include "export/writers/quicktime/QuickTimeQuark.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <ctime>

namespace {

constexpr qt_format_descriptor_t kFormats[] = {
    {"v216", "Component Y'CbCr 12-bit 4:2:2"}, {"v216", "Component Y'CbCr 12-bit 4:2:2"},
    {"ap4h", "Apple ProRes 4444"},             {"ap4x", "Apple ProRes 4444 XQ"},
    {"apch", "Apple ProRes 422 HQ"},           {"apcn", "Apple ProRes 422"},
    {"apcs", "Apple ProRes 422 LT"},           {"apco", "Apple ProRes 422 Proxy"},
};

enum Kind
{
    Timecode,
    Video,
    Sound
};

constexpr std::uint32_t kUnityMatrix[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};

void fullAtomHeader(QuickTimeQuark& out)
{
    out.u32(0);
}

void handler(QuickTimeQuark& out, char const* type, char const* subType, char const* name)
{
    std::size_t const a = out.begin("hdlr");
    fullAtomHeader(out);
    out.code(type);
    out.code(subType);
    out.u32(0);
    out.u32(0);
    out.u32(0);
    out.pascal(name);
    out.end(a);
}

std::uint32_t framesPerSecond(proxy_rec_info_t const& info)
{
    return info.frameDuration == 0 ? 0 : std::uint32_t(double(info.timeScale) / info.frameDuration + 0.5);
}

} // namespace

void QuickTimeWriter::Track::addTimeToSample(std::uint32_t count, std::uint32_t duration)
{
    if (!stts.empty() && stts.back() == duration)
        stts[stts.size() - 2] += count;
    else
        stts.insert(stts.end(), {count, duration});
}

void QuickTimeWriter::Track::addChunk(std::uint64_t offset, std::uint32_t samples)
{
    offsets.push_back(offset);
    if (samples != lastSamplesPerChunk)
        stsc.insert(stsc.end(), {std::uint32_t(offsets.size()), samples, 1});
    lastSamplesPerChunk = samples;
}

void QuickTimeWriter::Track::addSamples(std::uint32_t value)
{
    if (constantSize != 0) {
        sampleCount += value;
    } else {
        sizes.push_back(value);
        ++sampleCount;
    }
}

QuickTimeWriter::QuickTimeWriter() : m_creationTime(getTime()) {}

// Without a successful close the temporary file goes with the writer: no movie under the final name.
QuickTimeWriter::~QuickTimeWriter()
{
    if (m_file)
        m_file->cancelWriting();
}

std::uint32_t QuickTimeWriter::getTime()
{
    constexpr std::int64_t kSecondsFrom1904To1970 = 2082844800;
    return std::uint32_t(std::int64_t(std::time(nullptr)) + kSecondsFrom1904To1970);
}

double QuickTimeWriter::internal_round(double x)
{
    return x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5);
}

qt_format_descriptor_t const* QuickTimeWriter::getFormatDescriptor() const
{
    if (m_info.videoFormat < 0 || m_info.videoFormat > 7)
        return nullptr;
    return &kFormats[m_info.videoFormat];
}

bool QuickTimeWriter::writeBytes(void const* data, std::uint64_t n)
{
    if (m_failed || !m_file)
        return false;
    if (n != 0 && m_file->write(static_cast<char const*>(data), qint64(n)) != qint64(n)) {
        m_failed = true;
        Logger::Instance().log(3, "Unable to write output file: %s", m_info.outputPath.c_str());
        return false;
    }
    m_filePosition += n;
    return true;
}

int QuickTimeWriter::initialize(proxy_rec_info_t const& info)
{
    m_info = info;
    if (!getFormatDescriptor() || info.frameDuration == 0 || info.timeScale == 0
        || (info.soundChannels != 0 && info.sampleRate == 0))
        return -1;

    QString const path = QString::fromLocal8Bit(info.outputPath.c_str());
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_file = std::make_unique<AtomicSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        Logger::Instance().log(3, "Unable to create output file: %s", info.outputPath.c_str());
        m_file.reset();
        return -1;
    }

    m_timecode.id = 1;
    m_timecode.mediaTimeScale = info.timeScale;
    m_timecode.constantSize = 4;
    m_video.id = 2;
    m_video.mediaTimeScale = info.timeScale;
    if (info.soundChannels != 0) {
        m_sound = std::make_unique<Track>();
        m_sound->id = 3;
        m_sound->mediaTimeScale = info.sampleRate;
        m_sound->constantSize = 4 * info.soundChannels;
    }

    QuickTimeQuark head;
    std::size_t const ftyp = head.begin("ftyp");
    head.code("qt  ");
    head.u32(0x20070900);
    head.code("qt  ");
    head.end(ftyp);
    m_fileTypeSize = std::uint32_t(head.size());
    head.u32(1);
    head.code("mdat");
    head.u64(16);
    m_mediaDataSize = 16;
    return writeBytes(head.data().data(), head.size()) ? 0 : -1;
}

int QuickTimeWriter::addVideoFrame(std::shared_ptr<void const> buffer, std::uint32_t size)
{
    if (!m_file || m_failed || !buffer)
        return -1;
    std::uint32_t const d = m_info.frameDuration;
    m_movieDuration += d;
    m_video.trackDuration += d;
    m_video.mediaDuration += d;
    m_video.editDuration += d;
    m_timecode.editDuration += d;
    if (m_sound)
        m_sound->editDuration += d;
    m_video.addTimeToSample(1, d);
    m_video.addSamples(size);
    m_mediaDataSize += size;
    auto const* bytes = static_cast<std::uint8_t const*>(buffer.get()) + 4;
    return enqueueFrame(VideoFrame{std::move(buffer), bytes, size});
}

int QuickTimeWriter::enqueueFrame(VideoFrame frame)
{
    int result = 0;
    if (!m_queue.empty() && std::uint64_t(frame.size) + m_queuedBytes > kMaxChunkSize)
        result = writeQueuedVideoChunk();
    m_queuedBytes += frame.size;
    m_queue.push_back(std::move(frame));
    return result;
}

int QuickTimeWriter::writeQueuedVideoChunk()
{
    if (m_queue.empty())
        return 0;
    Logger::Instance().log(11, "Blowing Chunks.");
    Logger::Instance().log(11, "Num Frames: %u, Chunk Size: %u, Max Chunk Size: %u", unsigned(m_queue.size()),
                           m_queuedBytes, kMaxChunkSize);
    m_video.addChunk(m_filePosition, std::uint32_t(m_queue.size()));
    bool ok = true;
    for (VideoFrame const& frame : m_queue)
        ok = ok && writeBytes(frame.bytes, frame.size);
    m_queue.clear();
    m_queuedBytes = 0;
    return ok ? 0 : -1;
}

int QuickTimeWriter::addAudioSamples(void const* bytes, std::uint32_t byteCount, std::uint32_t sampleCount)
{
    if (!m_file || m_failed || !m_sound)
        return -1;
    if (writeQueuedVideoChunk() != 0)
        return -1;
    // An empty chunk would leave a table row that points at no sound.
    if (sampleCount == 0)
        return 0;
    Logger::Instance().log(11, "Adding %u audio samples", sampleCount);
    m_sound->trackDuration += std::uint32_t(std::uint64_t(sampleCount) * m_info.timeScale / m_info.sampleRate);
    m_sound->mediaDuration += sampleCount;
    m_sound->addTimeToSample(sampleCount, 1);
    m_sound->addSamples(sampleCount);
    m_sound->addChunk(m_filePosition, sampleCount);
    m_mediaDataSize += byteCount;
    return writeBytes(bytes, byteCount) ? 0 : -1;
}

int QuickTimeWriter::writeTimecodeSample()
{
    std::uint32_t const fps = framesPerSecond(m_info);
    std::uint8_t const* tc = m_info.startTimecode;
    std::uint32_t const counter = (std::uint32_t(tc[0]) * 3600 + tc[1] * 60u + tc[2]) * fps + tc[3];
    std::uint8_t const sample[4] = {std::uint8_t(counter >> 24), std::uint8_t(counter >> 16),
                                    std::uint8_t(counter >> 8), std::uint8_t(counter)};
    m_timecode.trackDuration += m_info.frameDuration;
    m_timecode.mediaDuration += m_info.frameDuration;
    m_timecode.addTimeToSample(1, m_info.frameDuration);
    m_timecode.addSamples(1);
    m_timecode.addChunk(m_filePosition, 1);
    m_mediaDataSize += 4;
    return writeBytes(sample, 4) ? 0 : -1;
}

int QuickTimeWriter::close()
{
    if (!m_file)
        return -1;
    writeQueuedVideoChunk();
    if (writeTimecodeSample() != 0)
        Logger::Instance().log(3, "Timecode sample failed");
    std::vector<std::uint8_t> const movie = composeMovie();
    writeBytes(movie.data(), movie.size());

    QuickTimeQuark size;
    size.u64(m_mediaDataSize);
    bool ok = !m_failed && m_file->seek(qint64(m_fileTypeSize) + 8)
              && m_file->write(reinterpret_cast<char const*>(size.data().data()), 8) == 8
              && m_file->seek(qint64(m_filePosition)) && m_file->commit();
    if (!ok) {
        Logger::Instance().log(3, "Unable to write output file: %s", m_info.outputPath.c_str());
        m_file->cancelWriting();
    }
    m_file.reset();
    return ok ? 0 : -1;
}

std::vector<std::uint8_t> QuickTimeWriter::composeMovie() const
{
    QuickTimeQuark out;
    std::size_t const moov = out.begin("moov");

    std::size_t const udta = out.begin("udta");
    std::size_t const zrnm = out.begin("zrnm");
    out.u32(0);
    out.end(zrnm);
    out.end(udta);

    std::size_t const mvhd = out.begin("mvhd");
    fullAtomHeader(out);
    out.u32(m_creationTime);
    out.u32(m_creationTime);
    out.u32(m_info.timeScale);
    out.u32(m_movieDuration);
    out.u32(0x00010000);
    out.u16(0x0100);
    out.zero(10);
    for (std::uint32_t v : kUnityMatrix)
        out.u32(v);
    out.zero(24);
    out.u32(m_sound ? 4 : 3);
    out.end(mvhd);

    composeTrack(out, m_timecode, Timecode);
    composeTrack(out, m_video, Video);
    if (m_sound)
        composeTrack(out, *m_sound, Sound);
    out.end(moov);
    return out.data();
}

void QuickTimeWriter::composeTrack(QuickTimeQuark& out, Track const& track, int kind) const
{
    std::size_t const trak = out.begin("trak");

    std::size_t const tkhd = out.begin("tkhd");
    out.u32(0x0000000F);
    out.u32(m_creationTime);
    out.u32(m_creationTime);
    out.u32(track.id);
    out.u32(0);
    out.u32(track.trackDuration);
    out.zero(8);
    out.u16(0);
    out.u16(0);
    out.u16(kind == Sound ? 0x0100 : 0);
    out.u16(0);
    for (std::uint32_t v : kUnityMatrix)
        out.u32(v);
    out.u32(kind == Sound ? 0 : std::uint32_t(m_info.width) << 16);
    out.u32(kind == Sound ? 0 : std::uint32_t(m_info.height) << 16);
    out.end(tkhd);

    if (kind == Video) {
        std::size_t const tref = out.begin("tref");
        std::size_t const tmcd = out.begin("tmcd");
        out.u32(m_timecode.id);
        out.end(tmcd);
        out.end(tref);
    }

    if (track.editDuration != 0) {
        std::size_t const edts = out.begin("edts");
        std::size_t const elst = out.begin("elst");
        fullAtomHeader(out);
        out.u32(1);
        out.u32(track.editDuration);
        out.u32(0);
        out.u16(1);
        out.u16(0);
        out.end(elst);
        out.end(edts);
    }

    std::size_t const mdia = out.begin("mdia");
    std::size_t const mdhd = out.begin("mdhd");
    fullAtomHeader(out);
    out.u32(m_creationTime);
    out.u32(m_creationTime);
    out.u32(track.mediaTimeScale);
    out.u32(track.mediaDuration);
    out.u16(0x55C4);
    out.u16(0);
    out.end(mdhd);
    static char const* const kSubTypes[] = {"tmcd", "vide", "soun"};
    static char const* const kNames[] = {"TimecodeHandler", "VideoHandler", "SoundHandler"};
    handler(out, "mhlr", kSubTypes[kind], kNames[kind]);

    std::size_t const minf = out.begin("minf");
    if (kind == Video) {
        std::size_t const vmhd = out.begin("vmhd");
        out.u32(0x00000001);
        out.zero(8);
        out.end(vmhd);
    } else if (kind == Sound) {
        std::size_t const smhd = out.begin("smhd");
        fullAtomHeader(out);
        out.u32(0);
        out.end(smhd);
    } else {
        std::size_t const gmhd = out.begin("gmhd");
        std::size_t const gmin = out.begin("gmin");
        fullAtomHeader(out);
        out.u16(0x0040);
        out.u16(0x8000);
        out.u16(0x8000);
        out.u16(0x8000);
        out.u32(0);
        out.end(gmin);
        std::size_t const tmcd = out.begin("tmcd");
        std::size_t const tcmi = out.begin("tcmi");
        fullAtomHeader(out);
        out.u16(0);
        out.u16(0);
        out.u16(12);
        out.u16(0);
        out.zero(12);
        out.pascal("System");
        out.end(tcmi);
        out.end(tmcd);
        out.end(gmhd);
    }
    handler(out, "dhlr", "alis", "DataHandler");
    std::size_t const dinf = out.begin("dinf");
    std::size_t const dref = out.begin("dref");
    fullAtomHeader(out);
    out.u32(1);
    std::size_t const alis = out.begin("alis");
    out.u32(0x00000001);
    out.end(alis);
    out.end(dref);
    out.end(dinf);

    std::size_t const stbl = out.begin("stbl");
    if (kind == Video) {
        QuickTimeSampleDescription::writeVideo(out, *getFormatDescriptor(), m_info.width, m_info.height,
                                               QuickTimeSampleDescription::colorTags(m_info.colorSpace,
                                                                                     m_info.gamma));
    } else if (kind == Sound) {
        QuickTimeSampleDescription::writeSound(out, m_info.soundChannels, double(m_info.sampleRate),
                                               m_info.forceMono);
    } else {
        QuickTimeSampleDescription::writeTimecode(out, 10, m_info.timeScale, m_info.frameDuration, std::string(),
                                                  std::uint8_t(framesPerSecond(m_info)));
    }
    std::size_t const stts = out.begin("stts");
    fullAtomHeader(out);
    out.u32(std::uint32_t(track.stts.size() / 2));
    for (std::uint32_t v : track.stts)
        out.u32(v);
    out.end(stts);
    std::size_t const stsc = out.begin("stsc");
    fullAtomHeader(out);
    out.u32(std::uint32_t(track.stsc.size() / 3));
    for (std::uint32_t v : track.stsc)
        out.u32(v);
    out.end(stsc);
    std::size_t const stsz = out.begin("stsz");
    fullAtomHeader(out);
    out.u32(track.constantSize);
    out.u32(track.sampleCount);
    for (std::uint32_t v : track.sizes)
        out.u32(v);
    out.end(stsz);
    std::size_t const co64 = out.begin("co64");
    fullAtomHeader(out);
    out.u32(std::uint32_t(track.offsets.size()));
    for (std::uint64_t v : track.offsets)
        out.u64(v);
    out.end(co64);
    out.end(stbl);

    out.end(minf);
    out.end(mdia);
    out.end(trak);
}
