#include "ui/bins/model/BinSortByDialog.h"

#include "ui/bins/model/BrowserTableColumn.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int ColumnRole = Qt::UserRole + 1;
}

BinSortByDialog::BinSortByDialog(int column, Qt::SortOrder order,
                                 QList<boost::shared_ptr<BrowserTableColumn>> const& columns, QWidget* parent)
    : TovaDialog(parent), m_filter(new QLineEdit(this)), m_list(new QListWidget(this)),
      m_order(new QButtonGroup(this))
{
    setWindowTitle(tr("Sort By"));
    setModal(true);
    m_filter->setPlaceholderText(tr("Type to search"));
    auto* unsorted = new QListWidgetItem(tr("Unsorted"), m_list);
    unsorted->setData(ColumnRole, -1);
    for (int i = 0; i < columns.size(); ++i) {
        auto* item = new QListWidgetItem(columns[i] ? columns[i]->name() : QString(), m_list);
        item->setData(ColumnRole, i);
    }
    int const row = column >= 0 && column < columns.size() ? column + 1 : 0;
    m_list->setCurrentRow(row);

    auto* ascending = new QRadioButton(tr("Ascending"), this);
    auto* descending = new QRadioButton(tr("Descending"), this);
    m_order->addButton(ascending, Qt::AscendingOrder);
    m_order->addButton(descending, Qt::DescendingOrder);
    (order == Qt::DescendingOrder ? descending : ascending)->setChecked(true);

    auto* orderRow = new QHBoxLayout;
    orderRow->addWidget(ascending);
    orderRow->addWidget(descending);
    orderRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_filter);
    layout->addWidget(m_list);
    layout->addLayout(orderRow);
    layout->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this));
    connect(m_filter, &QLineEdit::textChanged, this, &BinSortByDialog::applyFilter);
}

void BinSortByDialog::applyFilter(QString const& text)
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        item->setHidden(!text.isEmpty() && !item->text().contains(text, Qt::CaseInsensitive));
    }
}

int BinSortByDialog::getSortColumn() const
{
    QListWidgetItem const* item = m_list->currentItem();
    return item ? item->data(ColumnRole).toInt() : -1;
}

Qt::SortOrder BinSortByDialog::getSortOrder() const
{
    return m_order->checkedId() == Qt::DescendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}
