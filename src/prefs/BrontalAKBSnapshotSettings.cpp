/*
 * Moves the snapshot settings between the object's fields and one group of the settings store.
 * Loading and saving use the same keys, so a value added to one must be added to the other.
 */
#include "prefs/BrontalAKBSnapshotSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"
#include "prefs/reader/PreferenceReader.h"

#include <QSettings>

BrontalAKBSnapshotSettings::BrontalAKBSnapshotSettings(QObject* parent) : QObject(parent) {}

void BrontalAKBSnapshotSettings::loadSettings(QSettings& settings)
{
    using namespace ZarnPreferences;
    settings.beginGroup(akbGroup);
    PreferenceReader const reader(settings);
    // The fallbacks here repeat the field initialisers in the header; change both together, or a
    // fresh object and one loaded from an empty store will differ.
    m_enabled = reader.readBool(akbUnsharpMaskEnabled, true);
    m_amount = reader.readFloat(akbUnsharpMaskAmount, 200.0f);
    m_radius = reader.readFloat(akbUnsharpMaskRadius, 0.6f);
    m_threshold = reader.readFloat(akbUnsharpMaskThreshold, 1.0f);
    m_showPopup = reader.readBool(akbShowPopup, true);
    // Closes the group so that the caller's later keys are not placed inside it.
    settings.endGroup();
}

void BrontalAKBSnapshotSettings::saveSettings(QSettings& settings)
{
    using namespace ZarnPreferences;
    settings.beginGroup(akbGroup);
    settings.setValue(akbUnsharpMaskEnabled, m_enabled);
    settings.setValue(akbUnsharpMaskAmount, m_amount);
    settings.setValue(akbUnsharpMaskRadius, m_radius);
    settings.setValue(akbUnsharpMaskThreshold, m_threshold);
    settings.setValue(akbShowPopup, m_showPopup);
    settings.endGroup();
}
