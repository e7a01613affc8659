/*
 * Joins a left and a right clip into one stereo clip with a common frame count. A signed offset
 * decides which eye skips frames at its start, and every frame request and time code is mapped
 * through it. The setters for the offset, edit points, active eye and convergence also write their
 * value as a key into the left eye's metadata, so the left eye's sidecar carries the pair's state.
 * Loading therefore reads the eyes' sidecars first and then takes the pair's values back from
 * those keys. Colour matching works only when both eyes are raw clips.
 */
#include "clip/kinds/Clip3d.h"

#include "clip/AutoSaveVmkItem.h"
#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipHooks.h"
#include "clip/ClipIdManager.h"
#include "clip/ClipPath.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/ColorMatchResult.h"
#include "clip/kinds/K7QClip.h"
#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "decode/sdk/Clip.h"
#include "look/ClipLookSettings.h"
#include "time/TimeCode.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace TOVA {

namespace {

// The number of frames an eye skips at its start. Callers pass the offset for the left eye and the
// negated offset for the right, so at most one eye skips: offset 5 gives left 5 and right 0,
// offset -5 gives left 0 and right 5.
std::int64_t stereoEyeShare(std::int64_t value)
{
    return std::max<std::int64_t>(value, 0);
}

// Makes an independent object, so that a later change to the eye's data cannot alter a stored
// result or the reverse. Empty data stays empty.
boost::shared_ptr<K7QSDK::ClipMatchData>
copyOfStereoMatchData(boost::shared_ptr<K7QSDK::ClipMatchData> const& data)
{
    return data ? boost::shared_ptr<K7QSDK::ClipMatchData>(new K7QSDK::ClipMatchData(*data))
                : boost::shared_ptr<K7QSDK::ClipMatchData>();
}

// Both eyes as raw clips, or two empty pointers when either is another kind.
std::pair<boost::shared_ptr<K7QClip>, boost::shared_ptr<K7QClip>> rawStereoEyes(Clip3d const& pair)
{
    auto left = boost::dynamic_pointer_cast<K7QClip>(pair.getLeftClip());
    auto right = boost::dynamic_pointer_cast<K7QClip>(pair.getRightClip());
    if (!left || !right)
        return {};
    return {left, right};
}

// A sidecar target: the eye saves must never write over the camera files a 3D path also names.
bool isStereoSidecarTarget(QString const& path)
{
    return path.endsWith(QLatin1String(".VMK"), Qt::CaseInsensitive);
}

} // namespace

// Keeps the pair from being saved and its eyes from autosaving while the stereo keys are rewritten during a
// load; the eyes' autosave states come back when it goes, also when a step throws.
class DisableVmkAutoSaving
{
public:
    DisableVmkAutoSaving(boost::shared_ptr<Clip> const& left, boost::shared_ptr<Clip> const& right,
                         boost::shared_ptr<Clip> const& pair)
        : m_left(left), m_right(right)
    {
        if (AutoSaveVmkManager* manager = AutoSaveVmkManager::Instance())
            m_blocker = manager->blockSavingForClip(pair);
        // Both states are read before either eye is switched off. If both pointers named the same
        // clip, reading the second one later would record "off" and the clip would stay off
        // afterwards.
        m_leftWasOn = m_left && m_left->isAutoSaveEnabled();
        m_rightWasOn = m_right && m_right->isAutoSaveEnabled();
        if (m_left)
            m_left->setAutoSaveEnabled(false);
        if (m_right)
            m_right->setAutoSaveEnabled(false);
    }
    ~DisableVmkAutoSaving()
    {
        if (m_left)
            m_left->setAutoSaveEnabled(m_leftWasOn);
        if (m_right)
            m_right->setAutoSaveEnabled(m_rightWasOn);
        // Released last, so the pair's saving stays blocked until both eyes have their autosave
        // state back.
        m_blocker.reset();
    }
    // A copy would put the eye states back a second time, at the end of its own life.
    DisableVmkAutoSaving(DisableVmkAutoSaving const&) = delete;
    DisableVmkAutoSaving& operator=(DisableVmkAutoSaving const&) = delete;

private:
    boost::shared_ptr<Clip> m_left;
    boost::shared_ptr<Clip> m_right;
    boost::shared_ptr<AutoSaveVmkBlocker> m_blocker;
    bool m_leftWasOn = false;
    bool m_rightWasOn = false;
};

// Both clips must be non-null: their own in and out points are opened to their full length at
// once. The offset, in, out and right path keys are then written to the left eye's metadata,
// replacing what it held under those names; the active eye and convergence keys are not touched
// until they are set or loaded.
Clip3d::Clip3d(ClipPtr const& left, ClipPtr const& right, int offset)
    : m_left(left), m_right(right), m_offset(offset),
      m_transientId(std::uint64_t(ClipIdManager::getNextClipId()))
{
    for (ClipPtr const& eye : {m_right, m_left}) {
        eye->setIn((unsigned long)eye->getFirstFrame());
        eye->setOut((unsigned long)eye->getLastFrame());
    }
    setOffsetBetweenEyes(offset);
    updateVmkOffset();
    updateVmkInPoint();
    updateVmkOutPoint();
    updateVmkRightClip();
}

Clip3d::~Clip3d() = default;

// A bar separates the two eyes in joined names such as the one base_name() builds, so an eye path
// that contains one would make the joined text ambiguous.
bool Clip3d::isUsableEyePath(QString const& path)
{
    return !path.contains(QLatin1Char('|'));
}

void Clip3d::setOffsetBetweenEyes(int offset)
{
    if (!m_left || !m_right)
        return;
    // The pair is as long as the shorter remainder. With 100 left and 90 right frames, offset 5
    // leaves 95 and 90, so 90 frames; offset -5 leaves 100 and 85, so 85.
    std::int64_t const leftRemaining = std::int64_t(m_left->frame_count()) - stereoEyeShare(offset);
    // The offset is widened before it is negated, because the smallest int has no positive
    // counterpart in int.
    std::int64_t const rightRemaining =
        std::int64_t(m_right->frame_count()) - stereoEyeShare(-std::int64_t(offset));
    // At least one frame remains even when the offset is longer than an eye, which keeps the last
    // frame number, count - 1, from going negative.
    m_frameCount = std::max<std::int64_t>(std::min(leftRemaining, rightRemaining), 1);
    m_offset = offset;
    updateVmkOffset();
    // Every change of offset moves the out point to the new last frame, so a caller that wants an
    // earlier one must set it afterwards. The frame count has to be stored first, since setOut()
    // limits against it.
    setOut((unsigned long)(m_frameCount - 1));
}

// Maps a frame of the pair to the left clip's own numbering. At offset 5, pair frame 10 is left
// frame 15 and right frame 10; at offset -5 it is left 10 and right 15.
std::int64_t Clip3d::getLeftClipFrameNum(std::int64_t frame) const
{
    return frame + stereoEyeShare(m_offset);
}

std::int64_t Clip3d::getRightClipFrameNum(std::int64_t frame) const
{
    return frame + stereoEyeShare(-std::int64_t(m_offset));
}

std::int64_t Clip3d::_getClipFrameNum(std::int64_t frame, int isRight) const
{
    return isRight ? getRightClipFrameNum(frame) : getLeftClipFrameNum(frame);
}

// What must be added to a pair frame to reach the active eye's own frame; the getSubClip time code
// methods use it.
std::int64_t Clip3d::getActiveClipOffset() const
{
    return m_leftActive ? stereoEyeShare(m_offset) : stereoEyeShare(-std::int64_t(m_offset));
}

// Only the clip frame is shifted by the offset; the timeline frame number passes through
// unchanged, so both eyes answer for the same moment of the timeline. An empty eye yields a
// default request.
CLIP::frame_t Clip3d::getEyeSpec(ClipPtr const& eye, CLIP::frame_t const& frame, int isRight) const
{
    if (!eye)
        return CLIP::frame_t();
    return CLIP::frame_t(frame, eye, long(_getClipFrameNum(frame.clipFrame, isRight)), long(frame.frame));
}

// With an eye whose file did not open the pair knows no length: the points a project or sidecar gave it are
// kept as they are, as an offline clip keeps its own, so that saving again does not cut it to one frame.
std::int64_t Clip3d::editLimit() const
{
    bool const measured = m_left && m_right && m_left->is_loaded() && m_right->is_loaded();
    return measured ? m_frameCount - 1 : std::numeric_limits<std::int64_t>::max();
}

void Clip3d::setIn(unsigned long frame)
{
    m_in = std::min(std::int64_t(frame), editLimit());
    updateVmkInPoint();
}

void Clip3d::setOut(unsigned long frame)
{
    m_out = std::min(std::int64_t(frame), editLimit());
    updateVmkOutPoint();
}

// Takes both points together and repairs them. With last frame 89, an in point of 95 becomes 0 and
// an out point of 200 or -1 becomes 89, while in 50 with out 20 gives out 50.
void Clip3d::setInAndOut(long in, long out)
{
    std::int64_t const last = editLimit();
    m_in = in;
    m_out = out;
    if (m_in < 0 || m_in > last)
        m_in = 0;
    // Only an out point already in range needs comparing with the in point: one replaced by the
    // last frame cannot lie before it, as the in point is at most that frame by now.
    if (m_out < 0 || m_out > last)
        m_out = last;
    else if (m_out < m_in)
        m_out = m_in;
    updateVmkInPoint();
    updateVmkOutPoint();
}

// One flag stands for both eyes, so exactly one is active: passing false here activates the right
// eye. The flag is stored before the change is reported, so whoever reacts by asking the pair sees
// the new eye.
void Clip3d::setLeftActive(bool active)
{
    m_leftActive = active;
    activeEyeChanged(active);
    updateVmkActiveEye();
}

void Clip3d::setRightActive(bool active)
{
    m_leftActive = !active;
    // The report carries the left eye's state here too: activeEyeChanged(true) means left,
    // whichever setter was called.
    activeEyeChanged(!active);
    updateVmkActiveEye();
}

// Takes the active eye as it is at this moment. The active eye setters do not touch the enabled
// flags, so this must be called again after a switch; no metadata key is written for them.
void Clip3d::setActiveEyeEnabledOnly()
{
    m_leftEnabled = m_leftActive;
    m_rightEnabled = !m_leftActive;
}

void Clip3d::setHorizontalConvergence(int pixels)
{
    m_horizontalConvergence = pixels;
    updateVmkHorizontalConvergence();
}

void Clip3d::setVerticalConvergence(int pixels)
{
    m_verticalConvergence = pixels;
    updateVmkVerticalConvergence();
}

// Gives the eye's framing with the convergence added to its crop origin, in a copy, so the eye's
// own settings stay as the user made them. The direction is -1 for the left eye and 1 for the
// right, so the eyes move apart by twice the convergence: 10 shifts them by -10 and +10.
boost::shared_ptr<ClipFramingSettings> Clip3d::adjustedFraming(ClipPtr const& eye, int direction) const
{
    boost::shared_ptr<ClipFramingSettings> const own = eye ? eye->getFramingSettings() : nullptr;
    if (!own)
        return {};
    boost::shared_ptr<ClipFramingSettings> framing = own->copy();
    // For a flipped picture the shift is negated along that axis, since its crop origin counts in
    // the unflipped source.
    int const h = framing->getFlipHorizontally() ? -m_horizontalConvergence : m_horizontalConvergence;
    int const v = framing->getFlipVertically() ? -m_verticalConvergence : m_verticalConvergence;
    // A centred crop has to become a custom one with the centre worked out, so that it can hold a
    // shifted origin. For a source width of 4096 and a crop width of 3840 the centre origin is
    // 128; a convergence of 10 gives 118 for the left eye and 138 for the right.
    if (framing->getCropSetting() == ClipFramingSettings::CenterCrop) {
        framing->setCropSetting(ClipFramingSettings::CustomCrop);
        framing->setCropOriginX((framing->getCropSourceWidth() - framing->getCropWidth()) / 2 +
                                direction * h);
        framing->setCropOriginY((framing->getCropSourceHeight() - framing->getCropHeight()) / 2 +
                                direction * v);
    } else {
        framing->setCropOriginX(framing->getCropOriginX() + direction * h);
        framing->setCropOriginY(framing->getCropOriginY() + direction * v);
    }
    return framing;
}

boost::shared_ptr<ClipFramingSettings> Clip3d::getAdjustedLeftFramingSettings() const
{
    return adjustedFraming(m_left, -1);
}

boost::shared_ptr<ClipFramingSettings> Clip3d::getAdjustedRightFramingSettings() const
{
    return adjustedFraming(m_right, 1);
}

// Locking makes both eyes share the left eye's settings object, so the right eye's own look is
// given up. Unlocking gives the right eye a copy: both looks start out equal and can then be
// changed separately. Both eyes must be present.
void Clip3d::lockLookSettingsBetweenEyes(bool lock)
{
    if (lock) {
        m_right->setLookSettings(m_left->getLookSettings());
        return;
    }
    if (boost::shared_ptr<ClipLookSettings> const look = m_right->getLookSettings())
        m_right->setLookSettings(look->copy());
}

bool Clip3d::areLookSettingsLockedBetweenEyes() const
{
    if (!m_left || !m_right)
        return false;
    boost::shared_ptr<ClipLookSettings> const look = m_left->getLookSettings();
    // Locked means the same object, not equal values. Two eyes without any look do not count as
    // locked.
    return look && look == m_right->getLookSettings();
}

void Clip3d::swapEyes()
{
    // The swap comes first because the offset key must go to the new left eye. Negating the offset
    // keeps the same pictures together: left 15 with right 10 at offset 5 becomes left 10 with
    // right 15 at offset -5. As with any offset change, the out point returns to the last frame.
    std::swap(m_left, m_right);
    setOffsetBetweenEyes(-m_offset);
}

QString Clip3d::path() const
{
    return ClipPath::make3dPath(m_left->path(), m_right->path(), m_offset);
}

QString Clip3d::name() const
{
    return ClipPath::parseFileName(path());
}

QString Clip3d::base_name() const
{
    return QStringLiteral("%1|%2").arg(m_left->base_name(), m_right->base_name());
}

// Builds the key from the pair's frame key, the 3D mode, both eyes' keys and the framings with
// convergence added, rather than the eyes' own framings.
std::string Clip3d::getKey(TIMELINE::frame_t const& frame)
{
    unsigned long const number = (unsigned long)frame.frame;
    int const mode = int(frame.export3dMode);
    std::string key = Clip::getKey(number);
    key += "3d" + std::to_string(mode);
    if (m_left)
        key += "LC" + m_left->getKey(number);
    if (m_right)
        key += "RC" + m_right->getKey(number);
    if (auto const framing = getAdjustedLeftFramingSettings())
        key += framing->getKey();
    if (auto const framing = getAdjustedRightFramingSettings())
        key += framing->getKey();
    if (areLookSettingsLockedBetweenEyes())
        key += "K";
    // The active eye enters the key only in mode 0; in the other modes switching eyes leaves the
    // key as it is.
    if (mode == 0)
        key += m_leftActive ? "L" : "R";
    return key;
}

// Paints onto a new image of the same size and leaves the one passed in unchanged; a null image
// gives a null thumbnail.
QImage Clip3d::createThumbnail(QImage const& image)
{
    if (image.isNull())
        return QImage();
    QImage thumbnail(image.width(), image.height(), QImage::Format_RGB32);
    QPainter painter(&thumbnail);
    painter.drawImage(0, 0, image);
    QFont font;
    // Half the height of a one-pixel image rounds down to 0, which QFont does not accept as a
    // pixel size.
    font.setPixelSize(std::max(1, image.height() / 2));
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#aaaaaa")));
    QString const text = QStringLiteral("3D");
    QRect const bounds = painter.fontMetrics().boundingRect(text);
    QRect const rect = image.rect();
    painter.drawText(QRect((image.width() - bounds.width()) / 2,
                           (rect.top() + rect.bottom()) / 2 - (bounds.height() - 1) / 2, bounds.width(),
                           bounds.height()),
                     Qt::AlignCenter, text);
    return thumbnail;
}

// Takes the edit points, handles, active eye and convergence. The eyes and the offset are not
// among them; copy() passes those through the constructor.
void Clip3d::takePlainValues(Clip3d const& other)
{
    m_in = other.m_in;
    m_out = other.m_out;
    m_handleIn = other.m_handleIn;
    m_handleOut = other.m_handleOut;
    m_leftActive = other.m_leftActive;
    m_horizontalConvergence = other.m_horizontalConvergence;
    m_verticalConvergence = other.m_verticalConvergence;
}

Clip3d::ClipPtr Clip3d::copy(bool withAutoSave, bool)
{
    // The pair's id is its left eye's; the eye copies keep theirs.
    boost::shared_ptr<Clip3d> pair(
        new Clip3d(m_left->copy(false, true), m_right->copy(false, true), m_offset));
    // Must follow the construction, which sets the out point to the last frame and would otherwise
    // win over the copied one.
    pair->takePlainValues(*this);
    // The eyes were copied without autosave; this call switches it for the pair and both eyes. It
    // registers through shared_from_this(), so it works only once a shared pointer holds the new
    // pair.
    if (withAutoSave)
        pair->setAutoSaveEnabled(isAutoSaveEnabled());
    return pair;
}

void Clip3d::copyMetadata(ClipPtr other)
{
    // A clip of another kind is ignored, since only a pair has these values.
    if (auto const pair = boost::dynamic_pointer_cast<Clip3d>(other))
        takePlainValues(*pair);
}

void Clip3d::set_frame_rate(framerate_t rate)
{
    for (ClipPtr const& eye : getAllClips())
        eye->set_frame_rate(rate);
}

void Clip3d::setCustomSize(QSize const& size)
{
    for (ClipPtr const& eye : getAllClips())
        eye->setCustomSize(size);
}

void Clip3d::setPixelType(ZarnImage::PixelType type)
{
    for (ClipPtr const& eye : getAllClips())
        eye->setPixelType(type);
}

void Clip3d::setDefaultFrameMode(Mode mode)
{
    for (ClipPtr const& eye : getAllClips())
        eye->setDefaultFrameMode(mode);
}

void Clip3d::setLut(std::string const& path, int kind)
{
    for (ClipPtr const& eye : getAllClips())
        eye->setLut(path, kind);
}

bool Clip3d::rereadChangedCreativeLut()
{
    // Both eyes are asked before the results are combined; a direct || would skip the right eye
    // whenever the left one had changed.
    bool const left = m_left->rereadChangedCreativeLut();
    bool const right = m_right->rereadChangedCreativeLut();
    return left || right;
}

bool Clip3d::loadCreativeLut(std::string const& path)
{
    m_left->loadCreativeLut(path);
    return m_right->loadCreativeLut(path);
}

// The pair's time codes are the left eye's, read at the mapped frame: at offset 5, pair frame 0
// shows the code of left frame 5. The getSubClip variants further down follow the active eye
// instead.
bool Clip3d::getAbsoluteTimeCode(TimeCode& code, long frame) const
{
    return m_left && m_left->getAbsoluteTimeCode(code, long(getLeftClipFrameNum(frame)));
}

bool Clip3d::getEdgeTimeCode(TimeCode& code, long frame) const
{
    return m_left && m_left->getEdgeTimeCode(code, long(getLeftClipFrameNum(frame)));
}

bool Clip3d::getPreferredTimeCode(TimeCode& code, long frame) const
{
    return m_left && m_left->getPreferredTimeCode(code, long(getLeftClipFrameNum(frame)));
}

bool Clip3d::getSubClipPreferredTimeCode(TimeCode& code, long frame) const
{
    ClipPtr const eye = active();
    return eye && eye->getPreferredTimeCode(code, long(frame + getActiveClipOffset()));
}

bool Clip3d::getSubClipAbsoluteTimeCode(TimeCode& code, long frame) const
{
    ClipPtr const eye = active();
    return eye && eye->getAbsoluteTimeCode(code, long(frame + getActiveClipOffset()));
}

bool Clip3d::getSubClipEdgeTimeCode(TimeCode& code, long frame) const
{
    ClipPtr const eye = active();
    return eye && eye->getEdgeTimeCode(code, long(frame + getActiveClipOffset()));
}

// Stereo keys in the left eye's user metadata.

void Clip3d::writeKey(QString const& key, QString const& value, QString const& type)
{
    // Without a left eye, or when it has no metadata object, the key is dropped silently; the
    // value then lives only in this object.
    if (!m_left)
        return;
    if (ClipZarnInfo* info = m_left->getZarnInfo())
        info->setValue(key, value, type);
}

void Clip3d::updateVmkOffset()
{
    writeKey(QStringLiteral("offset3d"), QString::number(m_offset), QStringLiteral("int"));
}

void Clip3d::updateVmkInPoint()
{
    writeKey(QStringLiteral("in_3d"), QString::number(qint64(m_in)), QStringLiteral("int"));
}

void Clip3d::updateVmkOutPoint()
{
    writeKey(QStringLiteral("out_3d"), QString::number(qint64(m_out)), QStringLiteral("int"));
}

void Clip3d::updateVmkRightClip()
{
    if (!m_left || !m_right)
        return;
    // The right clip is stored relative to the left clip's folder, so the two can be moved
    // together. For eyes in the same folder the key is just the right file's name. QDir gives an
    // absolute path when no relative one exists, as between Windows drives.
    QDir const folder(QFileInfo(m_left->path()).absolutePath());
    writeKey(QStringLiteral("right_clip_path_3d"), folder.relativeFilePath(m_right->path()),
             QStringLiteral("string"));
}

void Clip3d::updateVmkActiveEye()
{
    writeKey(QStringLiteral("active_eye_3d"), m_leftActive ? QStringLiteral("L") : QStringLiteral("R"),
             QStringLiteral("string"));
}

void Clip3d::updateVmkHorizontalConvergence()
{
    writeKey(QStringLiteral("horizontal_convergence_3d"), QString::number(m_horizontalConvergence),
             QStringLiteral("int"));
}

void Clip3d::updateVmkVerticalConvergence()
{
    writeKey(QStringLiteral("vertical_convergence_3d"), QString::number(m_verticalConvergence),
             QStringLiteral("int"));
}

void Clip3d::loadVmkValues()
{
    // Needs the pair to be held by a shared pointer already, so this cannot run from the
    // constructor.
    ClipPtr const self = shared_from_this();
    DisableVmkAutoSaving const guard(m_left, m_right, self);
    // The cast selects the const overload of getZarnInfo(), since this pointer is only read from.
    ClipZarnInfo const* const info = m_left ? static_cast<Clip const&>(*m_left).getZarnInfo() : nullptr;
    if (!info)
        return;
    // Every value is taken before any is applied: the setters rewrite the keys (a new offset resets the
    // stored out point to the last frame).
    auto const value = [info](char const* key) {
        // A missing key is kept apart from an empty value: the first leaves the pair's current
        // setting alone, while the second is applied and reads as 0 for the numeric keys.
        return info->contains(QLatin1String(key))
                   ? std::optional<QString>(info->getString(QLatin1String(key)))
                   : std::nullopt;
    };
    std::optional<QString> const offset = value("offset3d"), in = value("in_3d"), out = value("out_3d"),
                                 vertical = value("vertical_convergence_3d"),
                                 horizontal = value("horizontal_convergence_3d"),
                                 eye = value("active_eye_3d");
    // The offset goes first, because it fixes the frame count that limits the other two. With two
    // loaded eyes of 100 frames, offset 5 sets the out point to 94, and a stored out point of 40
    // is then put back below.
    if (offset)
        setOffsetBetweenEyes(offset->toInt());
    if (in)
        setIn((unsigned long)in->toLongLong());
    if (out)
        setOut((unsigned long)out->toLongLong());
    if (vertical) {
        m_verticalConvergence = vertical->toInt();
        updateVmkVerticalConvergence();
    }
    if (horizontal) {
        m_horizontalConvergence = horizontal->toInt();
        updateVmkHorizontalConvergence();
    }
    // Anything other than "R", an empty value included, selects the left eye.
    if (eye)
        m_leftActive = *eye != QLatin1String("R");
}

bool Clip3d::loadVmk()
{
    // A missing eye counts as loaded here, and the right eye is tried only if the left one
    // succeeded. The pair's values are taken from the left eye's metadata even after a failure, so
    // they match whatever it holds by then.
    bool ok = !m_left || m_left->loadVmk();
    if (ok && m_right)
        ok = m_right->loadVmk();
    loadVmkValues();
    return ok;
}

QString Clip3d::getVmkErrorMessage() const
{
    // The active eye's message goes first; the other eye's is used only when that one is empty, so
    // a failure of the hidden eye is still reported.
    QString const own = active()->getVmkErrorMessage();
    ClipPtr const other = active() == m_left ? m_right : m_left;
    return own.isEmpty() && other ? other->getVmkErrorMessage() : own;
}

bool Clip3d::loadVmk(QString const& path)
{
    QStringList const parts = ClipPath::parse3dPath(path);
    // The pair's own form names each eye's sidecar; a single clip's sidecar gives both eyes its look, as it
    // gives a clip (its synced sound too).
    QString const left = parts.size() >= 2 ? parts.at(0) : path;
    QString const right = parts.size() >= 2 ? parts.at(1) : path;
    // Unlike the call without a path, this one fails when either eye is missing.
    bool ok = m_left && m_right && m_left->loadVmk(left);
    if (ok)
        ok = m_right->loadVmk(right);
    loadVmkValues();
    return ok;
}

bool Clip3d::loadVmk(QByteArray const& data)
{
    QString const left = QStringLiteral("left");
    QString const right = QStringLiteral("right");
    QMap<QString, QByteArray> eyes;
    // The bundle holds one entry per eye, named as saveToVmk() writes them. Each eye that is
    // present must find its entry, and after the first failure no further eye is loaded.
    bool ok = ClipHooks::readBundle(data, {left, right}, eyes);
    if (m_left)
        ok = ok && eyes.contains(left) && m_left->loadVmk(eyes.value(left));
    if (m_right)
        ok = ok && eyes.contains(right) && m_right->loadVmk(eyes.value(right));
    loadVmkValues();
    return ok;
}

bool Clip3d::saveToVmk()
{
    // Both saves run before the results are combined, so a failure of the left eye does not keep
    // the right eye from being saved.
    bool const leftSaved = m_left->saveToVmk();
    bool const rightSaved = m_right->saveToVmk();
    return leftSaved && rightSaved;
}

bool Clip3d::saveToVmk(QString const& path)
{
    QStringList const parts = ClipPath::parse3dPath(path);
    // Both targets are checked before either is written, so a refused path leaves neither file
    // changed.
    if (parts.size() < 2 || !isStereoSidecarTarget(parts.at(0)) || !isStereoSidecarTarget(parts.at(1)))
        return false;
    bool const leftSaved = m_left->saveToVmk(parts.at(0));
    bool const rightSaved = m_right->saveToVmk(parts.at(1));
    return leftSaved && rightSaved;
}

bool Clip3d::saveToVmk(QByteArray& data)
{
    ClipHooks::NamedFiles eyes;
    // A missing eye is left out of the bundle, but one that fails to save stops the whole call,
    // and no bundle is written.
    bool ok = true;
    if (m_left) {
        QByteArray eyeData;
        ok = m_left->saveToVmk(eyeData);
        if (ok)
            eyes.append({QStringLiteral("left"), eyeData});
    }
    if (m_right && ok) {
        QByteArray eyeData;
        ok = m_right->saveToVmk(eyeData);
        if (ok)
            eyes.append({QStringLiteral("right"), eyeData});
    }
    return ok && ClipHooks::writeBundle(eyes, data);
}

bool Clip3d::isAutoSaveEnabled() const
{
    AutoSaveVmkManager* const manager = AutoSaveVmkManager::Instance();
    // Answers for the pair's own registration, not for that of the eyes. The cast is needed
    // because shared_from_this() in a const method yields a pointer to const.
    return manager && manager->isRegistered(boost::const_pointer_cast<Clip>(shared_from_this()));
}

// Registers or removes the pair itself and then passes the state on to both eyes, which carry the
// stored values. The eyes are told even when there is no manager.
void Clip3d::setAutoSaveEnabled(bool enabled)
{
    if (AutoSaveVmkManager* const manager = AutoSaveVmkManager::Instance()) {
        if (enabled)
            manager->registerClip(shared_from_this());
        else
            manager->deregisterClip(shared_from_this());
    }
    for (ClipPtr const& eye : getAllClips()) {
        if (eye)
            eye->setAutoSaveEnabled(enabled);
    }
}

// Colour matching.

void Clip3d::getColorMatch(boost::shared_ptr<ColorMatchResult> result, long frame, QPointF const& leftPoint,
                           QPointF const& rightPoint)
{
    // One frame of the pair is usually a different frame number in each eye, so the match compares
    // the pictures that are shown together.
    std::int64_t const leftFrame = getLeftClipFrameNum(frame);
    std::int64_t const rightFrame = getRightClipFrameNum(frame);
    Logger::Instance().log(11, "Clip3d::getColorMatch(%d (%d, %d), (%f, %f), (%f, %f))", int(frame),
                           int(leftFrame), int(rightFrame), leftPoint.x(), leftPoint.y(), rightPoint.x(),
                           rightPoint.y());
    auto const eyes = rawStereoEyes(*this);
    // Testing the first eye is enough: rawStereoEyes() returns either both eyes or neither.
    if (!eyes.first || !eyes.first->getClip() || !eyes.second->getClip() || !result)
        return;
    K7QSDK::Clip* const leftSdk = eyes.first->getClip();
    K7QSDK::Clip* const rightSdk = eyes.second->getClip();
    leftSdk->QCMC4();
    rightSdk->QCMC4();
    K7QSDK::ClipMatchSettings request[2];
    request[0].clip = leftSdk;
    request[0].frame = std::uint64_t(leftFrame);
    request[0].x = float(leftPoint.x());
    request[0].y = float(leftPoint.y());
    request[1].clip = rightSdk;
    request[1].frame = std::uint64_t(rightFrame);
    request[1].x = float(rightPoint.x());
    request[1].y = float(rightPoint.y());

    // The earlier data must be copied before the match runs, as the eyes' data is replaced below.
    // If the match fails, the result holds these earlier values and its later ones are not set.
    result->leftBefore = copyOfStereoMatchData(eyes.first->getClipMatchData());
    result->rightBefore = copyOfStereoMatchData(eyes.second->getClipMatchData());
    int const code = K7QSDK::Clip::QCMC1(request, 2, 0);
    if (code != 0) {
        Logger::Instance().log(1, "Error Colormatching clips: %d", code);
        return;
    }
    K7QSDK::ClipMatchData leftData{};
    // Each eye is handled on its own: one without new data keeps what it had. The eye and the
    // result get separate objects, so neither can change the other's.
    if (leftSdk->QCMC5(leftData)) {
        eyes.first->setClipMatchData(
            boost::shared_ptr<K7QSDK::ClipMatchData>(new K7QSDK::ClipMatchData(leftData)));
        result->leftAfter.reset(new K7QSDK::ClipMatchData(leftData));
    }
    K7QSDK::ClipMatchData rightData{};
    if (rightSdk->QCMC5(rightData)) {
        eyes.second->setClipMatchData(
            boost::shared_ptr<K7QSDK::ClipMatchData>(new K7QSDK::ClipMatchData(rightData)));
        result->rightAfter.reset(new K7QSDK::ClipMatchData(rightData));
    }
}

// Does nothing unless both eyes are raw clips; the two are switched together, never one alone.
void Clip3d::enableUseOfMatchData()
{
    auto const eyes = rawStereoEyes(*this);
    if (!eyes.first)
        return;
    eyes.first->enableUseOfMatchData();
    eyes.second->enableUseOfMatchData();
}

void Clip3d::setMatchData(MatchDataPtr const& left, MatchDataPtr const& right)
{
    auto const eyes = rawStereoEyes(*this);
    if (!eyes.first)
        return;
    // Each eye's own copy goes too: a raw clip hands its copy to the shared handle before every graph, so
    // an undo reaching only the handle would be overwritten by the next frame.
    eyes.first->setClipMatchData(copyOfStereoMatchData(left));
    eyes.first->setMatchData(left);
    eyes.second->setClipMatchData(copyOfStereoMatchData(right));
    eyes.second->setMatchData(right);
}

void Clip3d::clearClipMatchData()
{
    // Works for eyes of any kind, unlike the other match methods here, because the call is part of
    // the general clip interface.
    for (ClipPtr const& eye : getAllClips()) {
        if (eye)
            eye->clearClipMatchData();
    }
}

void Clip3d::getCurrentMatchData(MatchDataPtr& left, MatchDataPtr& right) const
{
    auto const eyes = rawStereoEyes(*this);
    // When the eyes are not both raw clips, the two arguments keep what the caller put in them, so
    // they should be empty beforehand if that case matters.
    if (!eyes.first)
        return;
    left = eyes.first->getClipMatchData();
    right = eyes.second->getClipMatchData();
}

} // namespace TOVA
