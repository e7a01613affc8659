/*
 * Feeds column names through a filtering proxy into a list view and keeps the OK button in step
 * with the view's current index. Typed text goes to the proxy and the first match becomes current;
 * a move in the list reaches the same button through the selection model. The view works with
 * proxy indexes, so a row is mapped back to the source model before a subclass uses it. Subclasses
 * place the widgets in a layout of their own.
 */
#include "ui/bins/model/BinColumnListDialog.h"

#include "ui/bins/model/BrowserTableColumn.h"
#include "ui/widgets/TovaNoFocusItemDelegate.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>

namespace {

class ColumnNamesModel : public QAbstractTableModel
{
public:
    ColumnNamesModel(QList<boost::shared_ptr<BrowserTableColumn>> const& columns, bool unsortedRow, QObject* parent)
        : QAbstractTableModel(parent), m_columns(columns), m_offset(unsortedRow ? 1 : 0)
    {
    }
    int rowCount(QModelIndex const& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_columns.size() + m_offset;
    }
    int columnCount(QModelIndex const& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(QModelIndex const& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return QVariant();
        if (index.row() < m_offset)
            return tr("Unsorted");
        // value() yields an empty pointer past the end, so the test below covers that as well as
        // an empty entry. With the "Unsorted" row, row 3 reads entry 2.
        boost::shared_ptr<BrowserTableColumn> const& column = m_columns.value(index.row() - m_offset);
        return column ? column->name() : QString();
    }
    Qt::ItemFlags flags(QModelIndex const& index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

private:
    QList<boost::shared_ptr<BrowserTableColumn>> const m_columns;
    int const m_offset;
};

} // namespace

BinColumnListDialog::BinColumnListDialog(QList<boost::shared_ptr<BrowserTableColumn>> const& columns,
                                         bool unsortedRow, int currentRow, QWidget* parent)
    : TovaDialog(parent), m_proxy(new QSortFilterProxyModel(this)), m_search(new QLineEdit(this)),
      m_list(new QListView(this))
{
    m_proxy->setSourceModel(new ColumnNamesModel(columns, unsortedRow, this));
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_search->setPlaceholderText(tr("Type to search"));
    connect(m_search, &QLineEdit::textChanged, this, &BinColumnListDialog::onTextChanged);

    m_list->setUniformItemSizes(true);
    m_list->setModel(m_proxy);
    // No filter or sorting is set yet, so proxy rows equal source rows and currentRow fits both.
    m_list->setCurrentIndex(m_proxy->index(currentRow, 0));
    m_list->setItemDelegate(new TovaNoFocusItemDelegate(m_list));
    // Connected after setModel(), which gives the view a new selection model, and after the first
    // setCurrentIndex(), so the slot does not run before m_ok is set.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &BinColumnListDialog::onCurrentChanged);
    connect(m_list, &QListView::doubleClicked, this, &BinColumnListDialog::onDoubleClicked);

    auto* box = TovaWidgetFactory::newOkCancelConnectedButtonBox(this);
    m_buttons = box;
    m_ok = TovaWidgetFactory::getOkButton(box);
    if (m_ok)
        m_ok->setEnabled(m_list->currentIndex().isValid());
}

void BinColumnListDialog::onTextChanged(QString const& text)
{
    m_proxy->setFilterFixedString(text);
    m_list->setCurrentIndex(m_proxy->index(0, 0));
    // No row left: the current index goes without a signal from the list.
    if (m_ok)
        m_ok->setEnabled(m_list->currentIndex().isValid());
}

void BinColumnListDialog::onCurrentChanged(QModelIndex const& current, QModelIndex const&)
{
    if (m_ok)
        m_ok->setEnabled(current.isValid());
}

void BinColumnListDialog::onDoubleClicked(QModelIndex const&)
{
    accept();
}

int BinColumnListDialog::currentModelRow() const
{
    // With source rows 4 and 7 left by the filter, the second line is proxy row 1 and maps to 7.
    QModelIndex const source = m_proxy->mapToSource(m_list->currentIndex());
    return source.isValid() ? source.row() : -1;
}
