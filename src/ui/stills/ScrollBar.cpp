/*
 * Hands mouse presses, releases and moves directly to the bar's handlers and reports them as
 * handled; other events go through QScrollBar::event().
 */
#include "ui/stills/ScrollBar.h"

#include <QMouseEvent>

namespace plx::still_sequence {

ScrollBar::ScrollBar(QWidget* parent) : QScrollBar(parent) {}

bool ScrollBar::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The event type matched by the case is what makes the cast valid.
        mousePressEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent*>(event));
        return true;
    default:
        return QScrollBar::event(event);
    }
}

} // namespace plx::still_sequence
