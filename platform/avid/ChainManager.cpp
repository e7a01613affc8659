/*
 * Writes the tracks of a media job into MXF files, one file per track, inside a folder that the
 * chain makes and locks for itself. The processing loop takes units from the input's tracks under
 * the input's mutex, lets go of it while a unit is coded and written, and finishes the files once
 * the tracks are drained. A stop request may come from another thread and is noticed between
 * units. The folder's flock lives as long as its descriptor, and that is how the functions that
 * clear or query folders tell one in use from one left behind.
 */
#include "platform/avid/ChainManager.h"

#include "platform/avid/DnxCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
}

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MediaProcessor {

namespace {

std::wstring wide(std::string const& text)
{
    return std::wstring(text.begin(), text.end());
}

// Takes one wchar_t as one whole code point, which holds where wchar_t has 32 bits, as on Linux;
// surrogate pairs are not joined.
std::string narrow(std::wstring const& text)
{
    std::string out;
    for (wchar_t const c : text) {
        auto const u = std::uint32_t(c);
        // UTF-8 of each code point.
        if (u < 0x80) {
            out.push_back(char(u));
        } else if (u < 0x800) {
            // U+00E9 becomes C3 A9: the bits above the low six give 3, the low six give 29 hex.
            out.push_back(char(0xC0 | u >> 6));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else if (u < 0x10000) {
            // U+20AC becomes E2 82 AC: 2, 2 and 2C hex are the three groups of bits.
            out.push_back(char(0xE0 | u >> 12));
            out.push_back(char(0x80 | (u >> 6 & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else {
            out.push_back(char(0xF0 | u >> 18));
            out.push_back(char(0x80 | (u >> 12 & 0x3F)));
            out.push_back(char(0x80 | (u >> 6 & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

// `code`: the FFmpeg result behind the failure, when there is one.
[[noreturn]] void fail(std::string const& what, int code = 0)
{
    // FFmpeg's error codes are negative errno values, so a call without a code never counts as a
    // full disk. A full file system, a file over the size limit and a used-up quota are all
    // reported alike.
    bool const full = code == AVERROR(ENOSPC) || code == AVERROR(EFBIG) || code == AVERROR(EDQUOT);
    if (code >= 0)
        throw Exception(wide(what), full);
    char reason[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, reason, sizeof reason);
    throw Exception(wide(what + ": " + reason), full);
}

// A write's result where the muxer may report only that it failed: the file's own error says why (a full
// disk found while its buffer was flushed).
int writeResult(AVFormatContext const* format, int rc)
{
    // The context may have no open file any more, as after avio_closep has cleared the pointer;
    // then the result passed in is all there is to go by.
    if (rc < 0 && format->pb && format->pb->error < 0)
        return format->pb->error;
    return rc;
}

// The file that marks a folder as a chain's own and is locked (flock) while the chain writes into it.
constexpr char const* FolderLockName = ".media-folder-lock";

// For "/media/Clip", k = 0 gives "/media/Clip" itself and k = 2 gives "/media/Clip_2".
// mediaFolderHeld recognises the same pattern, so the two must change together.
std::filesystem::path folderCandidate(std::filesystem::path const& wanted, int k)
{
    return k == 0 ? wanted : wanted.parent_path() / (wanted.filename().string() + "_" + std::to_string(k));
}

// Marks the new folder as ours and holds its lock on the returned descriptor; the lock is taken before the
// file has its name, so no other chain finds it unlocked.
int lockFolder(std::filesystem::path const& folder)
{
    std::string const fresh = (folder / (std::string(FolderLockName) + "-new")).string();
    // O_CLOEXEC matters here: a program started meanwhile would otherwise inherit the descriptor,
    // and the lock would stay held after this process had closed its own.
    int const fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    // flock belongs to the open file and not to its name, so the lock survives the rename.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(fresh.c_str(), (folder / FolderLockName).c_str()) != 0) {
        ::close(fd);
        ::unlink(fresh.c_str());
        return -1;
    }
    return fd;
}

// A folder of our own beside the asset's path: its name, or its name with a number when that is taken, so
// nothing that was there already is written into or removed later. `lock` holds the folder's lock.
std::filesystem::path makeOwnFolder(std::filesystem::path const& wanted, int& lock)
{
    std::error_code error;
    std::filesystem::create_directories(wanted.parent_path(), error);
    // Clearing comes before the search for a name, so a name freed here can be used again at once
    // instead of the number growing with each run.
    removeStaleMediaFolders(wanted.parent_path().string(), wanted.filename().string());
    for (int k = 0; k < 1000; ++k) {
        std::filesystem::path const candidate = folderCandidate(wanted, k);
        // False means either that the name is taken or that the folder could not be made. Where
        // nothing can be created, the loop runs through its 1000 names and ends in the failure
        // below.
        if (!std::filesystem::create_directory(candidate, error))
            continue;
        lock = lockFolder(candidate);
        if (lock < 0) {
            // The folder was created by this very call, so removing it takes nothing that belongs
            // to someone else.
            std::filesystem::remove_all(candidate, error);
            fail("Cannot lock the media folder " + candidate.string());
        }
        return candidate;
    }
    fail("Cannot make a media folder beside " + wanted.string());
}

} // namespace

// Removes folders left behind by chains that no longer run and returns how many. Candidates are
// collected first and then tested one by one: a folder without the lock file, or with a lock that
// someone holds, is left alone.
int removeStaleMediaFolders(std::string const& folder, std::string const& asset)
{
    // The folder is listed with the system's own calls: the standard library's directory listing ends the
    // program when it finds no memory for a name, as under a small address-space limit.
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), &::closedir);
    if (!listing)
        return 0;
    std::vector<std::string> stale;
    while (dirent const* entry = ::readdir(listing.get())) {
        std::string_view const name(entry->d_name);
        if (name == "." || name == ".." || name.compare(0, asset.size(), asset) != 0)
            continue;
        struct stat info = {};
        std::string const path = folder + "/" + std::string(name);
        // lstat does not follow links, so a symbolic link to a folder is not a candidate, and
        // nothing is deleted through it.
        if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            stale.push_back(path);
    }
    // The listing is closed before the first removal, since entries that vanish during readdir may
    // or may not still be reported.
    listing.reset();
    std::error_code error;
    int removed = 0;
    for (std::string const& path : stale) {
        std::string const lock = path + "/" + FolderLockName;
        int const fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The removal runs only once the lock is ours, and the descriptor stays open until it is
        // over, so the lock is held throughout.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && std::filesystem::remove_all(path, error) > 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

// Tells whether a chain is writing into one of the asset's folders, by trying to take each
// folder's lock. A lock obtained in the test is given up again when the descriptor is closed. A
// folder that cannot be listed yields false.
bool mediaFolderHeld(std::string const& folder, std::string const& asset)
{
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string const name = entry.path().filename().string();
        // is_directory follows links, so links have to be ruled out separately.
        if (name.compare(0, asset.size(), asset) != 0 || !entry.is_directory(error) ||
            entry.is_symlink(error))
            continue;
        // The names makeOwnFolder gives: the asset's, or the asset's with "_" and a number.
        std::string const rest = name.substr(asset.size());
        // For the asset "Clip", the names "Clip" and "Clip_12" pass, while "Clip_", "Clip2" and
        // "Clip_old" do not.
        if (!rest.empty() && (rest.size() < 2 || rest[0] != '_' ||
                              rest.find_first_not_of("0123456789", 1) != std::string::npos))
            continue;
        std::string const lock = (entry.path() / FolderLockName).string();
        int const fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Only EWOULDBLOCK means that somebody has the lock; other errors do not count as held.
        // Locks taken through separate open calls conflict even within one process, so a chain of
        // this process is seen as well.
        bool const held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        if (held)
            return true;
    }
    return false;
}

namespace ChainProcessing {

// One track's MXF file, from header to trailer. The order is open, then write for each unit, then
// finish. The destructor releases whatever was reached, so a failure halfway through open leaks
// nothing, but it writes no trailer.
struct ChainManager::Muxer
{
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    AVRational unit{1, 1}; // what one position counts, before the header chose the stream's time base
    // Counts pictures, or samples for sound. Zero at the end means that the track received
    // nothing, and processing then deletes the file.
    std::int64_t position = 0;
    bool sound = false;
    // Uncompressed pictures are coded on their way in.
    DNXEncoder* encoder = nullptr;
    bool libraryOpen = false;
    std::uint32_t codedBytes = 0;
    // The exact size an uncompressed picture must have, while codedBytes is the room for one coded
    // picture.
    std::uint64_t uncompressedBytes = 0;
    std::vector<std::uint8_t> coded;

    ~Muxer()
    {
        // The encoder goes before the library that made it is shut down, and the file is closed
        // before its context is freed, because avformat_free_context does not close it.
        if (encoder)
            DNX_DeleteEncoder(encoder);
        if (libraryOpen)
            DNX_Finalize();
        if (format && format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }

    void open(std::string const& path, TrackDescription const& track,
              MediaAssetDescription const& description)
    {
        // OP-Atom holds a single track of essence per file, hence one Muxer for each track.
        if (avformat_alloc_output_context2(&format, nullptr, "mxf_opatom", path.c_str()) < 0 || !format)
            fail("Cannot set up the MXF writer for " + path);
        stream = avformat_new_stream(format, nullptr);
        if (!stream)
            fail("Cannot set up the MXF writer for " + path);
        // "24000/1000" is 24: the writer knows rates in their lowest terms only.
        AVRational editRate{0, 1};
        av_reduce(&editRate.num, &editRate.den, description.editRateNumerator,
                  description.editRateDenominator, 1 << 30);
        AVDictionary* options = nullptr;
        if (track.kind == TrackDescription::Picture) {
            stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
            stream->codecpar->codec_id = AV_CODEC_ID_DNXHD;
            stream->codecpar->width = track.width;
            stream->codecpar->height = track.height;
            // The descriptor's sampling and reference levels: RGB 4:4:4 full range unless its samples were
            // squeezed, else video-range 4:2:2.
            stream->codecpar->format = track.rgb ? AV_PIX_FMT_GBRP10 : AV_PIX_FMT_YUV422P;
            stream->codecpar->color_range =
                track.rgb && !track.videoRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
            // The track's colour numbers are cast unchanged, so they have to be FFmpeg's own code
            // points.
            stream->codecpar->color_primaries = AVColorPrimaries(track.colorPrimaries);
            stream->codecpar->color_trc = AVColorTransferCharacteristic(track.transfer);
            if (!track.rgb)
                stream->codecpar->color_space = AVColorSpace(track.matrix);
            // The time base is the rate turned over: at 24/1 one position lasts 1/24 s, so a
            // picture advances the position by one.
            stream->time_base = av_inv_q(editRate);
            stream->avg_frame_rate = editRate;
            unit = stream->time_base;
            // Without the encoder, write passes buffers on as they are, so such a track has to
            // deliver pictures already coded.
            if (track.uncompressed)
                openEncoder(track);
        } else {
            sound = true;
            stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
            stream->codecpar->codec_id = AV_CODEC_ID_PCM_S24LE;
            stream->codecpar->sample_rate = int(track.sampleRate);
            // One channel of 24-bit samples, so a block is 3 bytes; write divides by the same 3 to
            // count samples.
            av_channel_layout_default(&stream->codecpar->ch_layout, 1);
            stream->codecpar->bits_per_coded_sample = 24;
            stream->codecpar->block_align = 3;
            stream->time_base = AVRational{1, int(track.sampleRate)};
            unit = stream->time_base;
            // A sound file also needs the picture's edit rate, because its own time base counts
            // samples. The option must be set before the header is written.
            std::string const rate = std::to_string(editRate.num) + "/" + std::to_string(editRate.den);
            if (av_opt_set(format->priv_data, "mxf_audio_edit_rate", rate.c_str(), 0) < 0)
                fail("The MXF writer takes no audio edit rate of " + rate);
        }
        if (!description.timecode.empty())
            av_dict_set(&format->metadata, "timecode", description.timecode.c_str(), 0);
        if (!description.tapeName.empty())
            av_dict_set(&stream->metadata, "reel_name", description.tapeName.c_str(), 0);
        // The header is written only when the file could be opened. It may also replace the
        // stream's time base, which is why `unit` was saved earlier and write rescales from it.
        int rc = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (rc >= 0)
            rc = avformat_write_header(format, &options);
        av_dict_free(&options);
        if (rc < 0)
            fail("Cannot start the MXF file " + path);
    }

    void openEncoder(TrackDescription const& track)
    {
        if (DNX_Initialize() != kDNXNoErr)
            fail("The DNx codec is not available");
        // Set before the encoder is created, so the destructor shuts the library down even if
        // creation fails.
        libraryOpen = true;
        DNXCompressedParams compressed;
        compressed.width = std::uint32_t(track.width);
        compressed.height = std::uint32_t(track.height);
        compressed.compressionID = 1270;
        compressed.progressive = 1;
        DNXUncompressedParams uncompressed;
        uncompressed.componentType = kDNXComponent_ARGB16;
        DNXEncodeOperationParams operation;
        if (DNX_CreateEncoder(&compressed, &uncompressed, &operation, &encoder) != kDNXNoErr)
            fail("Cannot code pictures of " + std::to_string(track.width) + " x " +
                 std::to_string(track.height));
        codedBytes = DNX_GetCompressedBufferSize(&compressed);
        // Four components of 16 bits make 8 bytes per pixel: 4096 x 2160 gives 70,778,880 bytes.
        // The factors are widened first so the product is not computed in int.
        uncompressedBytes = std::uint64_t(track.width) * std::uint64_t(track.height) * 8;
        coded.resize(codedBytes);
    }

    void write(DataIO::MPElementUnit const& element)
    {
        auto const& buffer = element.buffer();
        std::uint8_t const* bytes = buffer->data();
        std::size_t size = buffer->size();
        if (encoder) {
            std::uint32_t written = 0;
            // A buffer of the wrong size never reaches the encoder, which would otherwise read by
            // the picture's dimensions; it is reported as a parameter error.
            int const rc = size != uncompressedBytes
                               ? int(kDNXParamErr)
                               : DNX_EncodeFrame(encoder, bytes, coded.data(), std::uint32_t(size),
                                                 codedBytes, &written);
            // The caller tells a want of memory from a picture that cannot be coded.
            if (rc == kDNXOutOfMemoryErr)
                throw std::bad_alloc();
            if (rc != kDNXNoErr)
                fail("Cannot code a picture of " + std::to_string(size) + " bytes");
            bytes = coded.data();
            size = written;
        }
        AVPacket* packet = av_packet_alloc();
        if (!packet || av_new_packet(packet, int(size)) < 0) {
            av_packet_free(&packet);
            throw std::bad_alloc();
        }
        std::memcpy(packet->data, bytes, size);
        // 6000 bytes of sound are 2000 samples; a picture buffer always counts as one.
        std::int64_t const length = sound ? std::int64_t(size / 3) : 1;
        packet->stream_index = 0;
        // `position` is still the start of this unit here, so it may be advanced only after the
        // timestamp is taken.
        packet->pts = packet->dts = av_rescale_q(position, unit, stream->time_base);
        packet->duration = av_rescale_q(length, unit, stream->time_base);
        packet->flags |= AV_PKT_FLAG_KEY;
        position += length;
        int const rc = av_write_frame(format, packet);
        // av_write_frame leaves the packet with the caller, so it is freed before the result is
        // checked, as fail throws.
        av_packet_free(&packet);
        if (rc < 0)
            fail("Cannot write a sample to " + std::string(format->url), writeResult(format, rc));
    }

    void finish()
    {
        int rc = av_write_trailer(format);
        // Closing flushes the last buffered bytes, so its result counts too. When the trailer
        // fails, the file stays open, so writeResult can still read its error, and the destructor
        // closes it.
        if (rc >= 0)
            rc = avio_closep(&format->pb);
        if (rc < 0)
            fail("Cannot finish the MXF file " + std::string(format->url), writeResult(format, rc));
    }
};

ChainManager::ChainManager(Core::SharedPtr<MediaSession> session, std::wstring name)
    : m_session(std::move(session)), m_name(std::move(name))
{
}

ChainManager::~ChainManager()
{
    // Closing the descriptor gives up the folder's lock, and from then on mediaFolderHeld no
    // longer sees the folder as held by this chain.
    if (m_folderLock >= 0)
        ::close(m_folderLock);
}

void ChainManager::registerEventNotifier(IEventNotifier* notifier, std::int64_t, std::int64_t)
{
    // Only the pointer is kept, so the notifier must outlive the notifications of this chain.
    m_notifier = notifier;
}

void ChainManager::notifyState(ProcessingState::StateId state)
{
    if (m_notifier)
        m_notifier->onStateUpdate(ProcessingState(state));
}

std::string ChainManager::mediaFolder() const
{
    std::lock_guard<std::mutex> lock(m_folderMutex);
    return m_folder;
}

void ChainManager::stop()
{
    // The flag is set before the waiting loop is woken, so the loop finds it when it looks. A unit
    // already being written is completed first.
    m_stop = true;
    JobDefinition& job = m_session->job();
    if (auto const& input = job.input()) {
        {
            std::lock_guard<std::mutex> lock(input->mutex());
            for (std::size_t t = 0; t < input->trackCount(); ++t)
                input->track(t).stopLocked();
        }
        input->arrived().notify_all();
    }
}

void ChainManager::processing()
{
    JobDefinition& job = m_session->job();
    auto const input = job.input();
    auto const target = job.target();
    if (!input || !target || target->metaFile().empty())
        fail("The media job has no input or no target");
    MediaAssetDescription const& description = job.description();

    int folderLock = -1;
    std::filesystem::path const folder =
        makeOwnFolder(std::filesystem::path(narrow(target->metaFile())), folderLock);
    {
        std::lock_guard<std::mutex> lock(m_folderMutex);
        // A repeated run gives up the previous folder's lock. The new lock and path are stored
        // together under the mutex, as mediaFolder may be called from another thread.
        if (m_folderLock >= 0)
            ::close(m_folderLock);
        m_folderLock = folderLock;
        m_folder = folder.string();
    }
    // The files are named after the asset, whichever folder they went into.
    std::string const stem = std::filesystem::path(narrow(target->metaFile())).filename().string();
    // Entry t belongs to the input's track t, so the job's description must list its tracks in the
    // input's order.
    std::vector<std::unique_ptr<Muxer>> muxers;
    int sounds = 0;
    for (TrackDescription const& track : description.tracks) {
        std::string suffix = "_V01.mxf";
        if (track.kind == TrackDescription::Sound) {
            std::string const number = std::to_string(++sounds);
            // Pads to two digits: the first sound track gets "_A01.mxf", the tenth "_A10.mxf".
            suffix = "_A" + std::string(number.size() < 2 ? 1 : 0, '0') + number + ".mxf";
        }
        muxers.push_back(std::make_unique<Muxer>());
        muxers.back()->open((folder / (stem + suffix)).string(), track, description);
    }
    notifyState(ProcessingState::Running);

    std::uint64_t written = 0;
    std::unique_lock<std::mutex> lock(input->mutex());
    for (;;) {
        bool wrote = false;
        bool drained = true;
        // A pass takes at most one unit from each track, so the files grow side by side and no
        // track waits until another has ended.
        for (std::size_t t = 0; t < input->trackCount() && !m_stop; ++t) {
            DataIO::MPElementUnit unit{nullptr};
            if (input->track(t).takeLocked(unit)) {
                // Coding and writing are slow, so the mutex is released meanwhile and the input
                // can go on receiving. It is taken again before the track is asked whether it is
                // drained.
                lock.unlock();
                muxers[t]->write(unit);
                lock.lock();
                wrote = true;
                ++written;
            }
            drained = drained && input->track(t).drainedLocked();
        }
        // Checked before `drained`, which can still be true when a stop cut the pass short. The
        // files are closed without trailers, and the notifier is called with the input's mutex
        // still held, so it may not lock that mutex again.
        if (m_stop) {
            notifyState(ProcessingState::Stopped);
            return;
        }
        if (drained)
            break;
        // Waits only after a pass that found nothing. The wait releases the mutex, and the 100 ms
        // limit makes the loop look again even without a wake-up.
        if (!wrote)
            input->arrived().wait_for(lock, std::chrono::milliseconds(100));
    }
    lock.unlock();
    // Every file is finished even when one fails; a track that received nothing leaves no file.
    std::string failure;
    bool failureFull = false;
    for (auto& muxer : muxers) {
        try {
            if (muxer->position > 0) {
                muxer->finish();
                continue;
            }
            // The path is copied because the context that owns it goes with the muxer, which must
            // close the file before it is removed.
            std::string const path = muxer->format->url;
            muxer.reset();
            std::error_code error;
            std::filesystem::remove(path, error);
        } catch (Exception const& e) {
            // The first failure is the one reported, together with its own disk-full mark; later
            // ones are dropped.
            if (failure.empty()) {
                failure = e.what();
                failureFull = e.diskFull();
            }
        }
    }
    if (!failure.empty())
        throw Exception(wide(failure), failureFull);
    if (m_notifier) {
        struct Count : IProgress
        {
            // The number of units written over all tracks together, so sound buffers count as well
            // as pictures.
            std::uint64_t value;
            explicit Count(std::uint64_t v) : value(v) {}
            std::uint64_t getValue() const override { return value; }
        } const progress(written);
        m_notifier->onProgress(progress, 0);
        // The new location is announced after the files are closed and before Finished, so a
        // listener has it by the time the end is reported.
        m_notifier->onMediaAssetLocationChanged(*target);
    }
    notifyState(ProcessingState::Finished);
}

} // namespace ChainProcessing

IOFactory& IOFactory::getInstance()
{
    // Built on the first call; the language guarantees a single initialisation even when several
    // threads arrive at once.
    static IOFactory factory;
    return factory;
}

Core::SharedPtr<MediaSession> IOFactory::createMediaSession(JobDefinition& job)
{
    return std::make_shared<MediaSession>(job);
}

Core::SharedPtr<ChainProcessing::ChainManager>
IOFactory::createChainManager(Core::SharedPtr<MediaSession> session, std::wstring const& name)
{
    return std::make_shared<ChainProcessing::ChainManager>(std::move(session), name);
}

} // namespace MediaProcessor
