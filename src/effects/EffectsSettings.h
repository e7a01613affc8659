#pragma once

class QSettings;

// How much of the machine the effects may use, as a percentage of its hardware threads.
class EffectsSettings
{
public:
    static constexpr int DefaultCpuUsagePercent = 25;

    EffectsSettings();

    void loadSettings(QSettings& settings);
    // Writes the percentage only when it differs from the stored one, then applies it.
    void saveSettings(QSettings& settings);
    // Hands the percentage to the shared effect context's thread throttle.
    void notifyChanged();

    int cpuUsagePercent = DefaultCpuUsagePercent;
};
