/*
 * Measures the text at the font's own size and, above ratio 1, enlarged too, keeping the larger
 * extent per axis.
 */
#include "ui/widgets/TovaTextMetrics.h"

#include <QFont>
#include <QFontMetricsF>

#include <cmath>

QSize TovaTextMetrics::size(QFont const& font, QString const& text, qreal devicePixelRatio)
{
    QSizeF const logical = QFontMetricsF(font).size(Qt::TextShowMnemonic, text);
    QSizeF device = logical;
    if (devicePixelRatio > 1.0) {
        QFont scaled(font);
        // A font set in points reports pixel size -1, so each kind scales in its own unit.
        if (font.pixelSize() > 0)
            scaled.setPixelSize(int(std::lround(font.pixelSize() * devicePixelRatio)));
        else
            scaled.setPointSizeF(font.pointSizeF() * devicePixelRatio);
        // Back to logical pixels: 100 wide at ratio 1.5 becomes 66.7, which rounds up to 67.
        device = QFontMetricsF(scaled).size(Qt::TextShowMnemonic, text) / devicePixelRatio;
    }
    return QSize(int(std::ceil(std::max(logical.width(), device.width()))),
                 int(std::ceil(std::max(logical.height(), device.height()))));
}
