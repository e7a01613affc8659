#pragma once

#include "clip/FrameRefusal.h"
#include "clip/kinds/ClipBase.h"
#include "decode/ClipFramingSettings.h"
#include "decode/sdk/k7qsdk_abi.h"
#include "look/ClipLookTypes.h"

#include <QMutex>
#include <QReadWriteLock>

#include <optional>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace K7QSDK {
class Clip;
} // namespace K7QSDK

class BoostConnectionList;
class ClipExternalAudio;
class K7QClipLookSettings;

namespace TOVA {

// The clip of one K7Q raw file. All clip objects of one path share one open library handle through a
// process-wide registry; the last one to go closes it. A file that fails to open still gives a clip
// object, not loaded, whose error text tells why.
// The 16-byte MD5 digest of the bytes, one character per digest byte in digest order.
std::string hash(unsigned char const* data, unsigned long size);

class K7QClip : public ClipBase
{
public:
    K7QClip(QString const& path, bool const& addCameraMarkers = true, int colorVersion = 0,
            char const* sourceFile = nullptr, int sourceLine = 0);
    ~K7QClip() override;
    K7QClip(K7QClip const&) = delete;
    K7QClip& operator=(K7QClip const&) = delete;

    int getClipType() const override { return 2; }
    boost::shared_ptr<Clip> copy(bool withAutoSave, bool withId) override;
    // The sidecar routes read and write through the sidecar's view of the clip.
    bool loadVmk() override;
    bool loadVmk(QString const& path) override;
    bool loadVmk(QByteArray const& data) override;
    bool saveToVmk() override;
    bool saveToVmk(QString const& path) override;
    bool saveToVmk(QByteArray& data) override;
    QString getVmkErrorMessage() const override { return m_vmkErrorMessage; }
    // Where the sidecar is written: in the folder when one is given, else where the library puts it.
    QString getVmkPath(QString folder) const override;
    // Where a sidecar is sought, in order: the master folder, the library's path, beside the clip.
    QStringList getVmkPaths() const override;
    QString error_text() const override;
    // The load error, else the output the last graph refused to develop into.
    QString frameError() const override;
    // What is lost of a damaged recording: found at open, or a frame found damaged since when it was read.
    QString getWarningText() const override;
    // The file's own metadata does not read whole: the look it was shot with among what is lost.
    bool isMetadataDamaged() const;
    bool is_loaded() const override { return m_loaded; }
    void copyMetadata(boost::shared_ptr<Clip> source) override;

    // Closes the raw files of every open clip under the volume; false, with nothing closed, when any
    // holder of such a clip refused.
    static bool eject(QString const& volumePath);
    // Asks this clip object's holders whether its raw file may close.
    bool onClipAboutToClose();

    K7QSDK::Clip* getClip() const { return m_sdkClip; }
    // getClip's handle, kept open for as long as the holder keeps this: a decode asked for may still read
    // it after the last clip object on its file went.
    std::shared_ptr<K7QSDK::Clip> sharedClip() const;
    // How many clip objects share the open record of the path; 0 when the path is not open.
    static int registeredUseCount(QString const& path);
    int loadStatus() const { return m_loadStatus; }
    long getTransientId() const override { return long(m_transientId); }

    long frame_count() const override;
    virtual long raw_frame_count() const;
    unsigned long getNumSubClipTracks() const { return m_numSubClipTracks; }
    // Refuses 0: the frame count divides by it.
    void setNumSubClipTracks(unsigned long count);
    // The selected sub-clip track of a manually paired HDR clip and the pairing's offset and direction.
    long getSubClipTrackIndex() const { return long(m_subClipTrackIndex); }
    void setSubClipTrackIndex(long index) { m_subClipTrackIndex = index; }
    long getSubClipTrackOffset() const { return long(m_subClipTrackOffset); }
    void setSubClipTrackOffset(long offset) { m_subClipTrackOffset = offset; }
    bool getSubClipTracksReversed() const { return m_subClipTracksReversed; }
    void setSubClipTracksReversed(bool reversed) { m_subClipTracksReversed = reversed; }
    long convertFrameNumber(unsigned long track, long frame) const;

    QSize source_size() const override { return m_sourceSize; }
    using Clip::frame_size;
    QSize frame_size(Mode mode) const override;
    QSize frame_size(K7QSDK::VideoDecodeMode mode, bool) const;
    static K7QSDK::VideoDecodeMode toVideoDecodeMode(Mode mode);
    // Every decode mode is valid for a raw clip.
    K7QSDK::VideoDecodeMode ValidateMode(K7QSDK::VideoDecodeMode mode, bool) const { return mode; }
    K7QSDK::VideoDecodeMode decodeMode() const { return m_decodeMode; }
    void setCustomSize(QSize const& size) override { m_customSize = size; }
    QSize customSize() const override { return m_customSize; }
    void setPixelType(ZarnImage::PixelType type) override { m_pixelType = type; }
    ZarnImage::PixelType getPixelType() const override { return m_pixelType; }
    void setDefaultFrameMode(Mode mode) override;
    Mode getDefaultFrameMode() const override { return m_defaultFrameMode; }

    long getIn() const override;
    long getOut() const override;
    void setIn(unsigned long frame) override;
    void setOut(unsigned long frame) override;
    void setInAndOut(long in, long out) override;
    // The saved cut is kept past the end of a file that holds fewer frames now; those frames show black,
    // and later edits may reach as far as the cut or the file, the longer.
    void setSavedInAndOut(long in, long out) override;
    bool fileHoldsFrame(long frame) const override;
    void boundsCheckInOutPoints();
    long getHandleInSize() const override { return long(m_handleInSize); }
    long getHandleOutSize() const override { return long(m_handleOutSize); }
    void setHandleInSize(unsigned long size) override { m_handleInSize = size; }
    void setHandleOutSize(unsigned long size) override { m_handleOutSize = size; }

    framerate_t frame_rate() const override;
    framerate_t frame_rate_ex() const override { return m_frameRate; }
    void set_frame_rate(framerate_t rate) override;
    framerate_t timecode_frame_rate() const override;
    // Clip frames counted on from the file's first time code.
    bool getPreferredTimeCode(TimeCode& code, long frame) const override;
    bool getAbsoluteTimeCode(TimeCode& code, long frame) const override;
    bool getEdgeTimeCode(TimeCode& code, long frame) const override;
    unsigned long audio_channel_count() const override;
    unsigned long audio_channel_mask() const override;
    unsigned long audio_sample_rate() const override;
    unsigned long audio_sample_size() const override;
    unsigned long long audio_sample_count() const override;

    QString name() const override { return m_name.isEmpty() ? base_name() : m_name; }
    void setName(QString const& name) override { m_name = name; }
    QString defaultName() const override { return base_name(); }
    // The raw file's name without ".K7Q" and its segment number: every segment of a clip shares it.
    QString base_name() const override;
    void setPosterFrame(long frame) override;
    long getPosterFrame() const override { return m_posterFrame; }
    boost::shared_ptr<ClipBaseAudio> getBaseAudio() const override;
    boost::shared_ptr<ClipAuxiliaryMetadata> getAuxiliaryMetadata(unsigned long) const override { return {}; }
    // Made on first request: most clips never hold a still.
    boost::shared_ptr<ClipStillStore> getStillStore() const override;
    void onStillsChanged() { stillsChanged(); }
    void onZarnInfoChanged() { zarnInfoChanged(); }
    void onExternalAudioChanged() { externalAudioChanged(); }
    void setStandAloneClip(bool const& standAlone) override { m_standAlone = standAlone; }
    // Not the clip interface's answer, which stays true: the const form is this clip's own flag.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
    bool getStandAloneClip() const override
    {
        return m_standAlone;
    }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    void setAddK7qMarkers(bool const& add) override
    {
        m_addK7qMarkers = add;
    }
    bool getAddK7qMarkers() override
    {
        return m_addK7qMarkers;
    }

    int getCameraSource() const override;
    // 1 for a paired clip (several sub-clip tracks), 2 for a dual-exposure file, else 0.
    HdrMode getHdrMode() const override
    {
        return HdrMode(m_numSubClipTracks > 1 ? 1 : (m_hdrMode == 2 ? 2 : 0));
    }
    virtual QString GetLensFocusDistance(int millimetres);

    std::size_t getK7qStillMarkerCount() override;
    void addK7qMarkersToMarkerList() override;
    void addMarker(boost::shared_ptr<K7QMarker> const& marker) override
    {
        m_markers.append(marker);
    }
    void removeMarker(boost::shared_ptr<K7QMarker> const& marker) override
    {
        m_markers.removeOne(marker);
    }
    void removeAllMarkers() override
    {
        m_markers.clear();
    }
    QList<boost::shared_ptr<K7QMarker>> getMarkers() const override
    {
        return m_markers;
    }
    QList<boost::shared_ptr<Clip>> getMarkedFramesAsClips() override;

    void updatePixelMask(boost::shared_ptr<K7Q::PixelMask> const& mask) override;
    void addPixelMask(boost::shared_ptr<K7Q::PixelMask> const& mask) override;
    void removePixelMask(boost::shared_ptr<K7Q::PixelMask> const& mask) override;
    void removeAllPixelMasks() override;
    QList<boost::shared_ptr<K7Q::PixelMask>> getPixelMasks() const override
    {
        return m_pixelMasks;
    }
    // The camera a sidecar says its pixel masks were made for, kept while the file is away so that a save
    // writes it back instead of a camera of no size; a clip that is there answers from its file.
    struct PixelMaskCamera
    {
        int width = 0;
        int height = 0;
        int sensorVersion = 0;
        bool hasFirmware = false;
        int firmware = 0;
    };
    void holdPixelMaskCamera(PixelMaskCamera const& camera);
    std::optional<PixelMaskCamera> heldPixelMaskCamera() const;
    // Hands the enabled masks to the shared decoder handle and renews the masks' cache key.
    void updatePixelMasks();
    // The 16-byte digest of the masks last handed to the library; graph builders read it on their threads.
    std::string pixelMaskKey() const;

    bool getWhiteBalance(WhiteBalance& balance, unsigned long frame, float x, float y) override;

    int getColorVersion() const override
    {
        return m_colorVersion;
    }
    int getOrigColorVersion() const override
    {
        return m_origColorVersion;
    }
    // The colour version in the active look's settings block; the clip's when there is none.
    int getIpsColorVersion() const;

    // The active look; decoders read its settings block under its lock.
    virtual boost::shared_ptr<K7QClipLookSettings> getK7QLookSettings() const;
    boost::shared_ptr<ClipLookSettings> getLookSettings() const override;
    boost::shared_ptr<ClipLookSettings> getLookSettingsForFrames() const override;
    // Whether this clip object has made its own look (a later object of an open file puts it off).
    bool holdsOwnLook() const { return !m_lookDeferred.load(std::memory_order_acquire); }
    // The active look as a sidecar writes it: while the clip has not made its own, a new look equal to the
    // one it will make, its id included, which is not kept.
    boost::shared_ptr<K7QClipLookSettings> lookToWrite() const;
    boost::shared_ptr<ClipLookSettings> getMetaLookSettings() const override { return m_metaLook; }
    QList<boost::shared_ptr<ClipLookSettings>> getLooks() const override;
    void setLooks(QList<boost::shared_ptr<ClipLookSettings>> const& looks) override;
    // Replaces the active look in place, in the list too; nothing is emitted.
    void setLookSettings(boost::shared_ptr<ClipLookSettings> const& look) override;
    void setActiveLook(boost::shared_ptr<ClipLookSettings> const& look) override;
    boost::shared_ptr<ClipLookSettings> addNewLook(bool carryOver) override;
    void addLook(boost::shared_ptr<ClipLookSettings> const& look) override;
    void removeLook(boost::shared_ptr<ClipLookSettings> const& look) override;
    boost::shared_ptr<ClipLookSettings> getLookById(QString id) override;
    // "Look NN": the lowest number no look uses, else one above the highest.
    QString constructNewLookName() override;
    // A new look for the file; with carryOver, the active look's settings in the clip's colour version.
    boost::shared_ptr<ClipLookSettings> createLook(bool carryOver);
    // The file's as-shot look for the colour version asked for, shared by the file's open clip objects.
    boost::shared_ptr<ClipLookSettings> asShotLook(int colorVersion);
    static void addBuiltInEffects(boost::shared_ptr<ClipLookSettings> const& look);
    // The HDR effect's blend settings of the active look; empty for a clip without HDR.
    boost::shared_ptr<HdrBlendSettings> getHdrBlendSettings() const override;
    // Copies the values into the active look's blend settings; nothing for a clip without HDR.
    void setHdrBlendSettings(boost::shared_ptr<HdrBlendSettings> const& settings) override;
    void setColorVersion(int const& version) override
    {
        changeColorVersion(version);
    }
    // Answers the colour version the active look held before; 0 keeps it.
    int changeColorVersion(int version);
    void setFrameMode(K7QSDK::VideoDecodeMode mode);
    void connectToFramingSettings();
    void internalOnFramingChanged()
    {
        framingChanged();
    }

    // Colour-match data: setMatchData and enableUseOfMatchData reach the library; the stored copy does not.
    void setMatchData(boost::shared_ptr<K7QSDK::ClipMatchData> const& data);
    void enableUseOfMatchData();
    void setClipMatchData(boost::shared_ptr<K7QSDK::ClipMatchData> const& data);
    boost::shared_ptr<K7QSDK::ClipMatchData> getClipMatchData() const;
    void clearClipMatchData() override;
    void setLut(std::string const& path, int edgeLength) override;
    // The file of the 3D LUT loaded into the active look's settings block; empty when none.
    std::string getCreativeLut() const override;
    // Whether the clip's sidecar on disk names its creative LUT by a copy beside the clip, as a save here
    // writes it.
    bool sidecarNamesCreativeLutCopy() const;
    // Loads the file into the active look's settings block, replacing its LUT; true when a LUT is loaded.
    bool loadCreativeLut(std::string const& path) override;
    bool rereadChangedCreativeLut() override;
    // The creative LUT last asked for that could not be read; empty when it was read or none was asked for.
    QString unreadableCreativeLut() const
    {
        return m_unreadableCreativeLut;
    }
    // Writes a 3D LUT from the wide-gamut log encoding into the output transform; the library's status.
    static int saveCreativeLut(ClipLookTypes::ColorSpaceType colorSpace, ClipLookTypes::GammaCurveType gamma,
                               ClipLookTypes::ToneMapType toneMap, ClipLookTypes::RollOffType rollOff,
                               int hdrPeakNits, int cubeSize, QString const& path);

    boost::shared_ptr<ClipFramingSettings> getFramingSettings() const override
    {
        return m_framing;
    }
    // Copies into the clip's own framing object, which is never replaced.
    void setFramingSettings(boost::shared_ptr<ClipFramingSettings> const& framing) override;
    // Framings from the file's guide metadata, made on first request and kept.
    boost::shared_ptr<ClipFramingSettings> getMetaFramingSettings() const override;
    boost::shared_ptr<ClipFramingSettings> getMetaUserActionFramingSettings() const override;
    boost::shared_ptr<ClipFramingSettings> getMetaUserTitleFramingSettings() const override;
    boost::shared_ptr<ClipFramingSettings> getMetaFrameGuideFramingSettings() const override;
    bool getMetaFramingSettingsEnabled() const override;
    bool getMetaUserActionFramingSettingsEnabled() const override;
    bool getMetaUserTitleFramingSettingsEnabled() const override;
    bool getMetaFrameGuideFramingSettingsEnabled() const override;

    NodePtr createDecodeGraph(Context* context, FrameContext const& request, std::string& key,
                              unsigned long& width, unsigned long& height) override;
    // The graph of one raw frame number and one exposure track (0 normal, 1 highlight).
    NodePtr createDecodeGraph(Context* context, FrameContext const& request, long frame, int track,
                              std::string& key, unsigned long& width, unsigned long& height);
    NodePtr createDecodeGraphForATrack(Context* context, FrameContext const& request, std::string& key,
                                       unsigned long& width, unsigned long& height);
    NodePtr createDecodeGraphForXTrack(Context* context, FrameContext const& request, std::string& key,
                                       unsigned long& width, unsigned long& height);
    bool willUseThrummForDecode(Context*, FrameContext const&) override
    {
        return false;
    }
    bool willUseGpuForDecode(Context*, FrameContext const&)
    {
        return false;
    }
    int getClipsDuospanMode() const;
    bool areClipsSettingsGpuDecodeCapable() const
    {
        return getClipsDuospanMode() != 2;
    }
    bool canUseGpuForDecode(Context* context) const;
    bool primaryRawDevelopmentEnabled(FrameContext const& request) const;
    // The image leaf of a graph: the first childless node, depth first, that is not a histogram branch.
    static NodePtr findLeafNode(NodePtr const& root);

    // One open raw file of the registry and the clip objects counting in it.
    struct SDKClipRef;

protected:
    bool hasSidecar() const override
    {
        return true;
    }

private:
    void boundsCheckInOutPointsInternal();
    std::vector<K7QSDK::PixelLocation> enabledMaskLocations() const;
    int changeColorVersionOf(boost::shared_ptr<K7QClipLookSettings> const& look, int version);
    // Hands this object's masks to the shared handle; false when the library refuses them.
    bool applyPixelMasks(std::vector<K7QSDK::PixelLocation> const& locations) const;
    void markClosed();
    // The framing of one guide: its metadata items share the prefix; the crop setting and whether the
    // anamorphic mode sets the fit type.
    boost::shared_ptr<ClipFramingSettings> metaFraming(boost::shared_ptr<ClipFramingSettings>& kept,
                                                       char const* prefix,
                                                       ClipFramingSettings::CropSetting crop,
                                                       bool anamorphicFit) const;
    bool metadataFlag(char const* item) const;
    bool timeCode(TimeCode& code, long frame, bool absolute) const;
    // The time code of a clip whose file is not there, from the start it was given; false without one.
    bool offlineTimeCode(TimeCode& code, long frame, bool absolute) const;
    // Takes over the state of another raw clip that copy and copyMetadata share.
    void copyFrameStateFrom(K7QClip const& other);
    void connectRelays();
    // The still store when it has been made; empty otherwise.
    boost::shared_ptr<ClipStillStore> heldStillStore() const;
    void setStillStore(boost::shared_ptr<ClipStillStore> const& store);
    std::uint64_t lastFrame() const
    {
        return std::uint64_t(frame_count()) - 1;
    }
    std::uint64_t editLimit() const;

    std::int64_t m_transientId = 0;
    ZarnImage::PixelType m_pixelType = ZarnImage::PixelType(9);
    Mode m_defaultFrameMode = ModeSixteenth;
    K7QSDK::VideoDecodeMode m_decodeMode = K7QSDK::ModeDSRG;
    K7QSDK::Clip* m_sdkClip = nullptr;
    SDKClipRef* m_ref = nullptr; // the registry record this object counts in; none when opening failed
    std::shared_ptr<K7QSDK::Clip> m_ownHandle; // the unregistered handle of a failed open
    int m_loadStatus = 7;
    QSize m_customSize{0, 0};
    QSize m_sourceSize{-1, -1};
    QString m_openPath;
    std::uint64_t m_inPoint = 0;
    std::uint64_t m_outPoint = 0;
    // The last frame of a saved cut past the file's end; 0 when the file holds the cut.
    std::atomic<std::uint64_t> m_savedLast{0};
    std::uint64_t m_handleInSize = 0;
    std::uint64_t m_handleOutSize = 0;
    std::uint64_t m_numSubClipTracks = 1;
    std::int64_t m_subClipTrackIndex = 0;
    std::int64_t m_subClipTrackOffset = 0;
    bool m_subClipTracksReversed = false;
    framerate_t m_frameRate;
    bool m_frameRateOverridden = false;
    int m_hdrMode = 0;
    bool m_addK7qMarkers = true;
    long m_posterFrame = 0;
    QString m_name;
    mutable QMutex m_warningMutex;
    mutable QString m_warningText;          // under m_warningMutex
    mutable std::size_t m_warningNotes = 0; // the library's notes the text holds
    QString m_unreadableCreativeLut;
    QString m_vmkErrorMessage;
    boost::shared_ptr<ClipExternalAudio> m_externalAudio;
    mutable boost::shared_ptr<ClipStillStore> m_stillStore; // under m_stillStoreMutex
    mutable QMutex m_stillStoreMutex;
    boost::shared_ptr<ClipFramingSettings> m_framing;
    mutable boost::shared_ptr<ClipFramingSettings> m_metaFraming;
    mutable boost::shared_ptr<ClipFramingSettings> m_metaUserActionFraming;
    mutable boost::shared_ptr<ClipFramingSettings> m_metaUserTitleFraming;
    mutable boost::shared_ptr<ClipFramingSettings> m_metaFrameGuideFraming;
    // Read once; audio threads ask for it too.
    mutable std::atomic<std::uint64_t> m_audioChannelMask{0};
    mutable std::atomic<bool> m_audioChannelMaskRead{false};
    bool m_standAlone = true;
    QList<boost::shared_ptr<K7QMarker>> m_markers;
    QList<boost::shared_ptr<K7Q::PixelMask>> m_pixelMasks;
    boost::shared_ptr<K7QSDK::ClipMatchData> m_matchData; // under m_matchDataMutex
    mutable QMutex m_matchDataMutex;
    mutable QMutex m_maskMutex; // the mask list; graph builders read it on their own threads
    std::optional<PixelMaskCamera> m_heldMaskCamera; // under m_maskMutex
    std::string m_pixelMaskKey;                      // under m_maskMutex
    // The A and X frames of the request's frame: raw frame number and track.
    std::pair<long, int> aFrame(FrameContext const& request) const;
    std::pair<long, int> xFrame(FrameContext const& request) const;

    // Makes the active look of a clip object that put it off; every reader of the active look or the list
    // calls it first.
    void ensureLook() const;
    // The active look as it stands, without making a deferred one.
    boost::shared_ptr<K7QClipLookSettings> activeLookIfMade() const;
    // A new look of the file as a clip object starts with it.
    boost::shared_ptr<K7QClipLookSettings> newFileLook() const;
    // The look frames are made from (they take a copy): the active one, or the file's own until it is made.
    boost::shared_ptr<K7QClipLookSettings> lookForFrames() const;
    boost::shared_ptr<HdrBlendSettings> hdrBlendOf(boost::shared_ptr<K7QClipLookSettings> const& look) const;

    mutable boost::shared_ptr<K7QClipLookSettings> m_activeLook; // under m_lookLock
    boost::shared_ptr<ClipLookSettings> m_metaLook;
    mutable QList<boost::shared_ptr<ClipLookSettings>> m_looks; // changed under m_lookLock
    // A later clip object of an open file makes its active look when it is first asked for, in the colour
    // version given here (0: the file's): a long edit list opens thousands, most never graded.
    mutable std::atomic<bool> m_lookDeferred{false};
    int m_deferredColorVersion = 0;
    // The id a look that was put off was written with; the look takes it when it is made.
    mutable QString m_deferredLookId; // under m_lookLock
    mutable QReadWriteLock m_lookLock{QReadWriteLock::Recursive};
    std::string m_lutPath;
    int m_lutSize = 0;
    int m_origColorVersion = 0;
    int m_colorVersion = 0;
    mutable QReadWriteLock m_inOutLock;
    FrameRefusal m_refusal;
    // Last: the relays go before anything they reach.
    boost::shared_ptr<BoostConnectionList> m_connections;
};

} // namespace TOVA
