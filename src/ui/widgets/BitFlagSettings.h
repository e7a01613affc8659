#pragma once

#include <QString>

#include <vector>

class QSettings;

// Named on/off flags, each standing for a bit of an integer mask, kept in a settings file. The keys are
// relative to the group the caller has opened.
class BitFlagSettings
{
public:
    BitFlagSettings() = default;

    void addFlag(QString const& key, int bit, bool defaultValue);
    // Each flag is on when its bit and the mask have a bit in common.
    void updateFlags(int mask);
    // The value of the first flag with exactly this bit; true when no flag has it.
    bool getFlagValue(int bit) const;
    int getMask() const;

    void loadSettings(QSettings& settings);
    void saveSettings(QSettings& settings);

private:
    struct Flag
    {
        QString key;
        int bit;
        bool value;
        bool defaultValue;
    };
    std::vector<Flag> m_flags;
};
