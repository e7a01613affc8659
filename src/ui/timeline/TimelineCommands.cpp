/*
 * Builds the undoable edits of the timeline and hands them to the application to run. Most track
 * edits follow one pattern: redo makes fresh undo records, lets the track fill them while it
 * edits, and undo plays those records back. Commands hold shared pointers to their tracks, slugs
 * and clips, so that a redo works on the same objects as the first run and later commands on the
 * stack still find them. The factories at the end create the commands. For edits that slug groups
 * can hold back, a group move is planned first, and its result becomes a text for the user, a
 * refusal or a shorter move.
 */
#include "ui/timeline/TimelineCommands.h"

#include "clip/ClipFactory.h"
#include "core/Application.h"
#include "core/Logger.h"
#include "look/PLXUndoCommand.h"
#include "timeline/GroupMove.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/SlugGroupManager.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "timeline/TrackUndoState.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace TimelineCommands {

namespace {

using RecordMap = QMap<TrackPtr, UndoStatePtr>;
using StartMap = QMap<SlugPtr, long>;
using Base = UndoCommand::PLXUndoCommand;

QString orDefault(QString const& text, char const* fallback)
{
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

// Taken while a command is being built, so that a later redo can begin from the positions the drop
// had then, wherever the edits in between have left the slugs.
StartMap startsOf(DropMap const& drop)
{
    StartMap starts;
    for (auto it = drop.cbegin(); it != drop.cend(); ++it)
        for (SlugPtr const& slug : it.value())
            starts.insert(slug, long(slug->Start()));
    return starts;
}

// Puts every dropped slug back at its recorded start and returns the frames they cover together.
std::pair<long, unsigned long> restoreAndSpan(DropMap const& drop, StartMap const& starts)
{
    long smallest = INT_MAX;
    unsigned long largestEnd = 0;
    for (auto it = drop.cbegin(); it != drop.cend(); ++it)
        for (SlugPtr const& slug : it.value()) {
            // The start is put back before it is measured; otherwise the span would follow
            // wherever the slug was last moved. Slugs at 10 to 30 and 20 to 50 give the pair 10
            // and 50.
            if (starts.contains(slug))
                slug->SetOffset(starts.value(slug));
            smallest = std::min(smallest, long(slug->Start()));
            largestEnd = std::max(largestEnd, slug->Start() + slug->Duration());
        }
    // With no slug in the drop, smallest is still INT_MAX and largestEnd is 0, so the minimum
    // turns the result into the empty span 0 to 0.
    return {std::min(smallest, long(largestEnd)), largestEnd};
}

// Inserting replaces the record an earlier redo left for the same track, so that undo plays back
// the latest run and not two runs on top of each other.
void freshRecords(TrackList const& tracks, RecordMap& records, bool skipLocked)
{
    for (TrackPtr const& track : tracks)
        if (!skipLocked || !track->isLocked())
            records.insert(track, TIMELINE::newTrackUndoState());
}

void undoRecords(TrackList const& tracks, RecordMap const& records)
{
    // A track without a record is passed over, which also makes an undo before the first redo
    // harmless.
    for (TrackPtr const& track : tracks)
        if (records.contains(track))
            records.value(track)->undo(track);
}

class OverlayCommand : public Base
{
public:
    OverlayCommand(TrackPtr const& target, TrackList const& tracks, SlugList const& slugs, long position,
                   QString const& text, QUndoCommand* parent)
        : Base(orDefault(text, "Add Clips to Sequence (Overlay)"), parent), m_target(target),
          m_tracks(tracks), m_slugs(slugs), m_position(position)
    {
    }
    void redo() override
    {
        // Records are made for the whole track list and not just the target, since Overlay
        // receives the map of them all and may have to note changes on other tracks. They must
        // exist before the edit starts.
        freshRecords(m_tracks, m_records, false);
        m_target->Overlay(m_slugs, m_position, &m_records, &m_pieces);
    }
    void undo() override { undoRecords(m_tracks, m_records); }

private:
    TrackPtr m_target;
    TrackList m_tracks;
    SlugList m_slugs;
    long m_position;
    RecordMap m_records;
    // Kept between runs and not reset by redo, unlike the records, so a repeated overlay is handed
    // what the first one left here.
    TIMELINE::OverwritePieces m_pieces;
};

class OverlayDropClipsCommand : public Base
{
public:
    OverlayDropClipsCommand(TrackList const& tracks, DropMap const& drop, QString const& text,
                            QUndoCommand* parent)
        : Base(orDefault(text, "Add Clips to Sequence (Overlay)"), parent), m_tracks(tracks), m_drop(drop),
          m_starts(startsOf(drop))
    {
    }
    void redo() override
    {
        // This has to come before the records are used: the slugs return to their dropped
        // positions first, and the span is then the same on each redo.
        auto const span = restoreAndSpan(m_drop, m_starts);
        freshRecords(m_tracks, m_records, false);
        // In the order of the tracks, pictures first, so that a drop's cuts of groups spread over several
        // tracks come out the same each time.
        TrackList order;
        for (TrackPtr const& track : m_tracks)
            if (m_drop.contains(track))
                order.append(track);
        // Tracks of the drop that the track list does not name come last, in the key order of the
        // map.
        for (auto it = m_drop.cbegin(); it != m_drop.cend(); ++it)
            if (!order.contains(it.key()))
                order.append(it.key());
        // Each track gets the span of the whole drop, not that of its own slugs. If one track
        // receives 10 to 30 and another 20 to 50, both are called with 10 and 50.
        for (TrackPtr const& track : order)
            track->OverlayDropClips(m_drop.value(track), span.first, span.second, &m_records, &m_pieces);
    }
    void undo() override { undoRecords(m_tracks, m_records); }

private:
    TrackList m_tracks;
    DropMap m_drop;
    StartMap m_starts;
    RecordMap m_records;
    TIMELINE::OverwritePieces m_pieces;
};

// The commands that edit one track through one record.
class SingleTrackCommand : public Base
{
public:
    SingleTrackCommand(TrackPtr const& track, QString const& text, QUndoCommand* parent)
        : Base(text, parent), m_track(track)
    {
    }
    void undo() override
    {
        // There is no record until the first redo. Each redo of the derived commands replaces it,
        // so undo reverts the latest run.
        if (m_record)
            m_record->undo(m_track);
    }

protected:
    TrackPtr m_track;
    UndoStatePtr m_record;
};

class DeleteCommand : public SingleTrackCommand
{
public:
    DeleteCommand(TrackPtr const& track, SlugList const& slugs, QString const& text, QUndoCommand* parent)
        : SingleTrackCommand(track, orDefault(text, "Delete Clips from Sequence"), parent), m_slugs(slugs)
    {
        // The starts are noted at construction because redo needs the positions from before any
        // edit of this command.
        for (SlugPtr const& slug : slugs)
            m_starts.insert(slug, long(slug->Start()));
    }
    void redo() override
    {
        m_record = TIMELINE::newTrackUndoState();
        // The slugs go back to their noted starts before the track deletes them, so Delete sees
        // the same positions on a repeated redo as on the first.
        for (SlugPtr const& slug : m_slugs)
            if (m_starts.contains(slug))
                slug->SetOffset(m_starts.value(slug));
        m_track->Delete(m_slugs, m_record);
    }

private:
    SlugList m_slugs;
    StartMap m_starts;
};

// Unlike the plain delete, this one does not reset the starts of its slugs before a redo. The
// range to close is passed on as it was given at construction.
class RippleDeleteCommand : public SingleTrackCommand
{
public:
    RippleDeleteCommand(TrackPtr const& track, SlugList const& slugs, long from, long length,
                        QString const& text, QUndoCommand* parent)
        : SingleTrackCommand(track, orDefault(text, "Ripple Delete Clips from Sequence"), parent),
          m_slugs(slugs), m_from(from), m_length(length)
    {
    }
    void redo() override
    {
        m_record = TIMELINE::newTrackUndoState();
        m_track->RippleDelete(m_slugs, m_from, m_length, m_record);
    }

private:
    SlugList m_slugs;
    long m_from;
    long m_length;
};

// Does not check whether groups allow the gap to close; makeDeleteGapCommand does that before it
// creates one.
class DeleteGapCommand : public SingleTrackCommand
{
public:
    DeleteGapCommand(TrackPtr const& track, long position, long length, QString const& text,
                     QUndoCommand* parent)
        : SingleTrackCommand(track, orDefault(text, "Delete Gap from Sequence"), parent),
          m_position(position), m_length(length)
    {
    }
    void redo() override
    {
        m_record = TIMELINE::newTrackUndoState();
        // The length is narrowed to int here, so it has to fit into one.
        m_track->DeleteGap(m_position, int(m_length), m_record);
    }

private:
    long m_position;
    long m_length;
};

class SplitCommand : public SingleTrackCommand
{
public:
    SplitCommand(TrackPtr const& track, long frame, QString const& text, QUndoCommand* parent)
        : SingleTrackCommand(track, orDefault(text, "Split Clip in Sequence"), parent), m_frame(frame)
    {
    }
    void redo() override
    {
        m_record = TIMELINE::newTrackUndoState();
        // A later redo hands the same right-hand slug back, so commands after this one still find it.
        m_track->Split(m_frame, m_piece, m_record);
    }

private:
    long m_frame;
    SlugPtr m_piece;
};

class SplitAllTracksCommand : public Base
{
public:
    SplitAllTracksCommand(TrackList const& tracks, long frame, QString const& text, QUndoCommand* parent)
        : Base(orDefault(text, "Split All Tracks"), parent), m_tracks(tracks), m_frame(frame)
    {
    }
    void redo() override
    {
        for (TrackPtr const& track : m_tracks) {
            // The lock is read at the time of the redo, not when the command was built. A track
            // found locked is neither split nor given a new record.
            if (track->isLocked())
                continue;
            UndoStatePtr const record = TIMELINE::newTrackUndoState();
            m_records.insert(track, record);
            // The first redo finds no entry and passes a null slug. A later one passes the
            // right-hand slug of the earlier split, which is to be used again as in SplitCommand.
            SlugPtr piece = m_pieces.value(track);
            track->Split(m_frame, piece, record);
            // Without a resulting slug nothing is stored, so the map holds no null entries.
            if (piece)
                m_pieces.insert(track, piece);
        }
    }
    void undo() override { undoRecords(m_tracks, m_records); }

private:
    TrackList m_tracks;
    long m_frame;
    RecordMap m_records;
    QMap<TrackPtr, SlugPtr> m_pieces;
};

class AppendTrackCommand : public Base
{
public:
    AppendTrackCommand(SequencePtr const& sequence, TIMELINE::Track_Type type, QUndoCommand* parent)
        : Base(QStringLiteral("AppendTrackCommand"), parent), m_sequence(sequence), m_type(type)
    {
        // Replaces the class name given to the base with the text the user sees. Any type other
        // than TrackVideo is described as audio.
        setText(type == TIMELINE::TrackVideo ? QStringLiteral("Add video track")
                                             : QStringLiteral("Add audio track"));
    }
    void redo() override
    {
        if (!m_sequence)
            return;
        // The track is created once. After an undo the same object goes back in, because commands
        // further up the stack may hold a pointer to it, which a newly created track would not
        // match.
        if (!m_track)
            m_track = m_sequence->AppendNewTrack(m_type, false);
        else
            m_sequence->InternalAddTrack(m_track, -1, false);
    }
    void undo() override
    {
        if (m_sequence && m_track)
            m_sequence->DeleteTrack(m_track);
    }

private:
    SequencePtr m_sequence;
    TrackPtr m_track;
    TIMELINE::Track_Type m_type;
};

class DeleteTrackCommand : public Base
{
public:
    DeleteTrackCommand(SequencePtr const& sequence, TrackPtr const& track, QUndoCommand* parent)
        : Base(QStringLiteral("Delete Track"), parent), m_sequence(sequence), m_track(track)
    {
    }
    void redo() override
    {
        if (!m_sequence)
            return;
        // The index must be read before the deletion, since undo needs the old place. It is read
        // anew on each redo, as the order of the tracks may have changed by then. It is -1 when
        // the sequence does not hold the track.
        m_index = m_sequence->getTracks().indexOf(m_track);
        // A track the sequence does not hold stays out of it, also on undo.
        if (m_index >= 0)
            m_sequence->DeleteTrack(m_track);
    }
    void undo() override
    {
        if (m_sequence && m_track && m_index >= 0)
            m_sequence->InternalAddTrack(m_track, m_index, false);
    }

private:
    SequencePtr m_sequence;
    TrackPtr m_track;
    int m_index = -1;
};

// Switches a track between two prepared states. Both directions run through a record's undo(), so
// the redo state has to be a record whose playback produces the edited track. A null state makes
// its direction do nothing.
class GenericTrackCommand : public Base
{
public:
    GenericTrackCommand(TrackPtr const& track, UndoStatePtr const& redoState, UndoStatePtr const& undoState,
                        QString const& text, QUndoCommand* parent)
        : Base(text, parent), m_track(track), m_redo(redoState), m_undo(undoState)
    {
    }
    void redo() override
    {
        if (m_redo)
            m_redo->undo(m_track);
    }
    void undo() override
    {
        if (m_undo)
            m_undo->undo(m_track);
    }

private:
    TrackPtr m_track;
    UndoStatePtr m_redo;
    UndoStatePtr m_undo;
};

// Undo moves back only when the redo moved: the sequence refuses a move across the video-audio line.
class MoveTrackCommand : public Base
{
public:
    MoveTrackCommand(SequencePtr const& sequence, TrackPtr const& track, bool up, QUndoCommand* parent)
        : Base(up ? QStringLiteral("Move Track Up") : QStringLiteral("Move Track Down"), parent),
          m_sequence(sequence), m_track(track), m_up(up)
    {
    }
    void redo() override { m_moved = move(m_up); }
    void undo() override
    {
        if (m_moved)
            move(!m_up);
        // Cleared so that a further undo without a redo in between does not move the track again.
        m_moved = false;
    }

private:
    // Finds out whether the sequence really moved the track by comparing its index before and
    // after. A refused move leaves, say, 2 and 2 and returns false; a track that is not in the
    // sequence gives -1 both times, also false.
    bool move(bool up)
    {
        if (!m_sequence)
            return false;
        int const before = m_sequence->getTracks().indexOf(m_track);
        if (up)
            m_sequence->moveTrackUp(m_track);
        else
            m_sequence->moveTrackDown(m_track);
        return m_sequence->getTracks().indexOf(m_track) != before;
    }

    SequencePtr m_sequence;
    TrackPtr m_track;
    bool m_up;
    bool m_moved = false;
};

class ReloadVmkCommand : public Base
{
public:
    // The slug must not be null, as its clip is fetched right in the initializer list. Holding
    // that clip lets undo put back the very same object.
    ReloadVmkCommand(SlugPtr const& slug, QUndoCommand* parent)
        : Base(QStringLiteral("Reload VMK"), parent), m_slug(slug), m_previous(slug->getClip())
    {
        // Read once, so that every redo shows the same reloaded clip. The slug takes the sidecar's state,
        // then keeps it as its own: its range and later looks are the project's, not the sidecar's.
        if (m_previous)
            m_reloaded = ClipFactory::clip(m_previous->path(), 0);
        if (m_reloaded)
            m_reloaded->setAutoSaveEnabled(false);
    }
    void redo() override { m_slug->replaceClip(m_reloaded); }
    void undo() override { m_slug->replaceClip(m_previous); }

private:
    SlugPtr m_slug;
    boost::shared_ptr<TOVA::Clip> m_previous;
    boost::shared_ptr<TOVA::Clip> m_reloaded;
};

// Moves exactly its slugs: the factory widened them to their groups.
class ShiftCommand : public Base
{
public:
    ShiftCommand(SlugList const& slugs, long delta, QUndoCommand* parent)
        : Base(QStringLiteral("Shift Timeline Clips"), parent), m_slugs(slugs), m_delta(delta)
    {
    }
    void redo() override
    {
        m_record = TIMELINE::newTrackUndoState();
        for (SlugPtr const& slug : m_slugs) {
            // The position must be noted before the shift; afterwards the record would hold the
            // new place and undo would have nothing to go back to.
            m_record->rememberPosition(slug);
            slug->Shift(m_delta);
        }
    }
    void undo() override
    {
        // The slugs may lie on several tracks, and the record holds just positions noted slug by
        // slug, so it is played back without a track.
        if (m_record)
            m_record->undo(TrackPtr());
    }

private:
    SlugList m_slugs;
    long m_delta;
    UndoStatePtr m_record;
};

// Makes room for a drop: on the unlocked tracks, slugs that start at or after the drop's first
// frame move right by the length of the drop's span. For a drop from 100 to 150 the shift is 50,
// so a slug at 120 goes to 170. One that starts at 80 stays, even if it reaches past 100, because
// just the start is compared. An empty drop gives a shift of 0.
class ShiftAllTracksCommand : public Base
{
public:
    ShiftAllTracksCommand(TrackList const& tracks, DropMap const& drop, QUndoCommand* parent)
        : Base(QStringLiteral("Shift All Timeline Clips"), parent), m_tracks(tracks), m_drop(drop),
          m_starts(startsOf(drop))
    {
    }
    void redo() override
    {
        auto const span = restoreAndSpan(m_drop, m_starts);
        long const shift = long(span.second) - span.first;
        for (TrackPtr const& track : m_tracks) {
            if (track->isLocked())
                continue;
            UndoStatePtr const record = TIMELINE::newTrackUndoState();
            m_records.insert(track, record);
            for (SlugPtr const& slug : track->getSlugs())
                if (slug->Start() >= static_cast<unsigned long>(span.first)) {
                    record->rememberPosition(slug);
                    slug->Shift(shift);
                }
        }
    }
    void undo() override { undoRecords(m_tracks, m_records); }

private:
    TrackList m_tracks;
    DropMap m_drop;
    StartMap m_starts;
    RecordMap m_records;
};

// Remembers groups as lists of their slugs rather than as SlugGroup pointers, because the commands
// take the groups apart and undo builds them again from the lists.
class GroupCommandBase : public Base
{
public:
    GroupCommandBase(SequencePtr const& sequence, SlugList const& slugs, QString const& text)
        : Base(text, nullptr), m_sequence(sequence), m_slugs(slugs)
    {
    }

protected:
    // Null without a sequence, so redo and undo of the derived commands test it before they use
    // the helpers below.
    SlugGroupManager* manager() const { return m_sequence ? m_sequence->getSlugGroupManager() : nullptr; }
    void rememberGroups()
    {
        for (SlugPtr const& slug : m_slugs) {
            SlugGroup* const group = slug->getSlugGroup();
            if (!group)
                continue;
            SlugList const members = group->getGroupSlugList();
            // Several slugs of one group yield the same member list, and the test keeps it from
            // being stored twice. Two selected slugs from a group of three leave one list of
            // three.
            if (!members.isEmpty() && !m_previous.contains(members))
                m_previous.append(members);
        }
    }
    // Needs a manager, which the callers have checked. The list is emptied afterwards so that the
    // next redo collects the groups afresh instead of adding to old ones.
    void restoreGroups()
    {
        for (SlugList const& group : m_previous)
            manager()->addSlugGroup(group);
        m_previous.clear();
    }
    void select(bool selected)
    {
        for (SlugPtr const& slug : m_slugs)
            slug->SetSelected(selected);
    }

    SequencePtr m_sequence;
    SlugList m_slugs;
    QList<SlugList> m_previous;
};

class GroupSlugsCommand : public GroupCommandBase
{
public:
    using GroupCommandBase::GroupCommandBase;
    void redo() override
    {
        if (!manager())
            return;
        // Has to run before the removal below, after which the slugs no longer lead to their
        // former groups.
        rememberGroups();
        for (SlugPtr const& slug : m_slugs)
            manager()->removeSlugGroup(slug);
        manager()->addSlugGroup(m_slugs);
        select(true);
    }
    void undo() override
    {
        if (!manager())
            return;
        // The new group goes first, then the remembered ones return, including members that were
        // not part of this command's slugs.
        manager()->removeSlugGroup(m_slugs);
        restoreGroups();
        // The selection from before the command is not recorded; undo simply deselects its slugs.
        select(false);
    }
};

class UngroupSlugsCommand : public GroupCommandBase
{
public:
    using GroupCommandBase::GroupCommandBase;
    void redo() override
    {
        if (!manager())
            return;
        rememberGroups();
        for (SlugPtr const& slug : m_slugs) {
            manager()->removeSlugGroup(slug);
            // Each slug ends up in a group of its own, with itself as the one member, rather than
            // in no group.
            manager()->addSlugGroup(SlugList() << slug);
        }
        select(false);
    }
    void undo() override
    {
        if (!manager())
            return;
        restoreGroups();
        select(true);
    }
};

} // namespace

// Passes the command on to the application and returns true. Without an application it logs the
// command's text and deletes the command, so a caller must not touch the pointer after false.
bool executeCommand(QUndoCommand* command)
{
    if (Application* const application = Application::get()) {
        application->executeCommand(command);
        return true;
    }
    Logger::Instance().log(4, "No application available. Can't execute command '%s'",
                           command ? command->text().toLocal8Bit().constData() : "");
    delete command;
    return false;
}

void tellHeld(QString const& text)
{
    // An empty text means that nothing was held back. The text goes through "%s" so that a percent
    // sign in it is not read as a format.
    if (!text.isEmpty())
        Logger::Instance().log(2, "%s", text.toUtf8().constData());
}

QUndoCommand* makeOverlayCommand(TrackPtr const& target, TrackList const& tracks, SlugList const& slugs,
                                 long position, QString const& text, QUndoCommand* parent)
{
    return new OverlayCommand(target, tracks, slugs, position, text, parent);
}

QUndoCommand* makeOverlayDropClipsCommand(TrackList const& tracks, DropMap const& drop, QString const& text,
                                          QUndoCommand* parent)
{
    return new OverlayDropClipsCommand(tracks, drop, text, parent);
}

QUndoCommand* makeDeleteCommand(TrackPtr const& track, SlugList const& slugs, QString const& text,
                                QUndoCommand* parent)
{
    return new DeleteCommand(track, slugs, text, parent);
}

QUndoCommand* makeRippleDeleteCommand(TrackPtr const& track, SlugList const& slugs, long const& from,
                                      long const& length, QString const& text, QUndoCommand* parent)
{
    return new RippleDeleteCommand(track, slugs, from, length, text, parent);
}

// Closing a gap means moving the track's slugs that start after the position left by the gap's
// length. This plans that move without carrying it out and returns the reason if it cannot go the
// full way, else an empty text. A null track gives an empty text too, so callers have to test the
// track themselves.
QString whyGapStays(TrackPtr const& track, TrackList const& tracks, long position, long length)
{
    if (!track)
        return QString();
    SlugList later;
    for (SlugPtr const& slug : track->getSlugs())
        if (long(slug->Start()) > position)
            later.append(slug);
    // The plan has to cover the track with the gap, even when the caller's list leaves it out.
    TrackList within = tracks;
    if (!within.contains(track))
        within.append(track);
    TIMELINE::GroupMove const plan = TIMELINE::planGroupMove(within, later, -length);
    // It is all or nothing: for a gap of 20 the plan must reach -20, and one that stops at -5
    // counts as refused.
    return plan.frames == -length ? QString() : QStringLiteral("The gap is not closed: %1.").arg(plan.held);
}

QUndoCommand* makeDeleteGapCommand(TrackPtr const& track, TrackList const& tracks, long position, long length,
                                   QString const& text, QUndoCommand* parent, QString* held)
{
    QString const why = whyGapStays(track, tracks, position, length);
    // Written on success too, so a text from an earlier call is cleared.
    if (held != nullptr)
        *held = why;
    // Callers must expect a null result. For a null track it comes with an empty text, otherwise
    // the text says what holds the gap open.
    if (!track || !why.isEmpty())
        return nullptr;
    return new DeleteGapCommand(track, position, length, text, parent);
}

QUndoCommand* makeSplitCommand(TrackPtr const& track, long frame, QString const& text, QUndoCommand* parent)
{
    return new SplitCommand(track, frame, text, parent);
}

QUndoCommand* makeSplitAllTracksCommand(TrackList const& tracks, long frame, QString const& text,
                                        QUndoCommand* parent)
{
    return new SplitAllTracksCommand(tracks, frame, text, parent);
}

QUndoCommand* makeAppendTrackCommand(SequencePtr const& sequence, TIMELINE::Track_Type const& type,
                                     QUndoCommand* parent)
{
    return new AppendTrackCommand(sequence, type, parent);
}

QUndoCommand* makeDeleteTrackCommand(SequencePtr const& sequence, TrackPtr const& track, QUndoCommand* parent)
{
    return new DeleteTrackCommand(sequence, track, parent);
}

QUndoCommand* makeGenericTrackCommand(TrackPtr const& track, UndoStatePtr const& redoState,
                                      UndoStatePtr const& undoState, QString const& text,
                                      QUndoCommand* parent)
{
    return new GenericTrackCommand(track, redoState, undoState, text, parent);
}

QUndoCommand* makeMoveTrackUpCommand(SequencePtr const& sequence, TrackPtr const& track, QUndoCommand* parent)
{
    return new MoveTrackCommand(sequence, track, true, parent);
}

QUndoCommand* makeMoveTrackDownCommand(SequencePtr const& sequence, TrackPtr const& track,
                                       QUndoCommand* parent)
{
    return new MoveTrackCommand(sequence, track, false, parent);
}

QUndoCommand* makeReloadVmkCommand(SlugPtr const& slug, QUndoCommand* parent)
{
    return new ReloadVmkCommand(slug, parent);
}

QUndoCommand* makeShiftCommand(TrackList const& tracks, SlugList const& slugs, long delta,
                               QUndoCommand* parent, QString* held)
{
    // The plan decides both which slugs move and how far. Unlike closing a gap, a shorter move is
    // accepted here.
    TIMELINE::GroupMove const plan = TIMELINE::planGroupMove(tracks, slugs, delta);
    // The caller's text is left alone when nothing is held, so it should be empty beforehand. With
    // a delta of -30 and a plan of -10 it reads "moves 10 of 30 frames", the sign being dropped.
    if (held != nullptr && !plan.held.isEmpty())
        *held = plan.frames == 0 ? QStringLiteral("The selection does not move: %1.").arg(plan.held)
                                 : QStringLiteral("The selection moves %1 of %2 frames: %3.")
                                       .arg(std::labs(plan.frames))
                                       .arg(std::labs(delta))
                                       .arg(plan.held);
    // A command comes back even when the plan allows 0 frames; it then shifts by nothing.
    return new ShiftCommand(plan.slugs, plan.frames, parent);
}

QUndoCommand* makeShiftAllTracksCommand(TrackList const& tracks, DropMap const& drop, QUndoCommand* parent)
{
    return new ShiftAllTracksCommand(tracks, drop, parent);
}

QString whyInsertStays(TrackList const& tracks, long from, long length, SlugList const& leaving)
{
    // Without a positive length nothing has to make room, so there is no reason to report.
    if (length <= 0)
        return QString();
    // What the shift of the insert moves, as ShiftAllTracksCommand does; a slug across the cut is split
    // there, and its part after the cut moves with its own group.
    SlugList moving;
    SlugList cut = leaving;
    for (TrackPtr const& track : tracks) {
        if (!track || track->isLocked())
            continue;
        for (SlugPtr const& slug : track->getSlugs()) {
            if (leaving.contains(slug))
                continue;
            // Start() is compared as unsigned, so a negative from would turn into a huge number
            // and no slug would count as moving; it is raised to 0 first. With from at 100, a slug
            // starting at 100 moves, one from 60 with an End() of 120 is cut, and one with an
            // End() of 100 is in neither list.
            if (slug->Start() >= static_cast<unsigned long>(std::max(from, 0L)))
                moving.append(slug);
            else if (long(slug->End()) > from)
                cut.append(slug);
        }
    }
    TIMELINE::GroupMove const plan = TIMELINE::planGroupMove(tracks, moving, length, false, cut, false);
    // An insert needs its full length, so a plan that falls even one frame short is reported as a
    // refusal.
    return plan.frames == length ? QString() : QStringLiteral("Nothing is inserted: %1.").arg(plan.held);
}

// The text is used as given, with no default for an empty one, and the command has no parent.
QUndoCommand* makeGroupSlugsCommand(SequencePtr const& sequence, SlugList const& slugs, QString const& text)
{
    return new GroupSlugsCommand(sequence, slugs, text);
}

QUndoCommand* makeUngroupSlugsCommand(SequencePtr const& sequence, SlugList const& slugs, QString const& text)
{
    return new UngroupSlugsCommand(sequence, slugs, text);
}

} // namespace TimelineCommands
