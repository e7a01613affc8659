#pragma once

#include "clip/Clip.h"

#include <QList>

class ClipZarnInfo;

namespace TOVA {

// Stand-in of the clip kinds' common base until the kinds are built: answers every virtual operation
// of the clip with a neutral value and keeps the value objects a clip must hand out. Kinds that keep a
// sidecar register with the sidecar autosave when theirs is switched on.
class ClipBase : public Clip
{
public:
    ClipBase();
    explicit ClipBase(QString const& path, int colorVersion = 0);
    ~ClipBase() override;

    QString error_text() const override { return m_errorText; }
    bool is_loaded() const override { return m_loaded; }
    QString getWarningText() const override { return QString(); }
    boost::shared_ptr<Clip> copy(bool, bool) override;
    void copyMetadata(boost::shared_ptr<Clip>) override {}
    bool isAutoSaveEnabled() const override;
    void setAutoSaveEnabled(bool enabled) override;
    bool loadVmk() override { return false; }
    bool loadVmk(QString const&) override { return false; }
    bool loadVmk(QByteArray const&) override { return false; }
    bool saveToVmk() override { return true; }
    bool saveToVmk(QString const&) override { return true; }
    bool saveToVmk(QByteArray&) override { return true; }
    QString getVmkErrorMessage() const override { return QString(); }
    long getIn() const override { return m_in; }
    long getOut() const override { return m_out; }
    void setIn(unsigned long frame) override { m_in = long(frame); }
    void setOut(unsigned long frame) override { m_out = long(frame); }
    void setInAndOut(long in, long out) override
    {
        m_in = in;
        m_out = out;
    }
    long getHandleInSize() const override { return 0; }
    long getHandleOutSize() const override { return 0; }
    void setHandleInSize(unsigned long) override {}
    void setHandleOutSize(unsigned long) override {}
    void addMarker(boost::shared_ptr<K7QMarker> const& marker) override { m_markers.append(marker); }
    void removeMarker(boost::shared_ptr<K7QMarker> const& marker) override { m_markers.removeOne(marker); }
    void removeAllMarkers() override { m_markers.clear(); }
    QList<boost::shared_ptr<K7QMarker>> getMarkers() const override { return m_markers; }
    QList<boost::shared_ptr<Clip>> getMarkedFramesAsClips() override { return {}; }
    void updatePixelMask(boost::shared_ptr<K7Q::PixelMask> const&) override {}
    void addPixelMask(boost::shared_ptr<K7Q::PixelMask> const&) override {}
    void removePixelMask(boost::shared_ptr<K7Q::PixelMask> const&) override {}
    void removeAllPixelMasks() override {}
    QList<boost::shared_ptr<K7Q::PixelMask>> getPixelMasks() const override { return {}; }
    long getTransientId() const override { return 0; }
    QSize source_size() const override { return m_frameSize; }
    QSize frame_size(Mode) const override { return m_frameSize; }
    long frame_count() const override { return m_frameCount; }
    framerate_t frame_rate() const override { return framerate_t(); }
    framerate_t frame_rate_ex() const override { return framerate_t(); }
    framerate_t timecode_frame_rate() const override { return framerate_t(); }
    unsigned long audio_channel_count() const override { return 0; }
    unsigned long audio_channel_mask() const override { return 0; }
    unsigned long audio_sample_rate() const override { return 0; }
    unsigned long audio_sample_size() const override { return 0; }
    unsigned long long audio_sample_count() const override { return 0; }
    void setCustomSize(QSize const& size) override { m_customSize = size; }
    QSize customSize() const override { return m_customSize; }
    void setPixelType(ZarnImage::PixelType type) override { m_pixelType = type; }
    ZarnImage::PixelType getPixelType() const override { return m_pixelType; }
    void setDefaultFrameMode(Mode mode) override { m_defaultMode = mode; }
    Mode getDefaultFrameMode() const override { return m_defaultMode; }
    boost::shared_ptr<ClipMetadataStore> getMetadata() const override { return m_metadata; }
    ClipZarnInfo* getZarnInfo() override { return m_zarnInfo.get(); }
    ClipZarnInfo const* getZarnInfo() const override { return m_zarnInfo.get(); }
    boost::shared_ptr<ClipLookSettings> getMetaLookSettings() const override { return m_look; }
    boost::shared_ptr<ClipLookSettings> getLookSettings() const override { return m_look; }
    void setLookSettings(boost::shared_ptr<ClipLookSettings> const& look) override { m_look = look; }
    boost::shared_ptr<ClipLookSettings> getLookById(QString) override { return m_look; }
    boost::shared_ptr<ClipLookSettings> addNewLook(bool) override { return m_look; }
    void addLook(boost::shared_ptr<ClipLookSettings> const&) override {}
    void removeLook(boost::shared_ptr<ClipLookSettings> const&) override {}
    void setActiveLook(boost::shared_ptr<ClipLookSettings> const& look) override { m_look = look; }
    QList<boost::shared_ptr<ClipLookSettings>> getLooks() const override;
    void setLooks(QList<boost::shared_ptr<ClipLookSettings>> const& looks) override;
    boost::shared_ptr<ClipFramingSettings> getFramingSettings() const override { return m_framing; }
    boost::shared_ptr<ClipFramingSettings> getMetaFramingSettings() const override { return m_framing; }
    bool getMetaFramingSettingsEnabled() const override { return false; }
    boost::shared_ptr<ClipFramingSettings> getMetaUserActionFramingSettings() const override { return {}; }
    bool getMetaUserActionFramingSettingsEnabled() const override { return false; }
    boost::shared_ptr<ClipFramingSettings> getMetaUserTitleFramingSettings() const override { return {}; }
    bool getMetaUserTitleFramingSettingsEnabled() const override { return false; }
    boost::shared_ptr<ClipFramingSettings> getMetaFrameGuideFramingSettings() const override { return {}; }
    bool getMetaFrameGuideFramingSettingsEnabled() const override { return false; }
    void setFramingSettings(boost::shared_ptr<ClipFramingSettings> const& framing) override;
    boost::shared_ptr<Clip> getBaseAudio() const override { return {}; }
    boost::shared_ptr<ClipAuxiliaryMetadata> getAuxiliaryMetadata(unsigned long) const override
    {
        return m_auxiliary;
    }
    boost::shared_ptr<ClipLabel> getLabel() const override { return m_label; }
    void internalSetLabel(boost::shared_ptr<ClipLabel> const& label) override { m_label = label; }
    boost::shared_ptr<ClipStillStore> getStillStore() const override { return {}; }
    bool getWhiteBalance(WhiteBalance&, unsigned long, float, float) override { return false; }
    HdrMode getHdrMode() const override { return NoHdr; }
    boost::shared_ptr<HdrBlendSettings> getHdrBlendSettings() const override { return m_hdr; }
    void setHdrBlendSettings(boost::shared_ptr<HdrBlendSettings> const& settings) override;
    int getColorVersion() const override { return m_colorVersion; }
    void setColorVersion(int const& version) override { m_colorVersion = version; }
    void setLut(std::string const& path, int) override { m_lut = path; }
    std::string getCreativeLut() const override { return m_lut; }
    bool loadCreativeLut(std::string const&) override { return false; }
    bool createDecodeGraph(Context*, FrameContext const&, std::string& error, unsigned long&,
                           unsigned long&) override;

protected:
    // Whether the kind keeps a sidecar and so follows the autosave switch.
    virtual bool hasSidecar() const { return false; }

    QString m_errorText;
    long m_frameCount = 0;

private:
    long m_in = 0;
    long m_out = 0;
    QSize m_customSize;
    ZarnImage::PixelType m_pixelType = ZarnImage::BGR8;
    Mode m_defaultMode = ModeFull;
    int m_colorVersion = 0;
    std::string m_lut;
    QList<boost::shared_ptr<K7QMarker>> m_markers;
    boost::shared_ptr<ClipMetadataStore> m_metadata;
    boost::shared_ptr<ClipZarnInfo> m_zarnInfo;
    boost::shared_ptr<ClipLookSettings> m_look;
    boost::shared_ptr<ClipFramingSettings> m_framing;
    boost::shared_ptr<ClipLabel> m_label;
    boost::shared_ptr<HdrBlendSettings> m_hdr;
    boost::shared_ptr<ClipAuxiliaryMetadata> m_auxiliary;
};

} // namespace TOVA
