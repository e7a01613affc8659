/*
 * Turns a sequence's timeline into plain records and builds a new timeline from such records, and
 * holds the text form of frame rates and the range test for slugs. Reading walks tracks and slugs
 * in their order and leaves out null ones. Building appends each track, fills it with slugs and
 * gathers their groups in a map, which goes to the group manager once all tracks are done. The two
 * directions use different fields: reading fills a slug's end and group pointer, while building
 * takes clipOut, groupKey and sidecar, so records from a read need those set before they can be
 * built.
 */
#include "project/ProjectTimelineAccess.h"

#include "project/RelinkItemFactory.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/SlugGroupManager.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>

namespace ZarnProject {

bool keptSlugRange(bool gap, long start, long end)
{
    // The end needs no lower test of its own, since it may not lie before a start that is at least
    // 0. A gap from 5 to 5 is refused, a clip slug from 5 to 5 passes.
    constexpr long last = std::numeric_limits<std::int32_t>::max();
    return start >= 0 && start <= last && end <= last && (gap ? end > start : end >= start);
}

QString frameRateText(TOVA::framerate_t const& rate)
{
    // The terms are written as they are, not reduced. A timeline without its own rate would give
    // "0/0", which frameRateOf refuses, so "none" can't travel through this text.
    return QStringLiteral("%1/%2").arg(rate.numerator).arg(rate.denominator);
}

namespace {

constexpr double kLowestRate = 1.0;
constexpr double kHighestRate = 1000.0;
// A thousand frames a second over 1001.
constexpr std::uint32_t kLargestTerm = 1001000;

} // namespace

std::optional<TOVA::framerate_t> frameRateOf(QString const& text)
{
    // Empty parts are kept: "25/" gives two parts and fails on the empty one below, "24/1/1" gives
    // three and fails here.
    QStringList const parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return std::nullopt;
    bool numberOk = false;
    bool denominatorOk = false;
    // Digits only: toUInt takes a sign or blanks that no saver writes.
    auto const digits = [](QString const& part) {
        // The test for empty is needed because all_of is true for an empty range.
        return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
    };
    // A number too large for 32 bits clears the flag instead of wrapping round.
    std::uint32_t const numerator = parts[0].toUInt(&numberOk, 10);
    std::uint32_t const denominator = parts[1].toUInt(&denominatorOk, 10);
    if (!digits(parts[0]) || !digits(parts[1]) || !numberOk || !denominatorOk || numerator == 0 ||
        denominator == 0)
        return std::nullopt;
    TOVA::framerate_t rate;
    rate.numerator = numerator;
    rate.denominator = denominator;
    // Divided as doubles, so 24000/1001 gives about 23.976 and not 23.
    rate.fps = double(numerator) / double(denominator);
    // No picture runs at a frame in more than a second or above a thousand a second: such a rate counts
    // every time of the sequence wrong, and is damage.
    if (rate.fps < kLowestRate || rate.fps > kHighestRate || numerator > kLargestTerm ||
        denominator > kLargestTerm)
        return std::nullopt;
    // Both rate limits are inclusive: 1/1 and 1001000/1001, which is exactly 1000, arrive here.
    // 30000000/1000000 does not, because its terms are too large although its rate is 30.
    return rate;
}

SequenceRecord ProjectTimelineAccess::read(TOVA::SequenceClip& sequence)
{
    SequenceRecord record;
    record.id = sequence.getId();
    boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline = sequence.getSequence();
    // Without a timeline the record carries just the id and no tracks.
    if (!timeline)
        return record;
    record.name = timeline->getName();
    record.audioLayout = timeline->getAudioLayoutDropDown();
    record.frameRate = timeline->ownFrameRate();
    record.recordStart = timeline->recordStart();
    record.recordDropFrame = timeline->recordDropFrame();
    for (TIMELINE::TrackPtr const& track : timeline->getTracks()) {
        if (!track)
            continue;
        TrackRecord trackRecord;
        trackRecord.id = track->getId();
        trackRecord.type = track->trackType() == TIMELINE::TrackAudio ? 1 : 0;
        trackRecord.locked = track->isLocked();
        trackRecord.hidden = !track->isVisible();
        for (TIMELINE::SlugPtr const& slug : track->getSlugs()) {
            if (!slug)
                continue;
            SlugRecord slugRecord;
            slugRecord.id = slug->getId();
            slugRecord.clip = slug->getClip();
            slugRecord.start = long(slug->Start());
            slugRecord.end = long(slug->End());
            // A raw pointer: the record does not keep the group alive.
            slugRecord.group = slug->getSlugGroup();
            trackRecord.slugs << slugRecord;
        }
        record.tracks << trackRecord;
    }
    return record;
}

boost::shared_ptr<TOVA::SequenceClip> ProjectTimelineAccess::build(SequenceRecord const& record,
                                                                   RelinkItemList& relinkItems)
{
    boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline(new TIMELINE::TimeLine_Core(false));
    boost::shared_ptr<TOVA::SequenceClip> const sequence(new TOVA::SequenceClip(timeline));
    timeline->setId(record.id);
    timeline->setName(record.name);
    timeline->saveAudioLayoutDropDown(record.audioLayout);
    timeline->setOwnFrameRate(record.frameRate);
    timeline->setRecordStart(record.recordStart);
    timeline->setRecordDropFrame(record.recordDropFrame);

    // Ordered by key: the manager receives the groups in ascending key order.
    std::map<int, std::unique_ptr<SlugGroup>> groups;
    bool hasAudioTrack = false;
    for (TrackRecord const& trackRecord : record.tracks) {
        // A type other than 1 becomes a video track.
        bool const audio = trackRecord.type == 1;
        hasAudioTrack = hasAudioTrack || audio;
        TIMELINE::TrackPtr const track =
            timeline->AppendNewTrack(audio ? TIMELINE::TrackAudio : TIMELINE::TrackVideo, true);
        track->setId(trackRecord.id);
        for (SlugRecord const& slugRecord : trackRecord.slugs) {
            // A clip slug shows the clip's own in and out; a gap keeps its own.
            TIMELINE::SlugPtr const slug(
                slugRecord.clip ? new TIMELINE::Slug(slugRecord.clip, (unsigned long)slugRecord.start, 0, 0)
                                : new TIMELINE::Slug(ClipPtr(), (unsigned long)slugRecord.start, 0,
                                                     (unsigned long)slugRecord.clipOut));
            slug->setId(slugRecord.id);
            track->Add(TIMELINE::SlugList() << slug, boost::shared_ptr<TIMELINE::TrackUndoState>());
            // The first slug of a key finds an empty pointer here and makes the group. Keys 7, 2,
            // 7 give two groups, and the one of key 2 is handed over first. A slug that shares its
            // key with no other still gets a group.
            std::unique_ptr<SlugGroup>& group = groups[slugRecord.groupKey];
            if (!group)
                group.reset(new SlugGroup);
            group->addSlugToGroup(slug);
            relinkItems << RelinkItemFactory::makeSlugRelinkItems(slug, slugRecord.sidecar, false);
            // This runs for gaps too, with an empty clip pointer.
            relinkItems << RelinkItemFactory::makeAttachedSoundRelinkItems(slugRecord.clip);
        }
        // The lock is restored after the slugs are in, so Add does not meet it.
        track->setLocked(trackRecord.locked);
        if (trackRecord.hidden)
            track->setVisible(false);
    }
    // A record without audio, even one without tracks, gains an audio track, so the timeline can
    // have one track more than its record.
    if (!hasAudioTrack)
        timeline->AppendNewTrack(TIMELINE::TrackAudio, false);
    // After release the map no longer frees the group; the manager holds the only pointer from
    // here.
    for (auto& entry : groups)
        timeline->getSlugGroupManager()->addSlugGroup(entry.second.release());
    return sequence;
}

} // namespace ZarnProject
