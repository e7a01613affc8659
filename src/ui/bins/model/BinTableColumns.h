#pragma once

#include "ui/bins/model/BrowserTableColumn.h"

// The bins' column catalogue: the full table for clips in general, or the restricted one for a single still.
class BinTableColumns : public BrowserTableColumns
{
public:
    explicit BinTableColumns(bool restricted);

    boost::shared_ptr<BrowserTableColumn> get(int index) const override;
    QList<boost::shared_ptr<BrowserTableColumn>> getAll() const override { return m_columns; }
    int size() const override { return m_columns.size(); }

    // Takes ownership of a column made with new.
    void addColumn(BrowserTableColumn* column);

private:
    void prepareRestrictedTable();
    void prepareNonRestrictedTable();

    QList<boost::shared_ptr<BrowserTableColumn>> m_columns;
};
