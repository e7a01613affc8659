#include "timeline/TrackUndoState.h"

#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/Track.h"

#include <QSet>

#include <climits>

namespace TIMELINE {

boost::shared_ptr<TrackUndoState> newTrackUndoState()
{
    return boost::shared_ptr<TrackUndoState>(new TrackUndoStateClass);
}

void TrackUndoStateClass::rememberRippleDeleted(SlugList const& slugs)
{
    for (SlugPtr const& slug : slugs) {
        // After the last entry that does not start later, so equal starts keep their recording order.
        int at = m_rippleDeleted.size();
        while (at > 0 && m_rippleDeleted.at(at - 1)->Start() > slug->Start())
            --at;
        m_rippleDeleted.insert(at, slug);
    }
}

void TrackUndoStateClass::rememberPosition(SlugPtr const& slug)
{
    m_positions.append(PositionState{slug, slug->Start()});
}

void TrackUndoStateClass::rememberInOut(SlugPtr const& slug)
{
    m_inOuts.append(InOutState{slug, slug->ClipStart(), slug->ClipEnd()});
}

namespace {

QList<Track::ListPlace> putBackPlaces(SlugList const& taken,
                                      QList<TrackUndoStateClass::ListIndexState> const& listIndices)
{
    QSet<Slug const*> wanted;
    for (SlugPtr const& slug : taken)
        wanted.insert(slug.get());
    QList<Track::ListPlace> places;
    QSet<Slug const*> placed;
    // Last taken off first: each index then counts the slugs that were still on the track.
    for (int i = listIndices.size() - 1; i >= 0; --i) {
        TrackUndoStateClass::ListIndexState const& state = listIndices.at(i);
        if (!placed.contains(state.slug.get()) && wanted.contains(state.slug.get())) {
            placed.insert(state.slug.get());
            places.append(Track::ListPlace{state.slug, state.index});
        }
    }
    // Slugs recorded without an index go to the end, deleted before ripple-deleted, the latter by start.
    for (SlugPtr const& slug : taken) {
        if (!placed.contains(slug.get())) {
            placed.insert(slug.get());
            places.append(Track::ListPlace{slug, INT_MAX});
        }
    }
    return places;
}

} // namespace

void TrackUndoStateClass::rememberListIndex(SlugPtr const& slug, int index)
{
    m_listIndices.append(ListIndexState{slug, index});
}

void TrackUndoStateClass::undo(boost::shared_ptr<Track> const& track)
{
    if (track)
        track->ClearSelection();
    // Its mate's group is where the slug stood before the edit: the group object itself may have been made
    // again since (an ungroup undone), the mate is the same.
    for (auto it = m_regroups.crbegin(); it != m_regroups.crend(); ++it) {
        SlugGroup* const home = it->mate->getSlugGroup();
        SlugGroup* const now = it->slug->getSlugGroup();
        if (home == nullptr || home == now)
            continue;
        if (now != nullptr)
            now->removeSlugFromGroup(it->slug);
        if (home->isEmpty())
            home->addSlugToGroup(it->mate);
        home->addSlugToGroup(it->slug);
    }
    // Latest first: a slug one edit recorded twice (an overwrite trims a group at both ends) gets back what
    // it held before the first change.
    for (auto it = m_positions.crbegin(); it != m_positions.crend(); ++it)
        it->slug->SetOffset(long(it->start));
    for (auto it = m_inOuts.crbegin(); it != m_inOuts.crend(); ++it) {
        it->slug->Trim(it->in, it->out);
        it->slug->boundsChanged();
    }
    if (!track)
        return;
    boost::shared_ptr<TrackUndoState> const none;
    track->Delete(m_inserted, none);
    track->PutBack(putBackPlaces(m_deleted + m_rippleDeleted, m_listIndices));
    if (!m_deleted.isEmpty())
        track->slugsInserted(m_deleted);
    if (!m_rippleDeleted.isEmpty())
        track->slugsInserted(m_rippleDeleted);
    track->slugsRemoved(SlugList());
}

} // namespace TIMELINE
