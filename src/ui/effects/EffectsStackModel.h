#pragma once

#include "effects/ZarnImageEffect.h"
#include "effects/ZarnImageEffectStack.h"
#include "ui/effects/EffectCommands.h"

#include <QAbstractTableModel>

#include <boost/shared_ptr.hpp>

class BoostConnectionList;
namespace TOVA {
class Clip;
} // namespace TOVA

// One effect stack as a one-column list: the effect's name, its enabled state as a check box, grey text
// for an effect that cannot be processed. Every change is an undoable command on the application.
class EffectsStackModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit EffectsStackModel(QWidget* parent);
    ~EffectsStackModel() override;

    void setStack(ZarnImageEffectStackPtr const& stack);
    ZarnImageEffectStackPtr getStack() const { return m_stack; }

    // Appends the effect.
    void addEffect(ZarnImageEffectPtr const& effect);
    void removeEffect(ZarnImageEffectPtr const& effect);
    void removeEffect(QModelIndex const& index);
    ZarnImageEffectPtr getEffect(QModelIndex const& index) const;
    ZarnImageEffectPtr getEffect(int row) const;

    // The clip the viewer shows, found up the object tree; null without one.
    boost::shared_ptr<TOVA::Clip> getActiveClip() const;

    void beginReset();
    void endReset();
    void beginInsert(int row, ZarnImageEffectPtr const& effect);
    void endInsert(int row, ZarnImageEffectPtr const& effect);
    void beginRemove(int row, ZarnImageEffectPtr const& effect);
    void endRemove(int row, ZarnImageEffectPtr const& effect);
    // Repaints the effect's row when it is in the stack.
    void onEnabledStateChanged(ZarnImageEffectPtr const& effect, bool enabled);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    // Toggling the check box runs a command; the answer is always false, the row repaints when it runs.
    bool setData(QModelIndex const& index, QVariant const& value, int role) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(QModelIndexList const& indexes) const override;
    bool dropMimeData(QMimeData const* data, Qt::DropAction action, int row, int column,
                      QModelIndex const& parent) override;

private:
    // Announcements the insert and remove commands make while this model still shows their stack.
    EffectCommands::StackRowActions rowActions() const;
    void removeRowAt(int row);

    ZarnImageEffectStackPtr m_stack;
    boost::shared_ptr<BoostConnectionList> m_connections;
};
