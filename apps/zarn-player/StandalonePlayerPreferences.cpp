#include "apps/zarn-player/StandalonePlayerPreferences.h"

#include "apps/zarn-player/PlayerGeneralSettings.h"
#include "core/TovaSettings.h"
#include "prefs/BrontalAKBSnapshotSettings.h"
#include "prefs/ImageProcessingSettings.h"
#include "prefs/SnapshotSettings.h"
#include "prefs/ZarnUpdaterSettings.h"

namespace {

// The general settings have this object as Qt parent for the relayed signal; the shared pointer, not Qt,
// owns them.
struct NoDelete
{
    void operator()(void const*) const {}
};

} // namespace

StandalonePlayerPreferences::StandalonePlayerPreferences(QObject* parent)
    : QObject(parent),
      m_snapshot(new SnapshotSettings),
      m_updater(new ZarnUpdaterSettings),
      m_imageProcessing(new ImageProcessingSettings),
      m_akb(new BrontalAKBSnapshotSettings)
{
    auto* const general = new PlayerGeneralSettings(this);
    // Qt deletes it with this object, after the members below have gone.
    m_general.reset(general, NoDelete());
    loadSettings();
}

StandalonePlayerPreferences::~StandalonePlayerPreferences()
{
    m_akb.reset();
    m_imageProcessing.reset();
    m_updater.reset();
    m_snapshot.reset();
    m_general.reset();
}

void StandalonePlayerPreferences::loadSettings()
{
    TovaSettings settings;
    m_general->loadSettings(settings);
    m_snapshot->loadSettings(settings);
    m_updater->loadSettings(settings);
    m_imageProcessing->loadSettings(settings);
    m_akb->loadSettings(settings);
}

void StandalonePlayerPreferences::saveSettings()
{
    TovaSettings settings;
    m_general->saveSettings(settings);
    m_snapshot->saveSettings(settings);
    m_updater->saveSettings(settings);
    m_imageProcessing->saveSettings(settings);
    m_akb->saveSettings(settings);
    settings.sync();
}

void StandalonePlayerPreferences::triggerSignals()
{
    m_general->triggerSignals();
}
