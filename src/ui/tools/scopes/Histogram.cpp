/*
 * Paints the level counts of three channels as filled curves, with marker lines for a picked
 * colour and two clipping bars at the sides. The counts are not copied: setHistogramBins() keeps a
 * pointer into the analyzer, and paintEvent() reads through it under the data's mutex. The setters
 * and the mode menu change view state and request a repaint, while a new scale is passed on by
 * signal because the normalising happens in the analysis.
 */
#include "ui/tools/scopes/Histogram.h"

#include "ui/tools/scopes/HistogramModeMenu.h"
#include "ui/widgets/TovaMenu.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor const kChannelColors[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};

// The outline starts and ends on the zero line so that the fill closes along the bottom. Its y
// values are raw counts; the painter's transform scales them.
QPainterPath channelPath(std::array<ScopePoint, 256> const& points)
{
    QPainterPath path(QPointF(0, 0));
    for (ScopePoint const& point : points)
        path.lineTo(point.x, point.y);
    path.lineTo(255, 0);
    return path;
}

} // namespace

Histogram::Histogram(QWidget* parent) : QWidget(parent)
{
    setBackgroundRole(QPalette::Shadow);
    setAttribute(Qt::WA_NoMousePropagation);
}

HistogramData* Histogram::getData() const
{
    // The data is a member of its owner, so once the owner is destroyed `data` dangles and must
    // not be returned.
    return dataOwner ? data : nullptr;
}

void Histogram::setHistogramBins(HistogramData* newData)
{
    data = newData;
    dataOwner = newData ? newData->owner : nullptr;
    // The picked colour came from the previous data, so its marker lines go until a point is set
    // again.
    hasCurrentPoint = false;
    update();
}

void Histogram::setViewMode(bool mode_locked, HistogramMode newMode)
{
    modeLocked = mode_locked;
    mode = newMode;
    update();
}

void Histogram::setHistogramMode(HistogramMode newMode)
{
    mode = newMode;
    update();
}

void Histogram::setCurrentPoint(QColor const& color)
{
    currentColor = color;
    hasCurrentPoint = true;
    update();
}

void Histogram::setGrayOut(bool gray)
{
    if (gray == grayOut)
        return;
    grayOut = gray;
    update();
}

void Histogram::onMenuTriggered(QAction* action)
{
    mode = HistogramMode(action->data().toUInt());
    update();
}

void Histogram::onScalingMenuTriggered(QAction* action)
{
    histogramScale = HistogramScale(action->data().toInt());
    emit histogramScaleChanged(histogramScale);
}

void Histogram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double const w = width(), h = height();
    painter.fillRect(rect(), Qt::black);
    HistogramData* const shown = getData();
    if (!shown || grayOut)
        return;
    // Held until painting ends, because the analysis thread rewrites these fields under the same
    // mutex.
    QMutexLocker lock(&shown->mutex);
    // Nothing was counted: no curves and no bars.
    if (shown->scale <= 0)
        return;

    QPainterPath paths[3];
    for (int c = 0; c < 3; ++c)
        paths[c] = channelPath(shown->points[c]);

    // Maps a count y to the height h - scale * h * y, which puts zero at the bottom and 1 / scale
    // at the top. With scale 0.01 and h 200, a count of 50 lands at 100; counts above 100 run off
    // the top.
    auto drawPath = [&](int c, double x, double graphWidth) {
        painter.save();
        painter.translate(x, 0);
        painter.scale(graphWidth / 256.0, -(double(shown->scale) * h));
        painter.translate(0, -1.0 / double(shown->scale));
        painter.setPen(QPen(kChannelColors[c], 0.2));
        QColor fill = kChannelColors[c];
        fill.setAlpha(160);
        painter.setBrush(fill);
        painter.drawPath(paths[c]);
        painter.restore();
    };
    bool const parade = (mode & ModeParade) != 0;
    // Four pixels stay free on both sides for the clipping bars. A 308 pixel wide view gives three
    // graphs of 100 pixels, starting at 4, 104 and 204.
    double const graph = parade ? (w - 8) / 3.0 : w - 8;
    for (int c = 0; c < 3; ++c) {
        if (parade)
            drawPath(c, 4 + c * graph, graph);
        else if (mode & (1u << c))
            drawPath(c, 4, graph);
    }

    if (hasCurrentPoint) {
        painter.setBrush(Qt::NoBrush);
        int const levels[3] = {currentColor.red(), currentColor.green(), currentColor.blue()};
        for (int c = 0; c < 3; ++c) {
            if (!parade && !(mode & (1u << c)))
                continue;
            // Level 0 falls on the graph's left edge and level 255 on its right edge.
            double const x = (parade ? 4 + c * graph : 4) + levels[c] * graph / 255.0;
            painter.setPen(QPen(kChannelColors[c], 0.5));
            painter.drawLine(QPointF(x, 0), QPointF(x, h));
        }
    }

    painter.setPen(Qt::NoPen);
    double const low = double(shown->lowClip) * h * h;
    // A small but non-zero amount of highlight clipping is raised to two pixels so that it stays
    // visible; the low bar has no such minimum.
    double high = double(shown->highClip) * h * h;
    if (high > 0 && high < 2)
        high = 2;
    painter.fillRect(QRectF(0, h - low, 4, low), QColor(127, 127, 127));
    painter.fillRect(QRectF(w - 4, h - high, 4, high), Qt::white);
}

void Histogram::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton)
        return;
    event->accept();
    TovaMenu menu(tr("Mode"), this);
    addHistogramModeActions(menu, mode, false);
    connect(&menu, &QMenu::triggered, this, &Histogram::onMenuTriggered);
    // With a locked mode the menu still opens and shows the current mode, but nothing can be
    // chosen.
    menu.setEnabled(!modeLocked);
    menu.exec(event->globalPos());
}
