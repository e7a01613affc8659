#pragma once

#include <QProxyStyle>

// The application style over the platform's default: thin grey dock splitters, a centred progress
// cancel button, sliders that jump to the click, and no etched disabled text.
class ZarnTovaStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit ZarnTovaStyle(QStyle* base = nullptr);
    ~ZarnTovaStyle() override;

    void drawPrimitive(PrimitiveElement element, QStyleOption const* option, QPainter* painter,
                       QWidget const* widget = nullptr) const override;
    int styleHint(StyleHint hint, QStyleOption const* option = nullptr, QWidget const* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
