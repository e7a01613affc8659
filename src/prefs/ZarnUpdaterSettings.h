#pragma once

#include <QString>

class QSettings;

// The user's update choices, group "UpdateSettings". The update checker keeps its own two keys there.
class ZarnUpdaterSettings
{
public:
    enum UpdateInterval
    {
        Hourly = 3600000,
        Daily = 86400000,
        Weekly = 604800000
    };

    ZarnUpdaterSettings();
    virtual ~ZarnUpdaterSettings();

    virtual void loadSettings(QSettings& settings);
    // Writes "first_launch" as false: the first save after a first launch records it.
    virtual void saveSettings(QSettings& settings);

    void setUpdateInterval(UpdateInterval interval) { m_updateInterval = interval; }
    int updateInterval() const { return m_updateInterval; }
    void setUpdatesEnabled(bool enabled) { m_updatesEnabled = enabled; }
    bool updatesEnabled() const { return m_updatesEnabled; }
    void setLaunched() { m_firstLaunch = false; }
    bool isFirstLaunch() const { return m_firstLaunch; }
    void setUserAskedAboutUpdates() { m_userAskedAboutUpdates = true; }
    bool userAskedAboutUpdates() const { return m_userAskedAboutUpdates; }
    QString feedUrl() const { return m_feedUrl; }

private:
    bool m_firstLaunch = true;
    bool m_userAskedAboutUpdates = false;
    int m_updateInterval = Daily;
    bool m_updatesEnabled = false;
    QString m_feedUrl;
};
