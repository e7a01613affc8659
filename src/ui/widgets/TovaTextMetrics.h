#pragma once

#include <QSize>
#include <QString>

class QFont;

// The room a text takes where it is drawn. Scaled screens draw glyphs hinted at the device size, which can
// come out wider than the font's metrics at the logical size; the room is the larger of the two.
class TovaTextMetrics
{
public:
    // In logical pixels, mnemonic ampersands left out.
    static QSize size(QFont const& font, QString const& text, qreal devicePixelRatio);
};
