#include "project/ProjectAutoSaveSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"

#include <QSettings>

ProjectAutoSaveSettings::ProjectAutoSaveSettings() = default;

void ProjectAutoSaveSettings::loadSettings(QSettings& settings)
{
    settings.beginGroup(QLatin1String(ZarnPreferences::autosaveGroup));
    enabled = settings.value(QLatin1String(ZarnPreferences::enableAutosave), false).toBool();
    saveInterval = settings.value(QLatin1String(ZarnPreferences::saveInterval), DefaultSaveInterval).toInt();
    settings.endGroup();
}

void ProjectAutoSaveSettings::saveSettings(QSettings& settings)
{
    settings.beginGroup(QLatin1String(ZarnPreferences::autosaveGroup));
    settings.setValue(QLatin1String(ZarnPreferences::enableAutosave), enabled);
    settings.setValue(QLatin1String(ZarnPreferences::saveInterval), saveInterval);
    settings.endGroup();
}
