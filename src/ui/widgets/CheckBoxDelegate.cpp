/*
 * Draws a bool model value as a check box centred in its cell and turns clicks and key presses
 * into a signal. The model is not written here: the receiver of CheckboxCheckedSig has to store
 * the new value, or the box keeps its old state.
 */
#include "ui/widgets/CheckBoxDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QWidget>

CheckBoxDelegate::CheckBoxDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect CheckBoxDelegate::CheckBoxRect(QRect const& cell)
{
    QStyleOptionButton button;
    QRect const indicator = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &button);
    int const w = indicator.width();
    int const h = indicator.height();
    // Halves are rounded down: a cell at left 100, 50 wide, with a 13-pixel indicator puts the box
    // at 100 + 25 - 6 = 119.
    return QRect(cell.left() + cell.width() / 2 - w / 2, cell.top() + cell.height() / 2 - h / 2, w, h);
}

void CheckBoxDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                             QModelIndex const& index) const
{
    bool const checked = index.data(Qt::DisplayRole).toBool();
    QStyleOptionButton button;
    button.state |= QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    button.rect = CheckBoxRect(option.rect).translated(-2, -1);

    painter->save();
    if (option.state & QStyle::State_Selected) {
        QPalette::ColorGroup const group =
            (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        // The base class paint is not called, so the selection background has to be filled here,
        // before the box is drawn over it.
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    }
    // The view's own style, so the box matches the table it sits in.
    QStyle* const style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_CheckBox, &button, painter, option.widget);
    painter->restore();
}

bool CheckBoxDelegate::editorEvent(QEvent* event, QAbstractItemModel*, QStyleOptionViewItem const& option,
                                   QModelIndex const& index)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton ||
            !CheckBoxRect(option.rect).contains(mouse->localPos().toPoint()))
            return false;
        if (event->type() == QEvent::MouseButtonDblClick)
            return true; // the release of the first click already toggled
        break;
    }
    case QEvent::KeyPress: {
        int const key = static_cast<QKeyEvent*>(event)->key();
        // Keys need no position check; they act on the index the view passes in.
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    // Carries the row and the opposite of the current value: a checked box in row 3 emits 3 and
    // false. The column is not sent.
    emit CheckboxCheckedSig(index.row(), !index.data(Qt::DisplayRole).toBool());
    return false;
}
