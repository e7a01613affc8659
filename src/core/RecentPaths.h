#pragma once

#include <QString>
#include <QStringList>

// A most-recently-used list of paths kept in the settings store under a group and the key
// prefix + "recent_paths". It is read when made and written back when destroyed.
class RecentPaths
{
public:
    static constexpr int kMaximumPaths = 10;

    RecentPaths(QString const& group, QString const& keyPrefix);
    ~RecentPaths();

    RecentPaths(RecentPaths const&) = delete;
    RecentPaths& operator=(RecentPaths const&) = delete;

    void loadSettings();
    void saveSettings();

    // The newest path, or an empty text.
    QString getActivePath() const;
    // Makes the path the newest, once in the list; beyond the maximum one oldest entry goes per call.
    void setActivePath(QString const& path);

    QStringList const& paths() const { return m_paths; }

private:
    QString key() const;

    QString m_group;
    QString m_keyPrefix;
    QStringList m_paths;
};
