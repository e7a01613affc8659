#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QList>

#include <boost/shared_ptr.hpp>

class BrowserTableColumn;
class QButtonGroup;
class QLineEdit;
class QListWidget;

// Asks for a sort column and order: "Unsorted" (-1) or one of the given columns, ascending or descending.
class BinSortByDialog : public TovaDialog
{
    Q_OBJECT
public:
    BinSortByDialog(int column, Qt::SortOrder order, QList<boost::shared_ptr<BrowserTableColumn>> const& columns,
                    QWidget* parent = nullptr);

    // The chosen column's position in the given list, -1 for "Unsorted".
    int getSortColumn() const;
    Qt::SortOrder getSortOrder() const;

    QLineEdit* filterField() const { return m_filter; }
    QListWidget* columnList() const { return m_list; }

private:
    void applyFilter(QString const& text);

    QLineEdit* m_filter;
    QListWidget* m_list;
    QButtonGroup* m_order;
};
