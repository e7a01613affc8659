#include "prefs/ZarnUpdaterSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"

#include <QSettings>

ZarnUpdaterSettings::ZarnUpdaterSettings() = default;

ZarnUpdaterSettings::~ZarnUpdaterSettings() = default;

void ZarnUpdaterSettings::loadSettings(QSettings& settings)
{
    using namespace ZarnPreferences;
    settings.beginGroup(updateGroup);
    m_firstLaunch = settings.value(firstLaunch_key, true).toBool();
    m_userAskedAboutUpdates = settings.value(userAskedAboutUpdates_key, false).toBool();
    int const interval = settings.value(interval_key, int(Daily)).toInt();
    m_updateInterval = interval == Hourly || interval == Weekly ? interval : int(Daily);
    m_updatesEnabled = settings.value(updatesEnabled_key, false).toBool();
    settings.endGroup();
}

void ZarnUpdaterSettings::saveSettings(QSettings& settings)
{
    using namespace ZarnPreferences;
    settings.beginGroup(updateGroup);
    settings.setValue(firstLaunch_key, false);
    settings.setValue(userAskedAboutUpdates_key, m_userAskedAboutUpdates);
    settings.setValue(interval_key, m_updateInterval);
    settings.setValue(updatesEnabled_key, m_updatesEnabled);
    settings.endGroup();
}
