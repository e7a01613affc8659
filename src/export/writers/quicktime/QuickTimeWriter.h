// Writes one QuickTime movie from frames already encoded, with optional 32-bit big-endian PCM sound and a
// timecode track. Samples stream into the media data as they come; the movie atom follows at close. The
// file is written under a temporary name and renamed into place only by a close in which every write held.
#pragma once

#include "export/writers/quicktime/QuickTimeSampleDescription.h"
#include "look/OutputTransformSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AtomicSaveFile;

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
    struct Track
    {
        std::uint32_t id = 0;
        std::uint32_t trackDuration = 0;
        std::uint32_t mediaDuration = 0;
        std::uint32_t editDuration = 0;
        std::uint32_t mediaTimeScale = 0;
        std::vector<std::uint32_t> stts; // count, duration pairs
        std::vector<std::uint32_t> stsc; // first chunk, samples, description triples
        std::uint32_t lastSamplesPerChunk = 0;
        std::uint32_t constantSize = 0;
        std::uint32_t sampleCount = 0;
        std::vector<std::uint32_t> sizes;
        std::vector<std::uint64_t> offsets;
        void addTimeToSample(std::uint32_t count, std::uint32_t duration);
        void addChunk(std::uint64_t offset, std::uint32_t samples);
        void addSamples(std::uint32_t value);
    };

    int enqueueFrame(VideoFrame frame);
    int writeQueuedVideoChunk();
    int writeTimecodeSample();
    bool writeBytes(void const* data, std::uint64_t n);
    std::vector<std::uint8_t> composeMovie() const;
    void composeTrack(class QuickTimeQuark& out, Track const& track, int kind) const;

    proxy_rec_info_t m_info;
    std::unique_ptr<AtomicSaveFile> m_file;
    bool m_failed = false;
    std::uint32_t m_creationTime = 0;
    std::uint64_t m_filePosition = 0;
    std::uint32_t m_fileTypeSize = 0;
    std::uint64_t m_mediaDataSize = 0;
    std::uint32_t m_movieDuration = 0;
    Track m_timecode;
    Track m_video;
    std::unique_ptr<Track> m_sound;
    std::vector<VideoFrame> m_queue;
    std::uint32_t m_queuedBytes = 0;
};
