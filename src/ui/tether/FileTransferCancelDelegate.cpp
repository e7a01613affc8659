/*
 * Paints the cancel button straight into the cell, with no widget per row, and works out clicks
 * from raw mouse events. Painting and hit testing share buttonRect(), so the visible button is the
 * area that reacts. The row remembered from a press links it to its release.
 */
#include "ui/tether/FileTransferCancelDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

FileTransferCancelDelegate::FileTransferCancelDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
}

QRect FileTransferCancelDelegate::buttonRect(const QRect& cell) const
{
    // Centres the square: a cell 45 wide starting at 420 gives 420 + (45 - 15) / 2 = 435.
    return QRect(cell.left() + (cell.width() - m_buttonSize) / 2, cell.top() + (cell.height() - m_buttonSize) / 2,
                 m_buttonSize, m_buttonSize);
}

void FileTransferCancelDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    if (index.column() != ActionColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.icon = QApplication::style()->standardIcon(QStyle::SP_TitleBarCloseButton);
    button.iconSize = QSize(m_buttonSize, m_buttonSize);
    button.state = QStyle::State_Enabled;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
}

bool FileTransferCancelDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                             const QModelIndex& index)
{
    // The second press of a double click arrives as a different event type and is ignored, so its
    // release finds no pressed row and a double click cancels once.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    bool const inside = index.column() == ActionColumn && buttonRect(option.rect).contains(mouse->localPos().toPoint());
    if (event->type() == QEvent::MouseButtonPress) {
        // The view does not hand every release to the delegate, so each press starts afresh: a release on a
        // button only counts after a press on that same button.
        m_pressedRow = inside ? index.row() : -1;
        return inside;
    }
    // The press is used up before the signal goes out; -1 matches no row.
    int const pressed = m_pressedRow;
    m_pressedRow = -1;
    if (inside && pressed == index.row()) {
        emit cancelButtonClicked(index.row());
        return true;
    }
    return false;
}
