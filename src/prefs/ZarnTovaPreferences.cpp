#include "prefs/ZarnTovaPreferences.h"

#include "core/TovaSettings.h"
#include "prefs/keys/ZarnTovaGeneralSettings.h"
#include "project/ProjectAutoSaveSettings.h"
#include "project/ZarnTovaProjectSettings.h"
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
    : QObject(parent), mSdiOutputSettings(boost::make_shared<SDIOutputSettings>()),
      mProjectSettings(boost::make_shared<ZarnTovaProjectSettings>()),
      mAutoSaveSettings(boost::make_shared<ProjectAutoSaveSettings>()),
      mGeneralSettings(boost::make_shared<ZarnTovaGeneralSettings>())
{
    loadPreferences();
}

ZarnTovaPreferences::~ZarnTovaPreferences() = default;

void ZarnTovaPreferences::loadPreferences()
{
    TovaSettings store;
    mProjectSettings->loadSettings(store);
    mAutoSaveSettings->loadSettings(store);
    if (auto const load = hook(&SDIHooks::load))
        load(mSdiOutputSettings, store);
}

void ZarnTovaPreferences::savePreferences()
{
    TovaSettings store;
    mProjectSettings->saveSettings(store);
    mAutoSaveSettings->saveSettings(store);
    if (auto const save = hook(&SDIHooks::save))
        save(mSdiOutputSettings, store);
}

void ZarnTovaPreferences::notifyStartup()
{
    triggerSignals();
}

void ZarnTovaPreferences::triggerSignals()
{
    mSdiOutputSettings->notifyChanged();
    emit projectAutoSaveSettingsChanged();
}

void ZarnTovaPreferences::notifyProjectAutoSaveSettingsChanged()
{
    emit projectAutoSaveSettingsChanged();
}
