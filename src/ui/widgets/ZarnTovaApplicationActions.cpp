/*
 * Registers actions in call order; a null action is dropped without touching the list.
 */
#include "ui/widgets/ZarnTovaApplicationActions.h"

#include <QAction>

void ZarnTovaApplicationActions::addAction(QString const& name, QAction* action, bool autoRepeat)
{
    if (action == nullptr)
        return;
    action->setObjectName(name);
    action->setAutoRepeat(autoRepeat);
    m_actions.append(action);
}
