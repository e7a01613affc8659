#pragma once

#include <QTreeView>

class QTimer;

// A tree that never scrolls vertically: its fixed height follows its visible rows (plus a border, at least
// the minimum), recomputed once 50 ms after a burst of row changes; the wheel goes to the enclosing pane.
class TreeViewWithoutScrollbars : public QTreeView
{
    Q_OBJECT
public:
    explicit TreeViewWithoutScrollbars(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    void setModel(QAbstractItemModel* model) override;
    void setRootIndex(QModelIndex const& index) override;

    int calculateHeight(QModelIndex const& index) const;
    void setBorder(int border) { m_border = border; }
    void setMinHeight(int height);
    void forceUpdateSize();

public slots:
    void updateSize();
    void onRowsRemovedOrInserted(QModelIndex const& parent, int first, int last);
    void onExpandedOrCollapsed(QModelIndex const& index);
    void onUpdateSize();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QTimer* m_updateTimer;
    int m_border = 0;
    int m_minHeight = 0;
};
