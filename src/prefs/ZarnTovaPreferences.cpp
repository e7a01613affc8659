#include "prefs/ZarnTovaPreferences.h"

#include "core/TovaSettings.h"
#include "timeline/sdi/SDIOutputSettings.h"

#include <boost/make_shared.hpp>

#include <mutex>

namespace {

struct SDIHooks
{
    std::mutex mutex;
    ZarnTovaPreferences::SDISettingsHook load;
    ZarnTovaPreferences::SDISettingsHook save;
};

SDIHooks& sdiHooks()
{
    static SDIHooks hooks;
    return hooks;
}

ZarnTovaPreferences::SDISettingsHook hook(ZarnTovaPreferences::SDISettingsHook SDIHooks::*which)
{
    auto& hooks = sdiHooks();
    std::lock_guard lock(hooks.mutex);
    return hooks.*which;
}

} // namespace

void ZarnTovaPreferences::setSDISettingsHooks(SDISettingsHook load, SDISettingsHook save)
{
    auto& hooks = sdiHooks();
    std::lock_guard lock(hooks.mutex);
    hooks.load = std::move(load);
    hooks.save = std::move(save);
}

ZarnTovaPreferences::ZarnTovaPreferences(QObject* parent)
    : QObject(parent), mSdiOutputSettings(boost::make_shared<SDIOutputSettings>())
{
    loadPreferences();
}

ZarnTovaPreferences::~ZarnTovaPreferences() = default;

void ZarnTovaPreferences::loadPreferences()
{
    if (auto const load = hook(&SDIHooks::load)) {
        TovaSettings store;
        load(mSdiOutputSettings, store);
    }
}

void ZarnTovaPreferences::savePreferences()
{
    if (auto const save = hook(&SDIHooks::save)) {
        TovaSettings store;
        save(mSdiOutputSettings, store);
    }
}

void ZarnTovaPreferences::notifyStartup()
{
    mSdiOutputSettings->notifyChanged();
}
