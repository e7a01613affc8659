#pragma once

#include <QProxyStyle>

// The player's style over the platform's default: flat disabled text, sliders that jump to the click, and
// check boxes whose edge shows on the player's dark grey whether checked or not.
class ZarnTovaStyle : public QProxyStyle
{
    Q_OBJECT
public:
    ZarnTovaStyle();

    void drawPrimitive(PrimitiveElement element, QStyleOption const* option, QPainter* painter,
                       QWidget const* widget = nullptr) const override;
    int styleHint(StyleHint hint, QStyleOption const* option = nullptr, QWidget const* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
