#pragma once
// The wheel rule shared by the event filters of the check box and the slider.
#include <QWheelEvent>
#include <QWidget>
#include <QtGlobal>

// What the event filter of `widget` returns for a wheel event aimed at it (true holds it back): without
// wheel focus the event is ignored, with it accepted and held back unless mostly horizontal.
inline bool holdWheelEvent(QWidget const& widget, QWheelEvent* wheel)
{
    if (widget.focusPolicy() == Qt::WheelFocus) {
        wheel->accept();
        return qAbs(wheel->angleDelta().x()) <= qAbs(wheel->angleDelta().y());
    }
    wheel->ignore();
    return true;
}
