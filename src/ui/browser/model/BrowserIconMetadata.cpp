/*
 * Turns a loaded clip into the facts shown with its icon and keeps them in the metadata cache, one
 * row per path and key. setMetadataSync and durationOf compute without touching the cache, so that
 * work need not run on the GUI thread; cacheFacts stores such a result together with the file
 * times. factsAreCurrent compares those times with the disk to tell whether the cached facts still
 * hold. Reads and writes carry the same FactVersion.
 */
#include "ui/browser/model/BrowserIconMetadata.h"

#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/StillClip.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/Metadata.h"
#include "ui/browser/model/BrowserMetadataCache.h"
#include "ui/browser/model/BrowserThumbnailCache.h"

#include <cmath>

namespace {

QString const iconMetadataKey = QStringLiteral("icon_metadata");
QString const isStillMetadataKey = QStringLiteral("is_still");
QString const frameCountMetadataKey = QStringLiteral("frame_count");
QString const stillMarkersCountMetadataKey = QStringLiteral("still_markers_count");
QString const isExpandedCameraStill = QStringLiteral("is_expanded");
QString const durationKey = QStringLiteral("duration");
QString const durationSecondsKey = QStringLiteral("duration_seconds");
// The file times the facts were computed from, in the thumbnail cache's form.
QString const clipTimeKey = QStringLiteral("clip_time");
QString const vmkTimeKey = QStringLiteral("vmk_time");

// Stamped on each row written and demanded as the minimum on reading: raising it to 2 would make
// rows of version 1 read as missing, which is how a change in a fact's meaning or format retires
// old rows.
constexpr int FactVersion = 1;
constexpr int IconRawClipKind = 2;
constexpr int IconAudioClipKind = 4;

QVariant read(QString const& path, QString const& key)
{
    return BrowserMetadataCache::Instance().getMetadata(path, key, FactVersion);
}

void write(QString const& path, QString const& key, QVariant const& value)
{
    BrowserMetadataCache::Instance().setMetadata(path, key, value, FactVersion);
}

boost::shared_ptr<TOVA::K7QClip> rawClipBehind(boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (auto raw = boost::dynamic_pointer_cast<TOVA::K7QClip>(clip))
        return raw;
    // A still carries another clip; its facts come from the raw clip inside, and the result is
    // null when there is none.
    if (auto still = boost::dynamic_pointer_cast<TOVA::StillClip>(clip))
        return boost::dynamic_pointer_cast<TOVA::K7QClip>(still->getClip());
    return {};
}

} // namespace

namespace BrowserIconMetadata {

bool factsAreCurrent(QString const& path)
{
    return read(path, clipTimeKey).toString() == BrowserThumbnailCache::getClipModifiedTime(path) &&
           read(path, vmkTimeKey).toString() == BrowserThumbnailCache::getVmkModifiedTime(path);
}

void cacheFileTimes(QString const& path)
{
    write(path, clipTimeKey, BrowserThumbnailCache::getClipModifiedTime(path));
    write(path, vmkTimeKey, BrowserThumbnailCache::getVmkModifiedTime(path));
}

QString getIconMetadata(QString const& path)
{
    return read(path, iconMetadataKey).toString();
}

bool getStillMetadata(QString const& path)
{
    return read(path, isStillMetadataKey).toBool();
}

unsigned getFrameCount(QString const& path)
{
    return read(path, frameCountMetadataKey).toUInt();
}

int getStillMarkersCount(QString const& path)
{
    return read(path, stillMarkersCountMetadataKey).toInt();
}

bool getExpandedCameraStill(QString const& path)
{
    return read(path, isExpandedCameraStill).toBool();
}

QString getDuration(QString const& path)
{
    return read(path, durationKey).toString();
}

double getDurationSeconds(QString const& path)
{
    bool ok = false;
    // A missing row reads as empty text, which fails to convert and gives the same -1 as a clip
    // stored without a duration.
    double const seconds = read(path, durationSecondsKey).toString().toDouble(&ok);
    return ok ? seconds : -1.0;
}

void cacheIconMetadata(QString const& path, QString const& text)
{
    write(path, iconMetadataKey, text);
}

void cacheStillMetadata(QString const& path, bool isStill)
{
    write(path, isStillMetadataKey, isStill);
}

void cacheFrameCount(QString const& path, std::uint64_t count)
{
    write(path, frameCountMetadataKey, quint32(count));
}

void cacheStillMarkersCount(QString const& path, std::uint64_t count)
{
    write(path, stillMarkersCountMetadataKey, quint32(count));
}

void cacheExpandedCameraStill(QString const& path, bool expanded)
{
    write(path, isExpandedCameraStill, expanded);
}

void cacheDuration(QString const& path, QString const& text)
{
    write(path, durationKey, text);
}

void cacheDurationSeconds(QString const& path, double seconds)
{
    // 17 significant digits let a double survive the trip through text unchanged.
    write(path, durationSecondsKey, QString::number(seconds, 'g', 17));
}

void cacheFacts(QString const& path, CacheMetadata const& facts)
{
    QList<QPair<QString, QVariant>> values{
        {iconMetadataKey, facts.iconMetadata},
        {isStillMetadataKey, facts.isStill},
        {frameCountMetadataKey, quint32(facts.frameCount)},
        {stillMarkersCountMetadataKey, quint32(facts.stillMarkersCount)},
        {durationKey, facts.duration},
        {durationSecondsKey, QString::number(facts.durationSeconds, 'g', 17)},
        {clipTimeKey, BrowserThumbnailCache::getClipModifiedTime(path)},
        {vmkTimeKey, BrowserThumbnailCache::getVmkModifiedTime(path)},
    };
    // A stored true is left alone, as the facts computed from the clip do not carry this flag.
    // Missing and false read alike, so writing false loses nothing.
    if (!getExpandedCameraStill(path))
        values.append({isExpandedCameraStill, false});
    BrowserMetadataCache::Instance().setMetadata(path, values, FactVersion);
}

QString durationText(std::uint64_t frames, double rate)
{
    double const total = rate > 0.0 ? double(frames) / rate : 0.0;
    // Rounding comes before the choice of format: 1439 frames at 24 are 59.96 seconds, round to 60
    // and give "1m 0s" instead of "60.0s".
    double const whole = std::floor(total + 0.5);
    if (whole >= 60.0) {
        auto const seconds = static_cast<std::uint64_t>(whole);
        std::uint64_t const hours = seconds / 3600;
        std::uint64_t const minutes = (seconds % 3600) / 60;
        std::uint64_t const rest = seconds % 60;
        if (hours > 0)
            return QStringLiteral("%1h %2m %3s").arg(hours).arg(minutes).arg(rest);
        return QStringLiteral("%1m %2s").arg(minutes).arg(rest);
    }
    // 0.1f is slightly above 0.1 as a double, so 3 frames at 30, a tenth of a second, still read
    // "3 frames", while 3 at 24 give "0.1s". A rate of zero makes the total 0 and ends here too,
    // whatever the frame count.
    if (total < double(0.1f))
        return QStringLiteral("%1 frame%2").arg(frames).arg(frames > 1 ? QStringLiteral("s") : QString());
    return QStringLiteral("%1s").arg(total, 0, 'f', 1);
}

CacheMetadata setMetadataSync(boost::shared_ptr<TOVA::LazyClip> const& lazyClip)
{
    CacheMetadata facts;
    boost::shared_ptr<TOVA::Clip> const clip =
        lazyClip ? lazyClip->getClip() : boost::shared_ptr<TOVA::Clip>();
    if (!clip || !clip->is_loaded())
        return facts;
    facts.iconMetadata = clip->description();
    if (auto const raw = rawClipBehind(clip)) {
        facts.frameCount = std::uint64_t(raw->frame_count());
        K7QSDK::Clip const* sdk = raw->getClip();
        facts.isStill = sdk && sdk->MetadataExists(K7QSDK::VMK_RECORD_MODE) &&
                        sdk->MetadataItemAsInt(K7QSDK::VMK_RECORD_MODE) == 1;
        facts.stillMarkersCount = raw->getK7qStillMarkerCount();
    }
    // Asked of the clip itself, not of the raw clip behind it, so a still's length follows its own
    // kind.
    CacheMetadata const length = durationOf(*clip);
    facts.duration = length.duration;
    facts.durationSeconds = length.durationSeconds;
    return facts;
}

CacheMetadata durationOf(TOVA::Clip& clip)
{
    CacheMetadata facts;
    int const kind = clip.getClipType();
    if (clip.is_loaded() && (kind == IconRawClipKind || kind == IconAudioClipKind)) {
        // Clamped while still signed: -1 turned into an unsigned value would become a gigantic
        // count.
        auto const frames = std::uint64_t(std::max<long>(clip.frame_count(), 0));
        double const rate = double(float(clip.frame_rate().fps));
        // Without a usable rate the text still counts frames, but the seconds stay negative, which
        // marks them as absent.
        facts.duration = durationText(frames, rate);
        if (rate > 0.0)
            facts.durationSeconds = double(frames) / rate;
    }
    return facts;
}

} // namespace BrowserIconMetadata
