#pragma once

#include "timeline/Slug.h"

#include <QList>
#include <QString>

#include <boost/shared_ptr.hpp>

namespace TIMELINE {

class Track;

// The slugs and every member of their groups that lies on a track, each once: the given ones first, in
// their order. A group is the user's promise that its members play together, so whatever moves one moves
// all of them.
SlugList withGroupMembers(SlugList const& slugs);

// How far slugs an edit moves along their tracks may go together. Every member of their groups goes with
// them (with `widen`), by the same frames; a member on a locked track (which the lock took out of the
// group's list, though it still names the group), or one that would run into a slug that stays where it is
// or past the first frame, holds all of them back. Without `widen` the edit moves exactly the given slugs,
// and a member of their groups it leaves behind holds it back too. Slugs in `leaving` go with the edit:
// they neither move nor stand in the way.
struct GroupMove
{
    // What moves, each once.
    SlugList slugs;
    // As far as all of them can go toward the frames asked: the frames asked, or fewer, or 0.
    long frames = 0;
    // Why they go less far than asked, as the user reads it; empty when they go all the way.
    QString held;
};

// Without `room` the slugs' neighbours are not asked: an overwrite takes their place.
GroupMove planGroupMove(QList<boost::shared_ptr<Track>> const& tracks, SlugList const& slugs, long frames,
                        bool widen = true, SlugList const& leaving = {}, bool room = true);

// What a ripple trim moves along with its edge, track by track: the slugs past the edge (those at or after
// `edit` for a right edge, at or before it for a left one; on the track of a slug in `trimmed`, past that
// slug's own edge) and every member of their groups with what lies past that member on its track. A member
// the ripple cannot take along (on a locked track, or beside a trimmed slug on its far side) holds it back
// whole, and `held` tells why; then nothing moves.
struct RippleRun
{
    struct Lane
    {
        SlugList slugs;
        // How far the lane's slugs may go left, and right, before they meet a slug that stays or frame 0.
        long leftRoom = 2147483647;
        long rightRoom = 2147483647;
    };
    // One a track, in the order of the tracks given.
    QList<Lane> lanes;
    QString held;
};

RippleRun planRipple(QList<boost::shared_ptr<Track>> const& tracks, long edit, bool left,
                     SlugList const& trimmed);

} // namespace TIMELINE
