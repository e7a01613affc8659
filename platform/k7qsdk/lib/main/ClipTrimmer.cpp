/*
 * Copies a frame range of an open clip into a new one without decoding a picture. A trim and a
 * one-frame snapshot share one copying loop: a spec is built from the source's reader, then each
 * frame's blocks, marker flag and sound go to the writer in frame order. A trim runs that loop on
 * a thread of its own and reports through the callback, while a snapshot runs it on the caller's
 * thread. The job list is guarded by the mutex; a running trim shares only two atomic flags with
 * the other threads, one asking it to stop and one saying it has ended.
 */
#include "ClipTrimmer.h"

#include "platform/k7qsdk/writer/ClipWriter.h"

#include <sys/stat.h>
#include <unistd.h>

namespace k7qlib {

// One trim's thread and flags. It lives on the heap, so the thread's pointer to it stays good when
// the job list grows or is swapped.
struct ClipTrimmer::Job
{
    std::atomic<bool> stop{false};
    // Set as the thread's last act, after the final callback, so joining a done job waits for no
    // copying.
    std::atomic<bool> done{false};
    std::thread thread;
};

namespace {

// Follows symbolic links, so a link to a folder counts as one.
bool isDirectory(const std::string& p)
{
    struct stat st
    {
    };
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& p)
{
    struct stat st
    {
    };
    return ::stat(p.c_str(), &st) == 0;
}

// The source's base name: the first segment's file name without its _NNN.K7Q or .K7Q ending.
std::string sourceBase(const k7q::ClipReader& reader)
{
    // "/v/A001_C002_0101AB_001.K7Q" first loses its folder, then ".K7Q", then "_001", which leaves
    // "A001_C002_0101AB".
    std::string name = reader.segmentPaths().front();
    name = name.substr(name.rfind('/') + 1);
    if (name.size() > 4)
        name.resize(name.size() - 4);
    // The last four characters go only if they start with an underscore and end in a digit, so a
    // name without a segment number keeps its full base.
    if (name.size() > 4 && name[name.size() - 4] == '_' &&
        std::isdigit(static_cast<unsigned char>(name.back())))
        name.resize(name.size() - 4);
    return name;
}

// A spec that describes the source clip, its time codes starting at `first`.
k7q::ClipSpec specOf(const k7q::ClipReader& reader, unsigned long first, bool audio)
{
    k7q::ClipSpec spec;
    const k7q::ImageTrackInfo& t = reader.imageTrack(0);
    spec.width = t.width;
    spec.height = t.height;
    spec.bitDepth = t.bitDepth;
    spec.cfa = k7q::Cfa(t.cfa);
    spec.codec = k7q::Codec(t.codec);
    spec.fpsNumerator = t.fpsNumerator;
    spec.fpsDenominator = t.fpsDenominator;
    spec.timecodeRate = reader.timecodeRate();
    // A trim from frame 100 starts 100 frames into the source's time code, so each copied frame
    // keeps the time code it had.
    spec.absTimecodeStart = reader.absTimecodeStart() + int64_t(first);
    spec.edgeTimecodeStart = reader.edgeTimecodeStart() + int64_t(first);
    spec.imageTracks = reader.imageTrackCount();
    spec.audio = audio && reader.hasAudio();
    if (spec.audio)
        spec.audioTrack = reader.audioTrack();
    const k7q::MetadataSet& items = reader.clipMetadata();
    if (const k7q::MetadataItem* b = items.find(k7q::tag::BlackLevel))
        spec.blackLevel = b->asUInt();
    if (const k7q::MetadataItem* w = items.find(k7q::tag::WhiteLevel))
        spec.whiteLevel = w->asUInt();
    spec.items = items;
    // The writer derives these for the new clip.
    for (uint16_t tag : {k7q::tag::AbsTimecodeStart, k7q::tag::EdgeTimecodeStart, k7q::tag::ClipUuid})
        spec.items.remove(tag);
    const std::string base = sourceBase(reader);
    // Fixed positions: "A001_C002_0101AB" gives letter A, reel 1, position C, clip 2, month and
    // day "0101" and suffix "AB". A name of another shape leaves the spec's defaults.
    if (base.size() >= 16 && base[4] == '_' && base[9] == '_') {
        spec.cameraLetter = base[0];
        spec.reel = unsigned(std::atoi(base.substr(1, 3).c_str()));
        spec.cameraPosition = base[5];
        spec.clip = unsigned(std::atoi(base.substr(6, 3).c_str()));
        spec.monthDay = base.substr(10, 4);
        spec.suffix = base.substr(14, 2);
    }
    return spec;
}

std::vector<int32_t> audioSamples(const std::vector<uint8_t>& bytes)
{
    // 3 bytes big-endian and a zero byte per sample.
    std::vector<int32_t> out(bytes.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = bytes.data() + 4 * i;
        int32_t v = (int32_t(p[0]) << 16) | (int32_t(p[1]) << 8) | int32_t(p[2]);
        // Sign extension from 24 bits: bytes FF FF FE make 16777214, less 16777216 is -2.
        if (v & 0x800000)
            v -= 0x1000000;
        out[i] = v;
    }
    return out;
}

} // namespace

ClipTrimmer& ClipTrimmer::instance()
{
    // Never deleted, so no destructor runs at process exit, where a thread still joinable would
    // end the process with std::terminate.
    static ClipTrimmer* trimmer = new ClipTrimmer();
    return *trimmer;
}

// Expects first <= last and last within the clip, which both callers check. Once the file is
// created, each early return aborts the writer first. CreateUnknownError means the copy was called
// off, by the stop flag or by the callback.
int ClipTrimmer::copyFrames(const k7q::ClipReader& reader, const std::string& path, unsigned long first,
                            unsigned long last, bool audio, bool singleFrame, const std::atomic<bool>* stop,
                            void* privateData, K7QSDK::CreateCallback callback)
{
    // The new clip would carry what was read of the metadata as if it were whole.
    if (reader.metadataDamaged())
        return K7QSDK::CreateFailedToGetSourceFrame;
    // Nor a clip without the sound asked for as if the source had none.
    if (audio && !singleFrame && reader.soundDamaged())
        return K7QSDK::CreateFailedToGetSourceFrame;
    k7q::ClipWriter writer;
    const k7q::ClipSpec spec = specOf(reader, first, audio && !singleFrame);
    if (!writer.createFile(path, spec))
        return K7QSDK::CreateFailedToCreateDestination;
    const unsigned long total = last - first + 1;
    std::vector<uint8_t> blocks[2];
    k7q::DecodedBlockInfo info;
    std::vector<uint8_t> pcm;
    for (unsigned long f = first; f <= last; ++f) {
        // Looked at once a frame, so a stop takes effect between frames.
        if (stop && stop->load()) {
            writer.abort();
            return K7QSDK::CreateUnknownError;
        }
        std::vector<const std::vector<uint8_t>*> list;
        for (unsigned t = 0; t < spec.imageTracks; ++t) {
            // Checked as a decode checks it: a damaged block is named, never copied as if whole.
            const k7q::DecodeStatus st = reader.readFrameBlock(t, f, blocks[t], info);
            // A dropped frame is passed on as an empty block. The buffer is reused from frame to
            // frame, so without the clear it could still hold an earlier picture.
            if (st == k7q::DecodeStatus::DroppedFrame)
                blocks[t].clear();
            else if (st != k7q::DecodeStatus::Ok) {
                writer.abort();
                return K7QSDK::CreateFailedToGetSourceFrame;
            }
            list.push_back(&blocks[t]);
        }
        uint32_t flags = 0;
        for (const k7q::MarkerInfo& m : reader.markers())
            flags |= m.frame == f ? 1u : 0u;
        if (!writer.addRawFrame(list, flags)) {
            writer.abort();
            return K7QSDK::CreateFailedToWriteDestination;
        }
        if (spec.audio && f < reader.audioBlockCount()) {
            // Sized for the largest block before the read, then cut to the size the read reports,
            // so no stale bytes become samples.
            pcm.resize(reader.maxAudioBlockDataBytes());
            uint64_t size = pcm.size();
            const k7q::DecodeStatus read = reader.readAudioBlock(f, pcm.data(), size);
            if (read == k7q::DecodeStatus::Ok) {
                pcm.resize(size);
                const std::vector<int32_t> samples = audioSamples(pcm);
                // Samples are interleaved: 2002 samples on 2 channels are 1001 audio frames. The
                // floor of 1 avoids a division by zero.
                const uint32_t frames =
                    uint32_t(samples.size() / std::max<unsigned>(1, spec.audioTrack.channels));
                if (!writer.addAudio(samples.data(), frames)) {
                    writer.abort();
                    return K7QSDK::CreateFailedToWriteDestination;
                }
            } else if (read == k7q::DecodeStatus::DroppedFrame && !writer.addDroppedAudio()) {
                // Left out, the frames after it would play a frame early in the trimmed clip.
                writer.abort();
                return K7QSDK::CreateFailedToWriteDestination;
            }
        }
        // Called once the frame's picture and sound are written. For frames 10 to 19 it counts
        // from 1 of 10 to 10 of 10, and a false return cancels the copy.
        if (callback && !callback(K7QSDK::CreateFrameAdded, privateData, f - first + 1, total)) {
            writer.abort();
            return K7QSDK::CreateUnknownError;
        }
    }
    if (writer.finish().empty())
        return K7QSDK::CreateFailedToWriteDestination;
    return K7QSDK::CreateDone;
}

int ClipTrimmer::startTrim(const ClipHandle& source, const char* folder, unsigned long first,
                           unsigned long last, bool audio, void* privateData, K7QSDK::CreateCallback callback)
{
    auto reader = source.readerRef();
    if (!reader)
        return K7QSDK::CreateInvalidSourceClip;
    if (!folder || !isDirectory(folder))
        return K7QSDK::CreateInvalidPath;
    // Frames count from 0 and `last` is included: a clip of 100 frames takes at most 99.
    if (first > last || last >= reader->frameCount())
        return K7QSDK::CreateRequestOutOfRange;
    const std::string path = std::string(folder) + "/" + sourceBase(*reader) + "_001.K7Q";
    if (exists(path))
        return K7QSDK::CreateFailedToCreateDestination;
    std::lock_guard lock(mutex_);
    // Finished trims leave the list here, so it does not grow with every trim.
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
    auto job = std::make_unique<Job>();
    Job* j = job.get();
    // Captures by value: the shared reader stays alive until the copy ends, even if the handle
    // lets go of it. The private data must outlive the last callback.
    j->thread = std::thread([=] {
        const int st = copyFrames(*reader, path, first, last, audio, false, &j->stop, privateData, callback);
        // A called-off trim gets no final callback. Otherwise ten frames end with 10 of 10 on
        // success and 0 of 10 on failure.
        if (callback && st != K7QSDK::CreateUnknownError)
            callback(K7QSDK::CreateStatus(st), privateData, st == K7QSDK::CreateDone ? last - first + 1 : 0,
                     last - first + 1);
        j->done = true;
    });
    jobs_.push_back(std::move(job));
    return K7QSDK::CreateStarted;
}

int ClipTrimmer::snapshot(const ClipHandle& source, const char* path, unsigned long frame)
{
    auto reader = source.readerRef();
    if (!reader)
        return K7QSDK::CreateInvalidSourceClip;
    if (!path || !*path)
        return K7QSDK::CreateInvalidPath;
    if (frame >= reader->frameCount())
        return K7QSDK::CreateRequestOutOfRange;
    if (exists(path))
        return K7QSDK::CreateFailedToCreateDestination;
    // No stop flag and no job entry, so stopAll neither interrupts nor waits for a snapshot.
    return copyFrames(*reader, path, frame, frame, false, true, nullptr, nullptr, nullptr);
}

void ClipTrimmer::stopAll()
{
    std::vector<std::unique_ptr<Job>> jobs;
    {
        // The list is taken out under the lock but joined without it; a trim whose callback calls
        // startTrim would otherwise wait for the mutex while this waits for the trim.
        std::lock_guard lock(mutex_);
        jobs.swap(jobs_);
    }
    // All are told to stop before the first join, so they wind down side by side.
    for (auto& j : jobs)
        j->stop = true;
    for (auto& j : jobs)
        j->thread.join();
}

} // namespace k7qlib
