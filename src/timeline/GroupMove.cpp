/*
 * Works out how far slugs can move and what has to move with them, without moving anything itself.
 * planGroupMove takes a wanted distance and shortens it to the nearest obstacle; planRipple finds
 * the slugs that follow an edit on each track and the room around them. Both widen their input
 * through withGroupMembers, so that a group moves whole or the move is held. What stops a move is
 * kept as one Holder, which heldText turns into the message for the user.
 */
#include "timeline/GroupMove.h"

#include "timeline/SlugGroup.h"
#include "timeline/Track.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace TIMELINE {

namespace {

using SlugSet = std::unordered_set<Slug const*>;

// As the track headers name them: pictures count up to V1, the lowest; sounds down from A1.
QString trackName(QList<TrackPtr> const& tracks, int index)
{
    // Also covers the default track of -1 in Holder, so a message can be built without a valid
    // track.
    if (index < 0 || index >= tracks.size() || !tracks.at(index))
        return QStringLiteral("its track");
    bool const audio = tracks.at(index)->trackType() == TrackAudio;
    int number = 0;
    // With tracks V2, V1, A1, A2 at indexes 0 to 3, index 0 counts the pictures at 0 and 1 and
    // gives V2; index 3 counts the sounds at 2 and 3 and gives A2. Null tracks are not counted.
    for (int i = 0; i < tracks.size(); ++i)
        if (tracks.at(i) && (tracks.at(i)->trackType() == TrackAudio) == audio &&
            (audio ? i <= index : i >= index))
            ++number;
    return QString(audio ? QLatin1Char('A') : QLatin1Char('V')) + QString::number(number);
}

QString slugName(Slug const& slug)
{
    boost::shared_ptr<TOVA::Clip> const clip = slug.getClip();
    return clip ? clip->name() : QStringLiteral("a spacer slug");
}

// What holds a move back: the member that cannot go further, its track, and the slug it would run into
// (none for the first frame, or for a locked track or a member left behind).
struct Holder
{
    // Borrowed pointers: the track lists own the slugs, and a Holder does not outlive the planning
    // call. heldText dereferences member, so it must be set.
    Slug const* member = nullptr;
    int track = -1;
    Slug const* into = nullptr;
    enum Kind
    {
        Room,
        Locked,
        LeftBehind
    } kind = Room;
};

// grouped says that the user did not pick the member directly, which the text then explains. A
// held group member reads "X on V1 moves with its group and would run into Y there".
QString heldText(QList<TrackPtr> const& tracks, Holder const& holder, bool grouped)
{
    QString const who = slugName(*holder.member) + QStringLiteral(" on ") + trackName(tracks, holder.track);
    QString const with = grouped ? QStringLiteral(" moves with its group") : QString();
    switch (holder.kind) {
    case Holder::Locked:
        return who + (grouped ? with + QStringLiteral(", and its track is locked")
                              : QStringLiteral(" is on a locked track"));
    case Holder::LeftBehind:
        return who + QStringLiteral(" is grouped with what moves, but this edit would leave it where it is");
    case Holder::Room:
        break;
    }
    QString const blocked = holder.into != nullptr ? QStringLiteral(" would run into ") +
                                                         slugName(*holder.into) + QStringLiteral(" there")
                                                   : QStringLiteral(" would go past the first frame");
    return who + (grouped ? with + QStringLiteral(" and") : QString()) + blocked;
}

} // namespace

// The given slugs come first, in their order and without nulls or duplicates; group members
// follow. Given A and B, with A grouped with B and C, the result is A, B, C. Members that are not
// on a track are left out, but a given slug is kept either way.
SlugList withGroupMembers(SlugList const& slugs)
{
    SlugList result;
    SlugSet seen;
    for (SlugPtr const& slug : slugs)
        if (slug && seen.insert(slug.get()).second)
            result.append(slug);
    for (SlugPtr const& slug : slugs) {
        SlugGroup const* const group = slug ? slug->getSlugGroup() : nullptr;
        if (group == nullptr || group->isEmpty())
            continue;
        for (SlugPtr const& member : group->getGroupSlugList())
            if (member && member->isOnTrack() && seen.insert(member.get()).second)
                result.append(member);
    }
    return result;
}

// plan.frames starts at the wanted distance and can only shrink toward 0, never change direction.
// Slugs in leaving neither move nor stand in the way. Without widen, a group member that was not
// given holds the move at 0.
GroupMove planGroupMove(QList<TrackPtr> const& tracks, SlugList const& slugs, long frames, bool widen,
                        SlugList const& leaving, bool room)
{
    GroupMove plan;
    plan.frames = frames;
    SlugSet gone;
    for (SlugPtr const& slug : leaving)
        if (slug)
            gone.insert(slug.get());
    SlugSet given;
    for (SlugPtr const& slug : slugs)
        if (slug)
            given.insert(slug.get());
    SlugSet moving;
    SlugSet behind;
    for (SlugPtr const& slug : withGroupMembers(slugs)) {
        if (gone.count(slug.get()) != 0)
            continue;
        if (widen || given.count(slug.get()) != 0) {
            plan.slugs.append(slug);
            moving.insert(slug.get());
        } else {
            behind.insert(slug.get());
        }
    }
    // Nothing to limit. The slugs are still filled in for a distance of 0, and held stays empty.
    if (frames == 0 || plan.slugs.isEmpty())
        return plan;
    // A locked track's slugs are out of their groups while it is locked, yet still name them: they are the
    // members that cannot move.
    std::unordered_set<SlugGroup const*> groups;
    for (SlugPtr const& slug : plan.slugs)
        if (slug->getSlugGroup() != nullptr && !slug->getSlugGroup()->isEmpty())
            groups.insert(slug->getSlugGroup());

    std::optional<Holder> holder;
    auto const hold = [&](long allowed, Holder const& why) {
        // The strict comparison keeps the first of equal obstacles. Moving by -50, a gap of 20
        // allows -20 and becomes the holder; a later gap of 30 allows -30, which is no tighter,
        // and changes nothing.
        if ((frames < 0 && allowed > plan.frames) || (frames > 0 && allowed < plan.frames)) {
            plan.frames = allowed;
            holder = why;
        }
    };
    for (int index = 0; index < tracks.size() && plan.frames != 0; ++index) {
        TrackPtr const& track = tracks.at(index);
        if (!track)
            continue;
        SlugList const held = track->getSlugs();
        std::vector<Slug const*> mine;
        // Each staying slug's edge that a move toward it meets: its end going left, its start going right.
        std::vector<std::pair<unsigned long, Slug const*>> edges;
        for (SlugPtr const& slug : held) {
            if (moving.count(slug.get()) != 0) {
                mine.push_back(slug.get());
            } else if (behind.count(slug.get()) != 0) {
                hold(0, Holder{slug.get(), index, nullptr,
                               track->isLocked() ? Holder::Locked : Holder::LeftBehind});
            } else if (gone.count(slug.get()) == 0) {
                // An ungrouped slug gives a null group here, which is never in groups and so holds
                // nothing.
                if (track->isLocked() && groups.count(slug->getSlugGroup()) != 0)
                    hold(0, Holder{slug.get(), index, nullptr, Holder::Locked});
                edges.emplace_back(frames < 0 ? slug->End() : slug->Start(), slug.get());
            }
        }
        if (mine.empty() || plan.frames == 0)
            continue;
        if (track->isLocked()) {
            hold(0, Holder{mine.front(), index, nullptr, Holder::Locked});
            continue;
        }
        // Without room, neighbours and the first frame set no limit; locked tracks and members
        // left behind have done so already.
        if (!room)
            continue;
        // The binary searches below need the edges in frame order.
        std::sort(edges.begin(), edges.end());
        for (Slug const* slug : mine) {
            if (frames < 0) {
                // The nearest end at or before the start, else the first frame.
                unsigned long const start = slug->Start();
                // With staying ends at 100 and 180 and a slug starting at 200, the search stops
                // past 180, so the slug may go 20 frames left. An end equal to the start counts as
                // well and allows 0. With no end before it, the bound is frame 0.
                auto const after = std::upper_bound(
                    edges.begin(), edges.end(), start,
                    [](unsigned long frame, auto const& edge) { return frame < edge.first; });
                unsigned long const bound = after == edges.begin() ? 0 : std::prev(after)->first;
                Slug const* const into = after == edges.begin() ? nullptr : std::prev(after)->second;
                hold(-long(start - bound), Holder{slug, index, into, Holder::Room});
            } else {
                // The nearest start at or after the end; nothing bounds a move right beyond it.
                unsigned long const end = slug->End();
                // An end at 300 with staying starts at 250 and 340 finds 340 and allows 40 frames.
                // A start equal to the end is found too and allows 0.
                auto const next = std::lower_bound(
                    edges.begin(), edges.end(), end,
                    [](auto const& edge, unsigned long frame) { return edge.first < frame; });
                if (next != edges.end())
                    hold(long(next->first - end), Holder{slug, index, next->second, Holder::Room});
            }
        }
    }
    if (holder)
        plan.held = heldText(tracks, *holder, given.count(holder->member) == 0);
    return plan;
}

// Starts from the slugs past the edit on unlocked tracks, follows their groups until no more slugs
// join, and then measures the room. Trimmed slugs never join the run. When something holds it,
// held is set and the lanes stay empty.
RippleRun planRipple(QList<TrackPtr> const& tracks, long edit, bool left, SlugList const& trimmed)
{
    RippleRun run;
    int const count = int(tracks.size());
    run.lanes.reserve(count);
    // One lane per track, null tracks included, so that a lane's index is its track's index.
    for (int i = 0; i < count; ++i)
        run.lanes.append(RippleRun::Lane());
    SlugSet const trimmedSet = [&] {
        SlugSet set;
        for (SlugPtr const& slug : trimmed)
            if (slug)
                set.insert(slug.get());
        return set;
    }();
    std::vector<SlugList> sorted(static_cast<size_t>(count));
    std::vector<Slug const*> edge(static_cast<size_t>(count), nullptr);
    std::unordered_map<Slug const*, int> home;
    for (int i = 0; i < count; ++i) {
        if (!tracks.at(i))
            continue;
        sorted[size_t(i)] = tracks.at(i)->getSortedSlugs();
        for (SlugPtr const& slug : sorted[size_t(i)]) {
            home.emplace(slug.get(), i);
            // The first trimmed slug in track order marks where the lane's run begins; home
            // records the track of each slug for the group search.
            if (edge[size_t(i)] == nullptr && trimmedSet.count(slug.get()) != 0)
                edge[size_t(i)] = slug.get();
        }
    }
    auto const locked = [&](int i) { return !tracks.at(i) || tracks.at(i)->isLocked(); };

    // Where each lane's run begins: its slugs past that frame move.
    std::vector<long> from(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Slug const* const own = edge[size_t(i)];
        from[size_t(i)] = own == nullptr ? edit : left ? long(own->Start()) : long(own->End());
    }
    auto const past = [&](int i, Slug const& slug) {
        // Beside a trimmed slug, starts are compared whichever way the run goes. Elsewhere a slug
        // has to lie wholly on the moving side. Going left from frame 100, a slug from 80 to 120
        // moves in the first case and stays in the second.
        if (edge[size_t(i)] != nullptr)
            return left ? long(slug.Start()) <= from[size_t(i)] : long(slug.Start()) >= from[size_t(i)];
        return left ? long(slug.End()) <= from[size_t(i)] : long(slug.Start()) >= from[size_t(i)];
    };
    SlugSet moving;
    SlugList queue;
    // May run again for a lane whose start has widened: moving.insert refuses slugs already taken,
    // so each is queued once.
    auto const take = [&](int i) {
        for (SlugPtr const& slug : sorted[size_t(i)])
            if (trimmedSet.count(slug.get()) == 0 && past(i, *slug) && moving.insert(slug.get()).second)
                queue.append(slug);
    };
    for (int i = 0; i < count; ++i)
        if (!locked(i))
            take(i);

    std::optional<Holder> holder;
    // A group moves as one: each member of a moving slug's group moves too, and with it what lies past it
    // on its track.
    for (int next = 0; next < queue.size() && !holder; ++next) {
        // take appends to queue during this loop, so the walk goes by index and also reaches slugs
        // that joined on the way.
        for (SlugPtr const& member : withGroupMembers(SlugList() << queue.at(next))) {
            if (moving.count(member.get()) != 0 || trimmedSet.count(member.get()) != 0)
                continue;
            // A member that sits on none of these tracks cannot be placed in a lane and is passed
            // over.
            auto const found = home.find(member.get());
            if (found == home.end())
                continue;
            int const i = found->second;
            if (locked(i)) {
                holder = Holder{member.get(), i, nullptr, Holder::Locked};
                break;
            }
            if (edge[size_t(i)] != nullptr) {
                // On the far side of a slug the ripple trims: it would have to pass that slug.
                holder = Holder{member.get(), i, nullptr, Holder::LeftBehind};
                break;
            }
            // Widens the lane just enough to take in the member. Going right from 200 with a
            // member starting at 150, from becomes 150, and take then adds the member and what
            // starts after it.
            from[size_t(i)] = left ? std::max(from[size_t(i)], long(member->End()))
                                   : std::min(from[size_t(i)], long(member->Start()));
            take(i);
        }
    }
    if (!holder) {
        // A locked track's slugs are out of their groups yet still name them.
        std::unordered_set<SlugGroup const*> groups;
        // Done after the walk, when queue holds the whole run; earlier, groups that joined late
        // would be missed.
        for (SlugPtr const& slug : queue)
            if (slug->getSlugGroup() != nullptr && !slug->getSlugGroup()->isEmpty())
                groups.insert(slug->getSlugGroup());
        for (int i = 0; i < count && !holder; ++i)
            if (tracks.at(i) && tracks.at(i)->isLocked())
                for (SlugPtr const& slug : sorted[size_t(i)])
                    if (groups.count(slug->getSlugGroup()) != 0) {
                        holder = Holder{slug.get(), i, nullptr, Holder::Locked};
                        break;
                    }
    }
    if (holder) {
        run.held = heldText(tracks, *holder, true);
        return run;
    }

    for (int i = 0; i < count; ++i) {
        SlugList const& all = sorted[size_t(i)];
        RippleRun::Lane& lane = run.lanes[i];
        for (SlugPtr const& slug : all)
            if (moving.count(slug.get()) != 0)
                lane.slugs.append(slug);
        // The room of a lane of its own; beside a trimmed slug its run follows that slug's edge.
        if (lane.slugs.isEmpty() || edge[size_t(i)] != nullptr)
            continue;
        if (left) {
            // For a run from 10 to 90 with the next slug at 120, this gives 10 frames on the left
            // and 30 on the right. With nothing after the run, rightRoom keeps its default.
            lane.leftRoom = long(all.front()->Start());
            int const after = int(all.indexOf(lane.slugs.back())) + 1;
            if (after < all.size())
                lane.rightRoom = long(all.at(after)->Start()) - long(lane.slugs.back()->End());
        } else {
            int const before = int(all.indexOf(lane.slugs.front())) - 1;
            // The gap back to the slug before the run, or to frame 0 when there is none: a run
            // starting at 130 after an end at 100 has 30 frames.
            lane.leftRoom =
                long(lane.slugs.front()->Start()) - (before >= 0 ? long(all.at(before)->End()) : 0L);
        }
    }
    return run;
}

} // namespace TIMELINE
