#pragma once

#include "ui/tools/scopes/ScopeData.h"
#include "ui/viewer/HistogramMode.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QAction;

// The three channel histograms of the analysed frame, painted with QPainter: overlaid, one channel, or
// side by side, with the picked point's levels and the clipping bars.
class Histogram : public QWidget
{
    Q_OBJECT
public:
    explicit Histogram(QWidget* parent = nullptr);

    void setGrayOut(bool gray);
    bool isGrayOut() const { return grayOut; }
    HistogramMode getMode() const { return mode; }
    bool isModeLocked() const { return modeLocked; }
    bool getHasCurrentPoint() const { return hasCurrentPoint; }
    // The data drawn, or null when none arrived or its analyzer is gone.
    HistogramData* getData() const;

public slots:
    void setHistogramBins(HistogramData* data);
    void setViewMode(bool mode_locked, HistogramMode mode);
    void setHistogramMode(HistogramMode mode);
    void setCurrentPoint(QColor const& color);
    void onMenuTriggered(QAction* action);
    void onScalingMenuTriggered(QAction* action);

signals:
    void histogramScaleChanged(HistogramScale scale);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool grayOut = false;
    bool modeLocked = false;
    HistogramData* data = nullptr;
    HistogramMode mode = ModeOverlay;
    HistogramScale histogramScale = ScaleAverage;
    QColor currentColor;
    bool hasCurrentPoint = false;
    // The analyzer that owns `data`: a second histogram outlives the scopes at shutdown.
    QPointer<QObject> dataOwner;
};
