/*
 * Holds the list in memory, newest first, and touches the store only in loadSettings and
 * saveSettings, which the constructor and destructor call. A save replaces the stored list whole,
 * so changes made in between are not merged.
 */
#include "core/RecentPaths.h"

#include "core/TovaSettings.h"

RecentPaths::RecentPaths(QString const& group, QString const& keyPrefix)
    : m_group(group), m_keyPrefix(keyPrefix)
{
    loadSettings();
}

RecentPaths::~RecentPaths()
{
    saveSettings();
}

QString RecentPaths::key() const
{
    return m_keyPrefix + QStringLiteral("recent_paths");
}

void RecentPaths::loadSettings()
{
    TovaSettings settings;
    settings.beginGroup(m_group);
    m_paths = settings.value(key()).toStringList();
    settings.endGroup();
}

void RecentPaths::saveSettings()
{
    TovaSettings settings;
    settings.beginGroup(m_group);
    settings.setValue(key(), m_paths);
    settings.endGroup();
}

QString RecentPaths::getActivePath() const
{
    return m_paths.isEmpty() ? QString() : m_paths.first();
}

void RecentPaths::setActivePath(QString const& path)
{
    // With ten paths held, choosing a known one keeps all ten; a new one makes eleven and the last
    // is dropped.
    m_paths.removeAll(path);
    m_paths.prepend(path);
    if (m_paths.size() > kMaximumPaths)
        m_paths.removeLast();
}
