/*
 * Each store uses the path that is set at its construction.
 */
#include "core/TovaSettings.h"

QString TovaSettings::App_Preferences_Path;

TovaSettings::TovaSettings(QObject* parent) : SettingsFile(App_Preferences_Path, parent) {}

TovaSettings::~TovaSettings() = default;
