/*
 * Declares the five-point curve editor. Its points live in m_curves in 0 to 1000 units, and
 * m_defaultCurves holds the last reported state in 0 to 1 units; a delta is the step from the
 * second to the first. Setters, mouse handlers and reset() end in notifyChanged(), which starts
 * m_changeTimer, and the timer's slot sends the delta and moves m_defaultCurves forward. The bulk
 * setters setInputs() and setOutputs() stay outside that path and report nothing themselves.
 */
#pragma once

#include "grading/CurveFamily.h"
#include "ui/grading/curves/BezierCurve.h"

#include <QMap>
#include <QPointF>
#include <QString>
#include <QTimeLine>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <map>

// The mouse editor of the five-point luma and colour curves in a 0 … 1000 square. Every change is
// reported at once (curveChanged) and, 500 ms after the last change of a burst, once as an undoable delta.
class CurveWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr double Range = 1000.0;
    static constexpr int PointCount = 5;
    static constexpr int ChangeDelayMs = 500;

    CurveWidget(bool luma, bool red, bool green, bool blue, QWidget* parent = nullptr);
    ~CurveWidget() override;

    // Silences notifyChanged() but not the setters: points still move, with no curveChanged, delta
    // or repaint request from it. setDataPoints() and setCurveFamily() clear the flag when they
    // finish with it, so a block set here does not outlast them.
    void setBlockUpdate(bool block) { m_blockUpdate = block; }
    void setDefaultCurve(double const* values);
    void updateDefaultCurveFromCurrent();
    void reset();
    void refresh();
    void getDataPoints(ClipLookTypes::CurveType type, QVector<QPointF>& points) const;
    void setInputs(ClipLookTypes::CurveType type, float shadows, float darks, float midtones, float lights,
                   float highlights);
    void setOutputs(ClipLookTypes::CurveType type, float shadows, float darks, float midtones, float lights,
                    float highlights);
    void setDataPoints(ClipLookTypes::CurveType type, QVector<QPointF> const& points);
    // The family is changed for the caller too: it goes in with 0 to 1000 points and comes back
    // with 0 to 1 points.
    void setCurveFamily(QMap<ClipLookTypes::CurveType, QVector<QPointF>>& family, int preset);
    void notifyCurveChanged(ClipLookTypes::CurveType type, QString const& text, int unused);
    void animatePoints();
    void notifyChanged(ClipLookTypes::CurveType type, QString const& text);
    // The direction is 0 for a moved point, and -1 or 1 when the call passes on to lower or higher
    // neighbours.
    void checkBounds(QPointF const& point, int index, int direction);

    ClipLookTypes::CurveType activeCurveType() const { return m_activeType; }
    // Gives the curves as of the last report, so during a burst they lag behind what is drawn.
    ClipLookTypes::CurveFamily defaultCurves() const { return m_defaultCurves; }
    bool isChangePending() const { return m_changeTimer.isActive(); }
    // The change of a burst still to be reported is reported now, on the curves it was made on.
    void endPendingChange();
    bool isAnimatingPoints() const { return m_pointAnimation.state() == QTimeLine::Running; }
    static QString curveName(ClipLookTypes::CurveType type);
    static QColor curveColour(ClipLookTypes::CurveType type);

signals:
    void highlightsOutputChanged(int value);
    void lightsOutputChanged(int value);
    void midtonesOutputChanged(int value);
    void darksOutputChanged(int value);
    void shadowsOutputChanged(int value);
    void highlightsInputChanged(int value);
    void lightsInputChanged(int value);
    void midtonesInputChanged(int value);
    void darksInputChanged(int value);
    void shadowsInputChanged(int value);
    void curveChanged(ClipLookTypes::CurveType type, QVector<QPointF> points);
    void editingStarted();
    void editingFinished();
    void curveDelta(QString const& text, ClipLookTypes::CurveType type, QVector<QPointF> before,
                    QVector<QPointF> after);
    void curveFamilyDelta(QString const& text, ClipLookTypes::CurveFamily before,
                          ClipLookTypes::CurveFamily after);

public slots:
    void setShadowsOutput(int value);
    void setDarksOutput(int value);
    void setMidtonesOutput(int value);
    void setLightsOutput(int value);
    void setHighlightsOutput(int value);
    void setShadowsInput(int value);
    void setDarksInput(int value);
    void setMidtonesInput(int value);
    void setLightsInput(int value);
    void setHighlightsInput(int value);
    void setAnimatePointSize(qreal value);
    void setActiveCurveMode(ClipLookTypes::CurveType type);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onChangeTimeout();

private:
    BezierCurve* curve(ClipLookTypes::CurveType type);
    BezierCurve const* curve(ClipLookTypes::CurveType type) const;
    BezierCurve* activeCurve() { return curve(m_activeType); }
    QVector<QPointF> normalizedPoints(ClipLookTypes::CurveType type) const;
    void setOutput(int index, int value);
    void setInput(int index, int value);
    void emitPointSignals(QVector<QPointF> const& points);

    // Holds the enabled curves only; a missing key is how the rest of the class knows that a curve
    // is off.
    std::map<ClipLookTypes::CurveType, BezierCurve> m_curves;
    ClipLookTypes::CurveType m_activeType = ClipLookTypes::CurveLuma;
    // The "before" side of the next delta, replaced after each report, and so not a fixed set of
    // defaults.
    ClipLookTypes::CurveFamily m_defaultCurves;
    // The index of the point being dragged, or -1 for none; set on press and cleared on release.
    int m_selected = -1;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPosition;
    // In curve units, so points grow with the widget. Picking uses four times this, 80, and the
    // cross cursor twice, 40.
    double m_pointRadius = 20.0;
    double m_animatedRadius = 0.0;
    QTimeLine m_pointAnimation;
    QTimer m_changeTimer;
    // Names the running burst and is read when the timer runs out, so it has to outlive the call
    // that set it.
    QString m_pendingText;
    bool m_blockUpdate = false;
};
