#include "prefs/ZarnUpdaterSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"
#include "prefs/reader/PreferenceReader.h"

#include <QSettings>

ZarnUpdaterSettings::ZarnUpdaterSettings() = default;

ZarnUpdaterSettings::~ZarnUpdaterSettings() = default;

void ZarnUpdaterSettings::loadSettings(QSettings& settings)
{
    using namespace ZarnPreferences;
    settings.beginGroup(updateGroup);
    PreferenceReader const reader(settings);
    m_firstLaunch = reader.readBool(firstLaunch_key, true);
    m_userAskedAboutUpdates = reader.readBool(userAskedAboutUpdates_key, false);
    m_updateInterval = reader.readChoice(interval_key, int(Daily), {Hourly, Daily, Weekly});
    m_updatesEnabled = reader.readBool(updatesEnabled_key, false);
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
