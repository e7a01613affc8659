/*
 * Turns raw channel counts into point lists and a vertical scale, then paints them with the input
 * markers on top. updateLevels() does the arithmetic once per histogram, so paintEvent() only
 * reads the stored state. Playback merely greys the widget out, keeping the last points, while a
 * paused frame without a histogram clears the data flag. The mode selects which channels are drawn
 * and comes either from the owner or from the context menu.
 */
#include "ui/effects/LevelsHistogram.h"

#include "ui/widgets/TovaMenu.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QPainterPath>

#include <cstdint>

LevelsHistogram::LevelsHistogram(QWidget* parent) : QWidget(parent)
{
    // Sized once here, because updateLevels() writes the points by index.
    for (QVector<QPointF>& points : m_points)
        points.resize(Bins);
}

void LevelsHistogram::setGreyedOut(bool greyedOut)
{
    if (m_greyedOut == greyedOut)
        return;
    m_greyedOut = greyedOut;
    update();
}

void LevelsHistogram::updateLevels(bool still, boost::shared_ptr<void> histogram)
{
    m_still = still;
    if (still) {
        setGreyedOut(false);
        if (histogram) {
            auto const* counts = static_cast<std::uint32_t const*>(histogram.get());
            float mean = 0.f;
            for (int i = 0; i < Bins; ++i) {
                std::uint32_t const sum = counts[i] + counts[Bins + i] + counts[2 * Bins + i];
                // Each bin contributes the average of its three channel counts; divided by the
                // number of bins below, the total becomes the mean count per bin.
                mean += static_cast<float>(sum / 3.0);
                for (int c = 0; c < 3; ++c)
                    m_points[c][i] = QPointF(i, counts[c * Bins + i]);
            }
            mean *= 1.f / Bins;
            // A frame with no counts at all has no scale: it is drawn like no data.
            m_hasData = mean > 0.f;
            // Four times the mean fills the height. With a mean of 1000 the scale is 1/4000, so a
            // count of 1000 reaches a quarter of the way up and peaks above 4000 are cut off by
            // the widget's edge.
            m_scale = m_hasData ? 1.f / (4.f * mean) : 0.f;
        } else {
            m_hasData = false;
        }
    } else {
        setGreyedOut(true);
    }
    update();
}

void LevelsHistogram::onInputPositionsUpdated(QList<int> const& positions)
{
    m_markers = positions;
    update();
}

void LevelsHistogram::setHistogramMode(LevelsNamespace::HistogramMode mode)
{
    m_mode = mode;
    update();
}

void LevelsHistogram::onMenuTriggered(QAction* action)
{
    setHistogramMode(static_cast<LevelsNamespace::HistogramMode>(action->data().toInt()));
}

void LevelsHistogram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 255));
    if (m_greyedOut || !m_hasData)
        return;

    // Points pass through the translation first and the scaling second. A count of 0 becomes
    // -1/m_scale and lands at height(), the bottom; a count of 1/m_scale lands at 0, the top. The
    // early return above keeps m_scale from being zero in the division.
    painter.scale((width() - 0.2) / Bins, -(m_scale * height()));
    painter.translate(0, -1.0 / m_scale);
    QColor const colours[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    for (int c = 0; c < 3; ++c) {
        // Bit c of the mode switches channel c: mode 2 draws green only, 7 draws all three.
        if (!(m_mode & (1 << c)))
            continue;
        QPainterPath path(QPointF(0, 0));
        for (QPointF const& point : m_points[c])
            path.lineTo(point);
        // Returns to the baseline so that the filled area has a flat bottom edge.
        path.lineTo(255, 0);
        QColor fill = colours[c];
        // Translucent, so that in the overlay a channel still shows through those painted after
        // it.
        fill.setAlpha(160);
        painter.setPen(QPen(colours[c], 1.0, Qt::SolidLine));
        painter.setBrush(fill);
        painter.drawPath(path);
    }

    if (m_markers.size() < 3)
        return;
    int const b = m_markers[0];
    int const g = m_markers[1];
    int const w = m_markers[2];
    // Markers use positions from 0 to 255 instead of bins and counts, so the histogram's transform
    // is replaced. In a widget 510 pixels wide, position 127 is drawn at x = 254.
    painter.resetTransform();
    painter.scale(width() / 255.0, -1);
    painter.translate(0, -height());
    QColor const shade(0, 0, 0, 153);
    // Darkens what lies outside the black and white points, leaving the range between them bright.
    painter.fillRect(QRectF(0, 0, b, height()), shade);
    painter.fillRect(QRectF(w, 0, 255 - w, height()), shade);
    painter.setPen(QPen(QColor(255, 127, 0, 255), 0.5, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    for (int x : {b, g, w})
        painter.drawLine(QLineF(x, 0, x, height()));
}

void LevelsHistogram::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    TovaMenu menu(tr("Mode"), this);
    struct Entry
    {
        char const* text;
        int mode;
    };
    for (Entry const& entry : {Entry{"Overlay", 7}, Entry{"Red", 1}, Entry{"Green", 2}, Entry{"Blue", 4}}) {
        QAction* action = menu.addAction(tr(entry.text));
        action->setCheckable(true);
        action->setData(entry.mode);
        action->setChecked(entry.mode == m_mode);
    }
    // exec() runs until the menu closes, so the menu can live on the stack. The choice changes the
    // histogram alone and sends nothing back to the owner.
    connect(&menu, &QMenu::triggered, this, &LevelsHistogram::onMenuTriggered);
    menu.exec(event->globalPos());
}
