#pragma once

#include <QEvent>

// An action of a control surface or a keyboard shortcut, posted to the main window. Its event type is the
// action id that the action registry gave out. A plain carrier: receivers read the members directly.
class PLXActionEvent : public QEvent
{
public:
    PLXActionEvent(int type, int value, double analogValue, bool pressed)
        : QEvent(static_cast<QEvent::Type>(type)), value(value), analogValue(analogValue), pressed(pressed)
    {
    }

    int value;          // an integer argument of the action
    double analogValue; // for knobs and wheels, the signed change to apply
    bool pressed;       // for buttons, true on press and false on release
};
