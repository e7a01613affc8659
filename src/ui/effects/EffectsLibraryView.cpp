/*
 * Shows the library as a drag source and turns a double-click into effectSelected with a newly
 * made effect.
 */
#include "ui/effects/EffectsLibraryView.h"

#include "ui/effects/EffectsLibraryModel.h"
#include "ui/widgets/TovaNoFocusItemDelegate.h"

EffectsLibraryView::EffectsLibraryView(QWidget* parent) : QListView(parent), m_model(new EffectsLibraryModel(this))
{
    // Qt finds a signal's argument type by its registered name when it queues a call, so this name
    // must match the spelling in effectSelected.
    qRegisterMetaType<image_effect_ptr_t>("image_effect_ptr_t");
    setModel(m_model);
    setItemDelegate(new TovaNoFocusItemDelegate(this));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    connect(this, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(onDoubleClicked(QModelIndex)));
}

void EffectsLibraryView::onDoubleClicked(QModelIndex const& index)
{
    EffectsLibraryList::ItemPtr const item = m_model->getItem(index);
    // Nothing is emitted for an entry that yields no effect, so receivers are not sent a null one
    // from here.
    if (ZarnImageEffectPtr const effect = item ? item->createEffect() : ZarnImageEffectPtr())
        emit effectSelected(effect);
}
