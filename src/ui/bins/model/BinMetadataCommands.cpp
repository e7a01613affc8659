/*
 * Carries one cell edit through the undo stack: execute() builds the command, links it to the
 * model and hands it to the application. redo() notes the old value and writes the new one, undo()
 * writes the old one back, and both go through write(), which reports a change only when the
 * column accepted it.
 */
#include "ui/bins/model/BinMetadataCommands.h"

#include "clip/kinds/LazyClip.h"
#include "core/Application.h"
#include "core/Logger.h"
#include "ui/bins/model/BrowserTableColumn.h"

#include <QAbstractItemModel>

namespace BinMetadataCommands {

SetDataCommand::SetDataCommand(boost::shared_ptr<BrowserTableColumn> const& column,
                               boost::shared_ptr<TOVA::LazyClip> const& clip, QVariant const& value, int role,
                               QModelIndex const& index, QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Set ") + (column ? column->name() : QString()), parent),
      m_column(column), m_clip(clip), m_value(value), m_role(role), m_index(index)
{
}

void SetDataCommand::execute(boost::shared_ptr<BrowserTableColumn> const& column,
                             boost::shared_ptr<TOVA::LazyClip> const& clip, QVariant const& value, int role,
                             QModelIndex const& index, QAbstractItemModel* model)
{
    auto* const command = new SetDataCommand(column, clip, value, role, index);
    // The model is the context object, so the connection ends with it and a command still on the
    // undo stack does not call a destroyed model.
    QObject::connect(command, &SetDataCommand::dataChanged, model,
                     [model](QModelIndex const& topLeft, QModelIndex const& bottomRight) {
                         emit model->dataChanged(topLeft, bottomRight);
                     });
    if (Application* const application = Application::get()) {
        application->executeCommand(command);
    } else {
        Logger::Instance().log(4, "No Application available");
        delete command;
    }
}

void SetDataCommand::write(QVariant const& value)
{
    if (!m_column || !m_clip)
        return;
    if (m_column->setData(*m_clip, value, m_role))
        emit dataChanged(m_index, m_index);
}

void SetDataCommand::redo()
{
    // The old value is read on the first run only. For an edit from 2 to 4, a redo after an undo
    // writes 4 again and still holds 2 for the next undo.
    if (m_column && m_clip && !m_haveOld) {
        m_oldValue = m_column->data(*m_clip, m_role);
        m_haveOld = true;
    }
    write(m_value);
    PLXUndoCommand::redo();
}

void SetDataCommand::undo()
{
    write(m_oldValue);
    PLXUndoCommand::undo();
}

bool SetDataCommand::mergeWith(QUndoCommand const* other)
{
    auto const* same = dynamic_cast<SetDataCommand const*>(other);
    // The cast gives null for a null or foreign command, which then does not merge.
    if (!same || same->m_clip != m_clip || same->m_column != m_column || same->m_role != m_role)
        return false;
    return PLXUndoCommand::mergeWith(other);
}

bool SetDataCommand::copyData(UndoCommand::PLXUndoCommand const* other)
{
    if (!other || other->id() != Id)
        return false;
    auto const* same = dynamic_cast<SetDataCommand const*>(other);
    if (!same)
        return false;
    // m_oldValue stays as it was: edits 2 to 3 and 3 to 5 become one step from 2 to 5.
    m_value = same->m_value;
    return true;
}

} // namespace BinMetadataCommands
