#include "effects/EffectsSettings.h"

#include "imaging/core/EffectContext.h"
#include "prefs/keys/ZarnPreferenceKeys.h"

#include <QSettings>

namespace {

QString const effectsGroup = QStringLiteral("effects");

// Made on first use, so that a hook set while statics start up finds it.
EffectsSettings::SharedEffectContext& sharedEffectContext()
{
    static EffectsSettings::SharedEffectContext hook;
    return hook;
}

} // namespace

EffectsSettings::EffectsSettings() = default;

void EffectsSettings::loadSettings(QSettings& settings)
{
    settings.beginGroup(effectsGroup);
    cpuUsagePercent = settings.value(ZarnPreferences::cpuUsagePercent, DefaultCpuUsagePercent).toInt();
    settings.endGroup();
}

void EffectsSettings::saveSettings(QSettings& settings)
{
    settings.beginGroup(effectsGroup);
    if (settings.value(ZarnPreferences::cpuUsagePercent, DefaultCpuUsagePercent).toInt() != cpuUsagePercent)
        settings.setValue(ZarnPreferences::cpuUsagePercent, cpuUsagePercent);
    settings.endGroup();
    notifyChanged();
}

void EffectsSettings::notifyChanged()
{
    SharedEffectContext const& shared = sharedEffectContext();
    if (Effect::Context* const context = shared ? shared() : nullptr)
        context->setThreadThrottle(float(cpuUsagePercent) / 100.0f);
}

void EffectsSettings::setSharedEffectContext(SharedEffectContext hook)
{
    sharedEffectContext() = std::move(hook);
}
