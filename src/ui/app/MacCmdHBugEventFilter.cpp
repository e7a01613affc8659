/*
 * Watches application-wide events for an activation and, if its window is the active one, hides
 * and shows it again.
 */
#include "ui/app/MacCmdHBugEventFilter.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

MacCmdHBugEventFilter::MacCmdHBugEventFilter(QWidget* window) : QObject(window) {}

MacCmdHBugEventFilter* MacCmdHBugEventFilter::install(QWidget* window)
{
    // Being the window's child, the filter is deleted with it, and Qt then drops it from the
    // application's filters.
    auto* filter = new MacCmdHBugEventFilter(window);
    if (qApp)
        qApp->installEventFilter(filter);
    return filter;
}

bool MacCmdHBugEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ApplicationActivate) {
        auto* window = qobject_cast<QWidget*>(parent());
        if (window && window == QApplication::activeWindow()) {
            window->hide();
            window->show();
        }
    }
    // The base answers false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}
