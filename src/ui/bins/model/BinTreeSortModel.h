#pragma once

#include <QList>
#include <QSortFilterProxyModel>

#include <boost/shared_ptr.hpp>

class BinTreeModel;
class QItemSelectionModel;

namespace TOVA {
class LazyClip;
} // namespace TOVA

// The direct entries of one bin of a bin tree, sorted by a column and filtered by file kind, rating and label.
// The shown bin and its ancestors stay in the proxy so the bin can be the views' root.
class BinTreeSortModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    typedef boost::shared_ptr<TOVA::LazyClip> LazyClipPtr;

    explicit BinTreeSortModel(QObject* parent = nullptr);

    BinTreeModel* getBinModel() const;
    void setRootIndex(QModelIndex const& sourceIndex);
    QModelIndex getRootIndex() const { return m_rootIndex; }
    void setFilterFlags(int flags);
    void setFilterMetaFlags(int flags);
    int getFilterFlags() const { return m_filterFlags; }
    int getFilterMetaFlags() const { return m_metaFlags; }
    // Whether the shown bin holds an entry of one of `kinds` (type bits) that the type filter hides now.
    bool hidesEntriesOfKinds(int kinds) const;
    // A repeated request for the current column and order is ignored.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The clips under a proxy index in display order, through shown sub-bins, without sequences.
    QList<LazyClipPtr> getSortedClips(QModelIndex const& proxyParent) const;
    QModelIndexList getSelectedSourceRows(QItemSelectionModel const* selection) const;

protected:
    bool filterAcceptsRow(int sourceRow, QModelIndex const& sourceParent) const override;

private:
    int m_filterFlags = 0;
    int m_metaFlags = 0;
    QList<LazyClipPtr> m_rootAncestors;
    QModelIndex m_rootIndex;
};
