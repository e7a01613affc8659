#pragma once

#include "ui/grading/lgg/LggTypes.h"

#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QWidget>

class LggSliderWidget;

// The colour wheel of a lift, gamma or gain triple: the dot's direction is the hue of the correction, its
// distance the strength, the attached bias slider the level. Dragging is relative: the pointer is hidden
// and put back to the centre after each step.
class LiftGammaGainColorWheel : public QWidget
{
    Q_OBJECT
public:
    LiftGammaGainColorWheel(Lgg::LggType type, QWidget* parent = nullptr);

    void setSlider(LggSliderWidget* slider) { m_slider = slider; }
    LggSliderWidget* slider() const { return m_slider; }
    void moveXY(double dx, double dy);
    Lgg::LggType type() const { return m_type; }
    QPointF position() const { return QPointF(m_x, m_y); }
    QPixmap background() const { return m_background; }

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
    void holdWithinRim();
    void emitRgb();
    void buildBackground();

    Lgg::LggType const m_type;
    float m_x = 0.0f;
    float m_y = 0.0f;
    LggSliderWidget* m_slider = nullptr;
    QPixmap m_background;
    QPointF m_saved;
    QPointF m_previousPointer;
    QPoint m_pressScreen;
    bool m_updating = false;
};
