/*
 * Carries out browser actions on a list of clips: showing files in the system's file manager,
 * saving VMK files, and changing labels, ratings or audio metadata. The first two kinds act at
 * once and cannot be undone here. The metadata changes are built as commands that touch no clip
 * until redo runs; redo notes the former values in list order and undo writes them back by the
 * same positions.
 */
#include "ui/bins/model/BrowserActions.h"

#include "clip/Clip.h"
#include "clip/ClipLabel.h"
#include "clip/ClipPath.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "core/ShowInFolder.h"
#include "ui/bins/model/BinTreeModelCommands.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/model/LazyClipGuiLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// On Windows this turns C:/a/b.mov into C:\a\b.mov; on other platforms the path stays as it is.
void reveal(QString const& path)
{
    ShowInFolder::showInFolder(QDir::toNativeSeparators(path));
}

} // namespace

namespace BrowserActions {

void showInFolder(LazyClipList const& clips)
{
    for (boost::shared_ptr<TOVA::LazyClip> const& lazy : clips) {
        if (!lazy)
            continue;
        QString const path = lazy->getPath();
        // A 3D clip's path stands for two files, so both are shown. If parsing yields fewer than
        // two parts, nothing is shown for that clip.
        if (lazy->is3dClip()) {
            QStringList const eyes = TOVA::ClipPath::parse3dPath(path);
            if (eyes.size() >= 2) {
                reveal(eyes.at(0));
                reveal(eyes.at(1));
            }
        } else if (lazy->isStillClip()) {
            // A still is shown by the path derived from its own, not by the clip path itself.
            reveal(TOVA::ClipPath::getStillPathK7qPath(path));
        } else {
            reveal(path);
        }
    }
}

void showVmkInFolder(LazyClipList const& clips)
{
    // The clips are loaded first because the VMK paths are asked of the full clip, not of the lazy
    // one.
    for (boost::shared_ptr<TOVA::Clip> const& clip : LazyClipGuiLoader::loadClips(clips)) {
        // The file the clip reads its look from: its own, or one it still takes under an older name.
        QString path;
        // The first existing candidate wins, so the order of getVmkPaths sets the preference: if
        // the second and third exist, the second is taken. Once a path is found, the disk is not
        // asked again.
        for (QString const& candidate : clip->getVmkPaths())
            if (path.isEmpty() && QFileInfo::exists(candidate))
                path = candidate;
        if (!path.isEmpty()) {
            reveal(path);
        } else {
            // The path goes in as an argument, so a percent sign in it is written as it stands.
            Logger::Instance().log(2, "VMK for clip \"%s\" doesn't exist.",
                                   clip->path().toUtf8().constData());
        }
    }
}

void saveVmk(LazyClipList const& clips)
{
    QStringList errors;
    for (boost::shared_ptr<TOVA::Clip> const& clip : LazyClipGuiLoader::loadClips(clips)) {
        // A failure does not stop the loop. The remaining clips are still saved, and the failures
        // are gathered into one message box instead of one per clip.
        if (!clip->saveToVmk())
            errors << clip->name() + QStringLiteral(": ") + clip->getVmkErrorMessage();
    }
    if (!errors.isEmpty())
        TovaWidgetFactory::showMessageBox(QStringLiteral("Unable to save an VMK for the following clips:\n%1")
                                              .arg(errors.join(QLatin1Char('\n'))),
                                          QStringLiteral("Save to VMK Error"), nullptr);
}

// The caller receives a new command that has not run; it takes effect when pushed on an undo stack
// or run through its parent.
UndoCommand::PLXUndoCommand* labelClipsCommand(ClipList const& clips, int label, QUndoCommand* parent)
{
    return new LabelClipsCommand(clips, label, parent);
}

UndoCommand::PLXUndoCommand* rateClipsCommand(ClipList const& clips, int rating, QUndoCommand* parent)
{
    return new RateClipsCommand(clips, rating, parent);
}

UndoCommand::PLXUndoCommand* copyAudioMetadataCommand(ClipList const& clips, int fields, QUndoCommand* parent)
{
    return new CopyAudioMetadataCommand(clips, fields, parent);
}

} // namespace BrowserActions

LabelClipsCommand::LabelClipsCommand(BrowserActions::ClipList const& clips, int label, QUndoCommand* parent)
    : PLXUndoCommand(BinTreeModelCommands::countText("Label", int(clips.size())) + QLatin1Char(' ') +
                         ClipLabel::toString(ClipLabel::LabelType(label)),
                     parent),
      m_clips(clips), m_label(label)
{
}

void LabelClipsCommand::redo()
{
    // Redo can run again after an undo. Without clearing, two clips would leave four entries after
    // the second run, and undo would read the two from the first.
    m_previous.clear();
    for (boost::shared_ptr<TOVA::Clip> const& clip : m_clips) {
        boost::shared_ptr<ClipLabel> const label = clip ? clip->getLabel() : nullptr;
        // A value is noted even for a null clip or one without a label, which keeps both lists in
        // step: for A, null, B the label of B is at position 2 in each.
        m_previous << (label ? int(label->getType()) : int(ClipLabel::None));
        if (label)
            label->setType(ClipLabel::LabelType(m_label));
    }
    PLXUndoCommand::redo();
}

void LabelClipsCommand::undo()
{
    // The second bound makes undo do nothing if redo has not yet filled m_previous.
    for (int i = 0; i < m_clips.size() && i < m_previous.size(); ++i) {
        boost::shared_ptr<ClipLabel> const label = m_clips.at(i) ? m_clips.at(i)->getLabel() : nullptr;
        if (label)
            label->setType(ClipLabel::LabelType(m_previous.at(i)));
    }
    PLXUndoCommand::undo();
}

RateClipsCommand::RateClipsCommand(BrowserActions::ClipList const& clips, int rating, QUndoCommand* parent)
    : PLXUndoCommand(BinTreeModelCommands::countText("Rate", int(clips.size())) +
                         QStringLiteral(" %1 stars").arg(rating),
                     parent),
      m_clips(clips), m_rating(rating)
{
}

void RateClipsCommand::redo()
{
    m_previous.clear();
    for (boost::shared_ptr<TOVA::Clip> const& clip : m_clips) {
        // The 0 noted for a null clip only holds its place; undo skips that position.
        m_previous << (clip ? clip->getRating() : 0);
        if (clip)
            clip->setRating(m_rating);
    }
    PLXUndoCommand::redo();
}

void RateClipsCommand::undo()
{
    for (int i = 0; i < m_clips.size() && i < m_previous.size(); ++i) {
        if (m_clips.at(i))
            m_clips.at(i)->setRating(m_previous.at(i));
    }
    PLXUndoCommand::undo();
}

CopyAudioMetadataCommand::CopyAudioMetadataCommand(BrowserActions::ClipList const& clips, int fields,
                                                   QUndoCommand* parent)
    : PLXUndoCommand(BinTreeModelCommands::countText("Copy Audio Metadata to", int(clips.size())), parent),
      m_clips(clips), m_fields(fields)
{
}

void CopyAudioMetadataCommand::redo()
{
    m_previous.clear();
    for (boost::shared_ptr<TOVA::Clip> const& clip : m_clips) {
        // The clip's present values must be noted before toClip overwrites them. The same fields
        // go into both reads, so undo writes back the selection that redo replaced.
        m_previous << CopyAudioMetadata::fromClip(clip, m_fields);
        CopyAudioMetadata::toClip(clip, CopyAudioMetadata::fromAudio(clip, m_fields));
    }
    PLXUndoCommand::redo();
}

void CopyAudioMetadataCommand::undo()
{
    for (int i = 0; i < m_clips.size() && i < m_previous.size(); ++i)
        CopyAudioMetadata::toClip(m_clips.at(i), m_previous.at(i));
    PLXUndoCommand::undo();
}
