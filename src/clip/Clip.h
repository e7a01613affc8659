#pragma once

#include "core/LazySignal.h"
#include "decode/ZarnImage.h"
#include "effects/ZarnImageEffect.h"
#include "frames/Mode.h"
#include "imaging/core/PixelType.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QReadWriteLock>
#include <QSize>
#include <QString>
#include <QStringList>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>

class ClipAuxiliaryMetadata;
class ClipBaseAudio;
class ClipFramingSettings;
class ClipLabel;
class ClipLookSettings;
class ClipMetadataStore;
class ClipZarnInfo;
class HdrBlendSettings;
class K7QMarker;
class TimeCode;

namespace K7Q {
struct PixelMask;
} // namespace K7Q

namespace TIMELINE {
class Slug;
} // namespace TIMELINE

namespace ZarnImageProcessing {
class GraphNode;
} // namespace ZarnImageProcessing

// The source size and the frame number that the effect graph of one frame is built for.
struct PlxFrameData
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t frame = 0;
};

namespace TOVA {

class ClipStillStore;
class Context;
struct FrameContext;

// Combiner of veto signals: asks the slots in connection order, the first false answer decides; no slot
// means true.
struct FalseIfAnyFalse
{
    typedef bool result_type;

    template <typename InputIterator> bool operator()(InputIterator first, InputIterator last) const
    {
        for (; first != last; ++first) {
            if (!*first)
                return false;
        }
        return true;
    }
};

// Slot for aboutToClose that always refuses, naming the owner that keeps the clip open.
class DenyClipClose
{
public:
    explicit DenyClipClose(QString owner) : m_owner(std::move(owner)) {}
    bool operator()() const;

private:
    QString m_owner;
};

// The abstract clip: what every kind of media shares (path, id, look preset name, change signals, the
// rules for sidecar paths and cache keys) and the virtual interface the kinds implement.
class Clip : public boost::enable_shared_from_this<Clip>
{
public:
    typedef LazySignal<void()> Signal;
    typedef boost::shared_ptr<QMap<boost::shared_ptr<Clip>, long>> ClipShiftMap;
    typedef boost::shared_ptr<QMap<boost::shared_ptr<TIMELINE::Slug>, long>> SlugShiftMap;

    enum HdrMode : std::int32_t
    {
        NoHdr = 0,
        ManualPairing = 1,
        DuospanHdr = 2
    };

    struct WhiteBalance
    {
        float temperature = 0.0f;
        float tint = 0.0f;
    };

    Signal colorCorrectionChanged;
    Signal effectsChanged;
    Signal boundsChanged;
    Signal zarnInfoChanged;
    Signal currentLookChanged;
    Signal vmkLoadFinished;
    Signal framingChanged;
    LazySignal<bool(), FalseIfAnyFalse> aboutToClose;
    Signal closed;
    Signal externalAudioChanged;
    Signal posterFrameChanged;
    Signal markersChanged;
    Signal stillsChanged;
    Signal pixelMaskChanged;
    LazySignal<void(bool, bool, bool, long, ClipShiftMap, SlugShiftMap)> setInGroupAbsAndShift;
    LazySignal<void(bool, bool, long, ClipShiftMap, SlugShiftMap)> setOutGroupAbs;
    LazySignal<void(long)> setInGroupDx;
    LazySignal<void(long)> setOutGroupDx;
    LazySignal<void(long)> setInGroup;
    LazySignal<void(long)> setOutGroup;
    LazySignal<void(long)> offsetDeltaGroup;

    Clip();
    Clip(QString const& path, int colorVersion);
    virtual ~Clip();
    Clip(Clip const&) = delete;
    Clip& operator=(Clip const&) = delete;

    virtual int getClipType() const { return 0; }
    virtual int getCameraSource() const { return 0; }
    virtual QString error_text() const = 0;
    virtual bool is_loaded() const = 0;
    // Why the clip's frames cannot be shown, empty while they can: the error text of a clip that did not
    // load; a kind whose frames can be refused after loading gives that reason too.
    virtual QString frameError() const { return is_loaded() ? QString() : error_text(); }
    virtual QString getWarningText() const = 0;
    virtual boost::shared_ptr<Clip> copy(bool first, bool second) = 0;
    virtual void copyMetadata(boost::shared_ptr<Clip> source) = 0;
    virtual bool isAutoSaveEnabled() const { return false; }
    virtual void setAutoSaveEnabled(bool) {}
    virtual bool loadVmk() = 0;
    virtual bool loadVmk(QString const& path) = 0;
    virtual bool loadVmk(QByteArray const& data) = 0;
    virtual bool saveToVmk() = 0;
    virtual bool saveToVmk(QString const& path) = 0;
    virtual bool saveToVmk(QByteArray& data) = 0;
    virtual QString getVmkPath(QString masterFolder) const;
    virtual QStringList getVmkPaths() const;
    virtual QString getVmkErrorMessage() const = 0;
    // The clip's own sidecar when it is there but did not read, so that the clip carries another look than
    // its sidecar's; set by the sidecar reader, cleared once a look is read or the sidecar saved.
    struct UnreadSidecar
    {
        QString path;
        QString reason;
    };
    virtual UnreadSidecar unreadSidecar() const;
    virtual void noteUnreadSidecar(UnreadSidecar const& unread);
    virtual long getIn() const = 0;
    virtual long getOut() const = 0;
    virtual void setIn(unsigned long frame) = 0;
    virtual void setOut(unsigned long frame) = 0;
    virtual void setInAndOut(long in, long out) = 0;
    // The points a project or sidecar saved. A clip whose file holds fewer frames now (copied in part,
    // recorded again) keeps them as they are, so that a save writes the cut as it was made.
    virtual void setSavedInAndOut(long in, long out) { setInAndOut(in, out); }
    // Whether the clip's file holds the frame; past its end the clip keeps only its saved cut.
    virtual bool fileHoldsFrame(long frame) const { return frame >= 0; }
    virtual long getHandleInSize() const = 0;
    virtual long getHandleOutSize() const = 0;
    virtual void setHandleInSize(unsigned long size) = 0;
    virtual void setHandleOutSize(unsigned long size) = 0;
    virtual long getFirstFrame() const { return 0; }
    virtual long getLastFrame() const { return frame_count() - 1; }
    virtual void setAddK7qMarkers(bool const&) {}
    virtual bool getAddK7qMarkers() { return true; }
    virtual std::size_t getK7qStillMarkerCount() { return 0; }
    virtual void addK7qMarkersToMarkerList() {}
    virtual void addMarker(boost::shared_ptr<K7QMarker> const& marker) = 0;
    virtual void removeMarker(boost::shared_ptr<K7QMarker> const& marker) = 0;
    virtual void removeAllMarkers() = 0;
    virtual QList<boost::shared_ptr<K7QMarker>> getMarkers() const = 0;
    virtual QList<boost::shared_ptr<Clip>> getMarkedFramesAsClips() = 0;
    virtual void updatePixelMask(boost::shared_ptr<K7Q::PixelMask> const& mask) = 0;
    virtual void addPixelMask(boost::shared_ptr<K7Q::PixelMask> const& mask) = 0;
    virtual void removePixelMask(boost::shared_ptr<K7Q::PixelMask> const& mask) = 0;
    virtual void removeAllPixelMasks() = 0;
    virtual QList<boost::shared_ptr<K7Q::PixelMask>> getPixelMasks() const = 0;
    virtual QString path() const { return m_path; }
    virtual QString defaultName() const;
    virtual QString name() const { return defaultName(); }
    virtual QString base_name() const;
    virtual QString description() const;
    virtual void setName(QString const&) {}
    virtual QString getId();
    virtual void setId(QString const& id);
    virtual boost::shared_ptr<QString> internalGetId() const;
    virtual void internalSetId(boost::shared_ptr<QString> const& id);
    virtual long getTransientId() const = 0;
    virtual std::string getLookKeyUpTo(unsigned long frame, ZarnImageEffect::AvailableEffects effect,
                                       boost::shared_ptr<ClipLookSettings> const& look);
    virtual std::string getKey(unsigned long const& frame, boost::shared_ptr<ClipLookSettings> const& look,
                               boost::shared_ptr<HdrBlendSettings> const& hdr,
                               boost::shared_ptr<ClipFramingSettings> const& framing);
    virtual std::string getKey(unsigned long const& frame);
    virtual void setPath(QString const& path) { m_path = path; }
    virtual QSize const& frame_size() const { return m_frameSize; }
    virtual QSize source_size() const = 0;
    virtual QSize frame_size(Mode mode) const = 0;
    virtual long frame_count() const = 0;
    virtual framerate_t frame_rate() const = 0;
    virtual framerate_t frame_rate_ex() const = 0;
    virtual void set_frame_rate(framerate_t) {}
    virtual framerate_t timecode_frame_rate() const = 0;
    virtual unsigned long audio_channel_count() const = 0;
    virtual unsigned long audio_channel_mask() const = 0;
    virtual unsigned long audio_sample_rate() const = 0;
    virtual unsigned long audio_sample_size() const = 0;
    virtual unsigned long long audio_sample_count() const = 0;
    virtual void setCustomSize(QSize const& size) = 0;
    virtual QSize customSize() const = 0;
    virtual void setPixelType(ZarnImage::PixelType type) = 0;
    virtual ZarnImage::PixelType getPixelType() const = 0;
    virtual void setDefaultFrameMode(Mode mode) = 0;
    virtual Mode getDefaultFrameMode() const = 0;
    virtual bool getPreferredTimeCode(TimeCode&, long) const { return true; }
    virtual bool getAbsoluteTimeCode(TimeCode&, long) const { return true; }
    virtual bool getEdgeTimeCode(TimeCode&, long) const { return true; }
    virtual bool getSubClipPreferredTimeCode(TimeCode& code, long frame) const
    {
        return getPreferredTimeCode(code, frame);
    }
    virtual bool getSubClipAbsoluteTimeCode(TimeCode& code, long frame) const
    {
        return getAbsoluteTimeCode(code, frame);
    }
    virtual bool getSubClipEdgeTimeCode(TimeCode& code, long frame) const
    {
        return getEdgeTimeCode(code, frame);
    }
    virtual void clearClipMatchData() {}
    virtual boost::shared_ptr<ClipMetadataStore> getMetadata() const = 0;
    virtual ClipZarnInfo* getZarnInfo() = 0;
    virtual ClipZarnInfo const* getZarnInfo() const = 0;
    virtual boost::shared_ptr<ClipLookSettings> getMetaLookSettings() const = 0;
    virtual boost::shared_ptr<ClipLookSettings> getLookSettings() const = 0;
    // The look frames are made from, to be read only: the active one, or one equal to it that a kind shares
    // while it has not made its own (which reading the active look would make).
    virtual boost::shared_ptr<ClipLookSettings> getLookSettingsForFrames() const { return getLookSettings(); }
    virtual void setLookSettings(boost::shared_ptr<ClipLookSettings> const& look) = 0;
    virtual boost::shared_ptr<ClipLookSettings> getLookById(QString id) = 0;
    virtual boost::shared_ptr<ClipLookSettings> addNewLook(bool activate) = 0;
    virtual void addLook(boost::shared_ptr<ClipLookSettings> const& look) = 0;
    virtual void removeLook(boost::shared_ptr<ClipLookSettings> const& look) = 0;
    virtual void setActiveLook(boost::shared_ptr<ClipLookSettings> const& look) = 0;
    virtual QList<boost::shared_ptr<ClipLookSettings>> getLooks() const = 0;
    virtual void setLooks(QList<boost::shared_ptr<ClipLookSettings>> const& looks) = 0;
    virtual QString constructNewLookName() { return QStringLiteral("New Look"); }
    virtual boost::shared_ptr<ClipFramingSettings> getFramingSettings() const = 0;
    virtual boost::shared_ptr<ClipFramingSettings> getMetaFramingSettings() const = 0;
    virtual bool getMetaFramingSettingsEnabled() const = 0;
    virtual boost::shared_ptr<ClipFramingSettings> getMetaUserActionFramingSettings() const = 0;
    virtual bool getMetaUserActionFramingSettingsEnabled() const = 0;
    virtual boost::shared_ptr<ClipFramingSettings> getMetaUserTitleFramingSettings() const = 0;
    virtual bool getMetaUserTitleFramingSettingsEnabled() const = 0;
    virtual boost::shared_ptr<ClipFramingSettings> getMetaFrameGuideFramingSettings() const = 0;
    virtual bool getMetaFrameGuideFramingSettingsEnabled() const = 0;
    virtual void setFramingSettings(boost::shared_ptr<ClipFramingSettings> const& framing) = 0;
    virtual boost::shared_ptr<ClipBaseAudio> getBaseAudio() const = 0;
    virtual boost::shared_ptr<ClipAuxiliaryMetadata> getAuxiliaryMetadata(unsigned long frame) const = 0;
    virtual boost::shared_ptr<ClipLabel> getLabel() const = 0;
    virtual void internalSetLabel(boost::shared_ptr<ClipLabel> const& label) = 0;
    virtual void setPosterFrame(long) {}
    virtual long getPosterFrame() const { return 0; }
    virtual void setRating(int rating);
    virtual int getRating() const;
    virtual void setLookPresetName(QString const& name) { m_lookPresetName = name; }
    virtual QString getLookPresetName() const { return m_lookPresetName; }
    virtual boost::shared_ptr<ClipStillStore> getStillStore() const = 0;
    virtual bool getWhiteBalance(WhiteBalance& balance, unsigned long frame, float x, float y) = 0;
    virtual HdrMode getHdrMode() const = 0;
    virtual boost::shared_ptr<HdrBlendSettings> getHdrBlendSettings() const = 0;
    virtual void setHdrBlendSettings(boost::shared_ptr<HdrBlendSettings> const& settings) = 0;
    virtual int getOrigColorVersion() const { return 2; }
    virtual int getColorVersion() const = 0;
    virtual void setColorVersion(int const& version) = 0;
    virtual void setColorVersionOverride(int const& version) { m_colorVersionOverride = version; }
    virtual bool getStandAloneClip() const { return true; }
    virtual void setStandAloneClip(bool const&) {}
    virtual void setLut(std::string const& path, int kind) = 0;
    virtual std::string getCreativeLut() const = 0;
    virtual bool loadCreativeLut(std::string const& path) = 0;
    // The creative LUT of the look's file changed on disk: its table is read again, the look as it was.
    // True when the pictures change with it. GUI thread.
    virtual bool rereadChangedCreativeLut() { return false; }
    virtual bool willUseThrummForDecode(Context*, FrameContext const&) { return false; }
    // The root of the frame's processing graph; appends the frame's cache-key text to `key`.
    virtual boost::shared_ptr<ZarnImageProcessing::GraphNode>
    createDecodeGraph(Context* context, FrameContext const& frame, std::string& key, unsigned long& width,
                      unsigned long& height) = 0;

    static QString MasterVMKPath();
    static void SetMasterVMKPath(QString path);
    static QString getVmkPathForClip(QString const& clipPath, QString const& masterFolder);
    static QString GetHdrModeString(HdrMode mode);
    // Read and replace the text of a shared id object under the lock every clip's id takes, so that another
    // holder of the object (a lazy-clip node) never races the clip over it. Empty text for no object.
    static QString sharedIdText(boost::shared_ptr<QString> const& id);
    static void setSharedIdText(boost::shared_ptr<QString> const& id, QString const& text);

    typedef boost::shared_ptr<ZarnImageProcessing::GraphNode> NodePtr;
    typedef QList<boost::shared_ptr<ZarnImageEffect>> EffectList;
    NodePtr createOCLEffectsGraph(Context* context, NodePtr& attach, PlxFrameData const& frame,
                                  ZarnImageProcessing::PixelType const& pixelType, EffectList const& effects,
                                  bool fullRender);
    NodePtr createMetalEffectsGraph(Context* context, NodePtr& attach, PlxFrameData const& frame,
                                    ZarnImageProcessing::PixelType const& pixelType,
                                    EffectList const& effects, bool fullRender);
    NodePtr createSoftwareEffectsGraph(Context* context, NodePtr& attach, PlxFrameData const& frame,
                                       ZarnImageProcessing::PixelType const& pixelType,
                                       EffectList const& effects, bool fullRender);
    NodePtr createCUDAEffectsGraph(Context* context, NodePtr& attach, PlxFrameData const& frame,
                                   ZarnImageProcessing::PixelType const& pixelType, EffectList const& effects,
                                   bool fullRender);

protected:
    void p_init();

    QSize m_frameSize;
    bool m_loaded = false;

private:
    QString m_path;
    // Created by the first getId or setId; shared with copies through internalSetId. Guarded by one
    // process-wide mutex, so two threads asking a fresh clip get one id.
    boost::shared_ptr<QString> m_id;
    QString m_lookPresetName;
    int m_colorVersionOverride = -1;
    mutable QReadWriteLock m_unreadSidecarLock;
    UnreadSidecar m_unreadSidecar;

    static QString sMasterVMKPath;
    static QReadWriteLock sMasterVMKPathLock;
};

} // namespace TOVA
