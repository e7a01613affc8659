/*
 * Shows an effect stack as rows and turns user edits into commands, which do the actual changing.
 * The commands call back into the model: inserts and removals through rowActions, drops through a
 * model reset, and check boxes through the updater's signal, which ends in dataChanged. This keeps
 * the begin and end calls that Qt demands around the change itself, whenever the command makes it.
 * The callbacks hold the model weakly, since a command can live longer than the model.
 */
#include "ui/effects/EffectsStackModel.h"

#include "core/BoostConnectionList.h"
#include "ui/effects/EffectCommands.h"
#include "ui/effects/EffectsMimeData.h"
#include "ui/widgets/ViewerClipSource.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <boost/make_shared.hpp>

namespace {

// Sets the effect's enabled state, then tells who follows it.
class UpdateEnabledValue : public EffectCommands::UpdateEffect<bool>
{
public:
    void operator()(ZarnImageEffectPtr const& effect, bool value) override
    {
        if (!effect)
            return;
        effect->setEnabled(value);
        // The signal comes after the state is set, because the listeners repaint and read
        // isEnabled again.
        valueChanged(effect, value);
    }
};

} // namespace

EffectsStackModel::EffectsStackModel(QWidget* parent)
    : QAbstractTableModel(parent), m_connections(boost::make_shared<BoostConnectionList>())
{
}

EffectsStackModel::~EffectsStackModel() = default;

void EffectsStackModel::setStack(ZarnImageEffectStackPtr const& stack)
{
    beginResetModel();
    m_stack = stack;
    // The connections collected by setData belong to toggles made on the previous stack, so they
    // are dropped with it.
    m_connections->removeAll();
    endResetModel();
}

EffectCommands::StackRowActions EffectsStackModel::rowActions() const
{
    // The commands outlive the model on the undo stack, and the model may show another stack by then.
    QPointer<EffectsStackModel> model(const_cast<EffectsStackModel*>(this));
    // Kept for comparison only: it is never dereferenced and does not keep the stack alive.
    ZarnImageEffectStack const* const shown = m_stack.get();
    // Wraps one of the announcing methods in a callback that first checks the model. If a command
    // made for stack A runs while the model shows stack B, no row change is announced, because B's
    // rows have not moved.
    auto const announce = [model, shown](void (EffectsStackModel::*member)(int, ZarnImageEffectPtr const&)) {
        return [model, shown, member](int row, ZarnImageEffectPtr const& effect) {
            if (model && model->m_stack.get() == shown)
                (model.data()->*member)(row, effect);
        };
    };
    EffectCommands::StackRowActions actions;
    actions.beginInsert = announce(&EffectsStackModel::beginInsert);
    actions.endInsert = announce(&EffectsStackModel::endInsert);
    actions.beginRemove = announce(&EffectsStackModel::beginRemove);
    actions.endRemove = announce(&EffectsStackModel::endRemove);
    return actions;
}

void EffectsStackModel::addEffect(ZarnImageEffectPtr const& effect)
{
    if (!m_stack)
        return;
    // The insert position is the current size, one past the last row: with three effects in rows 0
    // to 2, the new one goes to row 3.
    EffectCommands::executeCommand(EffectCommands::makeInsertEffectCommand(
        getActiveClip(), tr("Insert Effect"), m_stack, m_stack->size(), effect, nullptr, rowActions()));
}

void EffectsStackModel::removeEffect(ZarnImageEffectPtr const& effect)
{
    // An effect that is not in the stack has a negative index, which removeRowAt turns away.
    if (m_stack)
        removeRowAt(m_stack->indexOf(effect));
}

void EffectsStackModel::removeEffect(QModelIndex const& index)
{
    if (index.isValid())
        removeRowAt(index.row());
}

void EffectsStackModel::removeRowAt(int row)
{
    // Both removeEffect overloads end here, so this is the one place where the row is checked
    // before a command is made.
    if (!m_stack || row < 0 || row >= m_stack->size())
        return;
    EffectCommands::executeCommand(EffectCommands::makeRemoveEffectCommand(getActiveClip(), tr("Remove Effect"),
                                                                           m_stack, row, nullptr, rowActions()));
}

ZarnImageEffectPtr EffectsStackModel::getEffect(QModelIndex const& index) const
{
    return getEffect(index.row());
}

ZarnImageEffectPtr EffectsStackModel::getEffect(int row) const
{
    return m_stack ? m_stack->getEffectAt(row) : ZarnImageEffectPtr();
}

boost::shared_ptr<TOVA::Clip> EffectsStackModel::getActiveClip() const
{
    // QAbstractTableModel hides the parent() without arguments behind its own overload for
    // indexes, hence the qualified call. The search starts at the widget given to the constructor.
    ViewerClipSource const* const source = ViewerClipSource::find(QObject::parent());
    return source ? source->getViewerCurrentClip() : boost::shared_ptr<TOVA::Clip>();
}

void EffectsStackModel::beginReset()
{
    beginResetModel();
}

void EffectsStackModel::endReset()
{
    endResetModel();
}

void EffectsStackModel::beginInsert(int row, ZarnImageEffectPtr const&)
{
    // First and last row are the same because one effect is inserted at a time. Qt needs this call
    // before the stack grows and endInsertRows after it, or views and persistent indexes lose
    // track of the rows.
    beginInsertRows(QModelIndex(), row, row);
}

void EffectsStackModel::endInsert(int, ZarnImageEffectPtr const&)
{
    endInsertRows();
}

void EffectsStackModel::beginRemove(int row, ZarnImageEffectPtr const&)
{
    // Must run while the row still exists, with endRemoveRows following once the effect is gone.
    beginRemoveRows(QModelIndex(), row, row);
}

void EffectsStackModel::endRemove(int, ZarnImageEffectPtr const&)
{
    endRemoveRows();
}

void EffectsStackModel::onEnabledStateChanged(ZarnImageEffectPtr const& effect, bool)
{
    // The row is looked up now and not remembered from the click, because the effect may have
    // moved, or left the stack, by the time a command runs.
    int const row = m_stack ? m_stack->indexOf(effect) : -1;
    if (row < 0)
        return;
    QModelIndex const changed = index(row, 0);
    // The empty role list tells views that any role may have changed.
    emit dataChanged(changed, changed, {});
}

int EffectsStackModel::rowCount(QModelIndex const& parent) const
{
    if (parent.isValid() || !m_stack)
        return 0;
    return m_stack->size();
}

int EffectsStackModel::columnCount(QModelIndex const&) const
{
    return 1;
}

QVariant EffectsStackModel::data(QModelIndex const& index, int role) const
{
    ZarnImageEffectPtr const effect = index.isValid() ? getEffect(index.row()) : ZarnImageEffectPtr();
    if (!effect)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? QVariant(effect->getName().toQString()) : QVariant();
    case Qt::CheckStateRole:
        return index.column() == 0 ? QVariant(effect->isEnabled() ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::ForegroundRole:
        return effect->isImplemented() ? QVariant() : QVariant(QColor(102, 102, 102, 100));
    default:
        return QVariant();
    }
}

bool EffectsStackModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    // The check box is the only thing that can be edited; other roles are refused.
    if (role != Qt::CheckStateRole || !m_stack)
        return false;
    ZarnImageEffectPtr const effect = getEffect(index.row());
    if (!effect)
        return false;
    auto const updater = boost::make_shared<UpdateEnabledValue>();
    QPointer<EffectsStackModel> model(this);
    // The connection has to exist before the command is executed below, or its first run would not
    // repaint the row. The weak pointer covers a signal that arrives after the model is gone.
    m_connections->add(updater->valueChanged.connect([model](ZarnImageEffectPtr const& changed, bool enabled) {
        if (model)
            model->onEnabledStateChanged(changed, enabled);
    }));
    // Qt::Checked is 2, so a value of 2 enables the effect, while 0 (unchecked) and 1 (partially
    // checked) disable it.
    bool const enabled = value.toInt() == Qt::Checked;
    QString const text = tr("Set %1 Effect %2")
                             .arg(effect->getName().toQString(), enabled ? tr("Enabled") : tr("Disabled"));
    EffectCommands::executeCommand(
        EffectCommands::makeEffectBoolCommand(getActiveClip(), text, effect, updater, enabled, nullptr));
    return false;
}

Qt::ItemFlags EffectsStackModel::flags(QModelIndex const& index) const
{
    // The invalid index stands for the list itself. Only it accepts drops, so effects land in the
    // gaps between rows or in the empty space and never on top of another effect.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    ZarnImageEffectPtr const effect = getEffect(index.row());
    if (effect && !effect->isImplemented())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

QStringList EffectsStackModel::mimeTypes() const
{
    return {EffectsMimeData::MimeType};
}

QMimeData* EffectsStackModel::mimeData(QModelIndexList const& indexes) const
{
    QList<ZarnImageEffectPtr> effects;
    // These are the stack's own effects and not copies, which is what lets dropMimeData find the
    // dragged one in the stack by indexOf.
    for (QModelIndex const& index : indexes)
        effects << getEffect(index.row());
    return new EffectsMimeData(effects, EffectsMimeData::Stack);
}

bool EffectsStackModel::dropMimeData(QMimeData const* data, Qt::DropAction action, int row, int, QModelIndex const&)
{
    if (!data || (action != Qt::CopyAction && action != Qt::MoveAction) || !m_stack)
        return false;
    // The effects live in the object and not in its bytes, so data of the right format but of
    // another class is refused.
    auto const* payload = qobject_cast<EffectsMimeData const*>(data);
    if (!payload)
        return false;
    // Qt passes row -1 for a drop outside the gaps, such as on the empty space below the rows; it
    // then counts as the end of the list.
    if (row < 0)
        row = rowCount();
    if (action != Qt::MoveAction && payload->getSource() != EffectsMimeData::Stack)
        return false;
    QList<ZarnImageEffectPtr> const effects = payload->getEffects();
    // The row is the gap the indicator shows; taking the effect out above it shifts that gap up by one.
    if (!effects.isEmpty()) {
        // With A, B, C, D in the stack, dragging B to the gap before D gives row 3 and from 1. Row
        // becomes 2, and putting B at 2 in A, C, D yields A, C, B, D. An effect from outside the
        // stack has a negative index and leaves the row alone. Only the first dragged effect is
        // considered.
        int const from = m_stack->indexOf(effects.first());
        if (from >= 0 && from < row)
            --row;
    }
    QPointer<EffectsStackModel> model(this);
    // A drop can take an effect out and put it in elsewhere in one command, so it is announced as
    // a full reset and not row by row. Views drop their selection on a reset.
    EffectCommands::executeCommand(EffectCommands::makeDropEffectCommand(
        getActiveClip(), tr("Drop Effects"), m_stack, effects, row, EffectCommands::DropEffectCommand::MoveAction,
        [model] {
            if (model)
                model->beginReset();
        },
        [model] {
            if (model)
                model->endReset();
        },
        nullptr));
    // After a move Qt's view asks the source model to remove the dragged rows. This class does not
    // override removeRows, and the base version does nothing, so the command alone decides what
    // leaves the stack.
    return true;
}
