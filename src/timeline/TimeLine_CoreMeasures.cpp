/*
 * Computes lengths, slug boundaries, audio channel masks, frame rates and record timecode for a
 * timeline, and also clears tracks, shifts placeholders and updates marker visibility. The
 * measuring methods hold the timeline's read lock while they walk the tracks, and they call one
 * another with it already held, so one thread must be able to take the read lock repeatedly.
 * Lookups of several clips share firstVisibleSlugs, and its callers decide what stands in for a
 * clip that is not found. Rates come from the timeline's own rate when one is set, otherwise from
 * its first clip.
 */
#include "timeline/TimeLine_Core.h"

#include "audio/ClipBaseAudio.h"
#include "clip/ClipStillStore.h"
#include "clip/K7QMarker.h"
#include "core/Logger.h"
#include "core/PointerSlots.h"
#include "timeline/BlackSlug.h"
#include "timeline/ClipAudioAccess.h"
#include "timeline/TimelineLock.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <vector>

namespace TIMELINE {

unsigned long TimeLine_Core::Total() const
{
    TimelineReadLocker locker(lock());
    unsigned long total = 0;
    for (TrackPtr const& track : m_tracks)
        total = std::max(total, track->Total());
    return total;
}

unsigned long TimeLine_Core::TotalVideo() const
{
    TimelineReadLocker locker(lock());
    unsigned long total = 0;
    for (TrackPtr const& track : m_tracks) {
        if (track->trackType() == TrackVideo)
            total = std::max(total, track->Total());
    }
    return total;
}

// Adds the track lengths, where Total and TotalVideo take the longest one: audio tracks of 100 and
// 80 frames give 180 here.
unsigned long TimeLine_Core::TotalAudio() const
{
    TimelineReadLocker locker(lock());
    unsigned long total = 0;
    for (TrackPtr const& track : m_tracks) {
        if (track->trackType() == TrackAudio)
            total += track->Total();
    }
    return total;
}

// End() is one past the slug's last frame, while the second bound returned is that last frame
// itself: a slug with Start 100 and End 150 gives 100 and 149. In a gap findSlug yields
// m_blackSlug, so the bounds are that slug's own.
QPair<unsigned long, unsigned long> TimeLine_Core::getCurrBounds(unsigned long frame) const
{
    TimelineReadLocker locker(lock());
    SlugPtr const slug = findSlug(frame);
    return qMakePair(slug->Start(), slug->End() - 1);
}

// The comparison is strict, so from a slug's own first frame the result is an earlier start.
// Without an earlier slug the result is 0.
unsigned long TimeLine_Core::getStartOfPreviousSlug(unsigned long frame) const
{
    TimelineReadLocker locker(lock());
    unsigned long result = 0;
    for (TrackPtr const& track : getVisibleTracks()) {
        for (SlugPtr const& slug : track->getSlugs()) {
            if (!slug->isHidden() && slug->Start() < frame)
                result = std::max(result, slug->Start());
        }
    }
    return result;
}

unsigned long TimeLine_Core::getStartOfNextSlug(unsigned long frame) const
{
    TimelineReadLocker locker(lock());
    unsigned long const total = Total();
    // The last frame is both the answer when no slug follows and the ceiling that each hit lowers,
    // so slugs may come in any order. With a total of 300 and slugs starting at 100 and 200, frame
    // 50 gives 100 and frame 200 gives 299.
    unsigned long result = total ? total - 1 : 0;
    for (TrackPtr const& track : getVisibleTracks()) {
        for (SlugPtr const& slug : track->getSlugs()) {
            if (!slug->isHidden() && slug->Start() > frame && slug->Start() <= result)
                result = slug->Start();
        }
    }
    return result;
}

SlugPtr TimeLine_Core::findSlug(ClipPtr const& clip) const
{
    TimelineReadLocker locker(lock());
    for (TrackPtr const& track : getVisibleTracks()) {
        // Read-only: a loop over the temporary list would copy every slug of the track on each call.
        SlugList const slugs = track->getSlugs();
        for (SlugPtr const& slug : slugs) {
            // A null clip matches the first slug that has no clip.
            if (slug->getClip() == clip)
                return slug;
        }
    }
    return m_blackSlug;
}

// Finds the first slug of each clip in one pass over the visible tracks instead of one search per
// clip. The result runs parallel to the input, with a null entry for a clip that no visible track
// shows. Repeated clips share a slot: for A, B, A there are two slots but three results, the first
// and third being the same slug.
std::vector<SlugPtr> TimeLine_Core::firstVisibleSlugs(ClipList const& clips) const
{
    PointerSlots<TOVA::Clip> seen{size_t(clips.size())};
    for (ClipPtr const& clip : clips)
        seen.insert(clip.get());
    std::vector<SlugPtr> first(seen.size());
    {
        // The lock covers just the walk over the tracks; the slots and the result are local.
        TimelineReadLocker locker(lock());
        for (TrackPtr const& track : getVisibleTracks()) {
            SlugList const slugs = track->getSlugs();
            for (SlugPtr const& slug : slugs) {
                int const slot = seen.find(slug->getClip().get());
                // A filled slot is left alone, so the earliest slug in track order wins, as in
                // findSlug for a single clip.
                if (slot >= 0 && !first[size_t(slot)])
                    first[size_t(slot)] = slug;
            }
        }
    }
    std::vector<SlugPtr> found;
    found.reserve(size_t(clips.size()));
    for (ClipPtr const& clip : clips) {
        int const slot = seen.find(clip.get());
        found.push_back(slot >= 0 ? first[size_t(slot)] : SlugPtr());
    }
    return found;
}

SlugList TimeLine_Core::findSlugs(ClipList const& clips) const
{
    std::vector<SlugPtr> const first = firstVisibleSlugs(clips);
    SlugList result;
    result.reserve(clips.size());
    for (SlugPtr const& slug : first)
        result << (slug ? slug : SlugPtr(m_blackSlug));
    return result;
}

// Gives for each clip the number to add to a clip frame to get its timeline frame. A slug with
// Start 100 and ClipStart 20 gives 80, so clip frame 25 lies at 105. A clip not found on a visible
// track gets the offset of m_blackSlug.
std::vector<long> TimeLine_Core::visibleClipOffsets(ClipList const& clips) const
{
    std::vector<SlugPtr> const first = firstVisibleSlugs(clips);
    std::vector<long> offsets;
    offsets.reserve(first.size());
    for (SlugPtr const& found : first) {
        Slug const* const slug = found ? found.get() : m_blackSlug.get();
        // Both values become signed before the subtraction, since a slug at 0 whose clip starts at
        // 20 has the offset -20.
        offsets.push_back(slug ? long(slug->Start()) - long(slug->ClipStart()) : 0L);
    }
    return offsets;
}

SlugList TimeLine_Core::findSelectedSlugs() const
{
    TimelineReadLocker locker(lock());
    SlugList result;
    for (TrackPtr const& track : m_tracks)
        result += track->findSelectedSlugs();
    return result;
}

unsigned int TimeLine_Core::audioChannelMask(bool external) const
{
    TimelineReadLocker locker(lock());
    unsigned int mask = 0;
    for (TrackPtr const& track : m_tracks) {
        if (track->trackType() != TrackAudio)
            continue;
        for (SlugPtr const& slug : track->getSlugs()) {
            // This test has to come before the next statement, which dereferences the clip.
            if (slug->isEmpty())
                continue;
            boost::shared_ptr<ClipBaseAudio> const audio = clipBaseAudio(*slug->getClip());
            // Masks are joined bit by bit, so a channel used by several clips counts once: 0x3 and
            // 0x6 give 0x7, which getMaxAudioChannelCount reports as 3.
            if (audio && audio->isExternalAudio() == external)
                mask |= static_cast<unsigned int>(audio->audio_channel_mask());
        }
    }
    return mask;
}

unsigned int TimeLine_Core::getAudioChannelMask() const
{
    return audioChannelMask(false);
}

unsigned int TimeLine_Core::getExtAudioChannelMask() const
{
    return audioChannelMask(true);
}

int TimeLine_Core::getMaxAudioChannelCount() const
{
    return std::popcount(getAudioChannelMask());
}

int TimeLine_Core::getMaxExtAudioChannelCount() const
{
    return std::popcount(getExtAudioChannelMask());
}

int TimeLine_Core::audioTrackIdx() const
{
    TimelineReadLocker locker(lock());
    return m_audioTrackIdx;
}

// A numerator of 0 marks the own rate as unset; the first clip on a visible track then decides,
// and without one the result is 0.
float TimeLine_Core::getFrameRate() const
{
    if (TOVA::framerate_t const own = ownFrameRate(); own.numerator != 0)
        return float(own.fps);
    ClipPtr const clip = getFirstClip();
    return clip ? float(clip->frame_rate().fps) : 0.0f;
}

TOVA::framerate_t TimeLine_Core::getFrameRateEx() const
{
    if (TOVA::framerate_t const own = ownFrameRate(); own.numerator != 0)
        return own;
    ClipPtr const clip = getFirstClip();
    return clip ? clip->frame_rate_ex() : TOVA::framerate_t();
}

float TimeLine_Core::getTimecodeFrameRate() const
{
    if (TOVA::framerate_t const own = ownFrameRate(); own.numerator != 0)
        return float(own.fps);
    ClipPtr const clip = getFirstClip();
    return clip ? float(clip->timecode_frame_rate().fps) : 0.0f;
}

TOVA::framerate_t TimeLine_Core::ownFrameRate() const
{
    TimelineReadLocker locker(lock());
    return m_ownFrameRate;
}

void TimeLine_Core::setOwnFrameRate(TOVA::framerate_t const& rate)
{
    TimelineWriteLocker locker(lock());
    // Resetting first means that a rate with a zero numerator or denominator clears the own rate,
    // and the getters go back to the first clip. It also means fps is derived here from the
    // fraction, 30000/1001 giving about 29.97, and the caller's fps is ignored.
    m_ownFrameRate = TOVA::framerate_t();
    if (rate.numerator == 0 || rate.denominator == 0)
        return;
    m_ownFrameRate.numerator = rate.numerator;
    m_ownFrameRate.denominator = rate.denominator;
    m_ownFrameRate.fps = double(rate.numerator) / double(rate.denominator);
}

TimeCode TimeLine_Core::recordTimeCode(unsigned long frame) const
{
    TimeCode code;
    code.setFromFrameNum(getFrameRate(), std::int32_t(recordStart() + long(frame)));
    return code;
}

long TimeLine_Core::recordStart() const
{
    TimelineReadLocker locker(lock());
    return m_recordStart;
}

void TimeLine_Core::setRecordStart(long frame)
{
    TimelineWriteLocker locker(lock());
    // A negative start is stored as 0.
    m_recordStart = std::max(0L, frame);
}

// The stored flag is a wish that counts only while the current rate is a drop-frame rate. It is
// checked on each read, so a later change of rate needs no update of the flag.
bool TimeLine_Core::recordDropFrame() const
{
    bool dropFrame = false;
    {
        TimelineReadLocker locker(lock());
        dropFrame = m_recordDropFrame;
    }
    return dropFrame && TimeCode::isDropFrameRate(getFrameRate());
}

void TimeLine_Core::setRecordDropFrame(bool dropFrame)
{
    TimelineWriteLocker locker(lock());
    m_recordDropFrame = dropFrame;
}

boost::shared_ptr<TimeLine_Core> TimeLine_Core::getMarkedFramesAsTimeline() const
{
    TimelineReadLocker locker(lock());
    boost::shared_ptr<TimeLine_Core> const result = copy(false, false);
    // getTracks returns a list of its own, so deleting tracks from the result does not disturb
    // this loop. The copy is emptied to receive one new track per source track, of the same type.
    for (TrackPtr const& track : result->getTracks())
        result->DeleteTrack(track);
    for (TrackPtr const& source : m_tracks) {
        TrackPtr const track = result->AppendNewTrack(source->trackType(), true);
        track->Add(source->getMarkedFramesAsSlugs(), boost::shared_ptr<TrackUndoState>());
    }
    return result;
}

boost::shared_ptr<TimeLine_Core> TimeLine_Core::getStillClipsAsTimeline() const
{
    TimelineReadLocker locker(lock());
    ClipList stills;
    for (ClipPtr const& clip : getAllClips()) {
        if (boost::shared_ptr<TOVA::ClipStillStore> const store = clip->getStillStore())
            stills += store->getStills();
    }
    return boost::shared_ptr<TimeLine_Core>(new TimeLine_Core(stills, true));
}

void TimeLine_Core::RemovePlaceholders(QMap<TrackPtr, QList<TrackPlaceholderPtr>> const& placeholders)
{
    // A track that is not a key of the map gets an empty list from value().
    for (TrackPtr const& track : getTracks())
        track->RemovePlaceholders(placeholders.value(track));
}

// Moves the placeholders of all tracks by one common distance, so their positions relative to each
// other stay the same. The distance must therefore be settled over all tracks before the first one
// is shifted.
void TimeLine_Core::MovePlaceholders(long position)
{
    long const delta = position - m_placeholderPivotPosition;
    m_placeholderPivotPosition = position;
    long shift = delta;
    QList<TrackPtr> const tracks = getTracks();
    // The largest value wins, which limits a move to the left by the most restricted track: from
    // pivot 100 to 70 delta is -30, and if one track answers -10, all shift by -10.
    for (TrackPtr const& track : tracks)
        shift = std::max(shift, track->CalculateMaxPlaceholderShift(delta));
    for (TrackPtr const& track : tracks)
        track->ShiftPlaceholders(shift);
}

void TimeLine_Core::saveAudioLayoutDropDown(int index)
{
    TimelineWriteLocker locker(lock());
    m_audioLayoutDropDown = index;
}

int TimeLine_Core::getAudioLayoutDropDown() const
{
    TimelineReadLocker locker(lock());
    return m_audioLayoutDropDown;
}

void TimeLine_Core::emptyForViewer()
{
    for (TrackPtr const& track : getTracks()) {
        track->Delete(track->getSlugs(), boost::shared_ptr<TrackUndoState>());
        bool const video = track->trackType() == TrackVideo;
        // The counts are read again for every track, so this relies on DeleteTrack lowering them:
        // surplus tracks go until one of each type is left.
        if ((video && m_videoTrackCount >= 2) || (!video && m_audioTrackCount >= 2))
            DeleteTrack(track);
    }
}

void TimeLine_Core::updateClipOnTimelineTrack(ClipPtr const& clip)
{
    // A viewer timeline is rebuilt around the clip, whereas other timelines keep their slugs and
    // let each video track update itself.
    if (m_viewerTimeline) {
        emptyForViewer();
        AppendVideoAudioClips(ClipList() << clip);
        return;
    }
    for (TrackPtr const& track : getTracks()) {
        if (track->trackType() == TrackVideo)
            track->updateClipOnTrack(clip);
    }
}

// Shows the thumbnail of a marker only where its frame can be seen: inside the slug's cut, on a
// visible track, and with no slug of a visible track above it at that frame.
void TimeLine_Core::updateMarkersVisibility()
{
    Logger::Instance().log(Logger::LevelVerbose, " >>  %s \n", "updateMarkersVisibility");
    QList<TrackPtr> const tracks = getTracks();
    QList<TrackPtr> const visible = getVisibleTracks();
    // Each track's index and visibility are read once, not once for every marker of a long sequence.
    std::vector<std::pair<int, TrackPtr>> shown;
    shown.reserve(size_t(visible.size()));
    for (TrackPtr const& track : visible)
        shown.emplace_back(track->getTrackIndex(), track);
    for (TrackPtr const& track : tracks) {
        if (track->trackType() != TrackVideo)
            continue;
        int const index = track->getTrackIndex();
        bool const trackVisible = track->isVisible();
        std::vector<TrackPtr> above;
        // A smaller index means a higher track, so these are the tracks that can cover this one.
        for (auto const& [at, other] : shown)
            if (at < index)
                above.push_back(other);
        for (SlugPtr const& slug : track->getSlugs()) {
            ClipPtr const clip = slug->getClip();
            if (!clip)
                continue;
            // Held const: walking the clip's own list through a copy that is not would copy it.
            QList<boost::shared_ptr<K7QMarker>> const markers = clip->getMarkers();
            if (markers.isEmpty())
                continue;
            // The clip's in and out are read under its lock: once for the slug, not for each marker.
            long const start = long(slug->Start());
            long const clipStart = long(slug->ClipStart());
            long const clipEnd = long(slug->ClipEnd());
            for (boost::shared_ptr<K7QMarker> const& marker : markers) {
                if (!marker)
                    continue;
                marker->setThumbnailVisible(true);
                long const f = marker->getFrameNumber();
                // Converts the marker's clip frame to a timeline frame: frame 30 in a slug with
                // Start 100 and ClipStart 20 lands on 110.
                long const p = f + start - clipStart;
                // Both ends of the cut count as inside. The test for p >= 0 also keeps the
                // unsigned conversion below from turning a negative position into a huge frame
                // number.
                bool const onScreen = p >= 0 && clipStart <= f && f <= clipEnd && trackVisible;
                if (!onScreen) {
                    marker->setThumbnailVisible(false);
                    continue;
                }
                for (TrackPtr const& covering : above) {
                    if (covering->findSlug(static_cast<unsigned long>(p))) {
                        marker->setThumbnailVisible(false);
                        break;
                    }
                }
            }
        }
    }
}

} // namespace TIMELINE
