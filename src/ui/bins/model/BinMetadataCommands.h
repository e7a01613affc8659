#pragma once

#include "look/PLXUndoCommand.h"

#include <QModelIndex>
#include <QObject>
#include <QVariant>

#include <boost/shared_ptr.hpp>

class BrowserTableColumn;

namespace TOVA {
class LazyClip;
} // namespace TOVA

namespace BinMetadataCommands {

// Sets one column value of one clip; quick edits of the same cell merge into one step.
class SetDataCommand : public QObject, public UndoCommand::PLXUndoCommand
{
    Q_OBJECT
public:
    static constexpr int Id = 37;

    SetDataCommand(boost::shared_ptr<BrowserTableColumn> const& column,
                   boost::shared_ptr<TOVA::LazyClip> const& clip, QVariant const& value, int role,
                   QModelIndex const& index, QUndoCommand* parent = nullptr);

    // Makes the command, reports its changes as the model's dataChanged and hands it to the application's
    // active undo stack; without an application it is logged and dropped.
    static void execute(boost::shared_ptr<BrowserTableColumn> const& column,
                        boost::shared_ptr<TOVA::LazyClip> const& clip, QVariant const& value, int role,
                        QModelIndex const& index, QAbstractItemModel* model);

    void redo() override;
    void undo() override;
    int id() const override { return Id; }
    // Only a command for the same clip, column and role merges, so every clip of a multi-clip edit
    // stays its own undo step.
    bool mergeWith(QUndoCommand const* other) override;
    bool copyData(UndoCommand::PLXUndoCommand const* other) override;

signals:
    void dataChanged(QModelIndex const& topLeft, QModelIndex const& bottomRight);

private:
    void write(QVariant const& value);

    boost::shared_ptr<BrowserTableColumn> m_column;
    boost::shared_ptr<TOVA::LazyClip> m_clip;
    QVariant m_value;
    QVariant m_oldValue;
    int m_role;
    QModelIndex m_index;
    bool m_haveOld = false;
};

} // namespace BinMetadataCommands
