#pragma once

#include <QProxyStyle>

// The player's style over the platform's default: flat disabled text and sliders that jump to the click.
class ZarnTovaStyle : public QProxyStyle
{
    Q_OBJECT
public:
    ZarnTovaStyle();

    int styleHint(StyleHint hint, QStyleOption const* option = nullptr, QWidget const* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
