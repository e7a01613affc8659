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

QUndoCommand* makeOverlayCommand(TrackPtr const& target, TrackList const& tracks, SlugList const& slugs,
                                 long position, QString const& text, QUndoCommand* parent);
QUndoCommand* makeOverlayDropClipsCommand(TrackList const& tracks, DropMap const& drop, QString const& text,
                                          QUndoCommand* parent);
QUndoCommand* makeDeleteCommand(TrackPtr const& track, SlugList const& slugs, QString const& text,
                                QUndoCommand* parent);
QUndoCommand* makeRippleDeleteCommand(TrackPtr const& track, SlugList const& slugs, long const& from,
                                      long const& length, QString const& text, QUndoCommand* parent);
QUndoCommand* makeDeleteGapCommand(TrackPtr const& track, long position, long length, QString const& text,
                                   QUndoCommand* parent);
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
QUndoCommand* makeShiftCommand(SlugList const& slugs, long delta, QUndoCommand* parent);
QUndoCommand* makeShiftAllTracksCommand(TrackList const& tracks, DropMap const& drop, QUndoCommand* parent);
// The group commands hold the sequence, so that its group manager lives as long as they do.
QUndoCommand* makeGroupSlugsCommand(SequencePtr const& sequence, SlugList const& slugs, QString const& text);
QUndoCommand* makeUngroupSlugsCommand(SequencePtr const& sequence, SlugList const& slugs,
                                      QString const& text);

} // namespace TimelineCommands
