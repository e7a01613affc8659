#include "ui/tools/markers/MarkerProxyModels.h"

#include "clip/K7QMarker.h"
#include "ui/tools/markers/MarkerListModel.h"

bool QSFProxyModelList::filterAcceptsRow(int sourceRow, QModelIndex const&) const
{
    auto const* model = qobject_cast<MarkerListModel const*>(sourceModel());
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
