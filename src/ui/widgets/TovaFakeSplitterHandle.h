#pragma once

#include <QPen>
#include <QWidget>

// A one-pixel divider line that looks like a splitter handle but does nothing.
class TovaFakeSplitterHandle : public QWidget
{
public:
    explicit TovaFakeSplitterHandle(Qt::Orientation orientation, QWidget* parent = nullptr);
    void setPen(QPen const& pen);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPen m_pen{QColor(40, 40, 40)};
    Qt::Orientation m_orientation;
};
