#include "ui/tools/markers/MarkerListView.h"

#include "ui/tools/markers/MarkerListModel.h"
#include "ui/widgets/StarRatingWidget.h"

#include <QHeaderView>

MarkerListItemDelegate::MarkerListItemDelegate(QObject* parent) : FlexibleItemDelegate(parent)
{
    setDecorationEnabled(false);
    setCheckboxEnabled(false);
}

MarkerListView::MarkerListView(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setAlternatingRowColors(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFrameShape(QFrame::NoFrame);
    setItemDelegate(new MarkerListItemDelegate(this));
    setItemDelegateForColumn(MarkerListModel::getRatingColumn(), new StarRatingDelegate(this));
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    verticalHeader()->hide();
}

void MarkerListView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    setSortingEnabled(true);
    horizontalHeader()->setSortIndicator(MarkerListModel::getClipFrameNumberColumn(), Qt::AscendingOrder);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setColumnWidth(MarkerListModel::getClipFrameNumberColumn(), 75);
    setColumnWidth(MarkerListModel::getRatingColumn(), 60);
    setColumnWidth(MarkerListModel::getTypesColumn(), 80);
    setColumnWidth(MarkerListModel::getCommentColumn(), 80);
    setColumnHidden(MarkerListModel::getTimelineFrameNumberColumn(), true);
    setColumnHidden(MarkerListModel::getClipnameColumn(), true);
}

int MarkerListView::getSortColumn() const
{
    return horizontalHeader()->sortIndicatorSection();
}

Qt::SortOrder MarkerListView::getSortOrder() const
{
    return horizontalHeader()->sortIndicatorOrder();
}
