#include "effects/EffectsSettings.h"

#include "imaging/core/EffectContext.h"
#include "prefs/keys/ZarnPreferenceKeys.h"
#include "timeline/TimelineContext.h"

#include <QSettings>

namespace {
QString const effectsGroup = QStringLiteral("effects");
}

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
    if (Effect::Context* const context = TimelineContext::shared()->effectContext.get())
        context->setThreadThrottle(float(cpuUsagePercent) / 100.0f);
}
