#pragma once

#include <QSizeF>
#include <boost/function.hpp>

class QWindow;

// High-density display questions. Sizes convert by the window's device pixel ratio; the other per-window
// operations do nothing on this platform.
namespace MacRetinaDisplay {

bool onRetinaDisplay();
void setToRetina(QWindow* window);
QSizeF convertSizeToRetina(QWindow* window, QSizeF const& size);
void notifyWhenRetinaChanged(QWindow* window, boost::function<void()> callback);
void stopNotifyWhenRetinaChanged(QWindow* window);

} // namespace MacRetinaDisplay
