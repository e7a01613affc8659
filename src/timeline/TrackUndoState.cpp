#include "timeline/TrackUndoState.h"

#include "timeline/Slug.h"
#include "timeline/Track.h"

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

void TrackUndoStateClass::undo(boost::shared_ptr<Track> const& track)
{
    if (track)
        track->ClearSelection();
    for (PositionState const& position : m_positions)
        position.slug->SetOffset(long(position.start));
    for (InOutState const& inOut : m_inOuts) {
        inOut.slug->Trim(inOut.in, inOut.out);
        inOut.slug->boundsChanged();
    }
    if (!track)
        return;
    boost::shared_ptr<TrackUndoState> const none;
    track->Delete(m_inserted, none);
    track->Add(m_deleted, none);
    track->Add(m_rippleDeleted, none);
    track->slugsRemoved(SlugList());
}

} // namespace TIMELINE
