/*
 * Emits clicked on any button's press, without waiting for release, and accepts the event so it
 * stops here.
 */
#include "ui/grading/colour/ClickableLabel.h"

#include <QMouseEvent>

ClickableLabel::ClickableLabel(QWidget* parent, Qt::WindowFlags flags) : QLabel(parent, flags) {}

ClickableLabel::ClickableLabel(QString const& text, QWidget* parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{
}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    emit clicked();
    event->accept();
}
