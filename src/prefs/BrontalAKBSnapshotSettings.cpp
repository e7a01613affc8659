#include "prefs/BrontalAKBSnapshotSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"

#include <QSettings>

BrontalAKBSnapshotSettings::BrontalAKBSnapshotSettings(QObject* parent) : QObject(parent) {}

void BrontalAKBSnapshotSettings::loadSettings(QSettings& settings)
{
    using namespace ZarnPreferences;
    settings.beginGroup(akbGroup);
    m_enabled = settings.value(akbUnsharpMaskEnabled, true).toBool();
    m_amount = settings.value(akbUnsharpMaskAmount, 200.0f).toFloat();
    m_radius = settings.value(akbUnsharpMaskRadius, 0.6f).toFloat();
    m_threshold = settings.value(akbUnsharpMaskThreshold, 1.0f).toFloat();
    m_showPopup = settings.value(akbShowPopup, true).toBool();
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
