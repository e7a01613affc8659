// The effects' share of the machine: stored as a percentage, applied as the shared effect context's
// thread throttle.
#include "effects/EffectsSettings.h"

#include "platform/os/UsableCpuCount.h"

#include "frames/TimelineContext.h"
#include "imaging/core/EffectContext.h"

#include <QSettings>
#include <QTemporaryDir>

#include <boost/thread/thread.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(EffectsSettingsTest, PercentageIsStoredOnlyWhenChangedAndAppliedAsTheThrottle)
{
    QTemporaryDir dir;
    QSettings store(dir.filePath("prefs.ini"), QSettings::IniFormat);
    EffectsSettings settings;
    settings.loadSettings(store);
    EXPECT_EQ(settings.cpuUsagePercent, 25);
    settings.saveSettings(store);
    EXPECT_FALSE(store.contains("effects/cpu_usage_pct_new"));

    settings.cpuUsagePercent = 50;
    settings.saveSettings(store);
    EXPECT_EQ(store.value("effects/cpu_usage_pct_new").toInt(), 50);
    EffectsSettings read;
    read.loadSettings(store);
    EXPECT_EQ(read.cpuUsagePercent, 50);

    // Saving applies it too: (hardware threads - 1) x 0.5, rounded, at least one.
    Effect::Context& context = *TimelineContext::shared()->effectContext;
    int const threads = int(zarn::os::usableCpuCount());
    EXPECT_EQ(context.noOfThreads(), std::max(1, int(std::floor((threads - 1) * 0.5f + 0.5f))));
    settings.cpuUsagePercent = 100;
    settings.notifyChanged();
    EXPECT_EQ(context.noOfThreads(), std::max(1, threads - 1));
}

} // namespace
