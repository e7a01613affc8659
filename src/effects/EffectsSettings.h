#pragma once

#include <functional>

class QSettings;

namespace Effect {
class Context;
}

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

    // The shared effect context lives on a higher floor of the model, which hands it over through this.
    using SharedEffectContext = std::function<Effect::Context*()>;
    static void setSharedEffectContext(SharedEffectContext hook);

    int cpuUsagePercent = DefaultCpuUsagePercent;
};
