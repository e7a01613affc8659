#include "ui/bins/model/BinTreeColorItemDelegate.h"

#include <QApplication>
#include <QPainter>

#include <utility>

BinTreeColorItemDelegate::BinTreeColorItemDelegate(QWidget* parent,
                                                   std::function<bool(QModelIndex const&)> waitsForClip)
    : QStyledItemDelegate(parent), m_waitsForClip(std::move(waitsForClip))
{
}

QSize BinTreeColorItemDelegate::sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    if (!m_waitsForClip || !m_waitsForClip(index))
        return QStyledItemDelegate::sizeHint(option, index);
    // The list view measures its first row whenever that row changes, hidden or not: its rows are as high
    // as their names, and a text that needs the clip comes with the clip.
    QStyleOptionViewItem cell = option;
    cell.index = index;
    cell.features |= QStyleOptionViewItem::HasDisplay;
    QStyle const* const style = option.widget ? option.widget->style() : QApplication::style();
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), option.widget);
}

void BinTreeColorItemDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                                     QModelIndex const& index) const
{
    if (!(option.state & QStyle::State_Selected)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    QVariant const background = index.data(Qt::BackgroundRole);
    QColor const label = background.canConvert<QColor>() ? background.value<QColor>() : QColor();
    painter->fillRect(option.rect, QBrush(label));
    QPalette::ColorGroup const group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    QColor highlight = option.palette.color(group, QPalette::Highlight);
    // Some styles give an opaque highlight, which would hide the label colour.
    if (highlight.alpha() == 255)
        highlight.setAlpha(128);
    painter->fillRect(option.rect, highlight);
    painter->restore();

    // Text and icon over both fills, in the selected text colour but without a second selection bar.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.state &= ~QStyle::State_Selected;
    cell.backgroundBrush = Qt::NoBrush;
    cell.palette.setColor(QPalette::Text, option.palette.color(group, QPalette::HighlightedText));
    QStyle* const style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
}
