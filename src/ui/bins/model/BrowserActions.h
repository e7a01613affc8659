#pragma once

#include "look/PLXUndoCommand.h"
#include "ui/bins/model/CopyAudioMetadata.h"

#include <QList>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

// What the bins, the file browser, the timeline and the stills strip do to selected clips: reveal their
// files or sidecars, write their sidecars, and build the label, rating and audio-metadata commands. The
// builders only build; the caller executes the command.
namespace BrowserActions {

using ClipList = QList<boost::shared_ptr<TOVA::Clip>>;
using LazyClipList = QList<boost::shared_ptr<TOVA::LazyClip>>;

// Left then right eye of a 3D clip, the source raw clip of a still, else the clip's file; nothing loads.
void showInFolder(LazyClipList const& clips);
// The sidecar in the master folder, else the one beside the clip; a missing one is only logged.
void showVmkInFolder(LazyClipList const& clips);
// Writes each loaded clip's sidecar; the clips that fail are listed in one message box.
void saveVmk(LazyClipList const& clips);

UndoCommand::PLXUndoCommand* labelClipsCommand(ClipList const& clips, int label, QUndoCommand* parent);
UndoCommand::PLXUndoCommand* rateClipsCommand(ClipList const& clips, int rating, QUndoCommand* parent);
UndoCommand::PLXUndoCommand* copyAudioMetadataCommand(ClipList const& clips, int fields,
                                                      QUndoCommand* parent);

} // namespace BrowserActions

class LabelClipsCommand : public UndoCommand::PLXUndoCommand
{
public:
    LabelClipsCommand(BrowserActions::ClipList const& clips, int label, QUndoCommand* parent);
    void redo() override;
    void undo() override;

private:
    BrowserActions::ClipList m_clips;
    int m_label;
    QList<int> m_previous;
};

class RateClipsCommand : public UndoCommand::PLXUndoCommand
{
public:
    RateClipsCommand(BrowserActions::ClipList const& clips, int rating, QUndoCommand* parent);
    void redo() override;
    void undo() override;

private:
    BrowserActions::ClipList m_clips;
    int m_rating;
    QList<int> m_previous;
};

class CopyAudioMetadataCommand : public UndoCommand::PLXUndoCommand
{
public:
    CopyAudioMetadataCommand(BrowserActions::ClipList const& clips, int fields, QUndoCommand* parent);
    void redo() override;
    void undo() override;

private:
    BrowserActions::ClipList m_clips;
    int m_fields;
    QList<CopyAudioMetadata::Values> m_previous;
};
