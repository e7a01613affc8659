/*
 * Clears the focus flag in a copy of the option, which arrives const, and leaves the drawing to
 * QStyledItemDelegate.
 */
#include "ui/widgets/TovaNoFocusItemDelegate.h"

TovaNoFocusItemDelegate::TovaNoFocusItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void TovaNoFocusItemDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                                    QModelIndex const& index) const
{
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
}
