/*
 * Stores the keyboard shortcuts of QActions and restores their defaults. The settings object
 * passes each load or save on to its groups, and a group handles its actions under their object
 * names. Shortcuts are kept as portable text, both in the store and in the defaults held by the
 * action itself. Groups have to be added before loading, since adding one records its actions'
 * current shortcuts as the defaults.
 */
#include "prefs/KeyboardShortcutSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"

#include <QAction>
#include <QKeySequence>
#include <QSettings>
#include <QStringList>

namespace KeyboardShortcutAction {

QKeySequence parseKeySequence(QString const& text, QKeySequence::SequenceFormat format)
{
    QKeySequence const sequence = QKeySequence::fromString(text, format);
    // The modifiers are masked off first, because an unknown key combined with Ctrl would not
    // equal Qt::Key_unknown. One unknown key in a sequence of several makes the whole result
    // empty.
    for (int i = 0; i < sequence.count(); ++i) {
        if ((sequence[uint(i)] & ~Qt::KeyboardModifierMask) == Qt::Key_unknown)
            return {};
    }
    return sequence;
}

void setCurrentShortcutsAsDefault(QAction* action)
{
    QStringList texts;
    for (QKeySequence const& sequence : action->shortcuts())
        texts << sequence.toString(QKeySequence::PortableText);
    setData(action, ZarnPreferences::defaultShortcuts, texts);
}

void resetToDefaultShortcuts(QAction* action)
{
    QList<QKeySequence> sequences;
    for (QString const& text : getData(action, ZarnPreferences::defaultShortcuts).toStringList())
        sequences << parseKeySequence(text, QKeySequence::PortableText);
    // Replaces the whole list, so shortcuts the user added are dropped as well.
    action->setShortcuts(sequences);
}

// An action has a single data value, so a map is kept there and entries under other keys survive.
// Data that is not a map converts to an empty one and is lost.
void setData(QAction* action, QString const& key, QVariant const& value)
{
    QVariantMap map = action->data().toMap();
    map.insert(key, value);
    action->setData(map);
}

QVariant getData(QAction* action, QString const& key)
{
    return action->data().toMap().value(key);
}

} // namespace KeyboardShortcutAction

KeyboardShortcutGroup::KeyboardShortcutGroup(QString const& name, QObject* parent)
    : QObject(parent), m_name(name)
{
}

void KeyboardShortcutGroup::loadSettings(QSettings& settings)
{
    settings.beginGroup(ZarnPreferences::keyboardShortcutsGroup);
    settings.beginGroup(m_name);
    for (QAction* action : qAsConst(m_actions)) {
        // The object name is the key, so two actions of one group with the same name would share
        // an entry.
        settings.beginGroup(action->objectName());
        if (settings.contains(ZarnPreferences::shortcuts)) {
            QList<QKeySequence> sequences;
            for (QString const& text : settings.value(ZarnPreferences::shortcuts).toStringList()) {
                QKeySequence const sequence =
                    KeyboardShortcutAction::parseKeySequence(text, QKeySequence::PortableText);
                if (!sequence.isEmpty())
                    sequences << sequence;
            }
            action->setShortcuts(sequences);
        }
        settings.endGroup();
    }
    settings.endGroup();
    settings.endGroup();
}

void KeyboardShortcutGroup::saveSettings(QSettings& settings)
{
    settings.beginGroup(ZarnPreferences::keyboardShortcutsGroup);
    settings.beginGroup(m_name);
    for (QAction* action : qAsConst(m_actions)) {
        settings.beginGroup(action->objectName());
        QStringList texts;
        for (QKeySequence const& sequence : action->shortcuts()) {
            if (!sequence.isEmpty())
                texts << sequence.toString(QKeySequence::PortableText);
        }
        settings.setValue(ZarnPreferences::shortcuts, texts);
        settings.endGroup();
    }
    settings.endGroup();
    settings.endGroup();
}

KeyboardShortcutSettings::KeyboardShortcutSettings(QObject* parent) : QObject(parent) {}

// Fill the group first: actions added to it later have no recorded defaults, and a reset would
// leave them without shortcuts.
void KeyboardShortcutSettings::addGroup(KeyboardShortcutGroup* group)
{
    for (QAction* action : group->getActions())
        KeyboardShortcutAction::setCurrentShortcutsAsDefault(action);
    m_groups.append(group);
}

void KeyboardShortcutSettings::loadSettings(QSettings& settings)
{
    for (KeyboardShortcutGroup* group : qAsConst(m_groups))
        group->loadSettings(settings);
}

void KeyboardShortcutSettings::saveSettings(QSettings& settings)
{
    for (KeyboardShortcutGroup* group : qAsConst(m_groups))
        group->saveSettings(settings);
}
