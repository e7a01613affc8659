/*
 * Holds a list of flags that converts between an integer mask and one stored bool per key. Flags
 * must be added first, since the other methods only walk that list.
 */
#include "ui/widgets/BitFlagSettings.h"

#include "prefs/reader/PreferenceReader.h"

#include <QSettings>

void BitFlagSettings::addFlag(QString const& key, int bit, bool defaultValue)
{
    // A flag starts at its default, so getMask is usable before loadSettings.
    m_flags.push_back({key, bit, defaultValue, defaultValue});
}

void BitFlagSettings::updateFlags(int mask)
{
    for (Flag& flag : m_flags) {
        // A flag whose bit is 6 turns on for mask 2, and getMask then returns 6.
        flag.value = (mask & flag.bit) != 0;
    }
}

bool BitFlagSettings::getFlagValue(int bit) const
{
    for (Flag const& flag : m_flags) {
        if (flag.bit == bit) {
            return flag.value;
        }
    }
    return true;
}

int BitFlagSettings::getMask() const
{
    int mask = 0;
    for (Flag const& flag : m_flags) {
        if (flag.value) {
            mask |= flag.bit;
        }
    }
    return mask;
}

void BitFlagSettings::loadSettings(QSettings& settings)
{
    for (Flag& flag : m_flags) {
        flag.value = PreferenceReader(settings).readBool(flag.key, flag.defaultValue);
    }
}

void BitFlagSettings::saveSettings(QSettings& settings)
{
    for (Flag const& flag : m_flags) {
        settings.setValue(flag.key, flag.value);
    }
}
