/*
 * Sets up the table's plain look and answers tool tip events itself where the model has no tip:
 * the full text appears only for a cell too narrow for it.
 */
#include "ui/bins/BinMetadataTableView.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QStyleOptionViewItem>
#include <QToolTip>

BinMetadataTableView::BinMetadataTableView(QWidget* parent) : QTableView(parent)
{
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Plain);
    setLineWidth(0);
    setMidLineWidth(0);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
}

bool BinMetadataTableView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    auto* const help = static_cast<QHelpEvent*>(event);
    QModelIndex const index = indexAt(help->pos());
    // A tip of the model's own comes first.
    if (!index.isValid() || index.data(Qt::ToolTipRole).isValid())
        return QTableView::viewportEvent(event);
    QString const text = index.data(Qt::DisplayRole).toString();
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.font = font();
    option.fontMetrics = fontMetrics();
    // The delegate's own size hint is the measure, so its padding counts too: a text needing 180
    // pixels in a 120 pixel cell gets a tip, one needing 100 does not.
    QSize const needed = itemDelegate(index)->sizeHint(option, index);
    if (!text.isEmpty() && needed.width() > visualRect(index).width()) {
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        return true;
    }
    // Removes a tip left from a neighbouring cell; returning true keeps the base class from
    // handling the event as well.
    QToolTip::hideText();
    event->ignore();
    return true;
}
