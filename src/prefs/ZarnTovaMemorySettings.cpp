/*
 * Holds one percentage as it was set or stored and clamps it only when notifyChanged announces it,
 * so saving keeps even an out-of-range number.
 */
#include "prefs/ZarnTovaMemorySettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"
#include "prefs/reader/PreferenceReader.h"

#include <QSettings>

#include <algorithm>

ZarnTovaMemorySettings::ZarnTovaMemorySettings(QObject* parent) : QObject(parent) {}

void ZarnTovaMemorySettings::loadSettings(QSettings& settings)
{
    settings.beginGroup(ZarnPreferences::videoPlayerMemoryGroup);
    m_maxMemoryPercent = PreferenceReader(settings).readInt(ZarnPreferences::memoryMaxPct, DefaultPercent);
    settings.endGroup();
}

void ZarnTovaMemorySettings::saveSettings(QSettings& settings)
{
    settings.beginGroup(ZarnPreferences::videoPlayerMemoryGroup);
    // A key the store lacks counts as 75, so an untouched default adds nothing to the file, while
    // a stored 60 set back to 75 is written.
    if (settings.value(ZarnPreferences::memoryMaxPct, DefaultPercent).toInt() != m_maxMemoryPercent)
        settings.setValue(ZarnPreferences::memoryMaxPct, m_maxMemoryPercent);
    settings.endGroup();
}

void ZarnTovaMemorySettings::setMaxMemoryPercent(int percent)
{
    m_maxMemoryPercent = percent;
}

void ZarnTovaMemorySettings::notifyChanged()
{
    // The cache budget is a fraction of memory; a percentage outside 0-100 would overcommit or underflow it.
    emit onMaxMemoryChanged(std::clamp(m_maxMemoryPercent, 0, 100));
}
