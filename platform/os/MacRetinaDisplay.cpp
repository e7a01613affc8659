#include "platform/os/MacRetinaDisplay.h"

#include <QGuiApplication>
#include <QScreen>

namespace MacRetinaDisplay {

bool onRetinaDisplay()
{
    QScreen const* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen && screen->devicePixelRatio() > 1.0;
}

void setToRetina(QWindow*) {}

QSizeF convertSizeToRetina(QWindow*, QSizeF const& size)
{
    return size;
}

void notifyWhenRetinaChanged(QWindow*, boost::function<void()>) {}

void stopNotifyWhenRetinaChanged(QWindow*) {}

} // namespace MacRetinaDisplay
