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

    // A frame rate held as a float or a double, to three decimals as the frame rate dialog writes it (23.976,
    // 59.94, not 23.976024627685547); still a number, so that tables sort by it. Other values as they are.
    static QVariant rateValue(QVariant const& value);

private:
    void prepareRestrictedTable();
    void prepareNonRestrictedTable();

    QList<boost::shared_ptr<BrowserTableColumn>> m_columns;
};
