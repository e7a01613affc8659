#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QList>

#include <boost/shared_ptr.hpp>

class BrowserTableColumn;
class QAbstractButton;
class QLineEdit;
class QListView;
class QSortFilterProxyModel;

// The base of the dialogs that pick one column by name: a search field narrowing a list, OK only while a
// row is current, a double click accepting.
class BinColumnListDialog : public TovaDialog
{
    Q_OBJECT
public:
    QLineEdit* searchField() const { return m_search; }
    QListView* listView() const { return m_list; }
    QAbstractButton* okButton() const { return m_ok; }

public slots:
    void onTextChanged(QString const& text);
    void onCurrentChanged(QModelIndex const& current, QModelIndex const& previous);
    void onDoubleClicked(QModelIndex const& index);

protected:
    // With `unsortedRow`, row 0 reads "Unsorted" and row r the name of column r-1.
    BinColumnListDialog(QList<boost::shared_ptr<BrowserTableColumn>> const& columns, bool unsortedRow,
                        int currentRow, QWidget* parent);
    // The current row of the list model, -1 when none.
    int currentModelRow() const;
    QWidget* buttonBox() const { return m_buttons; }

private:
    QSortFilterProxyModel* m_proxy;
    QLineEdit* m_search;
    QListView* m_list;
    QWidget* m_buttons;
    QAbstractButton* m_ok;
};
