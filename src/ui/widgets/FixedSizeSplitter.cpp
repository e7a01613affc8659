/*
 * Holds the first pane at a fixed size except while a handle is dragged. A press lifts the limits,
 * moves report the pane's size, and the release fixes it again, so resizing the splitter changes
 * the other panes. The splitter reaches its handle only once two panes exist, so add them before
 * calling init() or the setters.
 */
#include "ui/widgets/FixedSizeSplitter.h"

#include <QWidget>

namespace {

int const NoMaximum = 16777215;

} // namespace

FixedSizeSplitter::FixedSizeSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
}

QSplitterHandle* FixedSizeSplitter::createHandle()
{
    return new FixedSizeSplitterHandle(orientation(), this);
}

void FixedSizeSplitter::init()
{
    // handle(1) lies between the first two panes. With fewer panes it is null, the cast gives null
    // and nothing is connected.
    if (auto* first = qobject_cast<FixedSizeSplitterHandle*>(handle(1))) {
        connect(first, &FixedSizeSplitterHandle::handleMoved, this, &FixedSizeSplitter::handleMoved);
    }
}

void FixedSizeSplitter::setFirstMinSize(int size)
{
    if (auto* first = qobject_cast<FixedSizeSplitterHandle*>(handle(1))) {
        first->setFirstMinSize(size);
    }
}

void FixedSizeSplitter::setFirstSize(int size)
{
    if (auto* first = qobject_cast<FixedSizeSplitterHandle*>(handle(1))) {
        first->setFirstSize(size);
    }
}

FixedSizeSplitterHandle::FixedSizeSplitterHandle(Qt::Orientation orientation, QSplitter* splitter)
    : QSplitterHandle(orientation, splitter)
{
}

void FixedSizeSplitterHandle::setFirstMinSize(int size)
{
    m_firstMinSize = size;
}

QWidget* FixedSizeSplitterHandle::firstPane() const
{
    return splitter() ? splitter()->widget(0) : nullptr;
}

int FixedSizeSplitterHandle::firstPaneSize() const
{
    QWidget* pane = firstPane();
    if (!pane) {
        return 0;
    }
    return orientation() == Qt::Horizontal ? pane->width() : pane->height();
}

void FixedSizeSplitterHandle::setFirstSize(int size)
{
    QWidget* pane = firstPane();
    if (!pane) {
        return;
    }
    // Fixing sets minimum and maximum to the same value, which is what stops the splitter from
    // resizing the pane.
    if (orientation() == Qt::Horizontal) {
        pane->setFixedWidth(size);
    } else {
        pane->setFixedHeight(size);
    }
}

void FixedSizeSplitterHandle::mousePressEvent(QMouseEvent* event)
{
    // The limits must be lifted before the base class starts the drag, or the fixed pane could not
    // change size.
    if (QWidget* pane = firstPane()) {
        if (orientation() == Qt::Horizontal) {
            pane->setMinimumWidth(m_firstMinSize);
            pane->setMaximumWidth(NoMaximum);
        } else {
            pane->setMinimumHeight(m_firstMinSize);
            pane->setMaximumHeight(NoMaximum);
        }
    }
    QSplitterHandle::mousePressEvent(event);
}

void FixedSizeSplitterHandle::mouseMoveEvent(QMouseEvent* event)
{
    QSplitterHandle::mouseMoveEvent(event);
    // Sent after the base class has moved the handle, so the size is the new one.
    emit handleMoved(firstPaneSize());
}

void FixedSizeSplitterHandle::mouseReleaseEvent(QMouseEvent* event)
{
    QSplitterHandle::mouseReleaseEvent(event);
    int const size = firstPaneSize();
    setFirstSize(size);
    emit handleMoved(size);
}
