/*
 * Puts a QListView on a model that it creates and owns, and forwards stack changes, appended
 * effects and deletions to that model, keeping no effect list of its own. Selection changes come
 * back from Qt's selection model and leave as this widget's own signal, carrying the selected
 * rows.
 */
#include "ui/effects/EffectsStackView.h"

#include "ui/effects/EffectsStackModel.h"
#include "ui/widgets/TovaNoFocusItemDelegate.h"

#include <QItemSelectionModel>
#include <QKeyEvent>

EffectsStackView::EffectsStackView(QWidget* parent) : QListView(parent), m_model(new EffectsStackModel(this))
{
    setModel(m_model);
    setItemDelegate(new TovaNoFocusItemDelegate(this));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // setModel() installs a new selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](QItemSelection const&, QItemSelection const&) { onSelectionChanged(); });
}

void EffectsStackView::setStack(ZarnImageEffectStackPtr const& stack)
{
    m_model->setStack(stack);
}

void EffectsStackView::appendEffect(image_effect_ptr_t effect)
{
    m_model->addEffect(effect);
}

void EffectsStackView::removeSelectedEffects()
{
    // Collected first: each removal shifts the rows still to be read.
    QList<ZarnImageEffectPtr> effects;
    for (QModelIndex const& index : selectionModel()->selectedRows(0))
        effects.append(m_model->getEffect(index));
    for (ZarnImageEffectPtr const& effect : effects)
        m_model->removeEffect(effect);
}

void EffectsStackView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        removeSelectedEffects();
    // Accepted whatever the key and not passed on to QListView, so neither the list's own key
    // handling nor a parent widget gets the event.
    event->accept();
}

void EffectsStackView::onSelectionChanged()
{
    emit selectionChanged(selectionModel()->selectedRows(0));
}
