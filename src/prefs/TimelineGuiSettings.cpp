#include "prefs/TimelineGuiSettings.h"

#include "core/ZarnApplication.h"
#include "prefs/keys/ZarnPreferenceKeys.h"

#include <QSettings>

namespace {

QString layoutFile()
{
    return ZarnApplication::appPreferencesDir() + QStringLiteral("/Layout/TimelineWindow.ini");
}

} // namespace

TimelineGuiSettings::TimelineGuiSettings()
{
    loadQuickSettings();
}

void TimelineGuiSettings::loadSettings(QSettings& settings)
{
    settings.beginGroup(ZarnPreferences::timelineGroup);
    int const style = settings.value(ZarnPreferences::thumbnailStyle, thumbnailStyle).toInt();
    thumbnailStyle = style >= 0 && style <= 2 ? style : 0;
    settings.endGroup();
}

void TimelineGuiSettings::saveSettings(QSettings& settings)
{
    settings.beginGroup(ZarnPreferences::timelineGroup);
    settings.setValue(ZarnPreferences::thumbnailStyle, thumbnailStyle);
    settings.endGroup();
}

void TimelineGuiSettings::loadQuickSettings()
{
    QSettings layout(layoutFile(), QSettings::IniFormat);
    snappingEnabled = layout.value(ZarnPreferences::snappingEnabled, snappingEnabled).toBool();
}

void TimelineGuiSettings::saveQuickSettings()
{
    QSettings layout(layoutFile(), QSettings::IniFormat);
    layout.setValue(ZarnPreferences::snappingEnabled, snappingEnabled);
}
