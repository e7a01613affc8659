/*
 * Declares the undoable edits of a bin tree: taking clips out, putting clips in and dropping clips
 * at a row, with separate commands for stills that go with a source clip. A constructor receives
 * what the edit is about, redo carries it out and undo takes it back, so whatever undo needs has
 * to stay in members between the two calls. The add commands also share a flag with their caller,
 * who can tell from it whether redo got to run.
 */
#pragma once

#include "look/PLXUndoCommand.h"
#include "ui/bins/model/QtModelPath.h"

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPointer>

#include <boost/shared_ptr.hpp>

#include <memory>
#include <optional>

class BinTreeModel;
class QAbstractItemModel;

namespace TOVA {
class BinClip;
class Clip;
class LazyClip;
} // namespace TOVA

// The undo commands of the bin tree. They hold the model by a guarded pointer, positions as model paths and
// clips by shared pointer, find clips in bins by identity, and never merge. Factories only build.
namespace BinTreeModelCommands {

using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;
using LazyClipList = QList<LazyClipPtr>;
using BinClipPtr = boost::shared_ptr<TOVA::BinClip>;

class RemoveClipsCommand : public UndoCommand::PLXUndoCommand
{
public:
    RemoveClipsCommand(BinTreeModel* model, QModelIndexList const& indexes, QUndoCommand* parent);
    void redo() override;
    void undo() override;

private:
    // The command can sit on an undo stack after the model is destroyed; the pointer then reads
    // null, so test it before use.
    QPointer<BinTreeModel> m_model;
    // Paths and not QModelIndex, because an index is only good until the model next changes, while
    // undo and redo can run much later.
    QList<QtModelPath::Path> m_paths;
    QList<QtModelPath::Path> m_parentPaths;
    LazyClipList m_clips;
    QMap<LazyClipPtr, int> m_rows;
    // Per clip: the parent's path at the moment redo took it out, none when redo left it.
    QList<std::optional<QtModelPath::Path>> m_removedFrom;
};

class RemoveStillClipsCommand : public UndoCommand::PLXUndoCommand
{
public:
    RemoveStillClipsCommand(BinTreeModel* model, QModelIndex const& index, BinClipPtr const& bin,
                            boost::shared_ptr<TOVA::Clip> const& source, QUndoCommand* parent);
    void redo() override;
    void undo() override;
    boost::shared_ptr<TOVA::Clip> clip() const override { return m_source; }

private:
    QPointer<BinTreeModel> m_model;
    QList<QtModelPath::Path> m_paths;
    QList<QtModelPath::Path> m_parentPaths;
    LazyClipList m_stills;
    boost::shared_ptr<TOVA::Clip> m_source;
    // Shared ownership keeps the bin alive as long as the command, even if the tree lets go of it
    // in the meantime.
    BinClipPtr m_bin;
};

class AddClipsCommand : public UndoCommand::PLXUndoCommand
{
public:
    AddClipsCommand(BinTreeModel* model, QModelIndex const& target, LazyClipList const& clips,
                    QUndoCommand* parent);
    void redo() override;
    void undo() override;
    // Set once redo has run; the model emits clipsAdded only then.
    std::shared_ptr<bool> ranFlag() const { return m_ran; }

private:
    BinClipPtr targetBinOrLog(QModelIndex& index, char const* missing) const;

    QPointer<BinTreeModel> m_model;
    QtModelPath::Path m_target;
    LazyClipList m_clips;
    // Shared so that a copy from ranFlag stays readable after the command is gone:
    // QUndoStack::push, for one, deletes a command that is obsolete once its redo has run.
    std::shared_ptr<bool> m_ran = std::make_shared<bool>(false);
};

class AddStillClipsCommand : public UndoCommand::PLXUndoCommand
{
public:
    AddStillClipsCommand(BinTreeModel* model, BinClipPtr const& bin, boost::shared_ptr<TOVA::Clip> const& source,
                         LazyClipList const& stills, QUndoCommand* parent);
    void redo() override;
    void undo() override;
    boost::shared_ptr<TOVA::Clip> clip() const override { return m_source; }
    std::shared_ptr<bool> ranFlag() const { return m_ran; }

private:
    boost::shared_ptr<TOVA::Clip> m_source;
    QPointer<BinTreeModel> m_model;
    LazyClipList m_stills;
    BinClipPtr m_bin;
    std::shared_ptr<bool> m_ran = std::make_shared<bool>(false);
};

class DropClipsCommand : public UndoCommand::PLXUndoCommand
{
public:
    DropClipsCommand(BinTreeModel* model, QModelIndex const& target, LazyClipList const& clips,
                     QModelIndexList const& sources, int row, QUndoCommand* parent);
    void redo() override;
    void undo() override;

private:
    bool moved(int position) const;
    BinClipPtr targetBinOrLog(char const* noTarget, char const* noBin) const;

    QPointer<BinTreeModel> m_model;
    // Kept as a clip and not as a path, since moving clips can shift the target: if it stands at
    // row 3, taking out row 1 beside it puts it at row 2, and a stored path would then name its
    // neighbour.
    LazyClipPtr m_target;
    LazyClipList m_clips;
    LazyClipList m_formerParents;
    // Unlike m_model these pointers are not guarded. A source model may be gone by the time undo
    // runs, so they serve for comparing, not for calling.
    QList<QAbstractItemModel const*> m_sourceModels;
    int m_row;
    QMap<LazyClipPtr, int> m_rows;
};

// "%1 Clip%2" with %2 "s" unless the count is exactly 1.
QString countText(char const* verb, int count, char const* noun = "Clip");

// With a parent, the new command belongs to that parent and runs as part of it. Without one, the
// QUndoStack it is pushed on takes ownership and calls redo at once.
RemoveClipsCommand* makeRemoveClipsCommand(BinTreeModel* model, QModelIndexList const& indexes,
                                           QUndoCommand* parent);
RemoveStillClipsCommand* makeRemoveStillClipsCommand(BinTreeModel* model, QModelIndex const& index,
                                                     BinClipPtr const& bin,
                                                     boost::shared_ptr<TOVA::Clip> const& source,
                                                     QUndoCommand* parent);
AddClipsCommand* makeAddClipsCommand(BinTreeModel* model, QModelIndex const& target, LazyClipList const& clips,
                                     QUndoCommand* parent);
AddStillClipsCommand* makeAddStillClipsCommand(BinTreeModel* model, BinClipPtr const& bin,
                                               boost::shared_ptr<TOVA::Clip> const& source,
                                               LazyClipList const& stills, QUndoCommand* parent);
DropClipsCommand* makeDropClipsCommand(BinTreeModel* model, QModelIndex const& target, LazyClipList const& clips,
                                       QModelIndexList const& sources, int row, QUndoCommand* parent);

} // namespace BinTreeModelCommands
