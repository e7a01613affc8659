// What one media job writes, read from its media asset description: a picture track (DNx by VC-3 ID, or
// uncompressed 16-bit A R G B, which is coded here as DNxHR 444) and mono sound tracks, with their edit rate, start time code and tape name; samples reach the tracks
// through the push input.
#pragma once

#include "platform/avid/MediaProcessor.h"

namespace MediaProcessor {

struct TrackDescription
{
    enum Kind
    {
        Picture,
        Sound
    };
    Kind kind = Picture;
    std::uint32_t compressionID = 0; // picture: the VC-3 ID
    bool uncompressed = false;       // picture: A R G B samples to be coded by the chain
    bool rgb = false;                // picture: RGB rather than video-range Y'CbCr
    bool videoRange = false;         // picture: RGB samples from 64 to 940 rather than full range
    int width = 0;
    int height = 0;
    // picture: the colour tags' code points (primaries, transfer, Y'CbCr matrix); 2 is unspecified
    int colorPrimaries = 2;
    int transfer = 2;
    int matrix = 2;
    std::uint32_t sampleRate = 0; // sound
    int quantizationBits = 0;
};

struct MediaAssetDescription
{
    int editRateNumerator = 0;
    int editRateDenominator = 0;
    std::string timecode;
    std::string tapeName;
    std::vector<TrackDescription> tracks; // the picture first
};

// Throws `Exception` for a description that does not read or names what cannot be written.
MediaAssetDescription parseMediaAssetDescription(char const* bytes, std::size_t length);

// One track's samples on their way to the chain, in the order they were written.
class PushTrack
{
public:
    PushTrack(std::shared_ptr<std::mutex> mutex, std::shared_ptr<std::condition_variable> arrived);
    // Throws once the track has ended or the chain stopped.
    void writeSample(DataIO::MPElementUnit const& unit);
    void end();

    // The chain's side, under the shared mutex.
    bool takeLocked(DataIO::MPElementUnit& unit);
    bool endedLocked() const { return m_ended; }
    bool drainedLocked() const { return m_ended && m_units.empty(); }
    void stopLocked() { m_stopped = true; }

private:
    std::shared_ptr<std::mutex> m_mutex;
    std::shared_ptr<std::condition_variable> m_arrived;
    std::deque<DataIO::MPElementUnit> m_units;
    bool m_ended = false;
    bool m_stopped = false;
};

class SampleBasedPushInput
{
public:
    explicit SampleBasedPushInput(std::size_t tracks);
    // Throws for an index beyond the tracks.
    PushTrack& track(std::size_t index);
    std::size_t trackCount() const { return m_tracks.size(); }
    std::mutex& mutex() { return *m_mutex; }
    std::condition_variable& arrived() { return *m_arrived; }

private:
    std::shared_ptr<std::mutex> m_mutex;
    std::shared_ptr<std::condition_variable> m_arrived;
    std::vector<std::unique_ptr<PushTrack>> m_tracks;
};

class JobDefinition
{
public:
    std::shared_ptr<SampleBasedPushInput> setupSampleBasedPushInput(char const* bytes, std::size_t length);
    std::shared_ptr<FileBasedAsset> setupFileBasedTarget(UserProductInfo const& product);

    MediaAssetDescription const& description() const { return m_description; }
    std::shared_ptr<SampleBasedPushInput> const& input() const { return m_input; }
    std::shared_ptr<FileBasedAsset> const& target() const { return m_target; }
    std::wstring const& productName() const { return m_productName; }

private:
    MediaAssetDescription m_description;
    std::shared_ptr<SampleBasedPushInput> m_input;
    std::shared_ptr<FileBasedAsset> m_target;
    std::wstring m_productName;
};

} // namespace MediaProcessor
