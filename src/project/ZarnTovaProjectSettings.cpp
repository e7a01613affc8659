#include "project/ZarnTovaProjectSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"

#include <QSettings>

ZarnTovaProjectSettings::ZarnTovaProjectSettings() = default;

void ZarnTovaProjectSettings::loadSettings(QSettings& settings)
{
    settings.beginGroup(QLatin1String(ZarnPreferences::projectIoGroup));
    recentProjects = settings.value(QLatin1String(ZarnPreferences::recentProjects)).toStringList();
    settings.endGroup();
}

void ZarnTovaProjectSettings::saveSettings(QSettings& settings)
{
    settings.beginGroup(QLatin1String(ZarnPreferences::projectIoGroup));
    settings.setValue(QLatin1String(ZarnPreferences::recentProjects), recentProjects);
    settings.endGroup();
}
