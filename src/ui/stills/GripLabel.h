#pragma once

#include <QLabel>

namespace plx::still_sequence {

// A label with a drag grip in its bottom right corner; it reports the size the user drags it to and
// leaves the resizing to whoever listens.
class GripLabel : public QLabel
{
    Q_OBJECT
public:
    GripLabel(QString const& text, QWidget* parent = nullptr);

    QSize sizeHint() const override { return minimumSize(); }

signals:
    void sizeChanged(int width, int height);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_dragging = false;
    int m_gripW = 10;
    int m_gripH = 10;
    int m_lastX = 0;
    int m_lastY = 0;
};

} // namespace plx::still_sequence
