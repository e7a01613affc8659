#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QWidget>

class CdlSliderWidget;

// A square colour wheel whose dot is a chroma direction and strength and whose attached bias slider is the
// level; the kinds of wheel (CDL, lift/gamma/gain) differ only in how a position and bias make a triple and
// in the speed of a drag. Dragging is relative: the pointer is hidden and put back to the centre after each
// step, except where the window system forbids moving it.
class BiasColorWheel : public QWidget
{
    Q_OBJECT
public:
    explicit BiasColorWheel(QWidget* parent = nullptr);

    void setSlider(CdlSliderWidget* slider) { m_slider = slider; }
    CdlSliderWidget* slider() const { return m_slider; }
    void moveXY(double dx, double dy);
    void setEnabled(bool enabled);

    float cursorX() const { return m_x; }
    float cursorY() const { return m_y; }
    QPointF position() const { return QPointF(m_x, m_y); }
    // Made at the first paint, at the size of that moment.
    QPixmap background() const { return m_background; }

signals:
    void rgbChanged(float r, float g, float b);
    void editingStarted();
    void editingFinished();

public slots:
    void setFromRgb(float r, float g, float b);
    void onBiasChanged(float value);

protected:
    virtual void toRgb(float x, float y, float bias, float& r, float& g, float& b) const = 0;
    virtual void fromRgb(float r, float g, float b, float& x, float& y, float& bias) const = 0;
    // How far a drag across the whole wheel moves the dot.
    virtual double dragScale(Qt::KeyboardModifiers modifiers) const = 0;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void handleMove(QMouseEvent* event);
    void holdWithinRim();
    void emitRgb();
    void buildBackground();

    float m_x = 0.0f;
    float m_y = 0.0f;
    CdlSliderWidget* m_slider = nullptr;
    QPixmap m_background;
    QPointF m_saved;
    QPointF m_previousPointer;
    QPoint m_pressScreen;
    bool m_updating = false;
};
