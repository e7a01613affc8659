#pragma once

#include "clip/kinds/StillSequenceCmd.h"
#include "decode/sdk/k7qsdk_abi.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

class ClipFramingSettings;
class ClipLookSettings;
class K7QMarker;

// One masked sensor location of a clip.
struct VmkPixelMask
{
    bool enabled = true;
    std::int32_t type = 1;
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(VmkPixelMask const& other) const
    {
        return enabled == other.enabled && type == other.type && x == other.x && y == other.y;
    }
};

// A user-metadata entry: its text and the type text it was stored with.
struct VmkUserInfoValue
{
    QString value;
    QString type;
};

// What the camera says about the clip that fills empty user-metadata fields after a load.
struct VmkCameraInfo
{
    QHash<QString, QString> items; // user-metadata key to the camera's text
    QString clipId;                // the fallback of "take"
};

// How the two exposures of an HDR clip are paired with sub-clip tracks.
struct VmkHdrPairing
{
    int subClipTrackCount = 0;
    int subClipTrackIndex = 0;
    bool inverseSubClipTracks = false;
    int subClipTrackIndexOffset = 0;
};

// A still of the clip's still store as the writer embeds it: its id and its own complete sidecar.
struct VmkStill
{
    QString id;
    QByteArray sidecar;
};

// An external audio file paired with a clip.
struct VmkAudioClip
{
    QString id;
    QString file;
    std::int32_t slatePosition = 0;
    std::int32_t offset = 0;
    std::int32_t tcFrequencyOverride = 0;
};

// The records of a clip that its sidecar reads and writes. Each clip kind implements it; the sidecar
// reader and writer see nothing else of the clip.
class VmkClip
{
public:
    enum ClipType : int
    {
        AudioClip = 4,
        StillClip = 13,
    };

    virtual ~VmkClip() = default;

    virtual int getClipType() const = 0;
    // A raw camera clip (its looks carry the HDR pairing and its edit the colour match).
    virtual bool isRawClip() const { return false; }
    // The clip's media file.
    virtual QString path() const = 0;
    // The sidecar files to try when loading, in order, and the one a save writes.
    virtual QStringList getVmkPaths() const = 0;
    virtual QString getVmkPath() const = 0;
    // Emitted once after a successful load of the clip's sidecar files.
    virtual void notifyChanged() {}
    virtual long getIn() const { return 0; }
    virtual long getOut() const { return 0; }
    virtual void setInAndOut(long in, long out)
    {
        (void)in;
        (void)out;
    }
    // Reads a legacy property-list look sidecar into the settings and the in and out frames; false (with
    // its own log line) when the file cannot be read. The raw clip kind brings the reader.
    virtual bool readTlqFile(QString const& path, K7QSDK::ImageProcessingSettings& settings,
                             unsigned long& in, unsigned long& out)
    {
        (void)path;
        (void)settings;
        (void)in;
        (void)out;
        return false;
    }

    // Looks.
    virtual QList<boost::shared_ptr<ClipLookSettings>> getLooks() const = 0;
    virtual void setLooks(QList<boost::shared_ptr<ClipLookSettings>> const& looks) = 0;
    virtual boost::shared_ptr<ClipLookSettings> getLookSettings() const = 0;
    virtual void setActiveLook(boost::shared_ptr<ClipLookSettings> const& look) = 0;
    virtual boost::shared_ptr<ClipLookSettings> getLookById(QString const& id) const = 0;
    // A new look of the clip's kind, not yet in its list.
    virtual boost::shared_ptr<ClipLookSettings> addNewLook(bool activate) = 0;
    // Loads a creative LUT for the active look; the handle is the active look's CreativeLUT afterwards.
    virtual void loadCreativeLut(QString const& path) { (void)path; }

    // Framing of the clip's edit, and the source size a centred crop is computed from.
    virtual boost::shared_ptr<ClipFramingSettings> getFramingSettings() const = 0;

    // Pixel masks; the camera the masks were made for (raw clips with an open SDK clip).
    virtual QList<VmkPixelMask> getPixelMasks() const = 0;
    virtual void addPixelMask(VmkPixelMask const& mask) = 0;
    struct MaskCamera
    {
        bool known = false;
        int width = 0;
        int height = 0;
        int sensorVersion = 0;
        bool hasFirmware = false;
        int firmware = 0;
    };
    virtual MaskCamera getMaskCamera() const { return {}; }
    // The camera a sidecar names for its masks; a raw clip whose file is away keeps it for its next save.
    virtual void holdMaskCamera(MaskCamera const& camera) { (void)camera; }

    // Colour match of a stereo pair: the 16 bytes the SDK computed, empty when none.
    virtual QByteArray getClipMatchData() const { return {}; }
    // Hands a record read from a sidecar to the SDK clip and keeps it on the clip, so a save writes it
    // back. Only raw clips with an open SDK clip take it.
    virtual bool takeClipMatchData(QByteArray const& record)
    {
        (void)record;
        return false;
    }

    // HDR: 0 off, 1 paired by sub-clip tracks; the pairing read from and written to the HDR look module.
    virtual int getHdrMode() const { return 0; }
    virtual VmkHdrPairing getHdrPairing() const { return {}; }
    virtual void setHdrPairing(VmkHdrPairing const& pairing) { (void)pairing; }

    // User metadata and the other entries of the application's user info.
    virtual QStringList getUserInfoKeys() const = 0;
    virtual VmkUserInfoValue getUserInfo(QString const& key) const = 0;
    virtual void setUserInfo(QString const& key, QString const& value, QString const& type) = 0;
    virtual bool hasLabel() const { return false; }
    virtual QString getLabelKeyString() const { return {}; }
    virtual void setLabelFromKeyString(QString const& key) { (void)key; }
    virtual bool hasBaseAudio() const { return false; }
    virtual long getVideoSlateFrame() const { return 0; }
    virtual void setVideoSlateFrame(long frame) { (void)frame; }
    virtual long getPosterFrame() const = 0;
    virtual void setPosterFrame(long frame) = 0;
    virtual unsigned long frameCount() const = 0;
    virtual bool getAddK7qMarkers() const = 0;
    virtual void setAddK7qMarkers(bool add) = 0;
    // Numerator and denominator; zero when the clip has no rate of its own.
    virtual void getFrameRate(int& numerator, int& denominator) const = 0;
    virtual void setFrameRate(int numerator, int denominator, double rate) = 0;
    // Raw clips: what fills empty user-metadata fields after a load.
    virtual bool hasCameraInfo() const { return false; }
    virtual VmkCameraInfo getCameraInfo() const { return {}; }

    // Frame markers, in the clip's order.
    virtual QList<boost::shared_ptr<K7QMarker>> getMarkers() const { return {}; }
    virtual void addMarker(boost::shared_ptr<K7QMarker> const& marker) { (void)marker; }
    virtual void removeAllMarkers() {}

    // Stills: whether the clip keeps a still store, its stills in the store's order, and a still read from
    // a sidecar (frames start to end of this clip, with its own sidecar bytes) added to the store.
    virtual bool hasStillStore() const { return false; }
    virtual QList<VmkStill> getStills() const { return {}; }
    virtual void createStillFromVmk(QString const& id, QString const& name, long start, long end,
                                    QByteArray const& sidecar)
    {
        (void)id;
        (void)name;
        (void)start;
        (void)end;
        (void)sidecar;
    }

    // External audio of a clip with base audio: the paired file (false when there is none), dropping the
    // pairing, and pairing a file read from a sidecar.
    virtual bool getExternalAudioFile(VmkAudioClip& audio) const
    {
        (void)audio;
        return false;
    }
    virtual void resetExternalAudio() {}
    virtual void setExternalAudioFile(VmkAudioClip const& audio) { (void)audio; }
    // An attachment whose file is not there: kept as it was read, so that the next save writes it again.
    virtual void keepOfflineExternalAudio(VmkAudioClip const& audio) { (void)audio; }
    // An audio clip's own file takes the sync (offset, slate, time-code frequency) its sidecar recorded.
    virtual void setExternalAudioSync(VmkAudioClip const& audio) { (void)audio; }
    // A paired file the sidecar names that was not opened, and why: a render then knows what it lacks.
    virtual void noteUnreadExternalAudio(VmkAudioClip const& audio, QString const& reason)
    {
        (void)audio;
        (void)reason;
    }

    // Still sequences: the applied edit commands in order, and the replay of one read from a sidecar
    // (false when the clip refuses it; it is then not recorded).
    virtual bool isStillSequence() const { return false; }
    virtual std::vector<TOVA::StillSequenceCmd> getStillSequenceCmds() const { return {}; }
    virtual bool applyStillSequenceCmd(TOVA::StillSequenceCmd const& cmd)
    {
        (void)cmd;
        return false;
    }
};

using VmkClipPtr = boost::shared_ptr<VmkClip>;
