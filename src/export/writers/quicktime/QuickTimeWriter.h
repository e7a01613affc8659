// Writes one QuickTime movie from frames already encoded, with optional 32-bit big-endian PCM sound and a
// timecode track. Samples stream into the media data as they come; the movie atom follows at close. The
// file is written under a temporary name and renamed into place only by a close in which every write held.
#pragma once

#include "export/writers/quicktime/QuickTimeMedia.h"
#include "look/OutputTransformSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AtomicSaveFile;
class QuickTimeMovie;
class QuickTimeMovieHeader;
class QuickTimeTrack;

struct proxy_rec_info_t
{
    std::string outputPath;
    std::uint32_t timeScale = 24000;
    std::uint32_t frameDuration = 1001;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t depth = 12;
    std::int32_t videoFormat = 4;
    std::uint32_t soundChannels = 0;
    std::uint32_t sampleRate = 48000;
    bool forceMono = false;
    std::uint8_t startTimecode[4] = {0, 0, 0, 0};
    OutputTransformSettings::OtsColorSpace colorSpace = 1;
    OutputTransformSettings::OtsGamma gamma = 1005;
    // The movie's name is claimed when the file is made: initialize fails, nameTaken() true, when another
    // writer holds it.
    bool claimName = false;
};

class QuickTimeWriter
{
public:
    static constexpr std::uint32_t kMaxChunkSize = 0x400000;

    QuickTimeWriter();
    ~QuickTimeWriter();
    QuickTimeWriter(QuickTimeWriter const&) = delete;
    QuickTimeWriter& operator=(QuickTimeWriter const&) = delete;

    int initialize(proxy_rec_info_t const& info);
    // `buffer` starts with a 32-bit length in host order, then the frame's `size` bytes.
    int addVideoFrame(std::shared_ptr<void const> buffer, std::uint32_t size);
    int addAudioSamples(void const* bytes, std::uint32_t byteCount, std::uint32_t sampleCount);
    // 0 only when the whole movie was written and renamed into place.
    int close();
    // After a close or commitAs that found the name taken: the whole movie under another name, 0 once it
    // has it.
    int commitAs(std::string const& path);
    // Whether a failed write or close ran out of disk space.
    bool diskFull() const { return m_diskFull; }
    // Whether initialize, close or commitAs found the claimed name taken.
    bool nameTaken() const { return m_nameTaken; }

    qt_format_descriptor_t const* getFormatDescriptor() const;
    static std::uint32_t getTime();
    static double internal_round(double x);

private:
    struct VideoFrame
    {
        std::shared_ptr<void const> buffer;
        std::uint8_t const* bytes;
        std::uint32_t size;
    };

    // A track of the kind with its size, media header and handler; null on a failure.
    QuickTimeTrack* startTrack(qt_media_type_t type, std::uint32_t timeScale, char const* subType,
                               char const* handlerName);
    int addTimecodeTrack();
    int addVideoTrack();
    int addAudioTrack(std::uint32_t channels, double sampleRate);
    int enqueueFrame(VideoFrame frame);
    int writeQueuedVideoChunk();
    int writeTimecodeSample();
    bool writeBytes(void const* data, std::uint64_t n);
    void noteFullDisk();
    // Adds a chunk of `samples` at the file position to the track's tables; false, logged, on a failure.
    bool addChunk(QuickTimeTrack& track, std::uint32_t chunk, std::uint32_t samples);

    proxy_rec_info_t m_info;
    std::unique_ptr<AtomicSaveFile> m_file;
    bool m_failed = false;
    bool m_diskFull = false;
    bool m_nameTaken = false;
    std::unique_ptr<QuickTimeMovie> m_movie;
    QuickTimeMovieHeader* m_header = nullptr;
    QuickTimeTrack* m_timecodeTrack = nullptr;
    QuickTimeTrack* m_videoTrack = nullptr;
    QuickTimeTrack* m_soundTrack = nullptr;
    std::uint32_t m_creationTime = 0;
    std::uint64_t m_filePosition = 0;
    std::uint32_t m_fileTypeSize = 0;
    std::uint64_t m_mediaDataSize = 0;
    std::uint32_t m_videoChunks = 0;
    std::uint32_t m_videoFrames = 0;
    std::uint32_t m_soundChunks = 0;
    std::vector<VideoFrame> m_queue;
    std::uint32_t m_queuedBytes = 0;
};
