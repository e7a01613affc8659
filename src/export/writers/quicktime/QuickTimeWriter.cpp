/*
 * Writes a QuickTime movie in one pass: file type and media data header first, then the samples as
 * they arrive, and the movie atom at the end. Video frames wait in a queue and go out as one chunk
 * when the size limit is reached, when sound arrives or when the movie closes. The tables take
 * each chunk's offset from the running file position, so it must match the bytes written so far. A
 * failed write sets a flag that blocks later writes and keeps the movie from being committed.
 * Initialize comes first, then frames and sound, then close; commitAs serves only when the name
 * was taken.
 */
#include "export/writers/quicktime/QuickTimeWriter.h"

#include "core/AtomicSaveFile.h"
#include "core/Logger.h"
#include "export/writers/quicktime/QuickTimeMovie.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

// Indexed directly by the video format number, so the order matters, and the upper bound in
// getFormatDescriptor must follow the table's length. Formats 0 and 1 share one description.
constexpr qt_format_descriptor_t kFormats[] = {
    {"v216", "Component Y'CbCr 12-bit 4:2:2"},
    {"v216", "Component Y'CbCr 12-bit 4:2:2"},
    {"ap4h", "Apple ProRes 4444"},
    {"ap4x", "Apple ProRes 4444 XQ"},
    {"apch", "Apple ProRes 422 HQ"},
    {"apcn", "Apple ProRes 422"},
    {"apcs", "Apple ProRes 422 LT"},
    {"apco", "Apple ProRes 422 Proxy"},
};

// Rounds to the nominal rate: 24000 / 1001 is 23.976 and gives 24. A zero duration gives 0 instead
// of a division by zero.
std::uint32_t framesPerSecond(proxy_rec_info_t const& info)
{
    return info.frameDuration == 0 ? 0 : std::uint32_t(double(info.timeScale) / info.frameDuration + 0.5);
}

// Turns the atoms' zero-for-success into true, so that calls can be chained with && and stop at
// the first failure.
bool logged(int result, char const* failure)
{
    if (result == 0)
        return true;
    Logger::Instance().log(3, "%s", failure);
    return false;
}

} // namespace

QuickTimeWriter::QuickTimeWriter() : m_creationTime(getTime()) {}

// Without a successful close the temporary file goes with the writer: no movie under the final name.
QuickTimeWriter::~QuickTimeWriter()
{
    if (m_file)
        m_file->cancelWriting();
}

// QuickTime counts seconds from 1904 and the system clock from 1970. The sum is made in 64 bits
// and then cut to the 32 bits that the header takes.
std::uint32_t QuickTimeWriter::getTime()
{
    constexpr std::int64_t kSecondsFrom1904To1970 = 2082844800;
    return std::uint32_t(std::int64_t(std::time(nullptr)) + kSecondsFrom1904To1970);
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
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

// The file position moves only after a complete write, because the chunk offsets are taken from
// it. Zero bytes succeed without touching the data pointer, which may then be null.
bool QuickTimeWriter::writeBytes(void const* data, std::uint64_t n)
{
    if (m_failed || !m_file)
        return false;
    if (n != 0 && m_file->write(static_cast<char const*>(data), qint64(n)) != qint64(n)) {
        // The flag is set before noteFullDisk, which counts a short write without a Qt error as a
        // full disk only when the flag is up.
        m_failed = true;
        noteFullDisk();
        Logger::Instance().log(3, "Unable to write output file: %s", m_info.outputPath.c_str());
        return false;
    }
    m_filePosition += n;
    return true;
}

void QuickTimeWriter::noteFullDisk()
{
    // Qt reports a full disk as a resource error; a write that fell short without one ran out of room too.
    QFileDevice::FileError const error = m_file ? m_file->error() : QFileDevice::NoError;
    if (error == QFileDevice::ResourceError || (error == QFileDevice::NoError && m_failed))
        m_diskFull = true;
}

// Checks the settings, opens the file, builds the tracks and writes the leading atoms. Zero time
// scale, frame duration or sample rate is refused here because later code divides by them. When a
// step after the opening fails, the file stays with the writer and the destructor cancels it.
int QuickTimeWriter::initialize(proxy_rec_info_t const& info)
{
    m_info = info;
    if (!getFormatDescriptor() || info.frameDuration == 0 || info.timeScale == 0 ||
        (info.soundChannels != 0 && info.sampleRate == 0))
        return -1;

    QString const path = QString::fromLocal8Bit(info.outputPath.c_str());
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_file = std::make_unique<AtomicSaveFile>(path);
    // An overwrite replaces a link of the name, as the still and media writers do, and leaves what it
    // leads to.
    m_file->setReplacesLink(true);
    // With claimName an existing file makes the open fail, and nameTaken tells that case from
    // other failures.
    if (!m_file->open(info.claimName ? QIODevice::WriteOnly | QIODevice::NewOnly : QIODevice::WriteOnly)) {
        m_nameTaken = m_file->nameTaken();
        Logger::Instance().log(3, "Unable to create output file: %s", info.outputPath.c_str());
        m_file.reset();
        return -1;
    }

    m_movie = std::make_unique<QuickTimeMovie>();
    if (m_movie->CreateUserData() != 0 ||
        m_movie->CreateMovieHeader(m_header, info.timeScale, m_creationTime) != 0)
        return -1;
    // The timecode track must exist before the video track can refer to its header.
    if (addTimecodeTrack() != 0 || addVideoTrack() != 0 ||
        m_videoTrack->reference.AddTrackReference(&m_timecodeTrack->header) != 0)
        return -1;
    if (info.soundChannels != 0 && addAudioTrack(info.soundChannels, double(info.sampleRate)) != 0)
        return -1;

    QuickTimeFileType fileType;
    QuickTimeMediaData mediaData;
    if (fileType.InsertCompatibleBrand("qt  ") != 0)
        return -1;
    m_fileTypeSize = fileType.Size();
    // The 16 extra bytes hold the media data header with its 64-bit size, which is not known yet
    // and is overwritten in close.
    std::vector<std::uint8_t> head(m_fileTypeSize + 16);
    std::uint8_t* p = head.data();
    if (fileType.Compose(p) != 0 || mediaData.Compose(p) != 0)
        return -1;
    m_mediaDataSize = mediaData.ExtendedSize();
    return writeBytes(head.data(), head.size()) ? 0 : -1;
}

// Gives a finished movie another name after close found its own one taken. If the new name is
// taken too, the file is kept and the call can be repeated with a further path; any other failure
// discards the file.
int QuickTimeWriter::commitAs(std::string const& path)
{
    if (!m_file || !m_nameTaken)
        return -1;
    m_info.outputPath = path;
    m_file->setFileName(QString::fromLocal8Bit(path.c_str()));
    bool const ok = m_file->commit();
    m_nameTaken = !ok && m_file->nameTaken();
    if (ok || !m_nameTaken) {
        if (!ok)
            m_file->cancelWriting();
        m_file.reset();
    }
    return ok ? 0 : -1;
}

// Sound tracks get no picture size. The time scale applies to the track's media alone: sound
// passes its sample rate, so one unit is one sample, while the other two use the movie's scale.
QuickTimeTrack* QuickTimeWriter::startTrack(qt_media_type_t type, std::uint32_t timeScale,
                                            char const* subType, char const* handlerName)
{
    QuickTimeTrack* track = nullptr;
    if (m_movie->AddTrack(track, type, m_creationTime) != 0)
        return nullptr;
    if (type != QtMediaSound) {
        track->header.SetTrackWidth(m_info.width);
        track->header.SetTrackHeight(m_info.height);
    }
    track->media.SetMediaHeader(timeScale, m_creationTime);
    return track->media.AddHandlerReference("mhlr", subType, handlerName) == 0 ? track : nullptr;
}

int QuickTimeWriter::addTimecodeTrack()
{
    m_timecodeTrack = startTrack(QtMediaTimecode, m_info.timeScale, "tmcd", "TimecodeHandler");
    // Flags 10: a 24-hour maximum and a counter.
    return m_timecodeTrack
               ? m_timecodeTrack->media.AddTimecodeMediaInfo(10, m_info.timeScale, m_info.frameDuration,
                                                             std::string(),
                                                             std::uint8_t(framesPerSecond(m_info)))
               : -1;
}

int QuickTimeWriter::addVideoTrack()
{
    m_videoTrack = startTrack(QtMediaVideo, m_info.timeScale, "vide", "VideoHandler");
    return m_videoTrack
               ? m_videoTrack->media.AddVideoMediaInfo(getFormatDescriptor(), m_info.width, m_info.height,
                                                       m_info.depth, m_info.colorSpace, m_info.gamma)
               : -1;
}

int QuickTimeWriter::addAudioTrack(std::uint32_t channels, double sampleRate)
{
    m_soundTrack = startTrack(QtMediaSound, std::uint32_t(sampleRate), "soun", "SoundHandler");
    return m_soundTrack ? m_soundTrack->media.AddSoundMediaInfo(channels, sampleRate, m_info.forceMono) : -1;
}

// Records a frame in the tables and queues it; its bytes reach the file later, with its chunk. The
// size does not include the first four bytes of the buffer, which are skipped, so the buffer must
// hold at least size + 4.
int QuickTimeWriter::addVideoFrame(std::shared_ptr<void const> buffer, std::uint32_t size)
{
    if (!m_file || m_failed || !buffer)
        return -1;
    std::uint32_t const d = m_info.frameDuration;
    m_header->UpdateDuration(d);
    m_videoTrack->header.UpdateDuration(d);
    m_videoTrack->media.header.UpdateDuration(d);
    m_videoTrack->edits.UpdateDuration(d);
    // The edits of the timecode and sound tracks grow with the video, so they span the picture's
    // length whatever amount of sound arrives.
    m_timecodeTrack->edits.UpdateDuration(d);
    if (m_soundTrack)
        m_soundTrack->edits.UpdateDuration(d);
    if (!logged(m_videoTrack->AddTimeToSampleEntry(1, d), "stts update failed") ||
        !logged(m_videoTrack->AddSampleSizeEntry(size), "sample size update failed"))
        return -1;
    m_mediaDataSize += size;
    ++m_videoFrames;
    // The address is taken before the buffer is moved away. The queued frame keeps the shared
    // ownership, so the address stays valid until the chunk is written.
    auto const* bytes = static_cast<std::uint8_t const*>(buffer.get()) + 4;
    return enqueueFrame(VideoFrame{std::move(buffer), bytes, size});
}

// Writes the queue first if this frame would push it over the limit. With a limit of 100, frames
// of 60 and 30 share a chunk, and one of 20 then starts the next. A frame above the limit is
// accepted into an empty queue and gets a chunk of its own. The sum is made in 64 bits so that it
// cannot wrap.
int QuickTimeWriter::enqueueFrame(VideoFrame frame)
{
    int result = 0;
    if (!m_queue.empty() && std::uint64_t(frame.size) + m_queuedBytes > kMaxChunkSize)
        result = writeQueuedVideoChunk();
    m_queuedBytes += frame.size;
    m_queue.push_back(std::move(frame));
    return result;
}

// Must run before the chunk's bytes are written, while the file position still marks their start.
// The final 1 selects the track's only sample description.
bool QuickTimeWriter::addChunk(QuickTimeTrack& track, std::uint32_t chunk, std::uint32_t samples)
{
    return logged(track.AddChunkOffset64Entry(m_filePosition), "chunk offset update failed") &&
           logged(track.AddSampleToChunkEntry({chunk, samples, 1}), "stsc update failed");
}

int QuickTimeWriter::writeQueuedVideoChunk()
{
    if (m_queue.empty())
        return 0;
    Logger::Instance().log(11, "Blowing Chunks.");
    Logger::Instance().log(11, "Num Frames: %u, Chunk Size: %u, Max Chunk Size: %u", unsigned(m_queue.size()),
                           m_queuedBytes, kMaxChunkSize);
    // The whole queue becomes one chunk, so its frames must lie in the file without a gap.
    bool ok = addChunk(*m_videoTrack, ++m_videoChunks, std::uint32_t(m_queue.size()));
    for (VideoFrame const& frame : m_queue)
        ok = ok && writeBytes(frame.bytes, frame.size);
    // The queue is emptied after a failure too, which releases the frame buffers; m_failed then
    // stops further frames.
    m_queue.clear();
    m_queuedBytes = 0;
    if (!ok)
        m_failed = true;
    return ok ? 0 : -1;
}

int QuickTimeWriter::addAudioSamples(void const* bytes, std::uint32_t byteCount, std::uint32_t sampleCount)
{
    if (!m_file || m_failed || !m_soundTrack)
        return -1;
    // Waiting frames go out first, so the sound lands behind the pictures that came before it.
    // This happens even when the sample count is zero.
    if (writeQueuedVideoChunk() != 0)
        return -1;
    // An empty chunk would leave a table row that points at no sound.
    if (sampleCount == 0)
        return 0;
    Logger::Instance().log(11, "Adding %u audio samples", sampleCount);
    // The track header counts in the movie's time scale: 2002 samples at 48000 with a scale of
    // 24000 give 1001. The product needs 64 bits, since 48000 samples times a scale of 90000
    // already exceeds 32. The media header below counts in samples.
    m_soundTrack->header.UpdateDuration(
        std::uint32_t(std::uint64_t(sampleCount) * m_info.timeScale / m_info.sampleRate));
    m_soundTrack->media.header.UpdateDuration(sampleCount);
    if (!logged(m_soundTrack->AddTimeToSampleEntry(sampleCount, 1), "stts update failed") ||
        !logged(m_soundTrack->AddSampleSizeEntry(sampleCount), "sample size update failed") ||
        !addChunk(*m_soundTrack, ++m_soundChunks, sampleCount)) {
        m_failed = true;
        return -1;
    }
    m_mediaDataSize += byteCount;
    return writeBytes(bytes, byteCount) ? 0 : -1;
}

// Stores the start timecode as a single frame number, placed behind the last video chunk. The
// movie's length must be final by then, so close calls this after it has emptied the queue.
int QuickTimeWriter::writeTimecodeSample()
{
    QuickTimeAtom scratch;
    auto* sample = static_cast<std::uint8_t*>(scratch.AllocatePayloadLocal(4));
    if (!sample)
        return -1;
    std::uint32_t const fps = framesPerSecond(m_info);
    std::uint8_t const* tc = m_info.startTimecode;
    // Counts at the nominal rate without skipping numbers: 01:00:00:12 at 24 frames per second is
    // 3600 * 24 + 12 = 86412.
    std::uint32_t const counter = (std::uint32_t(tc[0]) * 3600 + tc[1] * 60u + tc[2]) * fps + tc[3];
    std::uint8_t* p = sample;
    QuickTimeQuark::WriteQT(p, counter);
    // One sample as long as the movie, as readers expect of a time code track.
    std::uint32_t const span = std::max<std::uint32_t>(1, m_videoFrames) * m_info.frameDuration;
    m_timecodeTrack->header.UpdateDuration(span);
    m_timecodeTrack->media.header.UpdateDuration(span);
    if (!logged(m_timecodeTrack->AddTimeToSampleEntry(1, span), "stts update failed") ||
        !logged(m_timecodeTrack->AddSampleSizeEntry(1), "sample size update failed") ||
        !addChunk(*m_timecodeTrack, 1, 1))
        return -1;
    m_mediaDataSize += 4;
    return writeBytes(sample, 4) ? 0 : -1;
}

// Finishes the file in a fixed order: waiting frames, timecode sample, movie atom, and then the
// media data size near the front. The movie atom comes after the samples because its tables hold
// their offsets and counts.
int QuickTimeWriter::close()
{
    if (!m_file)
        return -1;
    // The result can be ignored, because a failure here sets m_failed, which is tested before the
    // commit.
    writeQueuedVideoChunk();
    if (writeTimecodeSample() != 0)
        Logger::Instance().log(3, "Timecode sample failed");
    // A movie atom that came out at another size than it stated fails the movie.
    std::vector<std::uint8_t> movie(m_movie->Size());
    std::uint8_t* p = movie.data();
    if (m_movie->Compose(p) != 0)
        m_failed = true;
    writeBytes(movie.data(), movie.size());

    std::uint8_t size[8];
    std::uint8_t* q = size;
    QuickTimeQuark::WriteQT(q, m_mediaDataSize);
    // The 64-bit size lies 8 bytes into the media data header, behind its 32-bit size and its
    // code. It is written directly because writeBytes would advance the file position although the
    // file does not grow. The position returns to the end before the commit.
    bool ok = !m_failed && m_file->seek(qint64(m_fileTypeSize) + 8) &&
              m_file->write(reinterpret_cast<char const*>(size), 8) == 8 &&
              m_file->seek(qint64(m_filePosition)) && m_file->commit();
    // A whole movie whose name another writer took meanwhile waits for commitAs or the writer's end.
    m_nameTaken = !ok && m_file->nameTaken();
    if (m_nameTaken) {
        Logger::Instance().log(3, "The name was taken meanwhile: %s", m_info.outputPath.c_str());
        return -1;
    }
    if (!ok) {
        noteFullDisk();
        Logger::Instance().log(3, "Unable to write output file: %s", m_info.outputPath.c_str());
        m_file->cancelWriting();
    }
    // Once the file is gone, frames, sound and a second close are refused with -1.
    m_file.reset();
    return ok ? 0 : -1;
}
