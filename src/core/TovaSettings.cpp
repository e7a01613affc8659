#include "core/TovaSettings.h"

QString TovaSettings::App_Preferences_Path;

TovaSettings::TovaSettings(QObject* parent) : QSettings(App_Preferences_Path, QSettings::IniFormat, parent) {}

TovaSettings::~TovaSettings() = default;
