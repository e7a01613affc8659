#pragma once

#include "clip/ClipZarnInfo.h"
#include "clip/kinds/ClipBase.h"

#include <QReadWriteLock>
#include <QSize>

#include <boost/weak_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <string>

class BoostConnectionList;

namespace TOVA {

class TovaZarnImage;

// The clip of a WAV (or broadcast WAV) or MP3 file. It has no pictures: its length in frames follows from
// the samples at the video frame rate it is made with, the viewer shows one stock picture for every frame
// and exports get black frames. The audio data, its properties and time codes belong to the audio object
// it owns.
class AudioClip : public ClipBase
{
public:
    AudioClip(QString const& path, unsigned long numerator = 24000, unsigned long denominator = 1001,
              QList<boost::shared_ptr<K7QMarker>>* markers = nullptr);
    ~AudioClip() override;

    // Ends with "WAV" or "mp3" in any case; no dot needed.
    static bool isAudioPath(QString const& path);
    // The picture every audio clip shows: 8-bit BGR (type 9), three bytes a pixel, rows packed.
    static void setDisplayImage(boost::shared_ptr<TovaZarnImage> image);
    static boost::shared_ptr<TovaZarnImage> displayImage();

    int getClipType() const override { return 4; }
    bool isExternalAudio() const;
    boost::shared_ptr<Clip> copy(bool autoSave, bool keepId) override;
    // From another audio clip only: pixel type, frame size, frame rate, user metadata, in and out points,
    // its markers appended, a copy of its audio. The channel mask stays.
    void copyMetadata(boost::shared_ptr<Clip> other) override;

    bool loadVmk() override;
    bool loadVmk(QString const& path) override;
    bool loadVmk(QByteArray const& data) override;
    bool saveToVmk() override;
    bool saveToVmk(QString const& path) override;
    bool saveToVmk(QByteArray& data) override;
    QString getVmkErrorMessage() const override { return m_vmkErrorMessage; }

    QString name() const override;
    void setName(QString const& name) override { m_name = name; }
    QString base_name() const override;

    // A viewer's per-channel copy of a clip hands its markers, in and out points and their signals to that
    // clip, so that what the user sets in the viewer is the clip's own and is saved with it. The copy keeps
    // the clip alive: one opened from the file browser has no other holder while the viewer shows it.
    void setEditOwner(boost::shared_ptr<Clip> const& owner);
    boost::shared_ptr<Clip> editOwner() const { return m_editOwner; }
    // The clip whose markers `clip` shows: its edit owner for such a copy, else the clip itself.
    static Clip const* markerOwner(boost::shared_ptr<Clip> const& clip);

    void addMarker(boost::shared_ptr<K7QMarker> const& marker) override;
    void removeMarker(boost::shared_ptr<K7QMarker> const& marker) override;
    void removeAllMarkers() override;
    QList<boost::shared_ptr<K7QMarker>> getMarkers() const override;
    QList<boost::shared_ptr<Clip>> getMarkedFramesAsClips() override;
    ClipZarnInfo* getZarnInfo() override { return &m_zarnInfo; }
    ClipZarnInfo const* getZarnInfo() const override { return &m_zarnInfo; }

    long getIn() const override;
    long getOut() const override;
    void setIn(unsigned long frame) override;
    void setOut(unsigned long frame) override;
    void setInAndOut(long in, long out) override;
    // The points a project or sidecar saved, kept as they are where the file is shorter now (re-delivered,
    // half copied) as they are while it is away, so that a save writes the edit as it was made; the part
    // the file lacks plays silence. Later edits may reach as far as this range or the file, the longer.
    void setSavedInAndOut(long in, long out) override;
    void boundsCheckInOutPoints();

    QSize frame_size(Mode) const override { return m_frameSize; }
    QSize source_size() const override { return m_frameSize; }
    long frame_count() const override;
    framerate_t frame_rate() const override { return m_frameRate; }
    framerate_t frame_rate_ex() const override { return m_frameRate; }
    framerate_t timecode_frame_rate() const override { return m_frameRate; }
    unsigned long audio_channel_count() const override;
    unsigned long audio_channel_mask() const override { return m_channelMask; }
    virtual void set_audio_channel_mask(unsigned long mask);
    unsigned long audio_sample_rate() const override;
    unsigned long audio_sample_size() const override;
    unsigned long long audio_sample_count() const override;
    void setCustomSize(QSize const& size) override { m_frameSize = size; }
    void setPixelType(ZarnImage::PixelType type) override { m_pixelType = type; }

    bool getPreferredTimeCode(TimeCode& timeCode, long frame) const override;
    bool getAbsoluteTimeCode(TimeCode& timeCode, long frame) const override;
    bool getEdgeTimeCode(TimeCode& timeCode, long frame) const override;

    boost::shared_ptr<ClipMetadataStore> getMetadata() const override { return m_metadata; }
    boost::shared_ptr<ClipBaseAudio> getBaseAudio() const override { return m_audio; }

    Frame getFittedFrame(CLIP::frame_t const& request) override;
    FrameList getFrameList(CLIP::frame_t const& request) override;
    virtual Frame getFrame(CLIP::frame_t const& request);
    // Exports get black frames of the size; other requests the display picture (black without one).
    Frame getFrame(CLIP::frame_t const& request, int width, int height, ZarnImage::PixelType type);
    Frame makeBlackFrame(CLIP::frame_t const& request, int width, int height, ZarnImage::PixelType type,
                         bool exportImage);
    // Viewer requests: the display picture at its own size (the static source cannot deliver more
    // pixels than it has), or black when there is none. Exports: black at the largest output asked for.
    boost::shared_ptr<ZarnImageProcessing::GraphNode>
    createDecodeGraph(Context* context, FrameContext const& request, std::string& key, unsigned long& width,
                      unsigned long& height) override;
    // "BC<width>:<height>" for black frames, "SI<width>:<height>" for the display picture.
    std::string getKey(bool black, unsigned long width, unsigned long height) const;
    using Clip::getKey;

protected:
    bool hasSidecar() const override { return true; }

private:
    // The last frame (frame count - 1).
    unsigned long lastFrame() const;
    // The last frame an edit point may name: the last frame or the saved range's, unbounded while the file
    // is not there.
    unsigned long editLimit() const;
    void boundsCheckInOutPointsInternal();
    void setAudio(boost::shared_ptr<ClipBaseAudio> const& audio);
    void fillMetadata();
    // The time code of sound whose file is not there, from the start it was given; false without one.
    bool offlineTimeCode(TimeCode& timeCode, long frame, bool absolute) const;
    float rate() const { return float(m_frameRate.fps); }

    QSize m_frameSize;
    ZarnImage::PixelType m_pixelType;
    boost::shared_ptr<ClipBaseAudio> m_audio;
    std::uint64_t m_in = 0;
    std::uint64_t m_out = 0;
    // The last frame of a saved range past the file's end; 0 for none.
    std::atomic<std::uint64_t> m_savedLast{0};
    QString m_name;
    mutable QReadWriteLock m_inOutLock;
    boost::shared_ptr<BoostConnectionList> m_connections;
    QString m_vmkErrorMessage;
    framerate_t m_frameRate;
    boost::shared_ptr<ClipMetadataStore> m_metadata;
    std::uint64_t m_channelMask = 0xFFFFFFFF;
    QList<boost::shared_ptr<K7QMarker>> m_markers;
    ClipZarnInfo m_zarnInfo;
    boost::shared_ptr<Clip> m_editOwner;
    boost::shared_ptr<BoostConnectionList> m_ownerConnections;
};

} // namespace TOVA
