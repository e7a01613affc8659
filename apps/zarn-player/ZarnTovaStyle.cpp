#include "apps/zarn-player/ZarnTovaStyle.h"

ZarnTovaStyle::ZarnTovaStyle() : QProxyStyle(static_cast<QStyle*>(nullptr)) {}

int ZarnTovaStyle::styleHint(StyleHint hint, QStyleOption const* option, QWidget const* widget,
                             QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_EtchDisabledText:
        return 0;
    case SH_Slider_AbsoluteSetButtons:
        return Qt::LeftButton;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}
