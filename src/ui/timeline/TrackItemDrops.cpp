// The drag-and-drop side of a track item: placeholders where a drag would land, the track mapping of a
// slug move, snapping of the placeholders, and the drops that turn them into undo steps.
#include "ui/timeline/TrackItem.h"

#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "clip/ClipMimeData.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/StillSequenceClip.h"
#include "core/Logger.h"
#include "core/LookMimeData.h"
#include "prefs/TimelineGuiSettings.h"
#include "timeline/ClipAudioAccess.h"
#include "timeline/GroupMove.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/SlugGroupManager.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/browser/model/BrowserFileFetcher.h"
#include "ui/timeline/TimelineCommands.h"
#include "ui/timeline/TimelineSlugMimeData.h"
#include "ui/timeline/TrackItemParent.h"
#include "ui/timeline/TrackPlaceholderItem.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/model/LazyClipGuiLoader.h"

#include <QFileInfo>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsView>
#include <QTimer>
#include <QUndoCommand>
#include <QUrl>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

using SlugPtr = boost::shared_ptr<TIMELINE::Slug>;
using SlugList = QList<SlugPtr>;
using TrackPtr = boost::shared_ptr<TIMELINE::Track>;
using PlaceholderPtr = boost::shared_ptr<TIMELINE::TrackPlaceholder>;
using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;

constexpr int AudioClipType = 4;
// A drag of this format carries no slug of its own. The drop builds a slug without a clip in its
// place.
char const* const PlaceholderSlugFormat = "application/tova-timeline/placeholder-slug";

bool isAudioClip(TOVA::Clip const& clip)
{
    return clip.getClipType() == AudioClipType;
}

// The audio tracks a clip's slugs take on a sequence of the rate: one for a chosen playback mix, else one per
// channel; none for a clip of another rate, whose sound is left out.
int audioRowCount(TOVA::Clip const& clip, TOVA::framerate_t const& sequenceRate)
{
    // A count of 0 here also keeps dropClips from adding audio tracks for a clip whose sound will
    // not be placed.
    if (TIMELINE::TimeLine_Core::runsAtOtherRate(clip, sequenceRate))
        return 0;
    // With attached audio, a nonzero mask means one mixed row: a mask of 3 gives 1 row, not 2.
    // With a zero mask the attached channels and the clip's own are added, so 2 attached and 1 own
    // give 3 rows.
    if (boost::shared_ptr<ClipBaseAudio> const attached = TIMELINE::clipBaseAudio(clip)) {
        // The model reads the mask as 32 bits, and so does this count.
        if ((attached->getPlaybackAudioChannelMask() & 0xFFFFFFFFul) != 0)
            return 1;
        return int(attached->audio_channel_count() + clip.audio_channel_count());
    }
    return int(clip.audio_channel_count());
}

// The rate a drop counts against: the sequence's, or for an empty one that of the first picture dropped (a
// sound file counts at any rate).
TOVA::framerate_t dropRate(TOVA::framerate_t const& sequenceRate, TOVA::Clip const& clip)
{
    // A numerator of 0 marks a sequence without a rate. Callers feed the result back in for the
    // next clip, so a sound file leaves the zero rate standing and the first picture after it
    // settles the rate for the rest of the batch.
    return sequenceRate.numerator != 0 || isAudioClip(clip) ? sequenceRate : clip.frame_rate_ex();
}

// The rate a sequence keeps as its own once a drop mixes clips of another rate into it: its first clip,
// which it would otherwise follow, may change with a later edit.
class KeepSequenceRate : public QUndoCommand
{
public:
    // The earlier own rate is read here, at construction, so the command must be built before
    // anything else changes that rate; undo puts back exactly this value.
    KeepSequenceRate(boost::shared_ptr<TIMELINE::TimeLine_Core> const& sequence,
                     TOVA::framerate_t const& rate, QUndoCommand* parent)
        : QUndoCommand(parent), m_sequence(sequence), m_rate(rate), m_before(sequence->ownFrameRate())
    {
    }
    void redo() override
    {
        // The command holds the sequence weakly, so an undo stack that outlives the sequence
        // neither keeps it alive nor touches it: redo and undo then do nothing.
        if (boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = m_sequence.lock())
            sequence->setOwnFrameRate(m_rate);
    }
    void undo() override
    {
        if (boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = m_sequence.lock())
            sequence->setOwnFrameRate(m_before);
    }

private:
    boost::weak_ptr<TIMELINE::TimeLine_Core> m_sequence;
    TOVA::framerate_t m_rate;
    TOVA::framerate_t m_before;
};

// Gives null for a clip drag without clips as well as for other data, so that one null test lets
// callers go on to the other formats.
ClipMimeData const* clipData(QMimeData const* data)
{
    ClipMimeData const* const clips = qobject_cast<ClipMimeData const*>(data);
    return clips != nullptr && clips->hasClips() ? clips : nullptr;
}

// Flattens nested bins depth first, so clips keep the order in which the bins list them: a bin
// holding A, a bin of B and C, then D gives A, B, C, D. Null entries are dropped, and an entry
// that calls itself a bin but converts to null is kept as a plain clip.
QList<LazyClipPtr> getBinContents(boost::shared_ptr<TOVA::BinClip> const& bin)
{
    QList<LazyClipPtr> result;
    for (LazyClipPtr const& entry : bin->getContents()) {
        boost::shared_ptr<TOVA::BinClip> const nested =
            entry && entry->isBinClip() ? entry->toBinClip() : boost::shared_ptr<TOVA::BinClip>();
        if (nested)
            result += getBinContents(nested);
        else if (entry)
            result.append(entry);
    }
    return result;
}

// Decides by the path alone, ignoring the case of the suffix, and opens no file. dropEvent looks
// into a directory for clips when this test has turned it down.
bool droppableFile(QString const& path)
{
    for (char const* suffix : {".K7Q", ".clip3d", ".still"})
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return TOVA::StillSequenceClip::isStillSequencePath(path);
}

} // namespace

// The event's position is in scene coordinates; it has to be mapped into this item before the
// scale turns its x into a frame.
long TrackItem::pointerFrame(QGraphicsSceneDragDropEvent const* event) const
{
    return mapToModel(mapFromScene(event->scenePos()).x());
}

bool TrackItem::inInsertZone(QGraphicsSceneDragDropEvent const* event) const
{
    // The top third of the band means insert, its lower edge included: on a track 60 high, y = 20
    // still inserts and y = 21 overwrites. dragEnterEvent draws the zone line at this same height,
    // so change the two together.
    return mapFromScene(event->scenePos()).y() <= m_height / 3.0;
}

// Entries that yield no clip count for neither kind, so a drag made up of such entries alone is
// refused on video and audio tracks alike.
bool TrackItem::suitsTrack(ClipMimeData const* data) const
{
    if (!m_track)
        return false;
    bool const audioTrack = m_track->trackType() == TIMELINE::TrackAudio;
    for (LazyClipPtr const& lazy : data->getClips()) {
        boost::shared_ptr<TOVA::Clip> const clip = lazy ? lazy->getClip() : boost::shared_ptr<TOVA::Clip>();
        if (clip && isAudioClip(*clip) == audioTrack)
            return true;
    }
    return false;
}

// Callers pass an index into the sequence's track list, and it is used here on the parent's list
// of track items, so both lists must keep the same order. An index outside the list counts as
// unlocked; callers check the bounds themselves.
bool TrackItem::trackItemLockedAt(int index) const
{
    QList<TrackItem*> const items = m_parent->getTrackItems();
    return index >= 0 && index < items.size() && items.at(index)->isLocked();
}

void TrackItem::setGuideText(QString const& text)
{
    if (m_track)
        m_track->dragStatusText(text);
}

void TrackItem::addPlaceholders(TrackPtr const& track, QList<PlaceholderPtr> const& placeholders)
{
    if (!track || placeholders.isEmpty())
        return;
    // What goes onto a track must also go into m_placeholderMap, since removeDragPlaceholders
    // takes off just what the map records. A placeholder missing from it would stay on the track
    // after the drag.
    track->AddPlaceholders(placeholders);
    // Two lists for one track are kept together, so that a drag leave removes both.
    m_placeholderMap[track] += placeholders;
}

void TrackItem::removeDragPlaceholders()
{
    if (boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = m_parent->getTimeLine())
        sequence->RemovePlaceholders(m_placeholderMap);
    // The map is emptied even without a sequence, so that no later removal works from the records
    // of a finished drag.
    m_placeholderMap.clear();
}

void TrackItem::onPlaceholdersInserted(QList<PlaceholderPtr> const& placeholders)
{
    for (PlaceholderPtr const& placeholder : placeholders)
        m_placeholderItems.append(new TrackPlaceholderItem(placeholder, this, this));
}

void TrackItem::onPlaceholdersRemoved(QList<PlaceholderPtr> const& placeholders)
{
    // Walks a copy, because the loop takes entries out of m_placeholderItems as it goes. The item
    // leaves the list before it is deleted, so the list does not hold a dangling pointer.
    QList<TrackPlaceholderItem*> const items = m_placeholderItems;
    for (TrackPlaceholderItem* item : items) {
        if (placeholders.contains(item->getPlaceholder())) {
            m_placeholderItems.removeOne(item);
            delete item;
        }
    }
}

// Lays the clips end to end from `frame`, picture placeholders in one list and sound in one list
// per audio row, then spreads the lists over the tracks. The choice of tracks mirrors dropClips,
// so that the preview shows where the drop will land; change both together.
void TrackItem::addClipPlaceholders(ClipMimeData const* data, long frame)
{
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = m_parent->getTimeLine();
    // The pivot must be set before the placeholders move, as snapToNearestSlug computes their new
    // place relative to it.
    sequence->SetPlaceholderPivotPosition(frame);
    QList<PlaceholderPtr> video;
    QList<QList<PlaceholderPtr>> rows;
    long position = frame;
    TOVA::framerate_t rate = sequence->getFrameRateEx();
    for (LazyClipPtr const& lazy : data->getClips()) {
        // The length of a clip that is not loaded is unknown, so its placeholder gets a fixed
        // width in view units. In frames it therefore depends on the zoom: at 2 units a frame, 100
        // units make 50 frames.
        long length = mapToModel(100.0);
        bool known = false;
        // Tests isClipLoaded before asking for the clip, so an entry not loaded yet goes down the
        // unknown-length path.
        boost::shared_ptr<TOVA::Clip> const clip =
            lazy && lazy->isClipLoaded() ? lazy->getClip() : boost::shared_ptr<TOVA::Clip>();
        if (clip) {
            // The out point is inclusive, hence the + 1: in 10 and out 19 make 10 frames.
            length = clip->getOut() - clip->getIn() + 1;
            known = true;
        }
        // Without a clip neither its kind nor its channels are known, so it is shown as a picture
        // with no audio rows.
        if (!clip) {
            video.append(boost::make_shared<TIMELINE::TrackPlaceholder>(position, length, known, SlugPtr()));
        } else {
            if (!isAudioClip(*clip))
                video.append(
                    boost::make_shared<TIMELINE::TrackPlaceholder>(position, length, known, SlugPtr()));
            rate = dropRate(rate, *clip);
            int const count = audioRowCount(*clip, rate);
            // Rows are shared by the whole batch and grow to the largest count so far. A clip with
            // 1 channel followed by one with 2 gives two rows, the second of which starts at the
            // second clip's position.
            while (rows.size() < count)
                rows.append(QList<PlaceholderPtr>());
            for (int i = 0; i < count; ++i)
                rows[i].append(
                    boost::make_shared<TIMELINE::TrackPlaceholder>(position, length, known, SlugPtr()));
        }
        position += length;
    }
    QList<TrackPtr> const tracks = sequence->getTracks();
    bool const overAudio = m_track->trackType() == TIMELINE::TrackAudio;
    // Over an audio track, the pictures are previewed on the sequence's first track and the sound
    // starts at the track under the pointer. Over a video track, the pictures go here and the
    // sound starts at the sequence's audio track index.
    if (!tracks.isEmpty())
        addPlaceholders(overAudio ? tracks.front() : m_track, video);
    int index = overAudio ? sequence->indexOfTrack(m_track) : sequence->audioTrackIdx();
    for (QList<PlaceholderPtr> const& row : rows) {
        // The bounds test comes first because trackItemLockedAt answers false beyond the end,
        // which would end the loop just as well but leave the rule hidden; the check below then
        // stops when no track is left. Rows beyond the last track get no placeholder, though the
        // drop itself can add tracks for them.
        while (index < tracks.size() && trackItemLockedAt(index))
            ++index;
        if (index < 0 || index >= tracks.size())
            break;
        addPlaceholders(tracks.at(index), row);
        ++index;
    }
}

// Maps each source track of a slug drag to the track its slugs land on, by the distance between
// this track and the one where the drag began. A first pass finds out whether clips of the dragged
// kind can move at that distance; a second builds the map, with a track mapped to itself where its
// slugs change frames but not tracks. An empty result means failure, so callers first make sure
// that the drag has slugs.
TrackItem::TrackMap TrackItem::mapSourceToDestinationTracks(TimelineSlugMimeData const* data)
{
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = m_parent->getTimeLine();
    if (!sequence) {
        Logger::Instance().log(4, "Error mapping source to dest: no timeline");
        return {};
    }
    QList<TrackPtr> const tracks = sequence->getTracks();
    TrackPtr const origin = data->getOriginatingTrack();
    int const originIndex = tracks.indexOf(origin);
    if (originIndex < 0) {
        Logger::Instance().log(4, "Error mapping source to dest: originating track not in timeline");
        return {};
    }
    int const ownIndex = tracks.indexOf(m_track);
    if (ownIndex < 0) {
        Logger::Instance().log(4, "Error mapping source to dest: destination track not in timeline");
        return {};
    }
    TimelineSlugMimeData::SlugMap const slugs = data->getSlugMap();
    // Source tracks in the order of the sequence, so that a locked-track skip carries over top to bottom.
    QList<TrackPtr> sources = slugs.keys();
    // The map's keys come ordered by pointer, which says nothing about where the tracks stand in
    // the sequence.
    std::stable_sort(sources.begin(), sources.end(), [&](TrackPtr const& a, TrackPtr const& b) {
        return tracks.indexOf(a) < tracks.indexOf(b);
    });

    int const offset = ownIndex - originIndex;
    // The kind of track the drag began on decides which clips may change tracks, so at most one of
    // the two flags starts true. Dragging a video slug two tracks along leaves its linked sound on
    // its own audio track.
    bool audioMovable = origin->trackType() == TIMELINE::TrackAudio;
    bool videoMovable = origin->trackType() == TIMELINE::TrackVideo;
    auto const inside = [&](int index) { return index >= 0 && index < tracks.size(); };
    // `running` is taken by reference, so a skip over a locked track also moves the sources that
    // follow. With sources at 2 and 3, an offset of 1 and track 3 locked, the first goes to 4 and
    // raises `running` to 2, and the second goes to 5. Without that, both would land on 4.
    auto const candidate = [&](TrackPtr const& source, int& running) {
        int index = tracks.indexOf(source) + running;
        while (inside(index) && tracks.at(index) && tracks.at(index)->isLocked()) {
            ++index;
            ++running;
        }
        return index;
    };

    int running = offset;
    for (TrackPtr const& source : sources) {
        int const index = candidate(source, running);
        for (SlugPtr const& slug : slugs.value(source)) {
            boost::shared_ptr<TOVA::Clip> const clip =
                slug ? slug->getClip() : boost::shared_ptr<TOVA::Clip>();
            // A slug without a clip has no kind, so it neither stops a move nor is held back by
            // one that was stopped.
            if (!clip)
                continue;
            bool const audio = isAudioClip(*clip);
            // One clip that would fall off the list of tracks stops the change of track for its
            // whole kind, so that slugs dragged together keep their distance from one another.
            if (!inside(index)) {
                (audio ? audioMovable : videoMovable) = false;
                break;
            }
            TrackPtr const target = tracks.at(index);
            if (!target) {
                Logger::Instance().log(4, "Error mapping source to dest: a destination track is null");
                return {};
            }
            if (target->trackType() == TIMELINE::TrackVideo && audio) {
                audioMovable = false;
                break;
            }
            if (target->trackType() == TIMELINE::TrackAudio && !audio) {
                videoMovable = false;
                break;
            }
        }
    }

    TrackMap result;
    // The second pass must start from the same offset as the first. Otherwise the locked-track
    // skips counted there would be added again, and the targets would differ from those just
    // checked.
    running = offset;
    for (TrackPtr const& source : sources) {
        int const index = candidate(source, running);
        bool stays = false;
        for (SlugPtr const& slug : slugs.value(source)) {
            boost::shared_ptr<TOVA::Clip> const clip =
                slug ? slug->getClip() : boost::shared_ptr<TOVA::Clip>();
            if (clip && (isAudioClip(*clip) ? !audioMovable : !videoMovable))
                stays = true;
        }
        // A track moves or stays as a whole: one held clip keeps the other slugs of its track
        // there too. An index outside the list also falls back to the source, so tracks.at is
        // reached with a valid index.
        result.insert(source, stays || !inside(index) ? source : tracks.at(index));
    }
    return result;
}

// Collects the dragged slugs from the placeholders' payloads, so it must run after the
// placeholders are on the tracks. Placeholders of clips and files have no payload and add nothing.
void TrackItem::findSlugsBeingDragged()
{
    m_slugsBeingDragged.clear();
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = m_parent->getTimeLine();
    if (!sequence)
        return;
    for (TrackPtr const& track : sequence->getTracks())
        for (PlaceholderPtr const& placeholder : track->getPlaceholders())
            if (placeholder->GetPayload())
                m_slugsBeingDragged.append(placeholder->GetPayload());
}

// Shifts the placeholders together so that an edge of one meets a slug's edge, the scrubber or
// frame 0. It works from where they stand, so callers first put them at the pointer's frame.
void TrackItem::snapToNearestSlug()
{
    if (!m_settings->snappingEnabled)
        return;
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = m_parent->getTimeLine();
    if (!sequence)
        return;
    // Signed, so that a placeholder before frame 0 is measured where it is.
    double const scale = mapToView(1L);
    // Nearness is measured in view units, so the reach in frames shrinks as the view zooms in. At
    // 2 units a frame, 4 frames apart is 8 units and near, while 5 frames is 10 units and not.
    auto const near = [scale](long a, long b) {
        return std::abs(double(a) * scale - double(b) * scale) < 10.0;
    };
    QList<TrackPtr> const tracks = sequence->getTracks();
    long const scrubber = long(m_scrubberFrame);
    // When the scrubber stands on the last frame of some slug, it is dropped as a target.
    // Otherwise it would compete with that slug's end, which lies one frame further on.
    bool scrubberCounts = true;
    for (TrackPtr const& track : tracks)
        for (SlugPtr const& slug : track->getSlugs())
            if (long(slug->End()) - 1 == scrubber)
                scrubberCounts = false;

    long best = 0;
    long target = -1;
    bool done = false;
    for (TrackPtr const& track : tracks) {
        for (PlaceholderPtr const& placeholder : track->getPlaceholders()) {
            long const s = placeholder->Start();
            long const e = placeholder->End();
            for (TrackPtr const& other : tracks) {
                for (SlugPtr const& slug : other->getSlugs()) {
                    long const start = long(slug->Start());
                    long const end = long(slug->End());
                    long delta = 0;
                    long frame = -1;
                    bool found = true;
                    // A dragged slug is still on its track at its old place, and its own edges
                    // must not pull the placeholders back there. The scrubber and frame 0 are
                    // still tried when the loop meets such a slug.
                    bool const dragged = m_slugsBeingDragged.contains(slug);
                    // The first test that holds decides for this pair, so the order is a priority:
                    // slug edges, then the scrubber, then frame 0.
                    if (!dragged && near(s, start)) {
                        delta = start - s;
                        frame = start;
                    } else if (!dragged && near(s, end)) {
                        delta = end - s;
                        frame = end;
                    } else if (!dragged && near(e, start)) {
                        delta = start - e;
                        frame = start;
                    } else if (!dragged && near(e, end)) {
                        delta = end - e;
                        frame = end;
                    } else if (scrubberCounts && near(s, scrubber)) {
                        delta = scrubber - s;
                        frame = scrubber;
                    } else if (scrubberCounts && near(e - 1, scrubber)) {
                        delta = scrubber - (e - 1);
                        frame = scrubber;
                    } else if (near(s, 0)) {
                        delta = -s;
                        frame = 0;
                    } else {
                        found = false;
                    }
                    if (found && (best == 0 || std::labs(delta) < std::labs(best))) {
                        best = delta;
                        target = frame;
                    }
                }
            }
            if (s < 0) {
                best = -s;
                done = true;
            } else if (near(s, 0)) {
                best = -s;
                target = 0;
                done = true;
            } else if (best != 0) {
                // The first placeholder with a shift to make settles it for the whole drag, as
                // they move as one; those after it are not looked at.
                done = true;
            }
            if (done)
                break;
        }
        if (done)
            break;
    }
    // The target is tested, not the shift: an edge that already meets its target has a shift of 0
    // and still gets its snap line.
    if (target != -1) {
        // MovePlaceholders takes a new place for the pivot, not a distance: with the pivot at 100
        // and a shift of -3 it is given 97.
        sequence->MovePlaceholders(sequence->GetPlaceholderPivotPosition() + best);
        emit drawSnapLineSig(nframe_t(target));
    } else {
        emit drawSnapLineSig(0);
    }
}

void TrackItem::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = m_parent->getTimeLine();
    if ((event->modifiers() & Qt::ControlModifier) != 0 || !sequence || !m_track) {
        event->ignore();
        return;
    }
    QMimeData const* const data = event->mimeData();
    ClipMimeData const* const clips = clipData(data);
    // The dragged clips keep their frame rate, and so do the copies the drop places.
    if (clips != nullptr && !suitsTrack(clips)) {
        event->ignore();
        return;
    }
    // A look lands on no frame, so it returns before any placeholder is made. The drag is taken if
    // the data holds a look.
    if (LookMimeData const* const look = qobject_cast<LookMimeData const*>(data)) {
        event->setAccepted(bool(look->getLook()));
        return;
    }
    m_placeholderMap.clear();
    m_moving = false;
    long const frame = pointerFrame(event);
    TimelineSlugMimeData const* const slugData = qobject_cast<TimelineSlugMimeData const*>(data);
    // Slugs count as a move within the sequence they came from. Slugs of another sequence go on to
    // the format tests below.
    if (slugData != nullptr && slugData->getTimeline() == sequence && !slugData->getSlugMap().isEmpty()) {
        TrackMap const mapping = mapSourceToDestinationTracks(slugData);
        if (mapping.isEmpty()) {
            Logger::Instance().log(4, "Drag enter failed: couldn't map source to dest tracks");
            event->ignore();
            return;
        }
        sequence->SetPlaceholderPivotPosition(frame);
        TimelineSlugMimeData::SlugMap const slugs = slugData->getSlugMap();
        long const origin = slugData->getOriginatingPosition();
        for (auto it = slugs.begin(); it != slugs.end(); ++it) {
            TrackPtr const destination = mapping.value(it.key());
            if (!destination) {
                Logger::Instance().log(4,
                                       "Drag enter failed: unexpected error retrieving destination track.");
                event->ignore();
                return;
            }
            QList<PlaceholderPtr> list;
            // Each slug keeps its distance from the point where it was picked up. A slug at 200,
            // grabbed at 210 with the pointer now at 260, is shown at 250. The cast to signed
            // comes first so that a slug dragged past the start gets a negative frame instead of
            // wrapping round.
            for (SlugPtr const& slug : it.value())
                list.append(boost::make_shared<TIMELINE::TrackPlaceholder>(
                    long(slug->Start()) + frame - origin, long(slug->Duration()), true, slug));
            addPlaceholders(destination, list);
        }
        m_moving = true;
    } else if (data->hasFormat(QLatin1String(PlaceholderSlugFormat))) {
        sequence->SetPlaceholderPivotPosition(frame);
        addPlaceholders(m_track, QList<PlaceholderPtr>() << boost::make_shared<TIMELINE::TrackPlaceholder>(
                                     frame, mapToModel(86.0), true, SlugPtr()));
    } else if (clips != nullptr) {
        addClipPlaceholders(clips, frame);
    } else if (data->hasUrls()) {
        sequence->SetPlaceholderPivotPosition(frame);
        addPlaceholders(m_track, QList<PlaceholderPtr>() << boost::make_shared<TIMELINE::TrackPlaceholder>(
                                     frame, mapToModel(100.0), false, SlugPtr()));
    }
    if (m_moving) {
        // The pivot is the placeholder whose start the drop will read. For a move it is the one
        // under the pointer here, or on the track the drag began on when the slug stays there. For
        // other drags, dragMoveEvent finds it.
        m_pivotPlaceholder = m_track->GetPlaceholderAt(frame);
        if (!m_pivotPlaceholder && slugData->getOriginatingTrack())
            m_pivotPlaceholder = slugData->getOriginatingTrack()->GetPlaceholderAt(frame);
    }
    // Must follow the adding of placeholders and precede the snapping, which leaves these slugs'
    // own edges out.
    findSlugsBeingDragged();
    // The line marks the insert zone, which a move does not use: it inserts with Alt alone.
    if (!m_moving) {
        m_zoneLine->setLine(0, m_height / 3.0, boundingRect().width(), m_height / 3.0);
        m_zoneLine->show();
    }
    snapToNearestSlug();
    event->accept();
}

void TrackItem::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = m_parent->getTimeLine();
    if ((event->modifiers() & Qt::ControlModifier) != 0 || (event->buttons() & Qt::RightButton) != 0 ||
        !sequence) {
        event->ignore();
        return;
    }
    ClipMimeData const* const clips = clipData(event->mimeData());
    if (clips != nullptr && !suitsTrack(clips)) {
        event->ignore();
        return;
    }
    // The test matches the one dropEvent makes for `ripple`, so the text tells what releasing the
    // button here would do.
    if (!m_moving)
        setGuideText(inInsertZone(event) || (event->modifiers() & Qt::AltModifier) != 0
                         ? QStringLiteral("- Insert")
                         : QStringLiteral("- Overwrite"));
    long const frame = pointerFrame(event);
    // Goes back to the pointer's own frame before snapping. Snapping from the last snapped place
    // would add shift to shift, and the placeholders could not come loose from an edge.
    sequence->MovePlaceholders(frame);
    // Searched between the move and the snap: at this moment the placeholders stand at the
    // pointer's frame, while a snap could push the grabbed one out from under it. Once found, it
    // is kept until the drag leaves or drops.
    if (!m_pivotPlaceholder) {
        for (TrackPtr const& track : sequence->getTracks()) {
            if ((m_pivotPlaceholder = track->GetPlaceholderAt(frame)))
                break;
        }
    }
    snapToNearestSlug();
    event->accept();
}

// Undoes what the enter set up. The pivot is released too, since a drop that follows a new enter
// must not read a start from this one.
void TrackItem::dragLeaveEvent(QGraphicsSceneDragDropEvent*)
{
    emit drawSnapLineSig(0);
    removeDragPlaceholders();
    m_pivotPlaceholder.reset();
    m_zoneLine->hide();
    setGuideText(QString());
}

void TrackItem::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    emit drawSnapLineSig(0);
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = m_parent->getTimeLine();
    // Control may be pressed after the drag has entered, so the drop itself has to cancel, and it
    // clears the same things as a leave.
    if ((event->modifiers() & Qt::ControlModifier) != 0) {
        if (sequence)
            removeDragPlaceholders();
        m_pivotPlaceholder.reset();
        m_zoneLine->hide();
        setGuideText(QString());
        event->ignore();
        return;
    }
    QMimeData const* const data = event->mimeData();
    if (LookMimeData const* const lookData = qobject_cast<LookMimeData const*>(data)) {
        boost::shared_ptr<ClipLookPreset> const look = lookData->getLook();
        if (!look) {
            Logger::Instance().log(4, "Attempt to drop an invalid look on the timeline.");
        } else if (lookDroppedOnTimeline(look).has_value()) {
            Logger::Instance().log(11, "Successfully dropped a look on the timeline.");
        } else {
            Logger::Instance().log(4, "The attempt to drop a look on the timeline failed.");
        }
        return;
    }
    // Refused until a branch succeeds, so the early returns below need not refuse it themselves.
    event->setAccepted(false);
    if (!sequence) {
        Logger::Instance().log(4, "Attempting to drop on an invalid timeline");
        return;
    }
    m_zoneLine->hide();
    setGuideText(QString());
    if (scene() != nullptr)
        scene()->clearSelection();

    // Whatever happens below, the drag's placeholders leave the tracks.
    struct Cleanup
    {
        TrackItem* item;
        // Done in a destructor because the move below reads the landing frames from the
        // placeholders, so they must stay until the function returns, by whichever way.
        ~Cleanup() { item->removeDragPlaceholders(); }
    } const cleanup{this};

    if (!m_pivotPlaceholder) {
        Logger::Instance().log(4, "Attempting to drop using an invalid placeholder");
        return;
    }
    // The drop goes where the pivot placeholder stands, after snapping, and not to the pointer's
    // frame. It must be read before the pivot is released. A move uses the start of each
    // placeholder instead.
    long const position = m_pivotPlaceholder->Start();
    m_pivotPlaceholder.reset();
    bool const ripple = (!m_moving && inInsertZone(event)) || (event->modifiers() & Qt::AltModifier) != 0;
    QList<TrackPtr> const tracks = sequence->getTracks();

    TimelineSlugMimeData const* const slugData = qobject_cast<TimelineSlugMimeData const*>(data);
    if (slugData != nullptr && slugData->getTimeline() == sequence && !slugData->getSlugMap().isEmpty()) {
        TrackMap const mapping = mapSourceToDestinationTracks(slugData);
        if (mapping.isEmpty()) {
            Logger::Instance().log(4, "Error dropping, no source to dest map");
            return;
        }
        // Asked while the placeholders still stand and before any slug's offset is changed, as the
        // answer compares the two.
        if (QString const held = whyMoveLeavesAGroupBehind(tracks, slugData); !held.isEmpty()) {
            TimelineCommands::tellHeld(held);
            return;
        }
        std::unique_ptr<QUndoCommand> command(
            new QUndoCommand(QStringLiteral("Move Clips within a Sequence")));
        TimelineSlugMimeData::SlugMap const slugs = slugData->getSlugMap();
        // Remembers the starts because a ripple move sets the slugs' new offsets while it is still
        // being planned, and may yet be refused.
        QMap<SlugPtr, unsigned long> starts;
        for (auto it = slugs.begin(); it != slugs.end(); ++it)
            for (SlugPtr const& slug : it.value())
                starts.insert(slug, slug->Start());
        // Qt runs child commands in the order they were made and undoes them in reverse. The slugs
        // therefore leave their old places first; deleted later, they would be taken from where
        // they had just been laid.
        for (auto it = slugs.begin(); it != slugs.end(); ++it)
            TimelineCommands::makeDeleteCommand(it.key(), it.value(), QString(), command.get());
        TimelineCommands::DropMap drop;
        long smallest = 0;
        bool first = true;
        QList<TrackPtr> done;
        for (auto it = slugs.begin(); it != slugs.end(); ++it) {
            TrackPtr const destination = mapping.value(it.key());
            if (!destination)
                return;
            // Two source tracks can share a destination; its placeholders are laid once.
            if (done.contains(destination))
                continue;
            done.append(destination);
            for (PlaceholderPtr const& placeholder : destination->getPlaceholders()) {
                // A placeholder may stand before frame 0, a slug may not: one at -5 lands at 0.
                long const v = std::max(placeholder->Start(), 0L);
                smallest = first ? v : std::min(smallest, v);
                first = false;
                SlugPtr const payload = placeholder->GetPayload();
                if (!payload)
                    continue;
                // An insert gathers the slugs first, since the tracks have to be opened once for
                // them together. An overwrite needs no room made and lays them one by one.
                if (ripple) {
                    payload->SetOffset(v);
                    drop[destination].append(payload);
                } else {
                    TimelineCommands::makeOverlayCommand(destination, tracks, SlugList() << payload, v,
                                                         QString(), command.get());
                }
            }
        }
        if (ripple) {
            // The room to open runs from the earliest start to the latest end. Slugs landing at
            // 100 to 150 and 140 to 200 need 100 frames at 100, not the 110 their lengths add up
            // to.
            long end = smallest;
            for (SlugList const& laid : drop)
                for (SlugPtr const& slug : laid)
                    end = std::max(end, long(slug->End()));
            if (QString const held = TimelineCommands::whyInsertStays(tracks, smallest, end - smallest,
                                                                      slugData->getAllSlugs());
                !held.isEmpty()) {
                // The dragged slugs go back where they stood.
                for (auto it = slugs.begin(); it != slugs.end(); ++it)
                    for (SlugPtr const& slug : it.value())
                        if (starts.contains(slug))
                            slug->SetOffset(starts.value(slug));
                TimelineCommands::tellHeld(held);
                return;
            }
            // The order matters: the tracks are cut at the insert frame, what follows is shifted
            // away, and then the slugs are laid in the gap. Laid before the shift, they would be
            // moved along with the rest.
            TimelineCommands::makeSplitAllTracksCommand(tracks, smallest, QString(), command.get());
            TimelineCommands::makeShiftAllTracksCommand(tracks, drop, command.get());
            TimelineCommands::makeOverlayDropClipsCommand(tracks, drop, QString(), command.get());
        }
        // Hands the finished command over. On the early returns above, the unique_ptr deletes it
        // with the children made so far, and nothing has been executed.
        TimelineCommands::executeCommand(command.release());
        event->accept();
        return;
    }

    if (data->hasFormat(QLatin1String(PlaceholderSlugFormat))) {
        event->accept();
        // A slug without a clip, given its length directly because there are no in and out points
        // to take it from.
        SlugPtr const slug(
            new TIMELINE::Slug(boost::shared_ptr<TOVA::Clip>(), static_cast<unsigned long>(position), 0, 86));
        if (ripple) {
            if (QString const held =
                    TimelineCommands::whyInsertStays(tracks, position, long(slug->Duration()));
                !held.isEmpty()) {
                TimelineCommands::tellHeld(held);
                return;
            }
            TimelineCommands::DropMap drop;
            drop[m_track].append(slug);
            QUndoCommand* const command =
                new QUndoCommand(QStringLiteral("Insert dropped clips into sequence (Ripple Insert)"));
            TimelineCommands::makeSplitAllTracksCommand(tracks, position, QString(), command);
            TimelineCommands::makeShiftAllTracksCommand(tracks, drop, command);
            TimelineCommands::makeOverlayDropClipsCommand(tracks, drop, QString(), command);
            TimelineCommands::executeCommand(command);
        } else {
            TimelineCommands::executeCommand(TimelineCommands::makeOverlayCommand(
                m_track, tracks, SlugList() << slug, position, QStringLiteral("Overlay Slug"), nullptr));
        }
        return;
    }

    if (ClipMimeData const* const clips = clipData(data)) {
        QList<LazyClipPtr> lazies;
        for (LazyClipPtr const& lazy : clips->getClips()) {
            // Bins are opened here because dropClips expects plain clips; a bin inside a bin is
            // opened by getBinContents.
            if (lazy && lazy->isBinClip()) {
                if (boost::shared_ptr<TOVA::BinClip> const bin = lazy->toBinClip())
                    lazies += getBinContents(bin);
            } else if (lazy) {
                lazies.append(lazy);
            }
        }
        if (dropClips(lazies, position, ripple))
            event->accept();
        return;
    }

    if (data->hasUrls()) {
        QList<LazyClipPtr> lazies;
        for (QUrl const& url : data->urls()) {
            // Empty for an address that is not a local file; such entries are passed over and the
            // rest still drop.
            QString const path = url.toLocalFile();
            if (path.isEmpty())
                continue;
            if (droppableFile(path)) {
                lazies.append(boost::make_shared<TOVA::LazyClip>(path, 0));
            } else if (QFileInfo(path).isDir()) {
                for (QString const& found : BrowserFileFetcher::fetch(path))
                    lazies.append(boost::make_shared<TOVA::LazyClip>(found, 0));
            }
        }
        if (dropClips(lazies, position, ripple))
            event->accept();
    }
}

// Plans the move for the dragged slugs and compares the distance the plan allows with the one
// wanted. The placeholders must be on the tracks, and the slugs still at their old starts, or the
// distance comes out wrong.
QString TrackItem::whyMoveLeavesAGroupBehind(QList<TrackPtr> const& tracks, TimelineSlugMimeData const* data)
{
    // How far the dragged slugs go: the placeholders stand where they land.
    auto const moved = [&tracks]() -> long {
        for (TrackPtr const& track : tracks)
            for (PlaceholderPtr const& placeholder : track->getPlaceholders())
                if (SlugPtr const payload = placeholder->GetPayload())
                    return std::max(placeholder->Start(), 0L) - long(payload->Start());
        return 0;
    };
    long const frames = moved();
    // A member of their groups that the drag does not carry (one on a locked track) would stay behind.
    TIMELINE::GroupMove const plan =
        TIMELINE::planGroupMove(tracks, data->getAllSlugs(), frames, false, {}, false);
    return plan.frames == frames ? QString() : QStringLiteral("Nothing moves: %1.").arg(plan.held);
}

bool TrackItem::dropClips(QList<LazyClipPtr> const& clips, long position, bool ripple)
{
    // A locked track answers true: the drop counts as dealt with, though nothing is loaded or
    // placed.
    if (m_locked)
        return true;
    QList<boost::shared_ptr<TOVA::Clip>> const loaded = LazyClipGuiLoader::loadClips(clips);
    if (loaded.isEmpty()) {
        Logger::Instance().log(11, "Drop of clips onto the timeline was canceled.");
        return false;
    }
    return dropClips(loaded, position, ripple);
}

bool TrackItem::dropClips(QList<boost::shared_ptr<TOVA::Clip>> const& clips, long position, bool ripple)
{
    // Repeated here, with the lock test, because this overload can also be called directly,
    // without dropEvent or the overload above.
    emit drawSnapLineSig(0);
    if (m_locked)
        return true;
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = m_parent->getTimeLine();
    if (!m_track || !sequence) {
        Logger::Instance().log(4, "Unable to drop clips on the timeline.");
        return false;
    }
    // New tracks are a command of their own, since they must exist before the rows can be given
    // tracks below. Until it is released, a return deletes it and the sequence keeps its tracks.
    std::unique_ptr<QUndoCommand> addTracks(new QUndoCommand(QStringLiteral("Add tracks to the timeline")));
    bool const overAudio = m_track->trackType() == TIMELINE::TrackAudio;
    int const start = overAudio ? sequence->indexOfTrack(m_track) : sequence->audioTrackIdx();
    int const trackCount = sequence->getTracks().size();
    int available = 0;
    // Counts the unlocked tracks from the first one the sound may use. With `start` at -1 the
    // count begins at 0.
    for (int i = std::max(start, 0); i < trackCount; ++i)
        if (!trackItemLockedAt(i))
            ++available;

    SlugList video;
    QList<SlugList> rows;
    QList<SlugList> groups;
    long running = position;
    bool tracksAdded = false;
    TOVA::framerate_t rate = sequence->getFrameRateEx();
    bool mixedRates = false;
    QStringList leftOut;
    for (boost::shared_ptr<TOVA::Clip> const& clip : clips) {
        if (!clip)
            continue;
        int const type = clip->getClipType();
        // Type 10 is taken whether loaded or not; the other four types must be loaded.
        bool const supported =
            (clip->is_loaded() && (type == 2 || type == 3 || type == 4 || type == 13)) || type == 10;
        if (!supported) {
            Logger::Instance().log(
                4, "Ignoring clip %s: this clip is unsupported and can't be dropped on the timeline.",
                clip->path().toLocal8Bit().constData());
            continue;
        }
        boost::shared_ptr<TOVA::Clip> const copy = clip->copy(false, false);
        if (!copy)
            continue;
        // An empty sequence takes the rate of the first clip placed; the rest of the batch plays at it as a
        // later drop would. Each copy keeps its own rate, at which its source frames and time codes count.
        rate = dropRate(rate, *copy);
        // Changes the copy made for the sequence, so the clip the caller passed in keeps its
        // setting.
        if (boost::shared_ptr<TOVA::K7QClip> const raw = boost::dynamic_pointer_cast<TOVA::K7QClip>(copy))
            raw->setStandAloneClip(false);
        bool const otherRate = TIMELINE::TimeLine_Core::runsAtOtherRate(*copy, rate);
        if (otherRate) {
            mixedRates = true;
            QString const note = TIMELINE::TimeLine_Core::otherRateSoundLeftOut(*copy, rate);
            if (!note.isEmpty())
                leftOut << note;
        }
        int const count = audioRowCount(*copy, rate);
        while (rows.size() < count) {
            // The first `available` rows use tracks that are there, and each further row orders a
            // new one. With 2 unlocked tracks and 4 rows, the third and fourth append a track
            // each. A row, once made, is shared by later clips, so it is not ordered twice.
            if (rows.size() >= available) {
                TimelineCommands::makeAppendTrackCommand(sequence, TIMELINE::TrackAudio, addTracks.get());
                tracksAdded = true;
                sequence->setAudioLayoutDropDownSig(0);
            }
            rows.append(SlugList());
        }
        // Nothing else in this loop changes `running`, so the call has to move it past the clip it
        // lays. The next clip's position and the length checked for a ripple both rest on that.
        sequence->generateVideoAudioGroup(copy, available, video, rows, running, groups, !otherRate);
    }
    // Reached when no clip could be used. Nothing has been executed yet, so the sequence is as it
    // was.
    if (video.isEmpty() && rows.isEmpty())
        return false;
    // Asked before the new tracks are added, so that a refused insert does not leave empty tracks
    // behind.
    if (ripple) {
        if (QString const held =
                TimelineCommands::whyInsertStays(sequence->getTracks(), position, running - position);
            !held.isEmpty()) {
            TimelineCommands::tellHeld(held);
            return false;
        }
    }
    if (tracksAdded)
        TimelineCommands::executeCommand(addTracks.release());

    // Read afresh, because the list has to include the tracks just added.
    QList<TrackPtr> const tracks = sequence->getTracks();
    TimelineCommands::DropMap drop;
    if (!video.isEmpty() && !tracks.isEmpty())
        drop[overAudio ? tracks.front() : m_track] = video;
    int index = start;
    for (SlugList const& row : rows) {
        if (index < 0 || index >= tracks.size())
            break;
        // An empty row takes no track, so the next row with slugs moves up into its place.
        if (row.isEmpty())
            continue;
        // Locked tracks are passed over as in the preview: with `start` 2 and track 3 locked, two
        // rows go to tracks 2 and 4. The bounds are tested again afterwards, as the skip may run
        // off the end.
        while (index < tracks.size() && trackItemLockedAt(index))
            ++index;
        if (index >= tracks.size())
            break;
        drop[tracks.at(index)] += row;
        ++index;
    }

    QUndoCommand* const command = new QUndoCommand(QStringLiteral("Drop clips onto timeline"));
    // Needed just while the sequence has no rate of its own, shown by a numerator of 0. The parent
    // command takes ownership, and as its first child it sets the rate before the slugs are laid.
    if (mixedRates && sequence->ownFrameRate().numerator == 0)
        new KeepSequenceRate(sequence, rate, command);
    if (ripple) {
        TimelineCommands::makeSplitAllTracksCommand(tracks, position, QString(), command);
        TimelineCommands::makeShiftAllTracksCommand(tracks, drop, command);
        TimelineCommands::makeOverlayDropClipsCommand(tracks, drop, QString(), command);
    } else {
        TimelineCommands::makeOverlayDropClipsCommand(
            tracks, drop, QStringLiteral("Drop Clips onto Sequence (Overlay)"), command);
    }
    // Carries the split, the shift, the laying and the rate as one undo step; tracks added above
    // are a step before it.
    TimelineCommands::executeCommand(command);

    for (SlugList const& members : groups) {
        SlugGroup* const group = new SlugGroup(members);
        // The members are pointed at the group before the manager is given it, so whoever finds
        // the group there finds its slugs already tied to it.
        for (SlugPtr const& slug : members)
            slug->setSlugGroup(group);
        sequence->getSlugGroupManager()->addSlugGroup(group);
    }
    // Reports the clips of the picture slugs; slugs placed as sound rows are not listed.
    QList<boost::shared_ptr<TOVA::Clip>> added;
    for (SlugPtr const& slug : video)
        if (slug->getClip())
            added.append(slug->getClip());
    clipsAddedToTimelineByUser(added);
    tellSoundLeftOut(leftOut);
    return true;
}

void TrackItem::tellSoundLeftOut(QStringList const& notes)
{
    if (notes.isEmpty())
        return;
    // A list that is not empty means a timer is already waiting, so this must be read before the
    // notes are added. Three drops in one turn then start one timer and give one box with the
    // notes of all three.
    bool const pending = !m_soundLeftOut.isEmpty();
    m_soundLeftOut += notes;
    if (pending)
        return;
    // Once the drop has returned, and once for the drops of one turn (a reload drops clip after clip).
    QTimer::singleShot(0, this, [this] {
        // Empties the member as it takes the notes, so that the next drop sees nothing pending and
        // starts a timer again.
        QStringList const notes = std::exchange(m_soundLeftOut, QStringList());
        // Without a scene or a view there is no window to attach to, and the box is shown without
        // a parent.
        QWidget* const window =
            scene() != nullptr && !scene()->views().isEmpty() ? scene()->views().front()->window() : nullptr;
        auto* const box =
            new TovaMessageBox(notes.join(QLatin1Char('\n')), QStringLiteral("Sound Left Out"), window);
        // show() returns at once for a box that is not modal, so nothing here could delete it
        // afterwards; it deletes itself when closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    });
}
