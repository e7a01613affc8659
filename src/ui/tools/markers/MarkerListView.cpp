/*
 * Sets up the marker table in two stages. The constructor fixes what needs no model; setModel adds
 * sorting, column widths and hidden columns once the header has sections to apply them to. Column
 * numbers come from the static getters of MarkerListModel, so table and model agree on them, and
 * the sort state is read back from the header's indicator.
 */
#include "ui/tools/markers/MarkerListView.h"

#include "ui/tools/markers/MarkerListModel.h"
#include "ui/widgets/StarRatingWidget.h"

#include <QHeaderView>

#include <algorithm>
#include <utility>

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
    // The view does not own a delegate it is given, so the parent passed here is what frees it.
    setItemDelegate(new MarkerListItemDelegate(this));
    setItemDelegateForColumn(MarkerListModel::getRatingColumn(), new StarRatingDelegate(this));
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    verticalHeader()->hide();
}

void MarkerListView::setModel(QAbstractItemModel* model)
{
    // The base call comes first, since widths and hidden flags for sections the header does not
    // have yet would be ignored.
    QTableView::setModel(model);
    setSortingEnabled(true);
    // With sorting enabled, moving the indicator also sorts the model.
    horizontalHeader()->setSortIndicator(MarkerListModel::getClipFrameNumberColumn(), Qt::AscendingOrder);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Each column at least as wide as its caption with the sort arrow needs in this style: the sorted
    // "Clip Frame" shows whole, and so does any caption the user sorts by.
    QHeaderView* const header = horizontalHeader();
    header->ensurePolished();
    // A rating caption that needs 72 pixels gets 72, one that needs 50 gets the 60 listed here.
    for (auto const& [column, width] :
         {std::pair{MarkerListModel::getClipFrameNumberColumn(), 75},
          std::pair{MarkerListModel::getRatingColumn(), 60}, std::pair{MarkerListModel::getTypesColumn(), 80},
          std::pair{MarkerListModel::getCommentColumn(), 80}})
        setColumnWidth(column, std::max(width, header->sectionSizeHint(column)));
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
