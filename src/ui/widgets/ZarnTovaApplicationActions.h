#pragma once

#include <QList>
#include <QString>

class QAction;

// The application's named keyboard actions. Each name is the key under which the user's own shortcut for
// the action is stored.
class ZarnTovaApplicationActions
{
public:
    // Names the action, sets its auto-repeat and adds it to the list.
    void addAction(QString const& name, QAction* action, bool autoRepeat);
    QList<QAction*> const& actions() const { return m_actions; }

private:
    QList<QAction*> m_actions;
};
