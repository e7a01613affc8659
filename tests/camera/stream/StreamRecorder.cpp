/*
 * Records clips without a network: encoder packets go through StreamDispatch, which picks the sink
 * call by the tags in the payload, into a K7QFile whose jobs a one-worker queue writes to disk.
 * StreamRecorder owns the parts and sets the order of calls: start, feed as often as needed, then
 * finish, which returns the clip folder. clipStream and streamAudio compute the input from the
 * frame number alone, so expectClipFrames can compute the same mosaics again and compare them with
 * what is read back from the folder. StreamLog keeps the log lines behind a mutex, so they can be
 * searched while other threads write them.
 */
#include "camera/stream/StreamRecorder.h"

#include "k7q/ByteOrder.h"
#include "k7q/ClipReader.h"
#include "platform/k7qsdk/writer/Synth.h"
#include "support/K7QFixture.h"
#include "support/SigningKey.h"

#include <boost/bind/bind.hpp>
#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace pellix::test {

using K7QStreamServer::K7QSink;

void StreamLog::log(int level, char const* line, char const*)
{
    std::lock_guard<std::mutex> lock(mutex);
    lines.emplace_back(level, line);
}

bool StreamLog::has(int level, const std::string& text) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return std::any_of(lines.begin(), lines.end(), [&](const auto& l) {
        // The level must be equal, not merely as severe, while the text may sit anywhere in the
        // line.
        return l.first == level && l.second.find(text) != std::string::npos;
    });
}

int StreamLog::count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(mutex);
    // Counts matching lines at any level; a line that holds the text twice counts once.
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const auto& l) { return l.second.find(text) != std::string::npos; }));
}

CapturedStreamLog::CapturedStreamLog() : sink(new StreamLog)
{
    Logger::Instance().addSink(sink);
}

CapturedStreamLog::~CapturedStreamLog()
{
    // Takes every sink off the process-wide logger, so captures do not nest: the end of an inner
    // one would also stop the outer one.
    Logger::Instance().removeAllSinks();
}

K7QSink::Status StreamDispatch::packet(K7QSink& sink, const k7q::StreamEncoder::Packet& p)
{
    // Packets of another size carry no block for the sink and are passed over as Ok.
    if (p.size() != k7q::StreamEncoder::kPacketSize)
        return K7QSink::Ok;
    // A copy, as the server's receive buffer: the sink may rewrite what it is given.
    std::copy(p.begin() + 12, p.end(), copy.begin());
    char* payload = reinterpret_cast<char*>(copy.data());
    const unsigned long n = k7q::StreamEncoder::kPayloadSize;
    // The tag sits behind the block's 4-byte size word. The ZS tags below are matched without the
    // Z2 mark, the other kinds only with it.
    const auto tag = [&](const char* t, size_t len) { return std::memcmp(payload + 4, t, len) == 0; };
    const bool z2 = payload[10] == 'Z' && payload[11] == '2';
    if (tag("ZSIH", 4))
        return sink.addStreamingImageHeader(payload, n);
    if (tag("ZSIF", 4))
        return sink.addStreamingImageFooter(payload, n);
    if (tag("ZSEF", 4))
        return K7QSink::Ok;
    if (tag("ZSRF", 4)) {
        collectingRts = false;
        return K7QSink::Ok;
    }
    if (z2 && tag("ZRN2", 4))
        return sink.addFileHeader(payload, n);
    if (z2 && tag("ZNP1", 4)) {
        collectingRts = true;
        // The top bit of the size word is not part of the size: 0x80001000 gives 0x1000, which is
        // 4096 bytes, before the padding.
        rts.create(k7q::pad4k(k7q::readBe32(copy.data()) & 0x7FFFFFFFu));
        rts.addData(copy.data(), n);
        return K7QSink::Ok;
    }
    if (z2 && tag("ZNI", 3))
        return sink.addImageHeader(payload, n);
    if (z2 && tag("ZNA", 3))
        return sink.addAudioHeader(payload, n);
    if (z2 && tag("ZNX", 3))
        return sink.addAuxHeader(payload, n);
    if (z2 && tag("ZRO", 3))
        return sink.addFileFooter(payload, n);
    // Follow-on packets of an RTS block have no tag of their own, so this flag sends them to the
    // RTS data until ZSRF arrives. It is asked after the tags, so a header that comes in between
    // still reaches the sink.
    if (collectingRts) {
        rts.addData(copy.data(), n);
        return K7QSink::Ok;
    }
    return sink.addData(payload, n);
}

K7QSink::Status StreamDispatch::packets(K7QSink& sink, const std::vector<k7q::StreamEncoder::Packet>& ps)
{
    K7QSink::Status first = K7QSink::Ok;
    for (const auto& p : ps) {
        const K7QSink::Status s = packet(sink, p);
        // Feeding goes on after a failure, and the first status that is not Ok is kept: Ok, A, Ok,
        // B returns A.
        if (first == K7QSink::Ok)
            first = s;
    }
    return first;
}

StreamRecorder::StreamRecorder(unsigned long poolCap, std::string folder)
    : output(folder.empty() ? temp.path() + "/out" : std::move(folder)), pool(poolCap),
      queue(
          [this](const boost::shared_ptr<K7QStreamServer::K7QFileWriteJob>& job, int worker) {
              // No job is written while the flag is set, so clear it before finish() or the
              // destructor, which wait for the writes.
              while (holdWrites)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              K7QStreamServer::writeK7QDataToFile(job, worker);
          },
          [] {}, 1, "K7QFileWriterThread"),
      rts(&pool), dispatch(rts)
{
    provider.setOutputPath(output);
    // Started in the body, once all members exist, because the worker's job function reaches into
    // this object.
    queue.start();
}

StreamRecorder::~StreamRecorder()
{
    // The writer was given the queue by reference, so it goes before the queue is ended.
    file.reset();
    queue.endAndWait();
}

K7QStreamServer::K7QFile& StreamRecorder::start()
{
    // The new writer is built before the assignment destroys an earlier one. Aborts are not
    // cleared here, so they add up over several clips.
    file = std::make_unique<K7QStreamServer::K7QFile>(&pool, output, provider, queue, recordedClips, uuids,
                                                      &rts, luts);
    file->setAbortCallback([this](K7QSink::Status s) {
        std::lock_guard<std::mutex> lock(abortMutex);
        abortStatuses.push_back(s);
    });
    return *file;
}

K7QSink::Status StreamRecorder::feed(const std::vector<k7q::StreamEncoder::Packet>& ps)
{
    // Needs a writer: call it after start() and before finish(), which resets the pointer.
    return dispatch.packets(*file, ps);
}

std::string StreamRecorder::finish()
{
    // A longer list afterwards means that this call closed a clip. Without a writer, or when none
    // was reported, the result is empty.
    const size_t before = recordedClips.size();
    if (file) {
        file->addFileFooter(nullptr, 0);
        file->waitUntilFinished();
        file.reset();
    }
    return recordedClips.size() > before ? recordedClips.back() : std::string();
}

std::vector<K7QSink::Status> StreamRecorder::aborts() const
{
    std::lock_guard<std::mutex> lock(abortMutex);
    return abortStatuses;
}

k7q::ClipSpec specNamedLike(k7q::ClipSpec spec, const std::string& basename)
{
    // LRRR_PCCC_MMDDXY
    spec.cameraLetter = basename[0];
    spec.reel = unsigned(std::stoul(basename.substr(1, 3)));
    spec.cameraPosition = basename[5];
    spec.clip = unsigned(std::stoul(basename.substr(6, 3)));
    spec.monthDay = basename.substr(10, 4);
    spec.suffix = basename.substr(14, 2);
    return spec;
}

std::vector<k7q::StreamEncoder::Packet> clipStream(k7q::StreamEncoder& encoder, const k7q::ClipSpec& spec,
                                                   uint64_t frames, bool headerPerFrame,
                                                   const std::vector<uint64_t>& markers)
{
    std::vector<k7q::StreamEncoder::Packet> out;
    auto add = [&out](std::vector<k7q::StreamEncoder::Packet> ps) {
        std::move(ps.begin(), ps.end(), std::back_inserter(out));
    };
    add(encoder.cameraFile());
    for (uint64_t f = 0; f < frames; ++f) {
        // Frame 0 already has the header added above, so 3 frames give 3 headers, not 4.
        if (headerPerFrame && f > 0)
            add(encoder.cameraFile());
        // The frame holds bare pointers into these vectors, so they must live until encoder.frame
        // has run. There is room for two image tracks.
        std::vector<uint16_t> mosaics[2];
        k7q::Frame frame;
        for (unsigned t = 0; t < spec.imageTracks; ++t) {
            mosaics[t] = fixtureMosaic(spec, t, f);
            frame.mosaic[t] = mosaics[t].data();
        }
        frame.flags = std::find(markers.begin(), markers.end(), f) != markers.end() ? 1 : 0;
        const std::vector<int32_t> audio = streamAudio(spec, f);
        const uint32_t samples = spec.audio ? spec.audioSamplesForFrame(f) : 0;
        add(encoder.frame(frame, false, false, spec.audio ? audio.data() : nullptr, samples));
    }
    return out;
}

std::vector<int32_t> streamAudio(const k7q::ClipSpec& spec, uint64_t f)
{
    std::vector<int32_t> audio;
    if (!spec.audio)
        return audio;
    audio.resize(size_t(spec.audioSamplesForFrame(f)) * spec.audioTrack.channels);
    // Values run from -8000000 to 7999999, which fits 24 signed bits. Frame 1 starts at 7919 -
    // 8000000 = -7992081.
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = int32_t((f * 7919 + i * 104729) % 16000000) - 8000000;
    return audio;
}

std::vector<uint8_t> fileBytes(const std::string& path)
{
    const std::string bytes = readFile(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void expectClipFrames(const std::string& clipFolder, const k7q::ClipSpec& spec, uint64_t frames,
                      uint64_t first)
{
    std::string segment;
    for (const auto& e : boost::filesystem::directory_iterator(clipFolder))
        if (e.path().extension() == ".K7Q")
            segment = e.path().string();
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
    // failure.
    ASSERT_FALSE(segment.empty()) << clipFolder;
    k7q::ClipReader reader;
    ASSERT_EQ(reader.open(segment), k7q::LoadStatus::Ok);
    ASSERT_EQ(reader.frameCount(), frames);
    std::vector<uint16_t> mosaic(size_t(spec.width) * spec.height);
    for (uint64_t f = 0; f < frames; ++f) {
        ASSERT_EQ(reader.readMosaic(0, f, mosaic.data(), mosaic.size()), k7q::DecodeStatus::Ok);
        // Only image track 0 is compared. With first = 2, the clip's frame 0 must equal fixture
        // frame 2.
        EXPECT_EQ(mosaic, fixtureMosaic(spec, 0, first + f)) << "frame " << f;
    }
}

} // namespace pellix::test
