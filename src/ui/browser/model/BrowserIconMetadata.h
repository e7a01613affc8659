#pragma once

#include <QString>

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

// What the icon-fact computation learns of a clip; empty texts, false and zeros when it cannot load.
struct CacheMetadata
{
    QString iconMetadata;
    bool isStill = false;
    std::uint64_t frameCount = 0;
    std::uint64_t stillMarkersCount = 0;
    QString duration;
    // The same duration in seconds (frames / rate), for sorting; negative when there is none.
    double durationSeconds = -1.0;
};

// The icon facts of a file, read from and written to the metadata cache (GUI thread), and computed from
// a loaded clip (any thread; no cache access).
namespace BrowserIconMetadata {

// Whether the facts of the file were computed from the clip and sidecar as they are now on disk (their
// modification times match); facts stored without times are not current.
bool factsAreCurrent(QString const& path);
// Records the clip's and its sidecar's current modification times beside its facts.
void cacheFileTimes(QString const& path);

QString getIconMetadata(QString const& path);
bool getStillMetadata(QString const& path);
unsigned getFrameCount(QString const& path);
int getStillMarkersCount(QString const& path);
bool getExpandedCameraStill(QString const& path);
QString getDuration(QString const& path);
// Negative when not cached.
double getDurationSeconds(QString const& path);

void cacheIconMetadata(QString const& path, QString const& text);
void cacheStillMetadata(QString const& path, bool isStill);
void cacheFrameCount(QString const& path, std::uint64_t count);
void cacheStillMarkersCount(QString const& path, std::uint64_t count);
void cacheExpandedCameraStill(QString const& path, bool expanded);
void cacheDuration(QString const& path, QString const& text);
void cacheDurationSeconds(QString const& path, double seconds);

// Every fact of the file with the clip's and sidecar's current times, in one commit; the expanded flag is
// set to false when none is stored.
void cacheFacts(QString const& path, CacheMetadata const& facts);

CacheMetadata setMetadataSync(boost::shared_ptr<TOVA::LazyClip> const& lazyClip);
// The duration and its seconds of a loaded raw or sound clip, as the clip reads now; empty for others.
CacheMetadata durationOf(TOVA::Clip& clip);

// "1h 2m 5s", "2m 5s", "12.5s" or "3 frames"; whole seconds are rounded before minutes are split off.
QString durationText(std::uint64_t frames, double rate);

} // namespace BrowserIconMetadata
