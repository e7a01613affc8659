/*
 * Shows the effects of a look in a compact list that resizes with its rows. setLook collects the
 * effects to show in a stack of its own and hands that to the model. A toggled check box comes
 * back as the model's dataChanged, which is passed on as the widget's two signals.
 */
#include "ui/effects/EffectsManagerWidget.h"

#include "effects/ZarnImageEffectStack.h"
#include "look/ClipLookSettings.h"
#include "ui/effects/EffectsStackModel.h"
#include "ui/widgets/ListViewWithoutScrollbars.h"

#include <QVBoxLayout>

#include <boost/make_shared.hpp>

QSize EffectItemDelegate::sizeHint(QStyleOptionViewItem const&, QModelIndex const&) const
{
    return QSize(100, 16);
}

EffectsManagerWidget::EffectsManagerWidget(QWidget* parent)
    : QWidget(parent), m_model(new EffectsStackModel(this)), m_list(new ListViewWithoutScrollbars)
{
    connect(m_model, &QAbstractItemModel::dataChanged, this, &EffectsManagerWidget::onDataChanged);
    m_list->setItemDelegate(new EffectItemDelegate(m_list));
    m_list->setBorder(4);
    m_list->setMinHeight(70);
    m_list->setObjectName(QStringLiteral("ListViewWithBorders"));
    m_list->setModel(m_model);
    m_list->setAutoFillBackground(false);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setWordWrap(true);
    m_list->setDragDropMode(QAbstractItemView::DragDrop);
    m_list->setDragEnabled(true);
    m_list->setAcceptDrops(true);
    m_list->setDropIndicatorShown(true);
    auto* layout = new QVBoxLayout(this);
    // No high-density display margins on this platform.
    layout->setContentsMargins(25, 5, 5, 5);
    // The list was created without a parent; adding it to this widget's layout makes the widget
    // its owner.
    layout->addWidget(m_list);
}

void EffectsManagerWidget::setLook(boost::shared_ptr<ClipLookSettings> const& look, bool allowAll)
{
    // The separate stack lets effects be left out of the list without being taken out of the look.
    // Without a look, or without a stack in it, the list is simply empty.
    auto shown = boost::make_shared<ZarnImageEffectStack>();
    if (look && look->getEffectStack()) {
        // Take a look with three effects, one of them not available in Qlm2. If the look keeps to
        // Qlm2, the list shows two rows, or three when allowAll is set; any other look shows three
        // either way.
        bool const onlyQlm2 = look->effectsKeepToQlm2() && !allowAll;
        for (ZarnImageEffectPtr const& effect : look->getEffectStack()->getEffects())
            if (!onlyQlm2 || effect->isAvailableInQlm2())
                shown->addEffect(effect);
    }
    m_model->setStack(shown);
    onListSizeChanged();
}

void EffectsManagerWidget::onListSizeChanged()
{
    // The list must settle its own size first, because adjustSize works from the size the layout
    // then asks for.
    m_list->forceUpdateSize();
    adjustSize();
}

void EffectsManagerWidget::onDataChanged(QModelIndex const&, QModelIndex const&)
{
    // The batch update request goes out before the change itself, so directly connected receivers
    // see them in that order.
    emit batchUpdateRequested();
    emit effectsChanged();
}
