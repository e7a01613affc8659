#pragma once
// Stands in for the main window as the target of the action registry: keeps every action event it gets.
#include "core/PLXActionEvent.h"
#include "surfaces/PLXActionEventHandler.h"

#include <QObject>
#include <QThread>

#include <vector>

struct DeliveredAction
{
    int type;
    int value;
    double analogValue;
    bool pressed;
    bool onTargetThread;
};

class ActionEventReceiver : public QObject
{
public:
    bool event(QEvent* event) override
    {
        if (!PLXActionEventHandler::isMyEvent(event->type()))
            return QObject::event(event);
        auto const* const action = static_cast<PLXActionEvent*>(event);
        received.push_back({int(action->type()), action->value, action->analogValue, action->pressed,
                            QThread::currentThread() == thread()});
        return true;
    }

    std::vector<DeliveredAction> received;
};
