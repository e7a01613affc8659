#pragma once

#include <QAbstractTableModel>

#include <boost/shared_ptr.hpp>

class BinTableColumns;
class BrowserTableColumn;

// What the metadata panel's and the metadata window's models share: the rows are the columns of their own
// column table (full, or restricted for stills), in two columns "Name" and "Value".
class MetadataColumnsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    MetadataColumnsTableModel(bool restricted, QObject* parent);
    ~MetadataColumnsTableModel() override;

    boost::shared_ptr<BinTableColumns> getRows() const { return m_rows; }
    // The column of a valid index's row, else none.
    boost::shared_ptr<BrowserTableColumn> getRow(QModelIndex const& index) const;

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The display, edit and check-state roles are answered; others are not.
    static bool isAnsweredRole(int role);

private:
    boost::shared_ptr<BinTableColumns> m_rows;
};
