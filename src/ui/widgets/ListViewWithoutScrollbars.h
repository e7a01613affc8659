#pragma once

#include <QListView>

class QTimer;

// A list view that is always exactly as high as its rows, for lists inside scrolling panels; it never
// scrolls itself.
class ListViewWithoutScrollbars : public QListView
{
    Q_OBJECT
public:
    explicit ListViewWithoutScrollbars(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void setBorder(int border) { m_border = border; }
    void setMinHeight(int height);
    int calculateHeight() const;
    QSize sizeHint() const override;
    void forceUpdateSize();
    // One resize 50 ms after the first of a burst of changes.
    void updateSize();

    // What every list without scroll bars shares: the fixed grid, no vertical scrolling at all, and the
    // height of its rows plus the border, at least the minimum.
    static void setUpWithoutScrollbars(QListView& view);
    static int heightFor(QListView const& view, int border, int minHeight);

protected:
    void wheelEvent(QWheelEvent* event) override;

private slots:
    void onUpdateSize();
    void onRowsRemovedOrInserted(QModelIndex const& parent, int first, int last);

private:
    QTimer* m_resizeTimer;
    int m_border = 0;
    int m_minHeight = 0;
};
