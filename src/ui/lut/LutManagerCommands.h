/*
 * Declares undo commands for LUT list actions together with factory functions that create them.
 * The commands share one shape: a borrowed pointer to the table model plus copies of the data they
 * were given, so they do not depend on rows that may move or vanish. RemoveLutCommand alone
 * overrides redo and undo with real work, and it also owns the backup file that links the two.
 */
#pragma once

#include "look/PLXUndoCommand.h"
#include "ui/lut/LutEntry.h"

#include <QTemporaryFile>

#include <memory>

#include <boost/shared_ptr.hpp>

class ClipLookSettings;
class LutManagerTableModel;

// The LUT manager's undo commands. Only removal does anything; the others hold their data for the
// stack's history.
namespace LutManagerCommands {

class AddNewLutCommand : public UndoCommand::PLXUndoCommand
{
public:
    AddNewLutCommand(LutManagerTableModel* model, QUndoCommand* parent);
    // QUndoStack calls redo() when a command is pushed, so an empty body means that pushing this
    // one changes nothing.
    void redo() override {}
    void undo() override {}

private:
    LutManagerTableModel* m_model;
    LutEntry m_entry;
    LutEntry m_oldEntry;
};

class AddLutCommand : public UndoCommand::PLXUndoCommand
{
public:
    AddLutCommand(LutManagerTableModel* model, LutEntry const& entry, QUndoCommand* parent);
    void redo() override {}
    void undo() override {}

private:
    LutManagerTableModel* m_model;
    LutEntry m_entry;
    LutEntry m_oldEntry;
};

// Deletes a LUT file and its row, keeping a private copy so undo can put it back.
class RemoveLutCommand : public UndoCommand::PLXUndoCommand
{
public:
    RemoveLutCommand(LutManagerTableModel* model, LutEntry const& entry, QUndoCommand* parent);
    void redo() override;
    void undo() override;
    // Empty until a redo has made a backup. The path remains set after undo, because undo copies
    // the backup and does not consume it.
    QString backupPath() const { return m_backup ? m_backup->fileName() : QString(); }

private:
    // Borrowed: redo and undo call into the model, so it must outlive the command.
    LutManagerTableModel* m_model;
    LutEntry m_entry;
    // Null means there is nothing to restore, and undo checks for that.
    std::unique_ptr<QTemporaryFile> m_backup; // removed with the command
};

class SetLutCommand : public UndoCommand::PLXUndoCommand
{
public:
    SetLutCommand(LutManagerTableModel* model, LutEntry const& entry, QUndoCommand* parent);
    void redo() override {}
    void undo() override {}

private:
    LutManagerTableModel* m_model;
    LutEntry m_entry;
    LutEntry m_oldEntry;
};

class RenameLutCommand : public UndoCommand::PLXUndoCommand
{
public:
    RenameLutCommand(LutManagerTableModel* model, LutEntry const& entry, QString const& newName,
                     QUndoCommand* parent);
    void redo() override {}
    void undo() override {}

private:
    LutManagerTableModel* m_model;
    LutEntry m_entry;
    QString m_newName;
    QString m_oldName;
};

// The factories return heap objects. With a parent command, the parent deletes the child; with a
// null parent, the caller owns the result until it hands it on.
AddNewLutCommand* makeAddNewLutCommand(LutManagerTableModel* model, QUndoCommand* parent);
AddLutCommand* makeAddLutCommand(LutManagerTableModel* model, LutEntry const& entry, QUndoCommand* parent);
RemoveLutCommand* makeRemoveLutCommand(LutManagerTableModel* model, LutEntry const& entry,
                                       QUndoCommand* parent);
SetLutCommand* makeSetLutCommand(LutManagerTableModel* model, LutEntry const& entry, QUndoCommand* parent);
RenameLutCommand* makeRenameLutCommand(LutManagerTableModel* model, LutEntry const& entry,
                                       QString const& newName, QUndoCommand* parent);
int getListItemsColorVersion(boost::shared_ptr<ClipLookSettings> settings, int fallback);

} // namespace LutManagerCommands
