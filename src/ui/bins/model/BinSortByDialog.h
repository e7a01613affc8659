#pragma once

#include "ui/bins/model/BinColumnListDialog.h"

class QComboBox;

// Asks for a sort column and order: "Unsorted" (-1) or one of the given columns, ascending or descending.
class BinSortByDialog : public BinColumnListDialog
{
    Q_OBJECT
public:
    BinSortByDialog(int column, Qt::SortOrder order, QList<boost::shared_ptr<BrowserTableColumn>> const& columns,
                    QWidget* parent = nullptr);

    // The chosen column's position in the given list, -1 for "Unsorted" (and when no row is current).
    int getSortColumn() const;
    Qt::SortOrder getSortOrder() const;
    QComboBox* orderBox() const { return m_order; }

private:
    QComboBox* m_order;
};
