/*
 * Presents two clips, one per eye, through the single Clip interface, so callers written for an
 * ordinary clip can handle a stereo pair. The inline forwarders take one of two routes: picture,
 * look, framing and audio-format calls go to the active eye, while identity, markers, pixel masks,
 * label, poster frame and stills stay with the left eye whichever eye is active. In and out
 * points, handles, frame count, offset and convergence live in the pair's own fields. Decoding
 * enters at createDecodeGraph(), with private builders for one eye and for both combined; a
 * combined view that cannot be composed leaves a reason for frameError(), kept under a mutex
 * because decode threads and the GUI both touch it.
 */
#pragma once

#include "clip/Clip.h"
#include "frames/FrameRequest.h"

#include <QImage>
#include <QPointF>

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

namespace K7QSDK {
// A forward declaration is enough here because the type is used only through boost::shared_ptr;
// code that looks inside the match data needs the full definition.
struct ClipMatchData;
} // namespace K7QSDK

namespace TOVA {

struct ColorMatchResult;

// A stereo pair: a left-eye and a right-eye clip played as one. Pair frame n is left-eye frame
// n + max(offset, 0) and right-eye frame n + max(-offset, 0). Questions go to the active eye (or the left
// eye), edits to both; the pair's own values travel as stereo keys in the left eye's user metadata.
class Clip3d : public Clip
{
public:
    typedef boost::shared_ptr<Clip> ClipPtr;
    typedef boost::shared_ptr<K7QSDK::ClipMatchData> MatchDataPtr;

    // Boost.Signals2 runs its slots synchronously on the emitting thread, so a handler that
    // touches widgets must allow for the thread that switched the eye.
    boost::signals2::signal<void(bool)> activeEyeChanged;

    // Both eyes must be present (the factory guarantees it).
    Clip3d(ClipPtr const& left, ClipPtr const& right, int offset);
    // Dropping the pair releases its two references; an eye lives on if a caller still holds a
    // ClipPtr from one of the getters below.
    ~Clip3d() override;

    // The pseudo path cannot carry an eye path that holds its own separator.
    static bool isUsableEyePath(QString const& path);

    // Returns a new reference by value, so the caller's eye stays alive even if the pair later
    // exchanges or releases its own.
    ClipPtr getLeftClip() const { return m_left; }
    ClipPtr getRightClip() const { return m_right; }
    // There is no null check here or in the forwarders that build on it, which is why the
    // constructor demands both eyes.
    ClipPtr getActiveClip() const { return m_leftActive ? m_left : m_right; }
    // Always two entries, left first, whatever the active and enabled flags say.
    QList<ClipPtr> getAllClips() const { return {m_left, m_right}; }

    // The sign says which eye skips its opening frames: a positive offset starts the left eye
    // later in its media, a negative one the right eye. At most one eye is shifted.
    void setOffsetBetweenEyes(int offset);
    int getOffsetBetweenEyes() const { return m_offset; }
    // With offset 3, pair frame 10 is left frame 13 and right frame 10. With offset -2, it is left
    // frame 10 and right frame 12. With offset 0, both eyes use the pair's number.
    std::int64_t getLeftClipFrameNum(std::int64_t frame) const;
    std::int64_t getRightClipFrameNum(std::int64_t frame) const;
    std::int64_t _getClipFrameNum(std::int64_t frame, int isRight) const;
    std::int64_t getActiveClipOffset() const;
    CLIP::frame_t getEyeSpec(ClipPtr const& eye, CLIP::frame_t const& frame, int isRight) const;

    bool isLeftActive() const { return m_leftActive; }
    // Derived from the same flag as isLeftActive(), so exactly one eye is active at any time;
    // there is no state for both or neither.
    bool isRightActive() const { return !m_leftActive; }
    void setLeftActive(bool active);
    void setRightActive(bool active);
    // Enabled is separate from active: each eye has its own flag, and both start as true.
    bool isLeftEnabled() const { return m_leftEnabled; }
    bool isRightEnabled() const { return m_rightEnabled; }
    // Stores the flag and nothing else: no sidecar key is written, no signal is sent, and the
    // active eye stays as it was. Nothing here stops both eyes from being disabled.
    void setLeftEnabled(bool enabled) { m_leftEnabled = enabled; }
    void setRightEnabled(bool enabled) { m_rightEnabled = enabled; }
    void setActiveEyeEnabledOnly();
    void setHorizontalConvergence(int pixels);
    int getHorizontalConvergence() const { return m_horizontalConvergence; }
    void setVerticalConvergence(int pixels);
    int getVerticalConvergence() const { return m_verticalConvergence; }
    boost::shared_ptr<ClipFramingSettings> getAdjustedLeftFramingSettings() const;
    boost::shared_ptr<ClipFramingSettings> getAdjustedRightFramingSettings() const;
    void lockLookSettingsBetweenEyes(bool lock);
    bool areLookSettingsLockedBetweenEyes() const;
    // Under the pair's frame mapping, the same pictures stay together only when the offset changes
    // sign with the exchange. At offset 3, pair frame 10 shows left 13 and right 10; with the eyes
    // exchanged that is left 10 and right 13, which is offset -3.
    void swapEyes();

    // Sidecar keys and loading.
    void loadVmkValues();
    void updateVmkOffset();
    void updateVmkInPoint();
    void updateVmkOutPoint();
    void updateVmkRightClip();
    void updateVmkActiveEye();
    void updateVmkHorizontalConvergence();
    void updateVmkVerticalConvergence();

    // Colour matching of the two eyes through the raw-clip library; both eyes must be raw clips.
    void getColorMatch(boost::shared_ptr<ColorMatchResult> result, long frame, QPointF const& leftPoint,
                       QPointF const& rightPoint);
    void enableUseOfMatchData();
    void setMatchData(MatchDataPtr const& left, MatchDataPtr const& right);
    void getCurrentMatchData(MatchDataPtr& left, MatchDataPtr& right) const;

    // Static, so it works from the given image alone and needs no pair.
    static QImage createThumbnail(QImage const& image);

    // The pair reports its own type number, not that of either eye, so code that switches on the
    // type can tell it from its parts.
    int getClipType() const override { return 3; }
    int getCameraSource() const override { return active()->getCameraSource(); }
    // The texts are joined left first with no separator, so the result is empty only when both
    // eyes have nothing to report.
    QString error_text() const override { return m_left->error_text() + m_right->error_text(); }
    // An eye's own reason first, else why the last view asked for could not be composed.
    QString frameError() const override;
    // One missing eye makes the whole pair count as not loaded, even if the active eye could be
    // shown alone.
    bool is_loaded() const override { return m_left->is_loaded() && m_right->is_loaded(); }
    QString getWarningText() const override { return m_left->getWarningText() + m_right->getWarningText(); }
    // The std::mutex member rules out an implicit copy constructor, so a duplicate has to be built
    // explicitly and its plain values carried over by takePlainValues().
    ClipPtr copy(bool withAutoSave, bool keepId) override;
    void copyMetadata(ClipPtr other) override;
    bool isAutoSaveEnabled() const override;
    void setAutoSaveEnabled(bool enabled) override;
    bool loadVmk() override;
    bool loadVmk(QString const& path) override;
    bool loadVmk(QByteArray const& data) override;
    bool saveToVmk() override;
    bool saveToVmk(QString const& path) override;
    bool saveToVmk(QByteArray& data) override;
    // Follows the active eye, so the same master folder can give a different path after the active
    // eye switches.
    QString getVmkPath(QString masterFolder) const override { return active()->getVmkPath(masterFolder); }
    // The active eye's reason, else the other's: a load fails on either.
    QString getVmkErrorMessage() const override;
    // In, out and handles are the pair's own values, counted in pair frames; asking an eye for its
    // in point instead would ignore the offset. The casts bridge the 64-bit fields and the long
    // used by the Clip interface.
    long getIn() const override { return long(m_in); }
    long getOut() const override { return long(m_out); }
    void setIn(unsigned long frame) override;
    void setOut(unsigned long frame) override;
    void setInAndOut(long in, long out) override;
    long getHandleInSize() const override { return long(m_handleIn); }
    long getHandleOutSize() const override { return long(m_handleOut); }
    // Stored as given, with no comparison against the frame count or the in point.
    void setHandleInSize(unsigned long size) override { m_handleIn = size; }
    void setHandleOutSize(unsigned long size) override { m_handleOut = size; }
    // Markers and pixel masks are added, removed and listed through the left eye alone. Keeping
    // all of these calls on one eye matters: if some followed the active eye, a marker added
    // before a switch could not be found after it.
    void addMarker(boost::shared_ptr<K7QMarker> const& marker) override { left()->addMarker(marker); }
    void removeMarker(boost::shared_ptr<K7QMarker> const& marker) override { left()->removeMarker(marker); }
    void removeAllMarkers() override { left()->removeAllMarkers(); }
    QList<boost::shared_ptr<K7QMarker>> getMarkers() const override { return left()->getMarkers(); }
    // The list is the left eye's own answer; the pair does not wrap its entries into stereo clips.
    QList<ClipPtr> getMarkedFramesAsClips() override { return left()->getMarkedFramesAsClips(); }
    void updatePixelMask(boost::shared_ptr<K7Q::PixelMask> const& mask) override
    {
        left()->updatePixelMask(mask);
    }
    void addPixelMask(boost::shared_ptr<K7Q::PixelMask> const& mask) override { left()->addPixelMask(mask); }
    void removePixelMask(boost::shared_ptr<K7Q::PixelMask> const& mask) override
    {
        left()->removePixelMask(mask);
    }
    void removeAllPixelMasks() override { left()->removeAllPixelMasks(); }
    QList<boost::shared_ptr<K7Q::PixelMask>> getPixelMasks() const override
    {
        return left()->getPixelMasks();
    }
    QString path() const override;
    QString name() const override;
    QString base_name() const override;
    // The pair has no stored id of its own. Reading and writing both go to the left eye, so the id
    // does not depend on which eye is active.
    QString getId() override { return left()->getId(); }
    void setId(QString const& id) override { left()->setId(id); }
    boost::shared_ptr<QString> internalGetId() const override { return left()->internalGetId(); }
    void internalSetId(boost::shared_ptr<QString> const& id) override { left()->internalSetId(id); }
    // Unlike the id above, this one is a field of the pair, so it is not taken from either eye.
    long getTransientId() const override { return long(m_transientId); }
    using Clip::getKey;
    // The cache key of a timeline frame of the pair.
    virtual std::string getKey(TIMELINE::frame_t const& frame);
    // The reference is passed straight through from the eye. The temporary ClipPtr ends with the
    // call, but m_left or m_right still holds the eye; copy the size if it must outlast a change
    // of eyes.
    QSize const& frame_size() const override { return active()->frame_size(); }
    QSize source_size() const override { return active()->source_size(); }
    QSize frame_size(Mode mode) const override { return active()->frame_size(mode); }
    // The pair's own count, not the active eye's: an eye may have frames that no pair frame
    // reaches once the offset is applied.
    long frame_count() const override { return long(m_frameCount); }
    framerate_t frame_rate() const override { return active()->frame_rate(); }
    framerate_t frame_rate_ex() const override { return active()->frame_rate_ex(); }
    void set_frame_rate(framerate_t rate) override;
    framerate_t timecode_frame_rate() const override { return active()->timecode_frame_rate(); }
    // The audio format figures come from the active eye, whereas getBaseAudio() answers from the
    // left eye.
    unsigned long audio_channel_count() const override { return active()->audio_channel_count(); }
    unsigned long audio_channel_mask() const override { return active()->audio_channel_mask(); }
    unsigned long audio_sample_rate() const override { return active()->audio_sample_rate(); }
    unsigned long audio_sample_size() const override { return active()->audio_sample_size(); }
    unsigned long long audio_sample_count() const override { return active()->audio_sample_count(); }
    void setCustomSize(QSize const& size) override;
    QSize customSize() const override { return active()->customSize(); }
    void setPixelType(ZarnImage::PixelType type) override;
    ZarnImage::PixelType getPixelType() const override { return active()->getPixelType(); }
    void setDefaultFrameMode(Mode mode) override;
    Mode getDefaultFrameMode() const override { return active()->getDefaultFrameMode(); }
    bool getPreferredTimeCode(TimeCode& code, long frame) const override;
    bool getAbsoluteTimeCode(TimeCode& code, long frame) const override;
    bool getEdgeTimeCode(TimeCode& code, long frame) const override;
    bool getSubClipPreferredTimeCode(TimeCode& code, long frame) const override;
    bool getSubClipAbsoluteTimeCode(TimeCode& code, long frame) const override;
    bool getSubClipEdgeTimeCode(TimeCode& code, long frame) const override;
    void clearClipMatchData() override;
    boost::shared_ptr<ClipMetadataStore> getMetadata() const override { return active()->getMetadata(); }
    // A raw pointer that carries no ownership: it does not keep the eye alive, so hold a ClipPtr
    // to the eye if the pointer is kept beyond the call.
    ClipZarnInfo* getZarnInfo() override { return active()->getZarnInfo(); }
    ClipZarnInfo const* getZarnInfo() const override { return active()->getZarnInfo(); }
    boost::shared_ptr<ClipLookSettings> getMetaLookSettings() const override
    {
        return active()->getMetaLookSettings();
    }
    boost::shared_ptr<ClipLookSettings> getLookSettings() const override
    {
        return active()->getLookSettings();
    }
    // Reaches the active eye only. The matching getter asks the same eye, so a value set here is
    // looked up where it was put until the active eye switches.
    void setLookSettings(boost::shared_ptr<ClipLookSettings> const& look) override
    {
        active()->setLookSettings(look);
    }
    boost::shared_ptr<ClipLookSettings> getLookById(QString id) override { return active()->getLookById(id); }
    boost::shared_ptr<ClipLookSettings> addNewLook(bool activate) override
    {
        return active()->addNewLook(activate);
    }
    void addLook(boost::shared_ptr<ClipLookSettings> const& look) override { active()->addLook(look); }
    void removeLook(boost::shared_ptr<ClipLookSettings> const& look) override { active()->removeLook(look); }
    void setActiveLook(boost::shared_ptr<ClipLookSettings> const& look) override
    {
        active()->setActiveLook(look);
    }
    QList<boost::shared_ptr<ClipLookSettings>> getLooks() const override { return active()->getLooks(); }
    void setLooks(QList<boost::shared_ptr<ClipLookSettings>> const& looks) override
    {
        active()->setLooks(looks);
    }
    QString constructNewLookName() override { return active()->constructNewLookName(); }
    boost::shared_ptr<ClipFramingSettings> getFramingSettings() const override
    {
        return active()->getFramingSettings();
    }
    boost::shared_ptr<ClipFramingSettings> getMetaFramingSettings() const override
    {
        return active()->getMetaFramingSettings();
    }
    bool getMetaFramingSettingsEnabled() const override { return active()->getMetaFramingSettingsEnabled(); }
    boost::shared_ptr<ClipFramingSettings> getMetaUserActionFramingSettings() const override
    {
        return active()->getMetaUserActionFramingSettings();
    }
    bool getMetaUserActionFramingSettingsEnabled() const override
    {
        return active()->getMetaUserActionFramingSettingsEnabled();
    }
    boost::shared_ptr<ClipFramingSettings> getMetaUserTitleFramingSettings() const override
    {
        return active()->getMetaUserTitleFramingSettings();
    }
    bool getMetaUserTitleFramingSettingsEnabled() const override
    {
        return active()->getMetaUserTitleFramingSettingsEnabled();
    }
    boost::shared_ptr<ClipFramingSettings> getMetaFrameGuideFramingSettings() const override
    {
        return active()->getMetaFrameGuideFramingSettings();
    }
    bool getMetaFrameGuideFramingSettingsEnabled() const override
    {
        return active()->getMetaFrameGuideFramingSettingsEnabled();
    }
    // Goes to the active eye and leaves the convergence fields alone; the per-eye variants come
    // from getAdjustedLeftFramingSettings() and getAdjustedRightFramingSettings().
    void setFramingSettings(boost::shared_ptr<ClipFramingSettings> const& framing) override
    {
        active()->setFramingSettings(framing);
    }
    boost::shared_ptr<ClipBaseAudio> getBaseAudio() const override { return left()->getBaseAudio(); }
    boost::shared_ptr<ClipAuxiliaryMetadata> getAuxiliaryMetadata(unsigned long frame) const override
    {
        return left()->getAuxiliaryMetadata(frame);
    }
    boost::shared_ptr<ClipLabel> getLabel() const override { return left()->getLabel(); }
    void internalSetLabel(boost::shared_ptr<ClipLabel> const& label) override
    {
        left()->internalSetLabel(label);
    }
    // Written to and read from the left eye with the number unchanged, so switching the active eye
    // does not change the poster frame.
    void setPosterFrame(long frame) override { left()->setPosterFrame(frame); }
    long getPosterFrame() const override { return left()->getPosterFrame(); }
    void setLookPresetName(QString const& name) override { active()->setLookPresetName(name); }
    QString getLookPresetName() const override { return active()->getLookPresetName(); }
    boost::shared_ptr<ClipStillStore> getStillStore() const override { return left()->getStillStore(); }
    bool getWhiteBalance(WhiteBalance& balance, unsigned long frame, float x, float y) override
    {
        return active()->getWhiteBalance(balance, frame, x, y);
    }
    HdrMode getHdrMode() const override { return active()->getHdrMode(); }
    boost::shared_ptr<HdrBlendSettings> getHdrBlendSettings() const override
    {
        return active()->getHdrBlendSettings();
    }
    void setHdrBlendSettings(boost::shared_ptr<HdrBlendSettings> const& settings) override
    {
        active()->setHdrBlendSettings(settings);
    }
    int getColorVersion() const override { return active()->getColorVersion(); }
    void setColorVersion(int const& version) override { active()->setColorVersion(version); }
    void setLut(std::string const& path, int kind) override;
    std::string getCreativeLut() const override { return active()->getCreativeLut(); }
    bool loadCreativeLut(std::string const& path) override;
    bool rereadChangedCreativeLut() override;
    boost::shared_ptr<ZarnImageProcessing::GraphNode>
    createDecodeGraph(Context* context, FrameContext const& request, std::string& key, unsigned long& width,
                      unsigned long& height) override;

    // The right eye's audio needs its own accessor because getBaseAudio() is fixed to the left
    // eye, even while the right eye is active.
    virtual boost::shared_ptr<ClipBaseAudio> getRightExternalAudio() const { return m_right->getBaseAudio(); }

private:
    // Each forwarder holds its own reference to the eye for the length of the call.
    ClipPtr active() const { return getActiveClip(); }
    ClipPtr left() const { return m_left; }
    void writeKey(QString const& key, QString const& value, QString const& type);
    // Shared by the two public getters for adjusted framing; the eye and direction are passed in,
    // so the result need not depend on which eye is active.
    boost::shared_ptr<ClipFramingSettings> adjustedFraming(ClipPtr const& eye, int direction) const;
    // Copies the values that copy and copyMetadata carry over, without key writes or signals.
    void takePlainValues(Clip3d const& other);
    // The last frame an in or out point may name: none while an eye's media is away.
    std::int64_t editLimit() const;
    // Const, so it cannot call refuseComposition() or clearCompositionRefusal(); recording a
    // refusal is left to the non-const path that combines both eyes.
    NodePtr createEyeGraph(ClipPtr const& eye, Context* context, FrameContext const& request,
                           std::string& key, unsigned long& width, unsigned long& height) const;
    NodePtr createCombinedGraph(Context* context, FrameContext const& request, std::string& key,
                                unsigned long& width, unsigned long& height);

    // Records that the combined view `mode` cannot be composed, for `reason`; logged only the first time
    // for that view and reason, so that a refused view does not log every frame it is asked for.
    void refuseComposition(int mode, QString const& reason);
    // Counterpart of refuseComposition(); without it, an old reason would still be reported after
    // a view that does compose.
    void clearCompositionRefusal();

    ClipPtr m_left;
    ClipPtr m_right;
    // Decode threads write these; the GUI reads the text.
    mutable std::mutex m_compositionLock;
    // A set holds each entry once, which is how a repeated refusal can be told from a new one. The
    // mutex above is mutable so that const readers can lock it too.
    std::set<std::string> m_refusedCompositions;
    QString m_compositionError;
    // Signed: above zero shifts the left eye, below zero the right.
    int m_offset = 0;
    int m_verticalConvergence = 0;
    int m_horizontalConvergence = 0;
    // The only record of which eye is active; every forwarder that goes through active() depends
    // on it.
    bool m_leftActive = true;
    bool m_leftEnabled = true;
    bool m_rightEnabled = true;
    std::uint64_t m_transientId = 0;
    std::int64_t m_frameCount = 0;
    // Pair frame numbers, not frame numbers of either eye. To find the media frame behind one,
    // pass it through getLeftClipFrameNum() or getRightClipFrameNum().
    std::int64_t m_in = 0;
    std::int64_t m_out = 0;
    std::uint64_t m_handleIn = 0;
    std::uint64_t m_handleOut = 0;
};

} // namespace TOVA
