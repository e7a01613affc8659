#pragma once

#include "look/PLXUndoCommand.h"
#include "ui/tools/framing/FramingTypes.h"

#include <QList>

#include <boost/shared_ptr.hpp>

class K7QMarker;
class MarkerListModel;

// Undoable edits of the marker lists and the poster frame of clips. Every factory returns a new command
// that its caller owns until executeCommand takes it. A command changes the clip it was made for and
// announces it with the clip's markersChanged, whatever the marker views show then; a model that lists the
// clip follows that signal. The model given to a factory is not kept: a step outlives the panel it came from.
namespace MarkerCommands {

using MarkerPtr = boost::shared_ptr<K7QMarker>;

// The edits themselves, each announced on the clip; the commands' steps and nothing else call them.
void appendMarker(Clipptr_t const& clip, MarkerPtr const& marker);
void removeMarker(Clipptr_t const& clip, MarkerPtr const& marker);
// The values of `values` on `marker`, which keeps its thumbnail switch and identifier.
void modifyMarker(Clipptr_t const& clip, MarkerPtr const& marker, MarkerPtr const& values);
// The clip's still markers read afresh from its raw file, followed by its own markers in their order.
void resetK7QMarkers(Clipptr_t const& clip);
// The clip's markers replaced by `markers`, in that order.
void replaceMarkers(Clipptr_t const& clip, QList<MarkerPtr> const& markers);

// What the append and remove commands share: one marker of one clip, moved in or out.
class ClipMarkerCommand : public UndoCommand::PLXUndoCommand
{
public:
    ClipMarkerCommand(QString const& text, Clipptr_t clip, MarkerPtr marker, QUndoCommand* parent);
    Clipptr_t clip() const override { return m_clip; }

protected:
    void append() { appendMarker(m_clip, m_marker); }
    void remove() { removeMarker(m_clip, m_marker); }

private:
    Clipptr_t m_clip;
    MarkerPtr m_marker;
};

class AppendToClipCommand : public ClipMarkerCommand
{
public:
    AppendToClipCommand(Clipptr_t clip, MarkerPtr marker, QUndoCommand* parent);
    void redo() override { append(); }
    void undo() override { remove(); }
};

// Undo appends the marker at the end of its clip's list.
class RemoveFromClipCommand : public ClipMarkerCommand
{
public:
    RemoveFromClipCommand(Clipptr_t clip, MarkerPtr marker, QUndoCommand* parent);
    void redo() override { remove(); }
    void undo() override { append(); }
};

// Keeps the thumbnail switch and the identifier of the marker.
class ModifyCommand : public UndoCommand::PLXUndoCommand
{
public:
    ModifyCommand(MarkerPtr marker, MarkerPtr newValues, Clipptr_t clip, QUndoCommand* parent);
    void redo() override { modifyMarker(m_clip, m_marker, m_newValues); }
    void undo() override { modifyMarker(m_clip, m_marker, m_oldValues); }
    Clipptr_t clip() const override { return m_clip; }

private:
    MarkerPtr m_marker;
    MarkerPtr m_oldValues;
    MarkerPtr m_newValues;
    Clipptr_t m_clip;
};

class SetPosterFrameCommand : public UndoCommand::PLXUndoCommand
{
public:
    SetPosterFrameCommand(Clipptr_t clip, long frame, QUndoCommand* parent);
    void redo() override;
    void undo() override;
    Clipptr_t clip() const override { return m_clip; }

private:
    Clipptr_t m_clip;
    long m_frame;
    long m_previous = 0;
};

// The clip's still markers read afresh from its raw file, followed by its own markers.
class ResetK7QMarkersCommand : public UndoCommand::PLXUndoCommand
{
public:
    ResetK7QMarkersCommand(Clipptr_t clip, QUndoCommand* parent);
    void redo() override;
    void undo() override { replaceMarkers(m_clip, m_saved); }
    Clipptr_t clip() const override { return m_clip; }

private:
    Clipptr_t m_clip;
    QList<MarkerPtr> m_saved;
};

AppendToClipCommand* makeAppendCommand(MarkerListModel* model, Clipptr_t const& clip, MarkerPtr const& marker,
                                       QUndoCommand* parent = nullptr);
RemoveFromClipCommand* makeRemoveCommand(MarkerListModel* model, Clipptr_t const& clip, MarkerPtr const& marker,
                                         QUndoCommand* parent = nullptr);
ModifyCommand* makeModifyCommand(MarkerListModel* model, MarkerPtr const& marker, MarkerPtr const& newValues,
                                 Clipptr_t const& clip, QUndoCommand* parent = nullptr);
SetPosterFrameCommand* makeSetPosterFrameCommand(Clipptr_t const& clip, long frame,
                                                 QUndoCommand* parent = nullptr);
ResetK7QMarkersCommand* makeResetK7QMarkersCommand(MarkerListModel* model, Clipptr_t const& clip,
                                                   QUndoCommand* parent = nullptr);

// Runs and pushes the command on the active undo stack; without an application it is dropped.
void executeCommand(QUndoCommand* command);

} // namespace MarkerCommands
