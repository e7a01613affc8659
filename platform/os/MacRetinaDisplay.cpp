/*
 * Answers density questions through Qt; the primary screen alone decides onRetinaDisplay(), which
 * is false without an application object.
 */
#include "platform/os/MacRetinaDisplay.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace MacRetinaDisplay {

bool onRetinaDisplay()
{
    QScreen const* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen && screen->devicePixelRatio() > 1.0;
}

void setToRetina(QWindow*) {}

// At ratio 2.0, 100 x 50 becomes 200 x 100; without a window the size stays as given.
QSizeF convertSizeToRetina(QWindow* window, QSizeF const& size)
{
    return window ? size * window->devicePixelRatio() : size;
}

void notifyWhenRetinaChanged(QWindow*, boost::function<void()>) {}

void stopNotifyWhenRetinaChanged(QWindow*) {}

} // namespace MacRetinaDisplay
