/*
 * Adds, removes, activates and renames a clip's looks as undo commands. A command keeps the clip
 * and the look themselves, so redo and undo act on the same objects whichever clip the panel shows
 * by then. Whether to go through the table model is decided anew by onModelPath as a step runs,
 * not when the command is made. The add and set commands note the active look at redo and return
 * to it at undo.
 */
#include "ui/tools/look/LookManagerCommands.h"

#include "clip/Clip.h"
#include "grading/ColorCorrection.h"
#include "ui/tools/look/LookManagerTableModel.h"

#include <algorithm>

namespace LookManagerCommands {

int getListItemsColorVersion(ClipLookSettingsPtr const& look, int fallback)
{
    return ColorCorrection::getLookSettingsColorVersion(look, fallback);
}

QString colorVersionName(int version)
{
    return version > 2 ? QStringLiteral("QLM2") : QStringLiteral("Legacy");
}

namespace {

// The clip's own version is the fallback, so a look without a version of its own matches. For a
// clip at 3, a look at 2 gives 2 == 3 and is refused, while one without a version gives 3 == 3.
// The clip must not be null.
bool compatible(Clipptr_t const& clip, ClipLookSettingsPtr const& look)
{
    int const version = clip->getColorVersion();
    return getListItemsColorVersion(look, version) == version;
}

} // namespace

LookManagerCommand::LookManagerCommand(QString const& text, LookManagerTableModel* model, Clipptr_t const& clip,
                                       QUndoCommand* parent)
    : PLXUndoCommand(text, parent), m_model(model), m_clip(clip)
{
}

// The guarded pointer turns null once the model is destroyed, and later steps then work on the
// clip directly. A model that has moved on to another clip is passed over too, as its rows
// describe a different list.
bool LookManagerCommand::onModelPath() const
{
    return m_model && m_model->getClip() == m_clip;
}

void LookManagerCommand::activateIfCompatible(ClipLookSettingsPtr const& look, bool announceDirectly)
{
    if (!look || !compatible(m_clip, look))
        return;
    // The active look is set before the signals go out, so a listener that reads it from the clip
    // finds the new one.
    m_clip->setActiveLook(look);
    if (onModelPath()) {
        m_model->internalRequestSetLook(look);
        m_model->internalRequestUpdateClients();
    } else if (announceDirectly) {
        m_clip->currentLookChanged();
    }
}

void LookManagerCommand::addToClip(ClipLookSettingsPtr const& look)
{
    if (onModelPath())
        m_model->internalAddLook(look);
    else
        m_clip->addLook(look);
}

void LookManagerCommand::removeFromClip(ClipLookSettingsPtr const& look)
{
    if (onModelPath())
        m_model->internalRemoveLook(look);
    else
        m_clip->removeLook(look);
}

AddNewLookCommand::AddNewLookCommand(LookManagerTableModel* model, Clipptr_t const& clip, QUndoCommand* parent)
    : LookManagerCommand(QStringLiteral("Add Look"), model, clip, parent)
{
}

void AddNewLookCommand::redo()
{
    PLXUndoCommand::redo();
    if (!m_clip)
        return;
    // Read before the new look is activated, since undo returns to it; a null one is ignored by
    // activateIfCompatible.
    m_previous = m_clip->getLookSettings();
    // The look is created on the first redo only. Later redos put the same object back, so a
    // rename further up the history still acts on the look that is in the list.
    if (!m_newLook)
        m_newLook = onModelPath() ? m_model->internalAddNewLook() : m_clip->addNewLook(true);
    else
        addToClip(m_newLook);
    activateIfCompatible(m_newLook);
}

void AddNewLookCommand::undo()
{
    PLXUndoCommand::undo();
    if (!m_clip || !m_newLook)
        return;
    removeFromClip(m_newLook);
    activateIfCompatible(m_previous);
}

AddLookCommand::AddLookCommand(LookManagerTableModel* model, Clipptr_t const& clip, ClipLookSettingsPtr const& look,
                               QUndoCommand* parent)
    : LookManagerCommand(QStringLiteral("Add Look"), model, clip, parent), m_look(look)
{
}

void AddLookCommand::redo()
{
    PLXUndoCommand::redo();
    if (!m_clip || !m_look)
        return;
    m_previous = m_clip->getLookSettings();
    addToClip(m_look);
    activateIfCompatible(m_look);
}

void AddLookCommand::undo()
{
    PLXUndoCommand::undo();
    if (!m_clip || !m_look)
        return;
    removeFromClip(m_look);
    activateIfCompatible(m_previous);
}

RemoveLookCommand::RemoveLookCommand(LookManagerTableModel* model, Clipptr_t const& clip,
                                     ClipLookSettingsPtr const& look, QUndoCommand* parent)
    : LookManagerCommand(QStringLiteral("Remove Look"), model, clip, parent), m_look(look)
{
}

void RemoveLookCommand::redo()
{
    PLXUndoCommand::redo();
    if (!m_clip || !m_look)
        return;
    if (onModelPath()) {
        activateIfCompatible(m_model->internalRemoveLook(m_look));
        return;
    }
    // The position must be taken before the removal, after which the look can no longer be found.
    int const position = m_clip->getLooks().indexOf(m_look);
    m_clip->removeLook(m_look);
    if (position < 0)
        return;
    // The nearest compatible look towards the front takes over; none found leaves the active look alone.
    QList<ClipLookSettingsPtr> const looks = m_clip->getLooks();
    // With A, B, C, D and C removed, position is 2 and the search tries D, which moved up, then B,
    // then A. With D removed, position 3 is cut to 2 and it starts at C. An emptied list starts at
    // -1, so the loop does not run.
    for (int row = std::min(position, int(looks.size()) - 1); row >= 0; --row) {
        if (looks.at(row) && compatible(m_clip, looks.at(row))) {
            m_clip->setActiveLook(looks.at(row));
            return;
        }
    }
}

void RemoveLookCommand::undo()
{
    PLXUndoCommand::undo();
    if (!m_clip || !m_look)
        return;
    addToClip(m_look);
    activateIfCompatible(m_look);
}

SetLookCommand::SetLookCommand(LookManagerTableModel* model, Clipptr_t const& clip, ClipLookSettingsPtr const& look,
                               QUndoCommand* parent)
    : LookManagerCommand(QStringLiteral("Set Look"), model, clip, parent), m_look(look)
{
}

void SetLookCommand::redo()
{
    PLXUndoCommand::redo();
    if (!m_clip || !m_look)
        return;
    m_previous = m_clip->getLookSettings();
    activateIfCompatible(m_look, true);
}

void SetLookCommand::undo()
{
    PLXUndoCommand::undo();
    if (!m_clip || !m_look)
        return;
    activateIfCompatible(m_previous, true);
}

RenameLookCommand::RenameLookCommand(LookManagerTableModel* model, Clipptr_t const& clip,
                                     ClipLookSettingsPtr const& look, QString const& newName, QUndoCommand* parent)
    : LookManagerCommand(QStringLiteral("Rename Look"), model, clip, parent), m_look(look), m_newName(newName)
{
}

void RenameLookCommand::rename(QString const& name)
{
    m_look->Name().set(name);
    if (onModelPath())
        m_model->internalNotifyRenamed(m_look);
}

void RenameLookCommand::redo()
{
    PLXUndoCommand::redo();
    if (!m_look)
        return;
    // This is the stored name, not the displayed one. For an unnamed look it is empty, so undo
    // leaves the look unnamed again and the model derives a name for display as before.
    m_oldName = m_look->Name().get();
    rename(m_newName);
}

void RenameLookCommand::undo()
{
    PLXUndoCommand::undo();
    if (!m_look)
        return;
    rename(m_oldName);
}

// The command is returned without having run; its first redo makes the change. Qt lets a parent
// own it, while without one the caller must pass it on or delete it.
QUndoCommand* makeAddNewLookCommand(LookManagerTableModel* model, Clipptr_t const& clip, QUndoCommand* parent)
{
    return new AddNewLookCommand(model, clip, parent);
}

QUndoCommand* makeAddLookCommand(LookManagerTableModel* model, Clipptr_t const& clip,
                                 ClipLookSettingsPtr const& look, QUndoCommand* parent)
{
    return new AddLookCommand(model, clip, look, parent);
}

QUndoCommand* makeRemoveLookCommand(LookManagerTableModel* model, Clipptr_t const& clip,
                                    ClipLookSettingsPtr const& look, QUndoCommand* parent)
{
    return new RemoveLookCommand(model, clip, look, parent);
}

QUndoCommand* makeSetLookCommand(LookManagerTableModel* model, Clipptr_t const& clip,
                                 ClipLookSettingsPtr const& look, QUndoCommand* parent)
{
    return new SetLookCommand(model, clip, look, parent);
}

QUndoCommand* makeRenameLookCommand(LookManagerTableModel* model, Clipptr_t const& clip,
                                    ClipLookSettingsPtr const& look, const QString& newName, QUndoCommand* parent)
{
    return new RenameLookCommand(model, clip, look, newName, parent);
}

} // namespace LookManagerCommands
