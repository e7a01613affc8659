#pragma once

#include "lut/ui/CdlConversions.h"

#include <QPixmap>
#include <QPointF>
#include <QWidget>

class CdlSliderWidget;

// One square colour wheel: its cursor is a chroma direction and strength, the attached bias slider the
// level. The pointer is hidden and parked at the centre while dragging, so motion is relative.
class CdlColorWheel : public QWidget
{
    Q_OBJECT
public:
    CdlColorWheel(Cdl::CdlType type, bool inverted, QWidget* parent = nullptr);

    void setSlider(CdlSliderWidget* slider);
    CdlSliderWidget* slider() const { return m_slider; }
    void moveXY(double dx, double dy);
    void setEnabled(bool enabled);

    float cursorX() const { return m_x; }
    float cursorY() const { return m_y; }
    Cdl::CdlType type() const { return m_type; }
    bool isInverted() const { return m_inverted; }

signals:
    void rgbChanged(float r, float g, float b);
    void editingStarted();
    void editingFinished();

public slots:
    void setFromRgb(float r, float g, float b);
    void onBiasChanged(float value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void handleMove(QMouseEvent* event);
    void clampCursor();
    void emitRgb();
    void buildBackground();

    Cdl::CdlType const m_type;
    bool const m_inverted;
    float m_x = 0.0f;
    float m_y = 0.0f;
    CdlSliderWidget* m_slider = nullptr;
    QPixmap m_background;

    float m_accumX = 0.0f;
    float m_accumY = 0.0f;
    QPointF m_last;
    QPoint m_pressScreen;
    bool m_warping = false;
    bool m_updating = false;
};
