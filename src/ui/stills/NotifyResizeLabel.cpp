/*
 * Passes the new size in a resize event on as a signal, ignoring both constructor arguments.
 */
#include "ui/stills/NotifyResizeLabel.h"

#include <QResizeEvent>

namespace plx::still_sequence {

NotifyResizeLabel::NotifyResizeLabel(QString const&, QWidget*) : QLabel() {}

void NotifyResizeLabel::resizeEvent(QResizeEvent* event)
{
    emit sizeChanged(event->size().width(), event->size().height());
}

} // namespace plx::still_sequence
