/*
 * Keeps a clip's sidecar records in memory and serves them through the VmkClip interface, so the
 * sidecar reader and writer can work without a real clip. Besides the interface's own setters it
 * has some for facts a real clip would know, such as its frame count, raw flag, HDR mode and
 * camera; whoever fills the record sets these before a load or save that depends on them. Values
 * are stored as given, without range checks. What is not overridden, such as the still sequence
 * commands, keeps the interface's empty defaults.
 */
#pragma once

#include "sidecar/VmkClip.h"

#include <functional>

// A clip's sidecar records held as plain data: what the clip kinds keep until they carry the records
// themselves, and what look presets and tools read into when there is no clip.
class VmkClipRecord : public VmkClip
{
public:
    using LookFactory = std::function<boost::shared_ptr<ClipLookSettings>()>;

    // Without a factory new looks are raw-clip looks without a clip (the decoder's defaults).
    explicit VmkClipRecord(QString path = QString(), int clipType = 0, LookFactory factory = LookFactory());

    int getClipType() const override { return m_clipType; }
    bool isRawClip() const override { return m_rawClip; }
    // Set this before loading: takeClipMatchData accepts a record only while it is true.
    void setRawClip(bool raw) { m_rawClip = raw; }
    QString path() const override { return m_path; }
    QStringList getVmkPaths() const override;
    QString getVmkPath() const override;
    // The master sidecar folder; empty: the sidecar lies beside the clip.
    void setMasterVmkFolder(QString const& folder) { m_masterFolder = folder; }

    // Returns a copy of the list, but the looks in it are shared: editing one changes the record.
    QList<boost::shared_ptr<ClipLookSettings>> getLooks() const override { return m_looks; }
    void setLooks(QList<boost::shared_ptr<ClipLookSettings>> const& looks) override { m_looks = looks; }
    boost::shared_ptr<ClipLookSettings> getLookSettings() const override { return m_activeLook; }
    // Does not check that the look is in the list, and accepts null, after which loadCreativeLut
    // does nothing.
    void setActiveLook(boost::shared_ptr<ClipLookSettings> const& look) override { m_activeLook = look; }
    boost::shared_ptr<ClipLookSettings> getLookById(QString const& id) const override;
    boost::shared_ptr<ClipLookSettings> addNewLook(bool activate) override;
    void loadCreativeLut(QString const& path) override;

    long getIn() const override { return m_in; }
    long getOut() const override { return m_out; }
    // Stores both frames as they come; the order of in and out is not checked.
    void setInAndOut(long in, long out) override
    {
        m_in = in;
        m_out = out;
    }

    // Created in the constructor and never replaced, so callers edit the framing through this
    // shared object.
    boost::shared_ptr<ClipFramingSettings> getFramingSettings() const override { return m_framing; }

    QList<boost::shared_ptr<K7QMarker>> getMarkers() const override { return m_markers; }
    void addMarker(boost::shared_ptr<K7QMarker> const& marker) override { m_markers.append(marker); }
    void removeAllMarkers() override { m_markers.clear(); }

    // A still read from a sidecar, as the record keeps it.
    struct Still
    {
        QString id;
        QString name;
        // Frames of the parent clip, first and last, as createStillFromVmk was given them.
        long start = 0;
        long end = 0;
        QByteArray sidecar;
    };
    // A flag of its own: it can be true with no stills, and adding a still does not set it.
    bool hasStillStore() const override { return m_hasStillStore; }
    void setHasStillStore(bool has) { m_hasStillStore = has; }
    QList<VmkStill> getStills() const override;
    void createStillFromVmk(QString const& id, QString const& name, long start, long end,
                            QByteArray const& sidecar) override;
    // The full entries with names and frame ranges, by reference; adding a still can invalidate
    // iterators into it.
    QList<Still> const& stills() const { return m_stills; }
    void addStill(Still const& still) { m_stills.append(still); }

    bool getExternalAudioFile(VmkAudioClip& audio) const override;
    // Clears only the flag. The old values remain in m_externalAudio but are no longer handed out.
    void resetExternalAudio() override { m_hasExternalAudio = false; }
    void setExternalAudioFile(VmkAudioClip const& audio) override;
    // The record opens no audio files, so an offline attachment is kept just like one that is
    // present, and the next save can write it.
    void keepOfflineExternalAudio(VmkAudioClip const& audio) override { setExternalAudioFile(audio); }

    QList<VmkPixelMask> getPixelMasks() const override { return m_masks; }
    void addPixelMask(VmkPixelMask const& mask) override { m_masks.append(mask); }
    MaskCamera getMaskCamera() const override { return m_maskCamera; }
    void setMaskCamera(MaskCamera const& camera) { m_maskCamera = camera; }

    QByteArray getClipMatchData() const override { return m_clipMatch; }
    // Stores the bytes whatever the raw flag says, unlike takeClipMatchData.
    void setClipMatchData(QByteArray const& record) { m_clipMatch = record; }
    bool takeClipMatchData(QByteArray const& record) override;

    int getHdrMode() const override { return m_hdrMode; }
    void setHdrMode(int mode) { m_hdrMode = mode; }
    VmkHdrPairing getHdrPairing() const override { return m_pairing; }
    void setHdrPairing(VmkHdrPairing const& pairing) override { m_pairing = pairing; }

    // The keys come from a QHash, so their order is arbitrary and may differ between runs; sort
    // them where the order matters.
    QStringList getUserInfoKeys() const override { return m_userInfo.keys(); }
    // An unknown key gives an entry with empty value and type, the same as a stored empty one.
    VmkUserInfoValue getUserInfo(QString const& key) const override { return m_userInfo.value(key); }
    void setUserInfo(QString const& key, QString const& value, QString const& type) override;
    bool hasLabel() const override { return m_hasLabel; }
    QString getLabelKeyString() const override { return m_label; }
    // Does not switch hasLabel on; that is set apart through setHasLabel.
    void setLabelFromKeyString(QString const& key) override { m_label = key; }
    void setHasLabel(bool has) { m_hasLabel = has; }
    bool hasBaseAudio() const override { return m_hasBaseAudio; }
    // While this is false getExternalAudioFile reports no file, even after one was set.
    void setHasBaseAudio(bool has) { m_hasBaseAudio = has; }
    long getVideoSlateFrame() const override { return m_slateFrame; }
    void setVideoSlateFrame(long frame) override { m_slateFrame = frame; }
    long getPosterFrame() const override { return m_posterFrame; }
    void setPosterFrame(long frame) override { m_posterFrame = frame; }
    unsigned long frameCount() const override { return m_frameCount; }
    void setFrameCount(unsigned long count) { m_frameCount = count; }
    bool getAddK7qMarkers() const override { return m_addK7qMarkers; }
    void setAddK7qMarkers(bool add) override { m_addK7qMarkers = add; }
    void getFrameRate(int& numerator, int& denominator) const override;
    void setFrameRate(int numerator, int denominator, double rate) override;
    bool hasCameraInfo() const override { return m_hasCameraInfo; }
    VmkCameraInfo getCameraInfo() const override { return m_cameraInfo; }
    // Also marks the info as present; there is no call that takes the mark back.
    void setCameraInfo(VmkCameraInfo const& info);

private:
    QString m_path;
    int m_clipType;
    bool m_rawClip = false;
    // Never empty after construction, so addNewLook can call it unchecked.
    LookFactory m_lookFactory;
    QString m_masterFolder;
    QList<boost::shared_ptr<ClipLookSettings>> m_looks;
    // May be absent from m_looks, as it is right after construction.
    boost::shared_ptr<ClipLookSettings> m_activeLook;
    long m_in = 0;
    long m_out = 0;
    boost::shared_ptr<ClipFramingSettings> m_framing;
    QList<boost::shared_ptr<K7QMarker>> m_markers;
    bool m_hasStillStore = false;
    QList<Still> m_stills;
    // Says whether m_externalAudio holds a current pairing.
    bool m_hasExternalAudio = false;
    VmkAudioClip m_externalAudio;
    QList<VmkPixelMask> m_masks;
    MaskCamera m_maskCamera;
    QByteArray m_clipMatch;
    int m_hdrMode = 0;
    VmkHdrPairing m_pairing;
    // One entry for each key: setting a key again replaces both its value and its type.
    QHash<QString, VmkUserInfoValue> m_userInfo;
    bool m_hasLabel = false;
    QString m_label;
    bool m_hasBaseAudio = false;
    long m_slateFrame = 0;
    long m_posterFrame = 0;
    unsigned long m_frameCount = 0;
    bool m_addK7qMarkers = true;
    // Both zero until setFrameRate is called, which the interface reads as no rate of its own.
    int m_rateNumerator = 0;
    int m_rateDenominator = 0;
    bool m_hasCameraInfo = false;
    VmkCameraInfo m_cameraInfo;
};
