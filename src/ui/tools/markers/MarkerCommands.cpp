/*
 * Splits marker editing into plain functions that change a clip and command objects whose redo and
 * undo call them. The commands hold clips and markers by shared pointer, so a step can be replayed
 * after a marker has left its list. What undo needs is captured at different moments:
 * ModifyCommand copies the old values when it is built, while the poster frame and reset commands
 * save the state at each redo. executeCommand then hands a finished command to the application.
 */
#include "ui/tools/markers/MarkerCommands.h"

#include "clip/Clip.h"
#include "clip/K7QMarker.h"
#include "core/Application.h"

namespace MarkerCommands {

void appendMarker(Clipptr_t const& clip, MarkerPtr const& marker)
{
    if (!clip || !marker)
        return;
    clip->addMarker(marker);
    // Announced after the change, so a listener that reads the list back finds the marker in it.
    clip->markersChanged();
}

void removeMarker(Clipptr_t const& clip, MarkerPtr const& marker)
{
    if (!clip || !marker)
        return;
    clip->removeMarker(marker);
    clip->markersChanged();
}

void modifyMarker(Clipptr_t const& clip, MarkerPtr const& marker, MarkerPtr const& values)
{
    // Without a marker or values nothing is copied, yet the clip still announces a change.
    if (marker && values) {
        marker->setFrameNumber(values->getFrameNumber());
        marker->setName(values->getName());
        marker->setComment(values->getComment());
        marker->setRating(values->getRating());
        marker->setTypes(values->getTypes());
    }
    if (clip)
        clip->markersChanged();
}

void resetK7QMarkers(Clipptr_t const& clip)
{
    if (!clip)
        return;
    // The list has to be taken before removeAllMarkers empties the clip, since the clip's own
    // markers are put back from it.
    QList<MarkerPtr> const previous = clip->getMarkers();
    clip->removeAllMarkers();
    clip->addK7qMarkersToMarkerList();
    // Old still markers are skipped because the call above has just added fresh ones; keeping them
    // would list stills twice. A list of still S and own markers A and B ends as the fresh stills,
    // then A, then B.
    for (MarkerPtr const& marker : previous)
        if (marker && !marker->containsType(MarkerK7qStill))
            clip->addMarker(marker);
    clip->markersChanged();
}

void replaceMarkers(Clipptr_t const& clip, QList<MarkerPtr> const& markers)
{
    if (!clip)
        return;
    clip->removeAllMarkers();
    for (MarkerPtr const& marker : markers)
        clip->addMarker(marker);
    clip->markersChanged();
}

ClipMarkerCommand::ClipMarkerCommand(QString const& text, Clipptr_t clip, MarkerPtr marker,
                                     QUndoCommand* parent)
    : PLXUndoCommand(text, parent), m_clip(std::move(clip)), m_marker(std::move(marker))
{
}

AppendToClipCommand::AppendToClipCommand(Clipptr_t clip, MarkerPtr marker, QUndoCommand* parent)
    : ClipMarkerCommand(QStringLiteral("Add Marker"), std::move(clip), std::move(marker), parent)
{
}

RemoveFromClipCommand::RemoveFromClipCommand(Clipptr_t clip, MarkerPtr marker, QUndoCommand* parent)
    : ClipMarkerCommand(QStringLiteral("Remove Marker"), std::move(clip), std::move(marker), parent)
{
}

// The old values are a copy, because redo writes into the marker itself. They are taken from
// m_marker, as the parameter has already been moved from; this relies on m_marker being declared
// before m_oldValues. Build the command before touching the marker, or undo restores the touched
// values.
ModifyCommand::ModifyCommand(MarkerPtr marker, MarkerPtr newValues, Clipptr_t clip, QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Modify Marker"), parent), m_marker(std::move(marker)),
      m_oldValues(m_marker ? m_marker->copy() : MarkerPtr()), m_newValues(std::move(newValues)),
      m_clip(std::move(clip))
{
}

SetPosterFrameCommand::SetPosterFrameCommand(Clipptr_t clip, long frame, QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Set Poster Frame to %1").arg(frame), parent), m_clip(std::move(clip)),
      m_frame(frame)
{
}

void SetPosterFrameCommand::redo()
{
    if (!m_clip)
        return;
    // Read at each redo rather than at construction, so undo returns to the frame in force just
    // before this step ran. With the poster at 10 and a command for 25, redo saves 10 and sets 25,
    // and undo sets 10.
    m_previous = m_clip->getPosterFrame();
    m_clip->setPosterFrame(m_frame);
}

void SetPosterFrameCommand::undo()
{
    if (m_clip)
        m_clip->setPosterFrame(m_previous);
}

ResetK7QMarkersCommand::ResetK7QMarkersCommand(Clipptr_t clip, QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Reset K7Q Markers"), parent), m_clip(std::move(clip))
{
}

void ResetK7QMarkersCommand::redo()
{
    // Saved before the reset rebuilds the list; undo puts back exactly this list, old still
    // markers included.
    if (m_clip)
        m_saved = m_clip->getMarkers();
    resetK7QMarkers(m_clip);
}

AppendToClipCommand* makeAppendCommand(MarkerListModel*, Clipptr_t const& clip, MarkerPtr const& marker,
                                       QUndoCommand* parent)
{
    return new AppendToClipCommand(clip, marker, parent);
}

RemoveFromClipCommand* makeRemoveCommand(MarkerListModel*, Clipptr_t const& clip, MarkerPtr const& marker,
                                         QUndoCommand* parent)
{
    return new RemoveFromClipCommand(clip, marker, parent);
}

ModifyCommand* makeModifyCommand(MarkerListModel*, MarkerPtr const& marker, MarkerPtr const& newValues,
                                 Clipptr_t const& clip, QUndoCommand* parent)
{
    return new ModifyCommand(marker, newValues, clip, parent);
}

SetPosterFrameCommand* makeSetPosterFrameCommand(Clipptr_t const& clip, long frame, QUndoCommand* parent)
{
    return new SetPosterFrameCommand(clip, frame, parent);
}

ResetK7QMarkersCommand* makeResetK7QMarkersCommand(MarkerListModel*, Clipptr_t const& clip,
                                                   QUndoCommand* parent)
{
    return new ResetK7QMarkersCommand(clip, parent);
}

// Callers must not use the pointer afterwards, since without an application the command is already
// deleted.
void executeCommand(QUndoCommand* command)
{
    if (Application* app = Application::get())
        app->executeCommand(command);
    else
        delete command;
}

} // namespace MarkerCommands
