/*
 * Orders and filters the marker rows that the views show. Both filters ask a MarkerListModel by
 * source row, so over any other kind of source model they accept nothing.
 */
#include "ui/tools/markers/MarkerProxyModels.h"

#include "clip/K7QMarker.h"
#include "ui/tools/markers/MarkerListModel.h"

// For equal rows 3 and 7 in a descending sort, whether 3 comes first is asked as lessThan(7, 3),
// and 7 > 3 answers yes.
bool MarkerSortProxy::lessThan(QModelIndex const& left, QModelIndex const& right) const
{
    int const column = left.column();
    if (column == MarkerListModel::getTimelineFrameNumberColumn() ||
        column == MarkerListModel::getClipFrameNumberColumn()) {
        // Frames, read once each side.
        qlonglong const a = left.data(sortRole()).toLongLong();
        qlonglong const b = right.data(sortRole()).toLongLong();
        if (a != b)
            return a < b;
    } else {
        // One false answer cannot tell greater from equal, hence the second question.
        if (QSortFilterProxyModel::lessThan(left, right))
            return true;
        if (QSortFilterProxyModel::lessThan(right, left))
            return false;
    }
    // Equal: a descending sort asks with the sides swapped, so the model's order is kept by asking the
    // other way round.
    return sortOrder() == Qt::AscendingOrder ? left.row() < right.row() : left.row() > right.row();
}

bool QSFProxyModelList::filterAcceptsRow(int sourceRow, QModelIndex const&) const
{
    auto const* model = qobject_cast<MarkerListModel const*>(sourceModel());
    // With no viewer clip set, the table stays empty.
    return m_viewerClip && model && model->getClipAtRow(sourceRow) == m_viewerClip;
}

bool QSFProxyModelThumbnail::filterAcceptsRow(int sourceRow, QModelIndex const&) const
{
    auto const* model = qobject_cast<MarkerListModel const*>(sourceModel());
    if (!model)
        return false;
    boost::shared_ptr<K7QMarker> const marker = model->getMarkerAtRow(sourceRow);
    return marker && marker->isThumbnailVisible();
}
