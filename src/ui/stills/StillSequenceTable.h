#pragma once

#include "clip/kinds/StillSequenceClip.h"

#include <QPersistentModelIndex>
#include <QStringList>
#include <QTableView>

#include <boost/signals2/connection.hpp>

class QStandardItem;
class QStandardItemModel;
class TovaMenu;

namespace plx::still_sequence {

// A one-column table of a still sequence's file names with the editor's kind of edits. Every edit is one
// file-map command; the rows follow the clip's updates. Selections are one block of rows, so that Delete,
// Cut and drags act on exactly the rows the user sees selected.
class StillSequenceTable : public QTableView
{
    Q_OBJECT
public:
    static QString const kItemToolTip;

    StillSequenceTable(TOVA::StillSequenceClip* clip, QWidget* parent = nullptr);
    ~StillSequenceTable() override;

    void populateRows();
    QList<QStandardItem*> selectedItems() const;
    int currentRow() const;
    int currentColumn() const;
    QStandardItem* itemAt(QPoint const& point) const;
    // The number of distinct numbers among the items' texts (a text that is no number counts as 0).
    static int getRowCount(QList<QStandardItem*> const& items);
    void updateRowSize(int first, int last);
    QStandardItemModel* model() const { return m_model; }
    QStringList const& clipboardList() const { return m_clipboard; }
    TovaMenu* menu() const { return m_menu; }

signals:
    void currentRowChanged(int row);

public slots:
    void onDeleteAction();
    void onReplaceAction();
    void onInsertAction();
    void onCutAction();
    void onCopyAction();
    void onPasteAction();

protected slots:
    void currentChanged(QModelIndex const& current, QModelIndex const& previous) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // [first, last) over the selected rows and the menu target's row; empty when there are none.
    std::pair<int, int> actionRange() const;
    int menuTargetRow() const;
    void apply(TOVA::StillSequenceCmd const& cmd);
    void fillClipboard();
    QStringList chooseImages() const;
    QStandardItem* newRowItem(QString const& name) const;
    QString fileNameAt(int pos) const;
    void onClipUpdated(TOVA::StillSequenceChange const& change);
    void refreshTexts(int first, int last);

    TOVA::StillSequenceClip* m_clip;
    TovaMenu* m_menu = nullptr;
    // Follows its row through inserts and moves, and lapses when the row is deleted.
    QPersistentModelIndex m_menuTarget;
    QStandardItemModel* m_model = nullptr;
    QStringList m_clipboard;
    boost::signals2::scoped_connection m_clipConnection;
};

} // namespace plx::still_sequence
