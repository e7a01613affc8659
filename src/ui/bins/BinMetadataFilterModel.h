#pragma once

#include <QSortFilterProxyModel>

#include <boost/shared_ptr.hpp>

class BinTableColumns;

// Shows the metadata rows whose column is enabled and whose name matches the search text.
class BinMetadataFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit BinMetadataFilterModel(QObject* parent = nullptr);

    void setRows(boost::shared_ptr<BinTableColumns> const& rows) { m_rows = rows; }
    void recalculate() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, QModelIndex const& sourceParent) const override;

private:
    boost::shared_ptr<BinTableColumns> m_rows;
};
