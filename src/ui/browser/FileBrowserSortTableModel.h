#pragma once

#include <QSortFilterProxyModel>

// Filters the browser's rows by file kind (the browser filter's bits over the Path column, so filtering
// never loads a clip) and sorts them by the display values of the chosen column.
class FileBrowserSortTableModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit FileBrowserSortTableModel(QObject* parent = nullptr);

    void setFilterFlags(int flags);
    int getFilterFlags() const { return m_filterFlags; }

protected:
    bool filterAcceptsRow(int sourceRow, QModelIndex const& sourceParent) const override;

private:
    int m_filterFlags = 0;
};
