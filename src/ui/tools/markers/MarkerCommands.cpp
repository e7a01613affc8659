#include "ui/tools/markers/MarkerCommands.h"

#include "clip/Clip.h"
#include "clip/K7QMarker.h"
#include "core/Application.h"
#include "ui/tools/markers/MarkerListModel.h"

namespace MarkerCommands {

namespace {

void announce(Clipptr_t const& clip)
{
    if (clip)
        clip->markersChanged();
}

} // namespace

ClipMarkerCommand::ClipMarkerCommand(QString const& text, MarkerListModel* model, Clipptr_t clip, MarkerPtr marker,
                                     QUndoCommand* parent)
    : PLXUndoCommand(text, parent), m_model(model), m_clip(std::move(clip)), m_marker(std::move(marker))
{
}

void ClipMarkerCommand::append()
{
    if (m_model)
        m_model->internalAddMarker(m_clip, m_marker);
    announce(m_clip);
}

void ClipMarkerCommand::remove()
{
    if (m_model)
        m_model->internalRemoveMarker(m_marker);
    announce(m_clip);
}

AppendToClipCommand::AppendToClipCommand(MarkerListModel* model, Clipptr_t clip, MarkerPtr marker,
                                         QUndoCommand* parent)
    : ClipMarkerCommand(QStringLiteral("Add Marker"), model, std::move(clip), std::move(marker), parent)
{
}

RemoveFromClipCommand::RemoveFromClipCommand(MarkerListModel* model, Clipptr_t clip, MarkerPtr marker,
                                             QUndoCommand* parent)
    : ClipMarkerCommand(QStringLiteral("Remove Marker"), model, std::move(clip), std::move(marker), parent)
{
}

ModifyCommand::ModifyCommand(MarkerListModel* model, MarkerPtr marker, MarkerPtr newValues, Clipptr_t clip,
                             QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Modify Marker"), parent), m_model(model), m_marker(std::move(marker)),
      m_oldValues(m_marker ? m_marker->copy() : MarkerPtr()), m_newValues(std::move(newValues)),
      m_clip(std::move(clip))
{
}

void ModifyCommand::apply(MarkerPtr const& values)
{
    if (m_marker && values) {
        m_marker->setFrameNumber(values->getFrameNumber());
        m_marker->setName(values->getName());
        m_marker->setComment(values->getComment());
        m_marker->setRating(values->getRating());
        m_marker->setTypes(values->getTypes());
        if (m_model)
            m_model->internalNotifyChanged(m_model->indexOfMarker(m_marker));
    }
    announce(m_clip);
}

void ModifyCommand::redo()
{
    apply(m_newValues);
}

void ModifyCommand::undo()
{
    apply(m_oldValues);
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
    m_previous = m_clip->getPosterFrame();
    m_clip->setPosterFrame(m_frame);
}

void SetPosterFrameCommand::undo()
{
    if (m_clip)
        m_clip->setPosterFrame(m_previous);
}

ResetK7QMarkersCommand::ResetK7QMarkersCommand(MarkerListModel* model, Clipptr_t clip, QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Reset K7Q Markers"), parent), m_model(model), m_clip(std::move(clip))
{
}

void ResetK7QMarkersCommand::redo()
{
    if (m_clip)
        m_saved = m_clip->getMarkers();
    if (m_model)
        m_model->internalResetK7QMarkers(m_clip);
    announce(m_clip);
}

void ResetK7QMarkersCommand::undo()
{
    if (m_model) {
        m_model->internalRemoveAllMarkers(m_clip);
        for (MarkerPtr const& marker : m_saved)
            m_model->internalAddMarker(m_clip, marker);
    }
    announce(m_clip);
}

AppendToClipCommand* makeAppendCommand(MarkerListModel* model, Clipptr_t const& clip, MarkerPtr const& marker,
                                       QUndoCommand* parent)
{
    return new AppendToClipCommand(model, clip, marker, parent);
}

RemoveFromClipCommand* makeRemoveCommand(MarkerListModel* model, Clipptr_t const& clip, MarkerPtr const& marker,
                                         QUndoCommand* parent)
{
    return new RemoveFromClipCommand(model, clip, marker, parent);
}

ModifyCommand* makeModifyCommand(MarkerListModel* model, MarkerPtr const& marker, MarkerPtr const& newValues,
                                 Clipptr_t const& clip, QUndoCommand* parent)
{
    return new ModifyCommand(model, marker, newValues, clip, parent);
}

SetPosterFrameCommand* makeSetPosterFrameCommand(Clipptr_t const& clip, long frame, QUndoCommand* parent)
{
    return new SetPosterFrameCommand(clip, frame, parent);
}

ResetK7QMarkersCommand* makeResetK7QMarkersCommand(MarkerListModel* model, Clipptr_t const& clip,
                                                   QUndoCommand* parent)
{
    return new ResetK7QMarkersCommand(model, clip, parent);
}

void executeCommand(QUndoCommand* command)
{
    if (Application* app = Application::get())
        app->executeCommand(command);
    else
        delete command;
}

} // namespace MarkerCommands
