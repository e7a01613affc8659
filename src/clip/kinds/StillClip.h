#pragma once

#include "clip/Clip.h"

#include <QImage>

#include <boost/weak_ptr.hpp>

// Declaring the name is enough, as the header only holds a shared pointer to it.
class BoostConnectionList;
class QIODevice;

namespace TOVA {

// A frame range of another clip standing as a clip of its own. It holds its own copy of that clip, pinned
// to the range, and forwards nearly every question to the copy. The still id says where its metadata
// lives: "0" a camera still (the copy's own sidecar), empty a still made here (not stored), any other
// text a still element of that id inside the clip's sidecar.
class StillClip : public Clip
{
public:
    // The kind is set from the id at construction and has no setter. It decides who loads and
    // saves the metadata and whether markers and auto-save are available.
    enum StillKind : std::int32_t
    {
        SidecarStill = 0,
        // Also the kind of a still made from no clip, since it is the member's default.
        VirtualStill = 1,
        CameraStill = 2
    };

    // The clip may be empty. Otherwise it is copied at once, so later edits to the caller's clip
    // are not made on the still's copy by this class.
    StillClip(boost::shared_ptr<Clip> const& clip, long in, long out, QString const& stillId,
              QByteArray const& vmkData);
    ~StillClip() override;

    // Empty once the source clip is gone; the still goes on working from its own copy.
    boost::shared_ptr<Clip> getOriginalClip() const { return m_sourceClip.lock(); }
    // Empty for a still made from no clip. Setters called on the result are not stopped by the
    // empty overrides below, so a caller can move the range behind the still's back.
    boost::shared_ptr<Clip> getClip() const { return m_clip; }
    QString getStillId() const { return m_stillId; }
    StillKind getStillKind() const { return m_stillKind; }
    // The content of the still element with the id in a sidecar, as the sidecar reader reads a document.
    static QByteArray getXmlStillPortion(QIODevice* device, QString const& id);
    // The still's thumbnail: the image with the polaroid picture in its top right corner.
    static QImage createThumbnail(QImage const& image);

    // Answered here and not forwarded, so a caller sees a still whatever kind of clip is inside.
    int getClipType() const override { return 13; }
    int getCameraSource() const override { return target().getCameraSource(); }
    QString error_text() const override { return target().error_text(); }
    bool is_loaded() const override { return target().is_loaded(); }
    QString frameError() const override { return target().frameError(); }
    QString getWarningText() const override { return target().getWarningText(); }
    // With withId true the result is a copy of the inner clip and not a still, and it is empty
    // when there is no inner clip. With false it is a new still over the same range, with the same
    // still id.
    boost::shared_ptr<Clip> copy(bool withAutoSave, bool withId) override;
    void copyMetadata(boost::shared_ptr<Clip> source) override { target().copyMetadata(source); }
    bool isAutoSaveEnabled() const override;
    // Ignored for any kind but a camera still, and when no auto-save manager exists;
    // isAutoSaveEnabled() then answers false.
    void setAutoSaveEnabled(bool enabled) override;
    bool loadVmk() override;
    bool loadVmk(QString const& path) override;
    // A camera still hands the bytes to its copy. The other kinds read them into the still itself,
    // whose setters pass the values on to the copy.
    bool loadVmk(QByteArray const& data) override;
    // False, with nothing written, unless this is a camera still.
    bool saveToVmk() override;
    // The two forms with a given destination do not test the kind: they ask the copy to save for
    // any still.
    bool saveToVmk(QString const& path) override { return target().saveToVmk(path); }
    bool saveToVmk(QByteArray& data) override { return target().saveToVmk(data); }
    // The path comes from the copy. For a still that is not a camera still, loadVmk() opens that
    // file and takes out only the element with its id.
    QString getVmkPath(QString masterFolder) const override { return target().getVmkPath(masterFolder); }
    // A camera still's sidecar is its raw clip's: that clip keeps why its save failed.
    QString getVmkErrorMessage() const override
    {
        // The still's own message comes first. Only a camera still with none falls back to its
        // copy's message; the other kinds then answer with empty text.
        return m_vmkErrorMessage.isEmpty() && isCameraStill() ? target().getVmkErrorMessage()
                                                              : m_vmkErrorMessage;
    }
    // The constructor set the range on the copy, so a still made with in = 100 answers 100 here.
    long getIn() const override { return target().getIn(); }
    long getOut() const override { return target().getOut(); }
    // The frame range is fixed at construction.
    void setIn(unsigned long) override {}
    // Forwarding this would move the copy's range while the still's path and default name, built
    // once from in and out, went on showing the old one.
    void setOut(unsigned long) override {}
    void setInAndOut(long, long) override {}
    long getHandleInSize() const override { return target().getHandleInSize(); }
    long getHandleOutSize() const override { return target().getHandleOutSize(); }
    // The handles, unlike the range, can still be changed; they are kept by the copy.
    void setHandleInSize(unsigned long size) override { target().setHandleInSize(size); }
    void setHandleOutSize(unsigned long size) override { target().setHandleOutSize(size); }
    // Markers belong to camera stills only.
    void addMarker(boost::shared_ptr<K7QMarker> const& marker) override;
    void removeMarker(boost::shared_ptr<K7QMarker> const& marker) override;
    void removeAllMarkers() override;
    // Other kinds answer with an empty list without asking the copy.
    QList<boost::shared_ptr<K7QMarker>> getMarkers() const override;
    QList<boost::shared_ptr<Clip>> getMarkedFramesAsClips() override;
    // Pixel masks are dropped silently for every kind, camera stills included, and getPixelMasks()
    // stays empty to match.
    void updatePixelMask(boost::shared_ptr<K7Q::PixelMask> const&) override {}
    void addPixelMask(boost::shared_ptr<K7Q::PixelMask> const&) override {}
    void removePixelMask(boost::shared_ptr<K7Q::PixelMask> const&) override {}
    void removeAllPixelMasks() override {}
    QList<boost::shared_ptr<K7Q::PixelMask>> getPixelMasks() const override { return {}; }
    // Built once at construction from the copy's path, the still id, in and out. setName() and
    // setId() leave it alone.
    QString path() const override { return m_stillPath; }
    // Setting an empty name brings back the base name, not the numbered default that the
    // constructor made.
    QString name() const override { return m_name.isEmpty() ? m_baseName : m_name; }
    QString base_name() const override { return m_baseName; }
    void setName(QString const& name) override { m_name = name; }
    QString getId() override { return target().getId(); }
    // This is the copy's clip id, not the still id: changing it affects neither getStillId() nor
    // the kind.
    void setId(QString const& id) override { target().setId(id); }
    boost::shared_ptr<QString> internalGetId() const override { return target().internalGetId(); }
    void internalSetId(boost::shared_ptr<QString> const& id) override { target().internalSetId(id); }
    long getTransientId() const override { return target().getTransientId(); }
    // The reference points into the target clip, so do not keep it beyond the life of the still.
    QSize const& frame_size() const override { return target().frame_size(); }
    QSize source_size() const override { return target().source_size(); }
    QSize frame_size(Mode mode) const override { return target().frame_size(mode); }
    // The whole copy's count, not the still's range.
    long frame_count() const override { return target().frame_count(); }
    framerate_t frame_rate() const override { return target().frame_rate(); }
    framerate_t frame_rate_ex() const override { return target().frame_rate_ex(); }
    framerate_t timecode_frame_rate() const override { return target().timecode_frame_rate(); }
    // A still is silent, so the count is zero even when its source has sound. The other audio
    // getters still describe the source; test this count to learn whether there is anything to
    // play.
    unsigned long audio_channel_count() const override { return 0; }
    unsigned long audio_channel_mask() const override { return target().audio_channel_mask(); }
    unsigned long audio_sample_rate() const override { return target().audio_sample_rate(); }
    unsigned long audio_sample_size() const override { return target().audio_sample_size(); }
    unsigned long long audio_sample_count() const override { return target().audio_sample_count(); }
    void setCustomSize(QSize const& size) override { target().setCustomSize(size); }
    QSize customSize() const override { return target().customSize(); }
    void setPixelType(ZarnImage::PixelType type) override { target().setPixelType(type); }
    ZarnImage::PixelType getPixelType() const override { return target().getPixelType(); }
    void setDefaultFrameMode(Mode mode) override { target().setDefaultFrameMode(mode); }
    Mode getDefaultFrameMode() const override { return target().getDefaultFrameMode(); }
    // The frame number is handed on as given in all the timecode getters; the still does not add
    // its in point.
    bool getPreferredTimeCode(TimeCode& code, long frame) const override
    {
        return target().getPreferredTimeCode(code, frame);
    }
    bool getAbsoluteTimeCode(TimeCode& code, long frame) const override
    {
        return target().getAbsoluteTimeCode(code, frame);
    }
    bool getEdgeTimeCode(TimeCode& code, long frame) const override
    {
        return target().getEdgeTimeCode(code, frame);
    }
    bool getSubClipPreferredTimeCode(TimeCode& code, long frame) const override
    {
        return target().getSubClipPreferredTimeCode(code, frame);
    }
    bool getSubClipAbsoluteTimeCode(TimeCode& code, long frame) const override
    {
        return target().getSubClipAbsoluteTimeCode(code, frame);
    }
    bool getSubClipEdgeTimeCode(TimeCode& code, long frame) const override
    {
        return target().getSubClipEdgeTimeCode(code, frame);
    }
    // The same store the copy uses, not a separate one for the still.
    boost::shared_ptr<ClipMetadataStore> getMetadata() const override { return target().getMetadata(); }
    ClipZarnInfo* getZarnInfo() override { return target().getZarnInfo(); }
    ClipZarnInfo const* getZarnInfo() const override { return target().getZarnInfo(); }
    boost::shared_ptr<ClipLookSettings> getMetaLookSettings() const override
    {
        return target().getMetaLookSettings();
    }
    boost::shared_ptr<ClipLookSettings> getLookSettings() const override
    {
        return target().getLookSettings();
    }
    // No signal is raised here. Those the copy raises reach the still's listeners through the
    // connections made in the constructor; raising one here as well could tell them twice.
    void setLookSettings(boost::shared_ptr<ClipLookSettings> const& look) override
    {
        target().setLookSettings(look);
    }
    boost::shared_ptr<ClipLookSettings> getLookById(QString id) override { return target().getLookById(id); }
    boost::shared_ptr<ClipLookSettings> addNewLook(bool activate) override
    {
        return target().addNewLook(activate);
    }
    void addLook(boost::shared_ptr<ClipLookSettings> const& look) override { target().addLook(look); }
    void removeLook(boost::shared_ptr<ClipLookSettings> const& look) override { target().removeLook(look); }
    void setActiveLook(boost::shared_ptr<ClipLookSettings> const& look) override
    {
        target().setActiveLook(look);
    }
    QList<boost::shared_ptr<ClipLookSettings>> getLooks() const override { return target().getLooks(); }
    void setLooks(QList<boost::shared_ptr<ClipLookSettings>> const& looks) override
    {
        target().setLooks(looks);
    }
    boost::shared_ptr<ClipFramingSettings> getFramingSettings() const override
    {
        return target().getFramingSettings();
    }
    boost::shared_ptr<ClipFramingSettings> getMetaFramingSettings() const override
    {
        return target().getMetaFramingSettings();
    }
    bool getMetaFramingSettingsEnabled() const override { return target().getMetaFramingSettingsEnabled(); }
    boost::shared_ptr<ClipFramingSettings> getMetaUserActionFramingSettings() const override
    {
        return target().getMetaUserActionFramingSettings();
    }
    bool getMetaUserActionFramingSettingsEnabled() const override
    {
        return target().getMetaUserActionFramingSettingsEnabled();
    }
    boost::shared_ptr<ClipFramingSettings> getMetaUserTitleFramingSettings() const override
    {
        return target().getMetaUserTitleFramingSettings();
    }
    bool getMetaUserTitleFramingSettingsEnabled() const override
    {
        return target().getMetaUserTitleFramingSettingsEnabled();
    }
    boost::shared_ptr<ClipFramingSettings> getMetaFrameGuideFramingSettings() const override
    {
        return target().getMetaFrameGuideFramingSettings();
    }
    bool getMetaFrameGuideFramingSettingsEnabled() const override
    {
        return target().getMetaFrameGuideFramingSettingsEnabled();
    }
    // As with the looks, the framing lives in the copy alone, and its change signal comes back
    // through the constructor's connection.
    void setFramingSettings(boost::shared_ptr<ClipFramingSettings> const& framing) override
    {
        target().setFramingSettings(framing);
    }
    // Empty, in keeping with the channel count of zero.
    boost::shared_ptr<ClipBaseAudio> getBaseAudio() const override { return {}; }
    boost::shared_ptr<ClipAuxiliaryMetadata> getAuxiliaryMetadata(unsigned long frame) const override
    {
        return target().getAuxiliaryMetadata(frame);
    }
    boost::shared_ptr<ClipLabel> getLabel() const override { return target().getLabel(); }
    void internalSetLabel(boost::shared_ptr<ClipLabel> const& label) override
    {
        target().internalSetLabel(label);
    }
    // The poster frame was pinned to the in frame at construction, and this keeps it there: a
    // still at frame 100 goes on answering 100.
    void setPosterFrame(long) override {}
    long getPosterFrame() const override { return target().getPosterFrame(); }
    // Callers must expect an empty pointer. A still has no stills of its own, and the constructor
    // cleared those its copy brought along.
    boost::shared_ptr<ClipStillStore> getStillStore() const override { return {}; }
    bool getWhiteBalance(WhiteBalance& balance, unsigned long frame, float x, float y) override
    {
        return target().getWhiteBalance(balance, frame, x, y);
    }
    HdrMode getHdrMode() const override { return target().getHdrMode(); }
    boost::shared_ptr<HdrBlendSettings> getHdrBlendSettings() const override
    {
        return target().getHdrBlendSettings();
    }
    void setHdrBlendSettings(boost::shared_ptr<HdrBlendSettings> const& settings) override
    {
        target().setHdrBlendSettings(settings);
    }
    int getColorVersion() const override { return target().getColorVersion(); }
    void setColorVersion(int const& version) override { target().setColorVersion(version); }
    void setLut(std::string const& path, int kind) override { target().setLut(path, kind); }
    std::string getCreativeLut() const override { return target().getCreativeLut(); }
    bool loadCreativeLut(std::string const& path) override { return target().loadCreativeLut(path); }
    bool rereadChangedCreativeLut() override { return target().rereadChangedCreativeLut(); }
    // A camera still reads its clip's sidecar.
    UnreadSidecar unreadSidecar() const override
    {
        // The qualified call reaches the base class's version directly; an unqualified one would
        // call this override again without end.
        return isCameraStill() ? target().unreadSidecar() : Clip::unreadSidecar();
    }
    boost::shared_ptr<ZarnImageProcessing::GraphNode>
    createDecodeGraph(Context* context, FrameContext const& frame, std::string& key, unsigned long& width,
                      unsigned long& height) override
    {
        // The key, width and height are passed by reference, so whatever the copy writes there
        // goes straight to the caller.
        return target().createDecodeGraph(context, frame, key, width, height);
    }

    virtual boost::shared_ptr<ClipBaseAudio> getRightExternalAudio() const { return {}; }

private:
    // The copy, or, for a still made from no clip, a clip of its own that answers neutrally.
    Clip& target() const { return m_clip ? *m_clip : *m_neutral; }
    // The single test behind every branch on the kind; a new kind that owns a whole sidecar would
    // have to pass it.
    bool isCameraStill() const { return m_stillKind == CameraStill; }
    // Reads the still's own portion of the sidecar file at the path (empty when it cannot be opened).
    bool loadVmkPortionFrom(QString const& path);

    // Weak, so a still does not keep its source clip alive.
    boost::weak_ptr<Clip> m_sourceClip;
    // The constructor fills either this or m_neutral, and target() dereferences the one it picks
    // without a check, so neither may be cleared later.
    boost::shared_ptr<Clip> m_clip;
    QString m_stillPath;
    QString m_name;
    QString m_baseName;
    // The bytes given at construction, until a load by path replaces them with the portion it
    // read. Loading from bytes directly does not store them here.
    QByteArray m_vmkData;
    // Declared after m_clip, so on destruction the still lets go of this list before it lets go of
    // the copy whose signals it lists.
    boost::shared_ptr<BoostConnectionList> m_connections;
    // Written only by loads read into the still itself, so it stays empty for a camera still.
    QString m_vmkErrorMessage;
    QString m_stillId;
    // The default matters: the constructor returns before setting a kind when it is given no clip.
    StillKind m_stillKind = VirtualStill;
    boost::shared_ptr<Clip> m_neutral;
};

} // namespace TOVA
