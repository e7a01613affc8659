#pragma once

#include "sidecar/VmkClip.h"

namespace TOVA {
class Clip;
class K7QClip;
class StillSequenceClip;
} // namespace TOVA

// Shows a clip of any kind to the sidecar reader and writer through the VmkClip records. It holds the
// clip by reference for the length of one load or save. A save writes the look a raw clip has put off
// making as the clip will make it, without making it: a long edit list holds thousands never graded.
class ClipVmkAdapter : public VmkClip
{
public:
    enum class Use
    {
        Reading,
        Writing
    };
    explicit ClipVmkAdapter(TOVA::Clip& clip, Use use = Use::Reading);

    // The clip kinds' sidecar routes; each leaves the reason of a failure in `error`.
    static bool load(TOVA::Clip& clip, QString& error);
    static bool load(TOVA::Clip& clip, QString const& path, QString& error);
    static bool load(TOVA::Clip& clip, QByteArray const& bytes, QString& error);
    static bool save(TOVA::Clip& clip, QString& error);
    static bool save(TOVA::Clip& clip, QString const& path, QString& error);
    static bool save(TOVA::Clip& clip, QByteArray& bytes, QString& error);

    int getClipType() const override;
    bool isRawClip() const override;
    QString path() const override;
    QStringList getVmkPaths() const override;
    QString getVmkPath() const override;
    void notifyChanged() override;
    long getIn() const override;
    long getOut() const override;
    void setInAndOut(long in, long out) override;
    bool readTlqFile(QString const& path, K7QSDK::ImageProcessingSettings& settings, unsigned long& in,
                     unsigned long& out) override;

    QList<boost::shared_ptr<ClipLookSettings>> getLooks() const override;
    void setLooks(QList<boost::shared_ptr<ClipLookSettings>> const& looks) override;
    boost::shared_ptr<ClipLookSettings> getLookSettings() const override;
    void setActiveLook(boost::shared_ptr<ClipLookSettings> const& look) override;
    boost::shared_ptr<ClipLookSettings> getLookById(QString const& id) const override;
    boost::shared_ptr<ClipLookSettings> addNewLook(bool activate) override;
    void loadCreativeLut(QString const& path) override;

    boost::shared_ptr<ClipFramingSettings> getFramingSettings() const override;
    QList<VmkPixelMask> getPixelMasks() const override;
    void addPixelMask(VmkPixelMask const& mask) override;
    MaskCamera getMaskCamera() const override;
    void holdMaskCamera(MaskCamera const& camera) override;
    QByteArray getClipMatchData() const override;
    bool takeClipMatchData(QByteArray const& record) override;
    int getHdrMode() const override;
    VmkHdrPairing getHdrPairing() const override;
    void setHdrPairing(VmkHdrPairing const& pairing) override;

    QStringList getUserInfoKeys() const override;
    VmkUserInfoValue getUserInfo(QString const& key) const override;
    void setUserInfo(QString const& key, QString const& value, QString const& type) override;
    bool hasLabel() const override;
    QString getLabelKeyString() const override;
    void setLabelFromKeyString(QString const& key) override;
    bool hasBaseAudio() const override;
    long getVideoSlateFrame() const override;
    void setVideoSlateFrame(long frame) override;
    long getPosterFrame() const override;
    void setPosterFrame(long frame) override;
    unsigned long frameCount() const override;
    bool getAddK7qMarkers() const override;
    void setAddK7qMarkers(bool add) override;
    void getFrameRate(int& numerator, int& denominator) const override;
    void setFrameRate(int numerator, int denominator, double rate) override;
    bool hasCameraInfo() const override;
    VmkCameraInfo getCameraInfo() const override;

    QList<boost::shared_ptr<K7QMarker>> getMarkers() const override;
    void addMarker(boost::shared_ptr<K7QMarker> const& marker) override;
    void removeAllMarkers() override;

    bool hasStillStore() const override;
    QList<VmkStill> getStills() const override;
    void createStillFromVmk(QString const& id, QString const& name, long start, long end,
                            QByteArray const& sidecar) override;

    bool getExternalAudioFile(VmkAudioClip& audio) const override;
    void resetExternalAudio() override;
    void setExternalAudioFile(VmkAudioClip const& audio) override;
    void keepOfflineExternalAudio(VmkAudioClip const& audio) override;
    void setExternalAudioSync(VmkAudioClip const& audio) override;
    void noteUnreadExternalAudio(VmkAudioClip const& audio, QString const& reason) override;

    bool isStillSequence() const override;
    std::vector<TOVA::StillSequenceCmd> getStillSequenceCmds() const override;
    bool applyStillSequenceCmd(TOVA::StillSequenceCmd const& cmd) override;

private:
    // The look a save writes for a raw clip that has not made its own; empty otherwise.
    boost::shared_ptr<ClipLookSettings> lookPutOff() const;

    TOVA::Clip& m_clip;
    TOVA::K7QClip* m_raw;
    TOVA::StillSequenceClip* m_sequence;
    Use m_use;
    // One look for the whole save, so that the active look and the list name the same one.
    mutable boost::shared_ptr<ClipLookSettings> m_lookPutOff;
};
