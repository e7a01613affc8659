/*
 * Overrides a few drawing and behaviour choices of the base style and passes every other element
 * and hint on to it unchanged.
 */
#include "ZarnTovaStyle.h"

#include <QPainter>
#include <QStyleOption>

ZarnTovaStyle::ZarnTovaStyle(QStyle* base) : QProxyStyle(base) {}

ZarnTovaStyle::~ZarnTovaStyle() = default;

void ZarnTovaStyle::drawPrimitive(PrimitiveElement element, QStyleOption const* option, QPainter* painter,
                                  QWidget const* widget) const
{
    if (element == PE_IndicatorDockWidgetResizeHandle && option && painter) {
        // The painter belongs to the caller, so its pen is put back by restore().
        painter->save();
        painter->setPen(QColor(45, 45, 45, 255));
        QRect const r = option->rect;
        // One line is drawn, not a filled handle: along the top edge when the state is horizontal,
        // else down the right edge.
        if (option->state & State_Horizontal)
            painter->drawLine(r.topLeft(), r.topRight());
        else
            painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int ZarnTovaStyle::styleHint(StyleHint hint, QStyleOption const* option, QWidget const* widget,
                             QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_EtchDisabledText:
        return 0;
    case SH_ProgressDialog_CenterCancelButton:
    case SH_Slider_AbsoluteSetButtons:
        return 1;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}
