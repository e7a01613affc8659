/*
 * Supplies defaults for the clip interface, so that a derived kind overrides just the parts it
 * supports. Getters hand out shared companion objects or neutral values, and setters for things
 * that are not kept accept their argument and ignore it. Framing and label are different: their
 * setters replace the stored pointer that later getters return. The look getters, apart from
 * getLookById, lead to one placeholder look made on first use. The autosave calls depend on
 * hasSidecar, which a kind with a sidecar overrides.
 */
#pragma once

#include "clip/Clip.h"
#include "frames/Frame.h"

#include <QList>

#include <mutex>

// Has to be declared outside namespace TOVA, where the same line would introduce another type.
class ClipZarnInfo;

namespace CLIP {
// A declaration is enough, since this header takes the type only by reference.
struct frame_t;
} // namespace CLIP

namespace TOVA {

// Default clip for kinds without decodable media: answers every operation with a neutral value and owns
// one of each companion object callers expect a clip to have, so code written against Clip works on any
// kind. Kinds that keep a sidecar register with the sidecar autosave when theirs is switched on.
class ClipBase : public Clip
{
public:
    ClipBase();
    explicit ClipBase(QString const& path);
    ~ClipBase() override;

    QString error_text() const override { return m_errorText; }
    bool is_loaded() const override { return m_loaded; }
    QString getWarningText() const override { return QString(); }
    // Every concrete kind copies itself; this copy serves kinds that do not yet.
    boost::shared_ptr<Clip> copy(bool, bool) override;
    void copyMetadata(boost::shared_ptr<Clip>) override {}
    bool isAutoSaveEnabled() const override;
    void setAutoSaveEnabled(bool enabled) override;
    // Loading and saving report success without reading or writing anything, and the byte array
    // given to saveToVmk is left as it came, so true does not prove that data exists.
    bool loadVmk() override { return true; }
    bool loadVmk(QString const&) override { return true; }
    bool loadVmk(QByteArray const&) override { return true; }
    bool saveToVmk() override { return true; }
    bool saveToVmk(QString const&) override { return true; }
    bool saveToVmk(QByteArray&) override { return true; }
    QString getVmkErrorMessage() const override { return QString(); }
    // In, out and handle sizes are fixed at 0 and their setters drop the value, so what is set
    // cannot be read back.
    long getIn() const override { return 0; }
    long getOut() const override { return 0; }
    void setIn(unsigned long) override {}
    void setOut(unsigned long) override {}
    void setInAndOut(long, long) override {}
    long getHandleInSize() const override { return 0; }
    long getHandleOutSize() const override { return 0; }
    void setHandleInSize(unsigned long) override {}
    void setHandleOutSize(unsigned long) override {}
    void addMarker(boost::shared_ptr<K7QMarker> const&) override {}
    void removeMarker(boost::shared_ptr<K7QMarker> const&) override {}
    void removeAllMarkers() override {}
    QList<boost::shared_ptr<K7QMarker>> getMarkers() const override { return {}; }
    QList<boost::shared_ptr<Clip>> getMarkedFramesAsClips() override { return {}; }
    void updatePixelMask(boost::shared_ptr<K7Q::PixelMask> const&) override {}
    void addPixelMask(boost::shared_ptr<K7Q::PixelMask> const&) override {}
    void removePixelMask(boost::shared_ptr<K7Q::PixelMask> const&) override {}
    void removeAllPixelMasks() override {}
    QList<boost::shared_ptr<K7Q::PixelMask>> getPixelMasks() const override { return {}; }
    long getTransientId() const override { return 0; }
    // A QSize of -1 by -1 is Qt's invalid size. Callers must check or clamp it before unsigned
    // arithmetic, as Clip3d::createCombinedGraph does with the frame size it takes from an eye.
    QSize source_size() const override { return QSize(-1, -1); }
    QSize frame_size(Mode) const override { return QSize(-1, -1); }
    // Comes from m_frameCount, which a derived kind can set without overriding this method.
    long frame_count() const override { return m_frameCount; }
    framerate_t frame_rate() const override { return framerate_t(); }
    framerate_t frame_rate_ex() const override { return framerate_t(); }
    framerate_t timecode_frame_rate() const override { return framerate_t(); }
    // The audio values are all zero, so a caller that divides by the sample rate has to test it
    // first.
    unsigned long audio_channel_count() const override { return 0; }
    unsigned long audio_channel_mask() const override { return 0; }
    unsigned long audio_sample_rate() const override { return 0; }
    unsigned long audio_sample_size() const override { return 0; }
    unsigned long long audio_sample_count() const override { return 0; }
    void setCustomSize(QSize const&) override {}
    QSize customSize() const override { return QSize(-1, -1); }
    void setPixelType(ZarnImage::PixelType) override {}
    ZarnImage::PixelType getPixelType() const override { return ZarnImage::PixelType(0); }
    void setDefaultFrameMode(Mode) override {}
    Mode getDefaultFrameMode() const override { return Mode(0); }
    boost::shared_ptr<ClipMetadataStore> getMetadata() const override { return m_metadata; }
    ClipZarnInfo* getZarnInfo() override { return m_zarnInfo.get(); }
    ClipZarnInfo const* getZarnInfo() const override { return m_zarnInfo.get(); }
    // The same object that getLookSettings and getLooks give, so a change made through one is seen
    // through the others.
    boost::shared_ptr<ClipLookSettings> getMetaLookSettings() const override { return baseLook(); }
    boost::shared_ptr<ClipLookSettings> getLookSettings() const override { return baseLook(); }
    void setLookSettings(boost::shared_ptr<ClipLookSettings> const&) override {}
    // Null for any id, even though getLooks returns a list with one look in it.
    boost::shared_ptr<ClipLookSettings> getLookById(QString) override { return {}; }
    // Adds nothing: the caller gets the existing look, and a second call gives the same pointer.
    boost::shared_ptr<ClipLookSettings> addNewLook(bool) override { return baseLook(); }
    void addLook(boost::shared_ptr<ClipLookSettings> const&) override {}
    void removeLook(boost::shared_ptr<ClipLookSettings> const&) override {}
    void setActiveLook(boost::shared_ptr<ClipLookSettings> const&) override {}
    QList<boost::shared_ptr<ClipLookSettings>> getLooks() const override;
    void setLooks(QList<boost::shared_ptr<ClipLookSettings>> const&) override {}
    // One framing object stands behind this getter and the meta, user action, user title and frame
    // guide ones, so an edit made through one shows in them all. The matching enabled flags stay
    // false.
    boost::shared_ptr<ClipFramingSettings> getFramingSettings() const override { return m_framing; }
    boost::shared_ptr<ClipFramingSettings> getMetaFramingSettings() const override { return m_framing; }
    bool getMetaFramingSettingsEnabled() const override { return false; }
    boost::shared_ptr<ClipFramingSettings> getMetaUserActionFramingSettings() const override
    {
        return m_framing;
    }
    bool getMetaUserActionFramingSettingsEnabled() const override { return false; }
    boost::shared_ptr<ClipFramingSettings> getMetaUserTitleFramingSettings() const override
    {
        return m_framing;
    }
    bool getMetaUserTitleFramingSettingsEnabled() const override { return false; }
    boost::shared_ptr<ClipFramingSettings> getMetaFrameGuideFramingSettings() const override
    {
        return m_framing;
    }
    bool getMetaFrameGuideFramingSettingsEnabled() const override { return false; }
    void setFramingSettings(boost::shared_ptr<ClipFramingSettings> const& framing) override
    {
        // Replaces the object for all the framing getters at once. A null is stored as it is, and
        // they then return null.
        m_framing = framing;
    }
    boost::shared_ptr<ClipBaseAudio> getBaseAudio() const override { return m_baseAudio; }
    boost::shared_ptr<ClipAuxiliaryMetadata> getAuxiliaryMetadata(unsigned long) const override
    {
        // The argument is ignored, so each index gives the same object.
        return m_auxiliary;
    }
    boost::shared_ptr<ClipLabel> getLabel() const override { return m_label; }
    void internalSetLabel(boost::shared_ptr<ClipLabel> const& label) override { m_label = label; }
    boost::shared_ptr<ClipStillStore> getStillStore() const override { return {}; }
    // Answers false and leaves the WhiteBalance argument unwritten, so the caller must not read it
    // afterwards.
    bool getWhiteBalance(WhiteBalance&, unsigned long, float, float) override { return false; }
    HdrMode getHdrMode() const override { return NoHdr; }
    boost::shared_ptr<HdrBlendSettings> getHdrBlendSettings() const override { return m_hdr; }
    void setHdrBlendSettings(boost::shared_ptr<HdrBlendSettings> const&) override {}
    int getColorVersion() const override { return 2; }
    void setColorVersion(int const&) override {}
    void setLut(std::string const&, int) override {}
    std::string getCreativeLut() const override { return std::string(); }
    bool loadCreativeLut(std::string const&) override { return false; }
    // No graph: the key and the sizes are left as passed.
    boost::shared_ptr<ZarnImageProcessing::GraphNode>
    createDecodeGraph(Context*, FrameContext const&, std::string&, unsigned long&, unsigned long&) override
    {
        return {};
    }
    // No frames of their own: an empty frame and an empty list.
    virtual Frame getFittedFrame(CLIP::frame_t const&) { return Frame(); }
    virtual FrameList getFrameList(CLIP::frame_t const&) { return FrameList(); }

protected:
    // Whether the kind keeps a sidecar and so follows the autosave switch.
    virtual bool hasSidecar() const { return false; }

    // Returned by error_text; empty until a derived kind sets it.
    QString m_errorText;
    long m_frameCount = 0;

private:
    // The look of a kind without looks of its own, made on first use: a kind that keeps its own (a raw
    // clip) never asks, and a long edit list makes thousands of clips.
    boost::shared_ptr<ClipLookSettings> baseLook() const;

    // Declared in the order they are made; released in reverse.
    boost::shared_ptr<ClipFramingSettings> m_framing;
    // Guards the one creation of m_look. Both are mutable because baseLook is const. A once_flag
    // cannot be copied, so the class has no usable implicit copy constructor and duplicates are
    // made through copy().
    mutable std::once_flag m_lookMade;
    mutable boost::shared_ptr<ClipLookSettings> m_look;
    // Held by its base type; the constructor puts a ClipExternalAudio in it.
    boost::shared_ptr<ClipBaseAudio> m_baseAudio;
    boost::shared_ptr<ClipAuxiliaryMetadata> m_auxiliary;
    boost::shared_ptr<HdrBlendSettings> m_hdr;
    boost::shared_ptr<ClipZarnInfo> m_zarnInfo;
    boost::shared_ptr<ClipMetadataStore> m_metadata;
    boost::shared_ptr<ClipLabel> m_label;
};

} // namespace TOVA
