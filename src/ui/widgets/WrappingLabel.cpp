#include "ui/widgets/WrappingLabel.h"

#include <QResizeEvent>

#include <algorithm>

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent)
{
    setWordWrap(true);
}

int WrappingLabel::linesHeight() const
{
    // Before its first layout the width is a guess; the layout's width then corrects it. An empty label
    // keeps a line, so that a one-line text moves nothing around it.
    return std::max(heightForWidth(width()), QLabel::minimumSizeHint().height());
}

QSize WrappingLabel::sizeHint() const
{
    m_reportedHeight = linesHeight();
    return {QLabel::sizeHint().width(), m_reportedHeight};
}

QSize WrappingLabel::minimumSizeHint() const
{
    m_reportedHeight = linesHeight();
    return {QLabel::minimumSizeHint().width(), m_reportedHeight};
}

void WrappingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (event->size().width() != event->oldSize().width() && linesHeight() != m_reportedHeight)
        updateGeometry();
}
