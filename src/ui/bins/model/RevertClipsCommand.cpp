#include "ui/bins/model/RevertClipsCommand.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/Clip.h"
#include "clip/kinds/LazyClip.h"

namespace {

// The next access loads the clip from these bytes, or from its sidecar file when they are empty.
void reloadFrom(TOVA::LazyClip& lazy, QByteArray const& bytes)
{
    lazy.setVmkFile(bytes);
    lazy.releaseClip();
    lazy.pathChanged();
}

} // namespace

RevertClipsCommand::RevertClipsCommand(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips, QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Reload VMK of %1 clip%2")
                         .arg(clips.size())
                         .arg(clips.size() == 1 ? QString() : QStringLiteral("s")),
                     parent),
      m_clips(clips)
{
}

void RevertClipsCommand::redo()
{
    m_saved.clear();
    for (boost::shared_ptr<TOVA::LazyClip> const& lazy : m_clips) {
        if (!lazy) {
            m_saved << QByteArray();
            continue;
        }
        QByteArray bytes = lazy->getVmkFile();
        if (lazy->isClipLoaded())
            if (boost::shared_ptr<TOVA::Clip> const clip = lazy->getClip()) {
                QByteArray current;
                // A clip that fails to write keeps the bytes it held rather than losing its state.
                if (clip->saveToVmk(current))
                    bytes = current;
            }
        m_saved << bytes;
        reloadFrom(*lazy, QByteArray());
    }
}

void RevertClipsCommand::undo()
{
    AutoSaveVmkManager* const autoSave = AutoSaveVmkManager::Instance();
    for (int i = 0; i < m_clips.size() && i < m_saved.size(); ++i) {
        if (!m_clips[i])
            continue;
        reloadFrom(*m_clips[i], m_saved[i]);
        // Reading held state back is quiet; this is the user's undo, which the sidecar follows.
        if (!autoSave || m_saved[i].isEmpty())
            continue;
        boost::shared_ptr<TOVA::Clip> const clip = m_clips[i]->getClip();
        if (clip && clip->isAutoSaveEnabled())
            autoSave->queueSave(clip);
    }
}
