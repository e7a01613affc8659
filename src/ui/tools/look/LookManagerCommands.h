#pragma once

#include "look/ClipLookSettings.h"
#include "look/PLXUndoCommand.h"
#include "ui/tools/framing/FramingTypes.h"

#include <QPointer>
#include <QString>

class LookManagerTableModel;

// The undoable edits of a clip's saved looks. While the panel's model shows the command's clip the command
// goes through the model, so the rows follow; otherwise it changes the clip directly.
namespace LookManagerCommands {

// A look's colour version: its own for raw-clip look settings, the fallback otherwise (also for none).
int getListItemsColorVersion(ClipLookSettingsPtr const& look, int fallback);
// "QLM2" above 2, "Legacy" otherwise.
QString colorVersionName(int version);

class LookManagerCommand : public UndoCommand::PLXUndoCommand
{
public:
    LookManagerCommand(QString const& text, LookManagerTableModel* model, Clipptr_t const& clip,
                       QUndoCommand* parent);
    Clipptr_t clip() const override { return m_clip; }

protected:
    bool onModelPath() const;
    // Makes the look active when its colour version is the clip's; on the model path the view and the
    // listeners follow, otherwise the clip announces it when asked to.
    void activateIfCompatible(ClipLookSettingsPtr const& look, bool announceDirectly = false);
    void addToClip(ClipLookSettingsPtr const& look);
    void removeFromClip(ClipLookSettingsPtr const& look);

    // The panel may go before the undo history does.
    QPointer<LookManagerTableModel> m_model;
    Clipptr_t m_clip;
};

class AddNewLookCommand : public LookManagerCommand
{
public:
    AddNewLookCommand(LookManagerTableModel* model, Clipptr_t const& clip, QUndoCommand* parent);
    void redo() override;
    void undo() override;

private:
    ClipLookSettingsPtr m_newLook;
    ClipLookSettingsPtr m_previous;
};

class AddLookCommand : public LookManagerCommand
{
public:
    AddLookCommand(LookManagerTableModel* model, Clipptr_t const& clip, ClipLookSettingsPtr const& look,
                   QUndoCommand* parent);
    void redo() override;
    void undo() override;

private:
    ClipLookSettingsPtr m_look;
    ClipLookSettingsPtr m_previous;
};

class RemoveLookCommand : public LookManagerCommand
{
public:
    RemoveLookCommand(LookManagerTableModel* model, Clipptr_t const& clip, ClipLookSettingsPtr const& look,
                      QUndoCommand* parent);
    void redo() override;
    void undo() override;

private:
    ClipLookSettingsPtr m_look;
};

class SetLookCommand : public LookManagerCommand
{
public:
    SetLookCommand(LookManagerTableModel* model, Clipptr_t const& clip, ClipLookSettingsPtr const& look,
                   QUndoCommand* parent);
    void redo() override;
    void undo() override;

private:
    ClipLookSettingsPtr m_look;
    ClipLookSettingsPtr m_previous;
};

class RenameLookCommand : public LookManagerCommand
{
public:
    RenameLookCommand(LookManagerTableModel* model, Clipptr_t const& clip, ClipLookSettingsPtr const& look,
                      QString const& newName, QUndoCommand* parent);
    void redo() override;
    void undo() override;

private:
    void rename(QString const& name);

    ClipLookSettingsPtr m_look;
    QString m_newName;
    QString m_oldName;
};

QUndoCommand* makeAddNewLookCommand(LookManagerTableModel* model, Clipptr_t const& clip, QUndoCommand* parent);
QUndoCommand* makeAddLookCommand(LookManagerTableModel* model, Clipptr_t const& clip,
                                 ClipLookSettingsPtr const& look, QUndoCommand* parent);
QUndoCommand* makeRemoveLookCommand(LookManagerTableModel* model, Clipptr_t const& clip,
                                    ClipLookSettingsPtr const& look, QUndoCommand* parent);
QUndoCommand* makeSetLookCommand(LookManagerTableModel* model, Clipptr_t const& clip,
                                 ClipLookSettingsPtr const& look, QUndoCommand* parent);
QUndoCommand* makeRenameLookCommand(LookManagerTableModel* model, Clipptr_t const& clip,
                                    ClipLookSettingsPtr const& look, const QString& newName,
                                    QUndoCommand* parent);

} // namespace LookManagerCommands
