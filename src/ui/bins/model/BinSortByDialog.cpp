/*
 * Adds a sort order box above the searchable column list and translates between list rows and
 * column positions, which differ by one because of the "Unsorted" row.
 */
#include "ui/bins/model/BinSortByDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

// With three columns, column 2 selects row 3 and -1 selects row 0; a position outside the list,
// such as 7, falls back to "Unsorted".
BinSortByDialog::BinSortByDialog(int column, Qt::SortOrder order,
                                 QList<boost::shared_ptr<BrowserTableColumn>> const& columns, QWidget* parent)
    : BinColumnListDialog(columns, true, column >= -1 && column < columns.size() ? column + 1 : 0, parent),
      m_order(new QComboBox(this))
{
    setWindowTitle(tr("Sort By"));
    m_order->addItem(tr("Ascending"), int(Qt::AscendingOrder));
    m_order->addItem(tr("Descending"), int(Qt::DescendingOrder));
    m_order->setCurrentIndex(m_order->findData(int(order)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_order);
    layout->addWidget(searchField());
    layout->addWidget(listView());
    layout->addWidget(buttonBox());
    searchField()->setFocus();
}

int BinSortByDialog::getSortColumn() const
{
    int const row = currentModelRow();
    return row < 0 ? -1 : row - 1;
}

Qt::SortOrder BinSortByDialog::getSortOrder() const
{
    // Read from the item's data, so the answer does not depend on the order or the translated text
    // of the entries.
    return m_order->currentData().toInt() == int(Qt::DescendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
}
