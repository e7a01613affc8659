/*
 * Moves the timeline's display settings between memory and two places: the thumbnail style goes
 * through the store the caller passes in, the snapping flag through an INI file this code opens
 * itself. The two pairs of methods are independent, so saving one leaves the other's value alone.
 */
#include "prefs/TimelineGuiSettings.h"

#include "core/SettingsFile.h"
#include "core/ZarnApplication.h"
#include "prefs/keys/ZarnPreferenceKeys.h"
#include "prefs/reader/PreferenceReader.h"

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
    // A missing style leaves the current one; a stored one outside 0 to 2 reads as 0.
    if (settings.contains(ZarnPreferences::thumbnailStyle))
        thumbnailStyle = PreferenceReader(settings).readInt(ZarnPreferences::thumbnailStyle, 0);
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
    SettingsFile layout(layoutFile());
    // The current value is the fallback, so a missing key keeps the flag as it was, true on
    // construction.
    snappingEnabled = PreferenceReader(layout).readBool(ZarnPreferences::snappingEnabled, snappingEnabled);
}

void TimelineGuiSettings::saveQuickSettings()
{
    SettingsFile layout(layoutFile());
    layout.setValue(ZarnPreferences::snappingEnabled, snappingEnabled);
}
