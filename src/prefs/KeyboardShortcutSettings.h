#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class QAction;
class QSettings;

// An action's code-assigned shortcuts, kept in the action's own data map so that they can be restored.
namespace KeyboardShortcutAction {
void setCurrentShortcutsAsDefault(QAction* action);
// An action whose defaults were never recorded ends without shortcuts.
void resetToDefaultShortcuts(QAction* action);
void setData(QAction* action, QString const& key, QVariant const& value);
QVariant getData(QAction* action, QString const& key);
// Text that does not name keys gives an empty sequence (Qt itself answers Qt::Key_unknown for it).
QKeySequence parseKeySequence(QString const& text, QKeySequence::SequenceFormat format);
} // namespace KeyboardShortcutAction

// A named list of actions whose shortcuts are stored under "keyboard/shortcuts/<name>/<object name>". The
// group does not own its actions.
class KeyboardShortcutGroup : public QObject
{
public:
    explicit KeyboardShortcutGroup(QString const& name, QObject* parent = nullptr);

    QString name() const { return m_name; }
    void addAction(QAction* action) { m_actions.append(action); }
    QList<QAction*> getActions() const { return m_actions; }
    void setActions(QList<QAction*> const& actions) { m_actions = actions; }

    // An action without a stored value keeps its shortcuts; an empty stored list clears them.
    void loadSettings(QSettings& settings);
    // Writes every action, also one without shortcuts.
    void saveSettings(QSettings& settings);

private:
    QList<QAction*> m_actions;
    QString m_name;
};

// Every registered shortcut group, in registration order. The groups are not owned and must outlive it.
class KeyboardShortcutSettings : public QObject
{
    Q_OBJECT
public:
    explicit KeyboardShortcutSettings(QObject* parent = nullptr);

    // Records the current shortcuts of the group's actions as their defaults, then appends the group.
    void addGroup(KeyboardShortcutGroup* group);
    QList<KeyboardShortcutGroup*> getGroups() const { return m_groups; }

    void loadSettings(QSettings& settings);
    void saveSettings(QSettings& settings);

private:
    QList<KeyboardShortcutGroup*> m_groups;
};
