#include "apps/zarn-player/ZarnTovaStyle.h"

#include <QPainter>
#include <QStyleOption>

ZarnTovaStyle::ZarnTovaStyle() : QProxyStyle(static_cast<QStyle*>(nullptr)) {}

void ZarnTovaStyle::drawPrimitive(PrimitiveElement element, QStyleOption const* option, QPainter* painter,
                                  QWidget const* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox || !option || !painter)
        return;
    // The platform style outlines the box a shade darker than the window: on a dark window an unchecked box
    // all but vanishes. Its edge is drawn in the colour of disabled text, a step lighter when it can be used.
    bool const enabled = option->state & State_Enabled;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(option->palette.color(enabled ? QPalette::Disabled : QPalette::Active,
                                          enabled ? QPalette::WindowText : QPalette::Light));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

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
