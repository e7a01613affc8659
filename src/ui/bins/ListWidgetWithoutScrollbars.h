#pragma once

#include <QListWidget>

class QTimer;

// A list that never scrolls vertically: its height follows its rows (grid height each, plus a border, at
// least the minimum), resized once 50 ms after a run of row changes; the wheel goes to the enclosing panel.
class ListWidgetWithoutScrollbars : public QListWidget
{
    Q_OBJECT
public:
    explicit ListWidgetWithoutScrollbars(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    int computedHeight() const;
    void setBorder(int border) { m_border = border; }
    void setMinHeight(int height);
    void updateSize();
    void forceUpdateSize();

protected:
    void wheelEvent(QWheelEvent* event) override;

private slots:
    void onRowsRemovedOrInserted();
    void onUpdateSize();

private:
    QTimer* m_updateTimer;
    int m_border = 0;
    int m_minHeight = 0;
};
