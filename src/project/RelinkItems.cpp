#include "project/RelinkItems.h"

#include "audio/ClipExternalAudio.h"
#include "clip/ClipFactory.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipPath.h"
#include "clip/OfflineClipSource.h"
#include "clip/kinds/AudioClip.h"
#include "clip/kinds/LazyClip.h"
#include "time/TimeCode.h"
#include "timeline/Slug.h"

#include <QDir>

#include <algorithm>
#include <cstdint>

namespace ZarnProject {

namespace {

int const AudioClipType = 4;
// Relinked audio gets the rate early audio clips were made with.
unsigned long const AudioRateNumerator = 24000;
unsigned long const AudioRateDenominator = 1001;

// The frame of a clip's recorded start time code of one kind at `rate`; false when it has none.
bool recordedStart(TOVA::Clip const& clip, ClipMetadata::Key key, float rate, std::int64_t& frame)
{
    auto const metadata = clip.getMetadata();
    QString const text = metadata ? metadata->getItem(key).value.toString() : QString();
    TimeCode code;
    if (text.isEmpty() || !code.parse(rate, text, false))
        return false;
    bool const dropFrame = TimeCode::isDropFrameRate(rate) && text.contains(QLatin1Char(';'));
    frame = dropFrame ? code.getDropFrameNum(rate) : code.getFrameNum(rate);
    return true;
}

// How far an offline clip's points move to name the same source frames in the media found for it: an
// offline clip that knows the time code its points count from (one made from an edit list's labels) is
// placed by time code; one that does not keeps its points.
std::int64_t sourceShift(TOVA::Clip const& offline, TOVA::Clip const& found)
{
    if (offline.is_loaded() || !found.is_loaded())
        return 0;
    float const rate = float(found.frame_rate().fps);
    if (rate <= 0.0f)
        return 0;
    for (ClipMetadata::Key const key :
         {ClipMetadata::AbsoluteTimecodeStart, ClipMetadata::EdgeTimecodeStart}) {
        std::int64_t was = 0;
        std::int64_t is = 0;
        if (recordedStart(offline, key, rate, was) &&
            recordedStart(OfflineClipSource::timeReference(found), key, rate, is))
            return was - is;
    }
    return 0;
}

// Gives the slug the new clip, with the sidecar bytes read into it; no clip leaves the slug as it was.
void replaceSlugClip(TIMELINE::Slug& slug, ClipPtr const& clip, QByteArray const& sidecar)
{
    if (!clip)
        return;
    // The slug's look and range stay the project's: its new clip writes no sidecar beside its media.
    clip->setAutoSaveEnabled(false);
    if (!sidecar.isEmpty())
        clip->loadVmk(sidecar);
    ClipPtr const old = slug.getClip();
    std::int64_t const shift = old ? sourceShift(*old, *clip) : 0;
    std::int64_t const in = std::max<std::int64_t>(0, std::int64_t(slug.ClipStart()) + shift);
    std::int64_t const out = std::max<std::int64_t>(in, std::int64_t(slug.ClipEnd()) + shift);
    slug.replaceClip(clip);
    if (shift != 0)
        clip->setInAndOut(long(in), long(out));
}

QString stillSource(QString const& path)
{
    return path.split('|').size() < 5 ? path : path.section('|', 0, 0);
}

} // namespace

QString replace3dEye(QString const& path, bool leftEye, QString const& eyePath)
{
    QStringList fields = TOVA::ClipPath::parse3dPath(path);
    if (fields.size() < 3)
        return QString();
    fields[leftEye ? 0 : 1] = eyePath;
    bool ok = false;
    int const offset = fields.at(2).toInt(&ok, 10);
    return TOVA::ClipPath::make3dPath(fields.at(0), fields.at(1), ok ? offset : 0);
}

QString replaceStillSource(QString const& path, QString const& rawPath)
{
    QStringList fields = path.split('|');
    if (fields.size() < 5)
        return QString();
    // Only the raw clip changes: the still keeps its id, start and end.
    fields[0] = rawPath;
    return fields.join('|');
}

QString LazyClipRelinkItem::getPath() const
{
    return m_lazy ? m_lazy->getPath() : QString();
}

void LazyClipRelinkItem::setPath(QString const& path)
{
    if (m_lazy)
        m_lazy->relink(path);
}

QString LazyClip3dRelinkItem::getPath() const
{
    if (!m_lazy)
        return QString();
    QString const path = m_lazy->getPath();
    QStringList const fields = TOVA::ClipPath::parse3dPath(path);
    return fields.size() < 3 ? path : fields.at(m_leftEye ? 0 : 1);
}

void LazyClip3dRelinkItem::setPath(QString const& path)
{
    if (!m_lazy)
        return;
    QString const rebuilt = replace3dEye(m_lazy->getPath(), m_leftEye, path);
    if (!rebuilt.isEmpty())
        m_lazy->relink(rebuilt);
}

QString LazyStillClipRelinkItem::getPath() const
{
    if (!m_lazy)
        return QString();
    return stillSource(m_lazy->getPath());
}

void LazyStillClipRelinkItem::setPath(QString const& path)
{
    if (!m_lazy)
        return;
    QString const rebuilt = replaceStillSource(m_lazy->getPath(), path);
    if (!rebuilt.isEmpty())
        m_lazy->relink(rebuilt);
}

QString SlugRelinkItem::getPath() const
{
    ClipPtr const clip = m_slug ? m_slug->getClip() : ClipPtr();
    return clip ? clip->path() : QString();
}

void SlugRelinkItem::setPath(QString const& path)
{
    if (!m_slug)
        return;
    ClipPtr const old = m_slug->getClip();
    ClipPtr clip;
    if (old && old->getClipType() == AudioClipType) {
        // The sound keeps the rate its points count in, its channel and the channel's name.
        TOVA::framerate_t const rate = old->frame_rate_ex();
        bool const known = rate.numerator != 0 && rate.denominator != 0;
        clip = ClipFactory::audioclipWithoutVmk(path, known ? rate.numerator : AudioRateNumerator,
                                                known ? rate.denominator : AudioRateDenominator);
        if (clip) {
            ProjectClipAccess::setAudioMask(*clip, ProjectClipAccess::audioMask(*old));
            clip->setName(old->name());
        }
    } else if (TOVA::AudioClip::isAudioPath(path)) {
        // Audio does not replace the media of a picture slug.
        if (old)
            return;
        clip = ClipFactory::audioclipWithoutVmk(path, AudioRateNumerator, AudioRateDenominator);
        if (clip)
            ProjectClipAccess::setAudioMask(*clip, 1);
    } else {
        clip = ClipFactory::clipWithoutVmk(path, 0);
    }
    m_note.clear();
    if (old && clip && clip->is_loaded() && clip->getClipType() != AudioClipType) {
        // The edit was cut at the rate its clip stood at; a file of another rate plays it otherwise.
        TOVA::framerate_t const was = old->frame_rate_ex();
        TOVA::framerate_t const is = clip->frame_rate_ex();
        auto const text = [](TOVA::framerate_t const& rate) {
            return QString::number(double(rate.numerator) / double(rate.denominator), 'g', 5);
        };
        if (was.numerator != 0 && was.denominator != 0 && is.numerator != 0 && is.denominator != 0 &&
            std::uint64_t(was.numerator) * is.denominator != std::uint64_t(is.numerator) * was.denominator)
            m_note = QStringLiteral("%1 now plays %2, a clip of %3 frames per second; it was cut at %4.")
                         .arg(old->name(), QDir::toNativeSeparators(path), text(is), text(was));
    }
    replaceSlugClip(*m_slug, clip, m_sidecar);
}

void AttachedSoundRelinkItem::setPath(QString const& path)
{
    ClipPtr const clip = m_clip ? m_clip : (m_lazy ? m_lazy->getClip() : ClipPtr());
    auto const sound = clip ? boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio()) : nullptr;
    if (sound && sound->relinkOffline(path))
        m_path = path;
}

QString Slug3dRelinkItem::getPath() const
{
    ClipPtr const clip = m_slug ? m_slug->getClip() : ClipPtr();
    if (!clip)
        return QString();
    QStringList const fields = TOVA::ClipPath::parse3dPath(clip->path());
    return fields.size() < 3 ? QString() : fields.at(m_leftEye ? 0 : 1);
}

void Slug3dRelinkItem::setPath(QString const& path)
{
    ClipPtr const clip = m_slug ? m_slug->getClip() : ClipPtr();
    if (!clip)
        return;
    QString const rebuilt = replace3dEye(clip->path(), m_leftEye, path);
    if (!rebuilt.isEmpty())
        replaceSlugClip(*m_slug, ClipFactory::clipWithoutVmk(rebuilt, 0), m_sidecar);
}

QString SlugStillRelinkItem::getPath() const
{
    ClipPtr const clip = m_slug ? m_slug->getClip() : ClipPtr();
    return clip ? stillSource(clip->path()) : QString();
}

void SlugStillRelinkItem::setPath(QString const& path)
{
    ClipPtr const clip = m_slug ? m_slug->getClip() : ClipPtr();
    if (!clip)
        return;
    QString const rebuilt = replaceStillSource(clip->path(), path);
    if (!rebuilt.isEmpty())
        replaceSlugClip(*m_slug, ClipFactory::clipWithoutVmk(rebuilt, 0), m_sidecar);
}

} // namespace ZarnProject
