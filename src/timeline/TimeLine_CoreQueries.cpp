/*
 * Answers what lies where on a timeline: which track, slug or clip is at a frame, and where a
 * given clip is placed. Frame lookups go through findTrackWithSlug, which takes the first visible
 * track with a slug there, and findSlug and findVideoSlug put m_blackSlug in for a gap, so their
 * callers dereference the result unchecked. Track order carries meaning throughout: video tracks
 * come first, audio tracks start at m_audioTrackIdx. Some searches skip hidden tracks and others
 * include them, which matters when choosing between similar methods.
 */
#include "timeline/TimeLine_Core.h"

#include "audio/ClipBaseAudio.h"
#include "core/PointerSlots.h"
#include "timeline/BlackSlug.h"
#include "timeline/ClipAudioAccess.h"
#include "timeline/TimelineLock.h"

#include <algorithm>

namespace TIMELINE {

namespace {

constexpr unsigned long kDefaultSampleRate = 48000;

bool holdsSlugWithClip(Track const& track)
{
    return track.numSlugs() > 0;
}

} // namespace

// Returns null when no track matches. The slug argument may be null, and it is written only on a
// hit, so a caller can preset it with a fallback, as findSlug does with m_blackSlug.
TrackPtr TimeLine_Core::findTrackWithSlug(unsigned long frame, bool videoOnly, SlugPtr* slug) const
{
    TimelineReadLocker locker(lock());
    for (TrackPtr const& track : m_tracks) {
        if (videoOnly && track->trackType() != TrackVideo)
            continue;
        if (!track->isVisible())
            continue;
        if (SlugPtr const shown = track->findSlug(frame)) {
            if (slug)
                *slug = shown;
            return track;
        }
    }
    return TrackPtr();
}

SlugPtr TimeLine_Core::findSlug(unsigned long frame) const
{
    SlugPtr slug = m_blackSlug;
    findTrackWithSlug(frame, false, &slug);
    return slug;
}

SlugPtr TimeLine_Core::findVideoSlug(unsigned long frame) const
{
    SlugPtr slug = m_blackSlug;
    findTrackWithSlug(frame, true, &slug);
    return slug;
}

TimeLine_Core::ClipPtr TimeLine_Core::getClip(long frame) const
{
    return findSlug(static_cast<unsigned long>(frame))->getClip();
}

TimeLine_Core::ClipPtr TimeLine_Core::getVideoClip(long frame) const
{
    return findVideoSlug(static_cast<unsigned long>(frame))->getClip();
}

// A gap or a slug without a clip gives an empty string.
QString TimeLine_Core::clip_name(long frame) const
{
    ClipPtr const clip = getClip(frame);
    return clip ? clip->name() : QString();
}

// The result carries the clip, the frame within the clip and the timeline frame it came from.
CLIP::frame_t TimeLine_Core::getClipFrame(long frame) const
{
    SlugPtr const slug = findSlug(static_cast<unsigned long>(frame));
    return CLIP::frame_t(slug->getClip(), slug->timelineFrameToClipFrame(frame), frame);
}

CLIP::frame_t TimeLine_Core::getVideoClipFrame(long frame) const
{
    SlugPtr const slug = findVideoSlug(static_cast<unsigned long>(frame));
    // With no clip there is no cut to convert through, so the black clip is paired with the
    // timeline frame for both numbers.
    if (!slug->getClip())
        return CLIP::frame_t(getBlackClip(), frame, frame);
    return CLIP::frame_t(slug->getClip(), slug->timelineFrameToClipFrame(frame), frame);
}

TrackPtr TimeLine_Core::findTrack(unsigned long frame) const
{
    return findTrackWithSlug(frame, false, nullptr);
}

QList<int> TimeLine_Core::findAudioTracksContainingSlugs(unsigned long frame) const
{
    TimelineReadLocker locker(lock());
    QList<int> result;
    for (int i = m_audioTrackIdx; i < m_tracks.size(); ++i) {
        TrackPtr const& track = m_tracks.at(i);
        // Indexes are relative to the first audio track: with m_audioTrackIdx at 2, a hit on track
        // 3 is reported as 1.
        if (track->isVisible() && track->findSlug(frame))
            result.append(i - m_audioTrackIdx);
    }
    return result;
}

QList<int> TimeLine_Core::findAudioTracksContainingSlugs() const
{
    TimelineReadLocker locker(lock());
    QList<int> result;
    for (int i = m_audioTrackIdx; i < m_tracks.size(); ++i) {
        TrackPtr const& track = m_tracks.at(i);
        if (track->isVisible() && holdsSlugWithClip(*track))
            result.append(i - m_audioTrackIdx);
    }
    return result;
}

// The list is the caller's own, so tracks can be deleted from the timeline while looping over it;
// the tracks in it are still the shared objects.
QList<TrackPtr> TimeLine_Core::getTracks() const
{
    TimelineReadLocker locker(lock());
    return m_tracks;
}

QList<TrackPtr> TimeLine_Core::getVisibleTracks() const
{
    TimelineReadLocker locker(lock());
    QList<TrackPtr> result;
    for (TrackPtr const& track : m_tracks) {
        if (track->isVisible())
            result.append(track);
    }
    return result;
}

TrackPtr TimeLine_Core::getTrack(unsigned long index) const
{
    TimelineReadLocker locker(lock());
    // Compared as unsigned before the conversion to int, so a huge index cannot wrap into a valid
    // one.
    if (index >= static_cast<unsigned long>(m_tracks.size()))
        return TrackPtr();
    return m_tracks.at(int(index));
}

int TimeLine_Core::indexOfTrack(TrackPtr const& track) const
{
    TimelineReadLocker locker(lock());
    return m_tracks.indexOf(track);
}

TrackPtr TimeLine_Core::mainTrack() const
{
    TimelineReadLocker locker(lock());
    TrackPtr const chosen = m_mainTrack.lock();
    // The weak pointer covers a track that has been destroyed. The contains test covers one that
    // was removed from this timeline but is still held elsewhere.
    if (chosen && m_tracks.contains(chosen))
        return chosen;
    // Picture tracks stand above the sound tracks, each new one on top: V1 is the last of them.
    for (auto it = m_tracks.crbegin(); it != m_tracks.crend(); ++it)
        if ((*it)->trackType() == TrackVideo)
            return *it;
    return TrackPtr();
}

void TimeLine_Core::setMainTrack(TrackPtr const& track)
{
    TimelineWriteLocker locker(lock());
    bool const picture = track && track->trackType() == TrackVideo && m_tracks.contains(track);
    // A null track, a sound track or one from another timeline clears the choice, and mainTrack
    // goes back to the lowest video track.
    m_mainTrack = picture ? track : TrackPtr();
}

// Counts video tracks from the end of the list, so the lowest is 1: in the order V3, V2, V1, A1
// the track V2 gets 2. The result 0 means that it is not a video track of this timeline.
int TimeLine_Core::videoTrackNumber(TrackPtr const& track) const
{
    TimelineReadLocker locker(lock());
    if (!track || track->trackType() != TrackVideo || !m_tracks.contains(track))
        return 0;
    int number = 0;
    for (auto it = m_tracks.crbegin(); it != m_tracks.crend(); ++it) {
        if ((*it)->trackType() == TrackVideo)
            ++number;
        if (*it == track)
            break;
    }
    return number;
}

// Hidden tracks are passed over, so hiding a track can change the frame rate and sample rate taken
// from this clip.
TimeLine_Core::ClipPtr TimeLine_Core::getFirstClip() const
{
    TimelineReadLocker locker(lock());
    for (TrackPtr const& track : getVisibleTracks()) {
        for (SlugPtr const& slug : track->getSlugs()) {
            if (!slug->isEmpty())
                return slug->getClip();
        }
    }
    return ClipPtr();
}

unsigned long TimeLine_Core::getSampleRate() const
{
    ClipPtr const clip = getFirstClip();
    if (!clip)
        return kDefaultSampleRate;
    boost::shared_ptr<ClipBaseAudio> const audio = clipBaseAudio(*clip);
    unsigned long rate = 0;
    // For this clip type only the ClipBaseAudio counts. For the others the clip's own rate is
    // taken first and then replaced by that of the ClipBaseAudio, if it has channels.
    if (clip->getClipType() == 10) {
        rate = audio ? audio->audio_sample_rate() : 0;
    } else {
        if (clip->audio_channel_count() > 0)
            rate = clip->audio_sample_rate();
        if (audio && audio->audio_channel_count() > 0)
            rate = audio->audio_sample_rate();
    }
    // A rate of 0 also ends in the default, so callers can divide by the result.
    return rate ? rate : kDefaultSampleRate;
}

// Keeps the order of the slugs and drops those without a clip. A clip used by several slugs
// appears once for each.
TimeLine_Core::ClipList TimeLine_Core::clipsOf(SlugList const& slugs, bool selectedOnly) const
{
    ClipList result;
    for (SlugPtr const& slug : slugs) {
        if (selectedOnly && !slug->isSelected())
            continue;
        if (ClipPtr const clip = slug->getClip())
            result.append(clip);
    }
    return result;
}

TimeLine_Core::ClipList TimeLine_Core::getAllClips() const
{
    TimelineReadLocker locker(lock());
    // Straight into one list: a list per track appended would copy every clip of a long sequence twice.
    QList<SlugList> slugs;
    int count = 0;
    for (TrackPtr const& track : m_tracks) {
        slugs << track->getSlugs();
        count += slugs.last().size();
    }
    ClipList result;
    result.reserve(count);
    // qAsConst keeps the loop from detaching, and so copying, the shared list.
    for (SlugList const& list : qAsConst(slugs))
        for (SlugPtr const& slug : list)
            if (ClipPtr const clip = slug->getClip())
                result.append(clip);
    return result;
}

TimeLine_Core::ClipList TimeLine_Core::getAllClips(unsigned long trackIndex) const
{
    TrackPtr const track = getTrack(trackIndex);
    return track ? clipsOf(track->getSlugs(), false) : ClipList();
}

TimeLine_Core::ClipList TimeLine_Core::getSortedClips(unsigned long trackIndex) const
{
    TrackPtr const track = getTrack(trackIndex);
    return track ? clipsOf(track->getSortedSlugs(), false) : ClipList();
}

TimeLine_Core::ClipList TimeLine_Core::findSelectedClips() const
{
    TimelineReadLocker locker(lock());
    ClipList result;
    for (TrackPtr const& track : m_tracks)
        result += clipsOf(track->getSlugs(), true);
    return result;
}

bool TimeLine_Core::hasClip(ClipPtr const& clip) const
{
    // Without this test a null clip would match any slug that has no clip.
    if (!clip)
        return false;
    TimelineReadLocker locker(lock());
    for (TrackPtr const& track : m_tracks) {
        for (SlugPtr const& slug : track->getSlugs()) {
            if (slug->getClip() == clip)
                return true;
        }
    }
    return false;
}

int TimeLine_Core::trackIndexOfClip(ClipPtr const& clip) const
{
    TimelineReadLocker locker(lock());
    for (int i = 0; i < m_tracks.size(); ++i) {
        for (SlugPtr const& slug : m_tracks.at(i)->getSlugs()) {
            if (clip && slug->getClip() == clip)
                return i;
        }
    }
    // 0 is also the index of the first track, so a caller that has to tell the two apart needs
    // hasClip.
    return 0;
}

long TimeLine_Core::clipFrameToTimelineFrame(ClipPtr const& clip, unsigned long clipFrame) const
{
    // One clip in gives exactly one entry out, so front() is valid. With an offset of 80, clip
    // frame 25 becomes 105; a clip that is not on the timeline gives 0.
    std::optional<long> const offset = clipTimelineOffsets(ClipList{clip}).front();
    return offset ? *offset + long(clipFrame) : 0;
}

// Differs from visibleClipOffsets in two ways: hidden tracks count too, and a clip that is not
// found gives nullopt, which cannot be confused with a real offset of 0.
std::vector<std::optional<long>> TimeLine_Core::clipTimelineOffsets(ClipList const& clips) const
{
    PointerSlots<TOVA::Clip> seen{size_t(clips.size())};
    for (ClipPtr const& clip : clips)
        seen.insert(clip.get());
    std::vector<std::optional<long>> first(seen.size());
    {
        TimelineReadLocker locker(lock());
        for (TrackPtr const& track : m_tracks) {
            for (SlugPtr const& slug : track->getSlugs()) {
                int const slot = seen.find(slug->getClip().get());
                if (slot >= 0 && !first[size_t(slot)])
                    first[size_t(slot)] = long(slug->Start()) - long(slug->ClipStart());
            }
        }
    }
    std::vector<std::optional<long>> offsets;
    offsets.reserve(size_t(clips.size()));
    for (ClipPtr const& clip : clips) {
        int const slot = seen.find(clip.get());
        offsets.push_back(slot >= 0 ? first[size_t(slot)] : std::nullopt);
    }
    return offsets;
}

// Lists one place for every slug with a clip, but each carries the offset of the clip's first
// slug. If a clip sits at 0 and again at 200, both with ClipStart 0, both places have offset 0.
std::vector<TimeLine_Core::ClipPlace> TimeLine_Core::clipPlaces() const
{
    TimelineReadLocker locker(lock());
    std::vector<SlugList> tracks;
    tracks.reserve(size_t(m_tracks.size()));
    size_t count = 0;
    for (TrackPtr const& track : m_tracks) {
        tracks.push_back(track->getSlugs());
        count += size_t(tracks.back().size());
    }
    std::vector<ClipPlace> places;
    places.reserve(count);
    PointerSlots<TOVA::Clip> seen(count);
    std::vector<long> first;
    first.reserve(count);
    for (SlugList const& slugs : tracks) {
        for (SlugPtr const& slug : slugs) {
            ClipPtr clip = slug->getClip();
            if (!clip)
                continue;
            int const slot = seen.insert(clip.get());
            // A clip seen for the first time gets the next free slot, which equals the size of
            // first; a known clip returns a smaller slot and keeps its stored offset.
            if (size_t(slot) == first.size())
                first.push_back(long(slug->Start()) - long(slug->ClipStart()));
            places.push_back({std::move(clip), first[size_t(slot)]});
        }
    }
    return places;
}

// Judges by position, not by number: true as long as no unhidden slug on a visible track starts
// after frame 0. An empty timeline and slugs stacked at 0 also give true.
bool TimeLine_Core::hasOnlyOneClip() const
{
    TimelineReadLocker locker(lock());
    for (TrackPtr const& track : getVisibleTracks()) {
        for (SlugPtr const& slug : track->getSlugs()) {
            if (!slug->isHidden() && slug->Start() != 0)
                return false;
        }
    }
    return true;
}

bool TimeLine_Core::hasStillSequenceClips() const
{
    TimelineReadLocker locker(lock());
    // Video tracks fill the front of the list, so their count serves as the end of the search.
    for (int i = 0; i < m_videoTrackCount && i < m_tracks.size(); ++i) {
        if (m_tracks.at(i)->hasStillSequenceClips())
            return true;
    }
    return false;
}

long TimeLine_Core::totalSlugCount() const
{
    TimelineReadLocker locker(lock());
    long count = 0;
    for (TrackPtr const& track : m_tracks)
        count += long(track->numSlugs());
    return count;
}

long TimeLine_Core::numExportAudioTracks() const
{
    TimelineReadLocker locker(lock());
    // A single audio track without slugs counts as no audio. With two or more the full count is
    // returned, even if they are empty. The index test has to come before at().
    if (m_audioTrackCount == 1 && m_audioTrackIdx < m_tracks.size() &&
        m_tracks.at(m_audioTrackIdx)->getSlugs().isEmpty())
        return 0;
    return m_audioTrackCount;
}

} // namespace TIMELINE
