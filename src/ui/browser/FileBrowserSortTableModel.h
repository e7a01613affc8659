#pragma once

#include <QSortFilterProxyModel>

// Filters the browser's rows by file kind (the browser filter's bits over the Path column, so filtering
// never loads a clip) and sorts them by the display values of the chosen column; Duration sorts by its
// seconds, since its texts ("12 frames", "1.3s", "2m 5s") do not order by time.
class FileBrowserSortTableModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit FileBrowserSortTableModel(QObject* parent = nullptr);

    void setFilterFlags(int flags);
    int getFilterFlags() const { return m_filterFlags; }

protected:
    bool filterAcceptsRow(int sourceRow, QModelIndex const& sourceParent) const override;
    bool lessThan(QModelIndex const& left, QModelIndex const& right) const override;

private:
    int m_filterFlags = 0;
};
