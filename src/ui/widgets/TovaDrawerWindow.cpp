/*
 * Keeps a frame docked under another widget by filtering that widget's events. A resize or move
 * seen in the event filter sets the drawer's geometry again, for the Below orientation only, and
 * the attached widget's destruction removes the drawer as well.
 */
#include "ui/widgets/TovaDrawerWindow.h"

#include <QEvent>
#include <QMoveEvent>
#include <QResizeEvent>

TovaDrawerWindow::TovaDrawerWindow(Orientation orientation, QWidget* parent)
    : QFrame(parent), m_orientation(orientation)
{
}

void TovaDrawerWindow::attachDrawerTo(QWidget* widget)
{
    if (!widget) {
        return;
    }
    m_attached = widget;
    widget->installEventFilter(this);
    connect(widget, &QObject::destroyed, this, &TovaDrawerWindow::onParentDestroyed);
}

void TovaDrawerWindow::moveDrawerToParent()
{
    if (m_attached && m_orientation == Below) {
        // Both positions must be in the same coordinate system: a widget at (10, 20) of height 30
        // puts the drawer at (10, 50).
        move(m_attached->x(), m_attached->y() + m_attached->height());
    }
}

void TovaDrawerWindow::resizeDrawerToParent()
{
    if (m_attached && m_orientation == Below) {
        resize(m_attached->width(), height());
    }
}

void TovaDrawerWindow::onMove(QMoveEvent*)
{
    moveDrawerToParent();
}

void TovaDrawerWindow::onResize(QResizeEvent*)
{
    resizeDrawerToParent();
    // A changed height shifts the bottom edge, so the drawer must move too.
    moveDrawerToParent();
}

bool TovaDrawerWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_attached || !m_attached) {
        return QFrame::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Resize) {
        onResize(static_cast<QResizeEvent*>(event));
    } else if (event->type() == QEvent::Move) {
        onMove(static_cast<QMoveEvent*>(event));
    }
    // The attached widget still gets its event.
    return false;
}

void TovaDrawerWindow::openDrawer()
{
    if (isHidden()) {
        show();
    }
}

void TovaDrawerWindow::closeDrawer()
{
    if (isVisible()) {
        hide();
    }
}

void TovaDrawerWindow::toggleDrawer(bool open)
{
    if (open && isVisible()) {
        hide();
    } else if (!open && isHidden()) {
        show();
    }
}

void TovaDrawerWindow::onParentDestroyed()
{
    // The attached widget is being destroyed: it is only a QObject by now, so no widget call on it.
    m_attached = nullptr;
    setParent(nullptr);
    // Deletion waits for the event loop, after the destroyed signal has returned.
    deleteLater();
}
