/*
 * Narrows a BinTreeModel to the entries of one root bin and answers questions about what is shown
 * or hidden there. setRootIndex stores the root and its chain of ancestors, the two flag setters
 * store the filters, and filterAcceptsRow reads all of this when the proxy filters again. A setter
 * therefore has to store its value before it invalidates. Without a BinTreeModel as source, no row
 * is accepted and the queries on the bin come back empty or false.
 */
#include "ui/bins/model/BinTreeSortModel.h"

#include "clip/Clip.h"
#include "clip/ClipLabel.h"
#include "clip/kinds/LazyClip.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/browser/model/BrowserFilter.h"

#include <QItemSelectionModel>

#include <algorithm>

BinTreeSortModel::BinTreeSortModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

BinTreeModel* BinTreeSortModel::getBinModel() const
{
    return qobject_cast<BinTreeModel*>(sourceModel());
}

void BinTreeSortModel::setRootIndex(QModelIndex const& sourceIndex)
{
    m_rootIndex = QModelIndex();
    BinTreeModel* const model = getBinModel();
    if (!model)
        return;
    m_rootAncestors.clear();
    // The chain starts with the shown bin itself and ends at the topmost node: for C inside B
    // inside A it holds C, B, A. Were one of them filtered out, the proxy could no longer map the
    // root.
    for (LazyClipPtr node = model->getClip(sourceIndex); node; node = node->getParent())
        m_rootAncestors.append(node);
    m_rootIndex = sourceIndex;
    invalidate();
}

void BinTreeSortModel::setFilterFlags(int flags)
{
    if (flags == m_filterFlags)
        return;
    m_filterFlags = flags;
    invalidateFilter();
}

void BinTreeSortModel::setFilterMetaFlags(int flags)
{
    if (flags == m_metaFlags)
        return;
    m_metaFlags = flags;
    invalidateFilter();
}

void BinTreeSortModel::sort(int column, Qt::SortOrder order)
{
    // The sort column of a new proxy is -1, so a first request for column 0 still gets through.
    if (column == sortColumn() && order == sortOrder())
        return;
    QSortFilterProxyModel::sort(column, order);
}

bool BinTreeSortModel::filterAcceptsRow(int sourceRow, QModelIndex const& sourceParent) const
{
    BinTreeModel* const model = getBinModel();
    if (!model)
        return false;
    QModelIndex const at = model->index(sourceRow, 0, sourceParent);
    LazyClipPtr const node = at.isValid() ? model->getClip(at) : LazyClipPtr();
    if (!node)
        return false;
    // This test comes before the filters, so flags that would reject a bin's path cannot take the
    // root away.
    for (LazyClipPtr const& ancestor : m_rootAncestors)
        if (ancestor == node)
            return true;
    // Past this point come only direct children of the root. An unset root has row -1 and no
    // model, just like the parent of top-level rows, so those pass then.
    if (sourceParent.row() != m_rootIndex.row() || sourceParent.column() != m_rootIndex.column() ||
        sourceParent.internalPointer() != m_rootIndex.internalPointer() ||
        sourceParent.model() != m_rootIndex.model())
        return false;
    // The filter never loads a clip: a clip let go answers the rating and label it had.
    TOVA::LazyClip::ShownFacts const facts = node->shownFacts();
    int const rating = facts.rating;
    // A negative label is raised to 0 before the cast: -1 is matched as 0, while 3 stays 3.
    ClipLabel::LabelType const label = ClipLabel::LabelType(std::max(facts.label, 0));
    return BrowserFilter::matches(m_filterFlags, node->getPath()) &&
           BrowserFilter::matchesMetaRating(m_metaFlags, rating) && BrowserFilter::matchesMetaLabel(m_metaFlags, label);
}

bool BinTreeSortModel::hidesEntriesOfKinds(int kinds) const
{
    BinTreeModel* const model = getBinModel();
    if (!model || !m_rootIndex.isValid())
        return false;
    // Walks the source rows, since hidden entries have no proxy row. With flags 1 and kinds 2, a
    // path counts if it fails for 1 but matches for 3; rating and label play no part.
    for (int row = 0; row < model->rowCount(m_rootIndex); ++row) {
        LazyClipPtr const node = model->getClip(model->index(row, 0, m_rootIndex));
        if (!node)
            continue;
        QString const path = node->getPath();
        // Hidden now, and shown once those kinds are let through: hidden for being of one of them.
        if (!BrowserFilter::matches(m_filterFlags, path) &&
            BrowserFilter::matches(m_filterFlags | kinds, path))
            return true;
    }
    return false;
}

QList<BinTreeSortModel::LazyClipPtr> BinTreeSortModel::getSortedClips(QModelIndex const& proxyParent) const
{
    QList<LazyClipPtr> clips;
    BinTreeModel* const model = getBinModel();
    if (!model)
        return clips;
    for (int row = 0; row < rowCount(proxyParent); ++row) {
        QModelIndex const proxy = index(row, 0, proxyParent);
        QModelIndex const source = mapToSource(proxy);
        if (!source.isValid())
            continue;
        if (model->getBinItem(source)) {
            // A bin's clips go in where the bin itself stands in the sorted order.
            clips.append(getSortedClips(proxy));
            continue;
        }
        if (model->getSequenceItem(source))
            continue;
        if (LazyClipPtr const clip = model->getItemPtr(source))
            clips.append(clip);
    }
    return clips;
}

QModelIndexList BinTreeSortModel::getSelectedSourceRows(QItemSelectionModel const* selection) const
{
    QModelIndexList rows;
    if (!selection)
        return rows;
    // Gives one column 0 index per fully selected row. The selection must be on this proxy, as
    // mapToSource takes only the proxy's own indexes.
    for (QModelIndex const& each : selection->selectedRows(0))
        rows.append(mapToSource(each));
    return rows;
}
