#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <boost/shared_ptr.hpp>

class QUndoCommand;

namespace TIMELINE {
class Slug;
class TimeLine_Core;
class Track;
class TrackUndoState;
enum Track_Type : int;
} // namespace TIMELINE

// The undo commands through which the timeline window edits a sequence. Each factory returns a new command
// the caller owns until it is pushed or given a parent. None merges with another.
namespace TimelineCommands {

using TrackPtr = boost::shared_ptr<TIMELINE::Track>;
using SlugPtr = boost::shared_ptr<TIMELINE::Slug>;
using SequencePtr = boost::shared_ptr<TIMELINE::TimeLine_Core>;
using UndoStatePtr = boost::shared_ptr<TIMELINE::TrackUndoState>;
using TrackList = QList<TrackPtr>;
using SlugList = QList<SlugPtr>;
using DropMap = QMap<TrackPtr, SlugList>;

// Hands the command to the application's undo stack; without an application it is logged and dropped.
bool executeCommand(QUndoCommand* command);
// Tells the user, as a warning of the status panel, why an edit did less than asked or nothing.
void tellHeld(QString const& text);

QUndoCommand* makeOverlayCommand(TrackPtr const& target, TrackList const& tracks, SlugList const& slugs,
                                 long position, QString const& text, QUndoCommand* parent);
QUndoCommand* makeOverlayDropClipsCommand(TrackList const& tracks, DropMap const& drop, QString const& text,
                                          QUndoCommand* parent);
QUndoCommand* makeDeleteCommand(TrackPtr const& track, SlugList const& slugs, QString const& text,
                                QUndoCommand* parent);
QUndoCommand* makeRippleDeleteCommand(TrackPtr const& track, SlugList const& slugs, long const& from,
                                      long const& length, QString const& text, QUndoCommand* parent);
// A gap closed on `track`: its later slugs move left by the length, each with its group (`tracks` are the
// sequence's, where the members lie). Null, and `held` tells the user why, when a member cannot go so far.
QUndoCommand* makeDeleteGapCommand(TrackPtr const& track, TrackList const& tracks, long position, long length,
                                   QString const& text, QUndoCommand* parent, QString* held = nullptr);
// What the user is told when that gap cannot close; empty when it can.
QString whyGapStays(TrackPtr const& track, TrackList const& tracks, long position, long length);
QUndoCommand* makeSplitCommand(TrackPtr const& track, long frame, QString const& text, QUndoCommand* parent);
QUndoCommand* makeSplitAllTracksCommand(TrackList const& tracks, long frame, QString const& text,
                                        QUndoCommand* parent);
QUndoCommand* makeAppendTrackCommand(SequencePtr const& sequence, TIMELINE::Track_Type const& type,
                                     QUndoCommand* parent);
QUndoCommand* makeDeleteTrackCommand(SequencePtr const& sequence, TrackPtr const& track,
                                     QUndoCommand* parent);
QUndoCommand* makeGenericTrackCommand(TrackPtr const& track, UndoStatePtr const& redoState,
                                      UndoStatePtr const& undoState, QString const& text,
                                      QUndoCommand* parent);
QUndoCommand* makeMoveTrackUpCommand(SequencePtr const& sequence, TrackPtr const& track,
                                     QUndoCommand* parent);
QUndoCommand* makeMoveTrackDownCommand(SequencePtr const& sequence, TrackPtr const& track,
                                       QUndoCommand* parent);
QUndoCommand* makeReloadVmkCommand(SlugPtr const& slug, QUndoCommand* parent);
// The slugs and every member of their groups moved by `delta`, or as far toward it as all of them can go on
// `tracks`; `held` tells the user why they go less far.
QUndoCommand* makeShiftCommand(TrackList const& tracks, SlugList const& slugs, long delta,
                               QUndoCommand* parent, QString* held = nullptr);
QUndoCommand* makeShiftAllTracksCommand(TrackList const& tracks, DropMap const& drop, QUndoCommand* parent);
// What the user is told when an insert of `length` frames at `from` cannot shift what follows: a member of a
// group it moves on a locked track, or one it leaves before the cut; empty when it can. `leaving` are the
// slugs the insert takes up and lays again (those of a drag).
QString whyInsertStays(TrackList const& tracks, long from, long length, SlugList const& leaving = {});
// The group commands hold the sequence, so that its group manager lives as long as they do.
QUndoCommand* makeGroupSlugsCommand(SequencePtr const& sequence, SlugList const& slugs, QString const& text);
QUndoCommand* makeUngroupSlugsCommand(SequencePtr const& sequence, SlugList const& slugs,
                                      QString const& text);

} // namespace TimelineCommands
