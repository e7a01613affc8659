/*
 * Turns key presses on a watched object into viewer steps, play toggles or the end of the
 * second-monitor mode. A true result swallows the key, a false one lets it go on to the watched
 * object.
 */
#include "ui/mainwindow/SecondMonitorEventFilter.h"

#include "ui/viewer/VideoWindow.h"

#include <QAction>
#include <QKeyEvent>

SecondMonitorEventFilter::SecondMonitorEventFilter(VideoWindow* viewer, QAction* monitorAction, QObject* parent)
    : QObject(parent), m_viewer(viewer), m_monitorAction(monitorAction)
{
}

bool SecondMonitorEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);

    auto const* key = static_cast<QKeyEvent*>(event);
    // Keys of the numeric pad carry KeypadModifier, which would fail the exact comparisons below.
    // Shift+Right still matches neither of them and passes through.
    Qt::KeyboardModifiers const modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Right:
        if (modifiers == Qt::ControlModifier) {
            if (m_monitorAction)
                m_monitorAction->setChecked(false);
            return true;
        }
        if (modifiers == Qt::NoModifier) {
            if (m_viewer)
                m_viewer->frameForward();
            return true;
        }
        return false;
    case Qt::Key_Escape:
        // Escape is swallowed only while the mode is on; otherwise the watched object gets it.
        if (m_monitorAction && m_monitorAction->isChecked()) {
            m_monitorAction->setChecked(false);
            return true;
        }
        return false;
    case Qt::Key_Left:
        if (modifiers == Qt::NoModifier) {
            if (m_viewer)
                m_viewer->frameBackward();
            return true;
        }
        return false;
    // Modifiers are not looked at here, so Ctrl+Space toggles play too.
    case Qt::Key_Space:
        if (m_viewer)
            m_viewer->togglePlay();
        return true;
    default:
        return false;
    }
}
