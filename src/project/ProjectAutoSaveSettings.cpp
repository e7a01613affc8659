/*
 * Loads and stores the autosave switch and interval under one QSettings group, with the same keys
 * both ways.
 */
#include "project/ProjectAutoSaveSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"

#include <QSettings>

ProjectAutoSaveSettings::ProjectAutoSaveSettings() = default;

void ProjectAutoSaveSettings::loadSettings(QSettings& settings)
{
    settings.beginGroup(ZarnPreferences::autosaveGroup);
    enabled = settings.value(ZarnPreferences::enableAutosave, false).toBool();
    // No range is applied here: text that is no number gives 0, which ProjectAutoSaveManager
    // raises to one minute.
    saveInterval = settings.value(ZarnPreferences::saveInterval, DefaultSaveInterval).toInt();
    settings.endGroup();
}

void ProjectAutoSaveSettings::saveSettings(QSettings& settings)
{
    settings.beginGroup(ZarnPreferences::autosaveGroup);
    settings.setValue(ZarnPreferences::enableAutosave, enabled);
    settings.setValue(ZarnPreferences::saveInterval, saveInterval);
    settings.endGroup();
}
