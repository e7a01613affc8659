#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

class ItemViewKeyFilter;
class KeyboardShortcutGroup;
class QAction;
class QMenuBar;
class QWidget;

// The application's named keyboard actions. Each object name is the key under which the user's own
// shortcut for the action is stored, so the names are part of the preferences format.
class ZarnTovaApplicationActions : public QObject
{
    Q_OBJECT
public:
    explicit ZarnTovaApplicationActions(QObject* parent = nullptr);

    // Makes the playback, marking, snapshot, marker, audio-sync, quick-help, panel and timeline actions.
    // The menu bar receives the last three through its addApplicationViewActions(QAction*, QAction*,
    // QAction*) for its View menu.
    void connectTo(QWidget* mainWindow, QWidget* viewer, QObject* quickHelpLauncher, QWidget* timelineWindow,
                   QWidget* rightPanel, QWidget* markerWidget, QWidget* audioSyncTool, QMenuBar* menuBar);

    QAction* addAction(QString const& name, QString const& text, QList<QWidget*> const& widgets,
                       QObject* receiver, char const* slot, QKeySequence const& shortcut, bool autoRepeat);
    // Names an existing action and sets its auto-repeat; its shortcut, connections and widgets stay.
    void addAction(QString const& name, QAction* action, bool autoRepeat);

    // A new group "application" of every action in registration order; the caller owns it.
    KeyboardShortcutGroup* createApplicationShortcutGroup() const;

    QList<QAction*> const& actions() const { return m_actions; }
    // For the key filter and the quick help, which read the shortcuts as they are at each use.
    QList<QAction*> const* actionList() const { return &m_actions; }

private:
    QWidget* m_mainWindow = nullptr;
    ItemViewKeyFilter* m_itemViewKeys = nullptr;
    QList<QAction*> m_actions;
};
