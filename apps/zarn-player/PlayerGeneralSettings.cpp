/*
 * Moves three player preferences between the settings store and the places where they take effect:
 * the logger's level, the clip class's static path and a Qt signal. Loading goes through the same
 * setters as a change by the user, so a stored value is applied as it is read. Saving writes the
 * members and leaves the sync to the caller.
 */
#include "apps/zarn-player/PlayerGeneralSettings.h"

#include "clip/Clip.h"
#include "core/Logger.h"
#include "prefs/reader/PreferenceReader.h"

#include <QSettings>

PlayerGeneralSettings::PlayerGeneralSettings(QObject* parent) : QObject(parent)
{
    // Looked up by name at run time, so a parent without this signal is accepted and simply gets
    // no relay.
    if (parent && parent->metaObject()->indexOfSignal("setPlayerInstantaneousFrameRateEnabled(bool)") >= 0)
        connect(this, SIGNAL(setPlayerInstantaneousFrameRateEnabled(bool)), parent,
                SIGNAL(setPlayerInstantaneousFrameRateEnabled(bool)));
}

void PlayerGeneralSettings::loadSettings(QSettings& settings)
{
    // A hand-edited "yes" takes the default with a warning, as in the main program, not whatever toBool makes
    // of it.
    settings.beginGroup(QStringLiteral("logging"));
    setVerboseLoggingEnabled(PreferenceReader(settings).readBool(QStringLiteral("verbose"), false));
    settings.endGroup();
    settings.beginGroup(QStringLiteral("vmk"));
    setMasterVMKDirectory(settings.value(QStringLiteral("master"), QString()).toString());
    settings.endGroup();
    settings.beginGroup(QStringLiteral("player"));
    setInstantaneousFramerateEnabled(
        PreferenceReader(settings).readBool(QStringLiteral("instantaneous_frame_rate"), false));
    settings.endGroup();
}

void PlayerGeneralSettings::saveSettings(QSettings& settings)
{
    settings.beginGroup(QStringLiteral("logging"));
    settings.setValue(QStringLiteral("verbose"), m_verboseLogging);
    settings.endGroup();
    settings.beginGroup(QStringLiteral("vmk"));
    settings.setValue(QStringLiteral("master"), m_masterVMKDirectory);
    settings.endGroup();
    settings.beginGroup(QStringLiteral("player"));
    settings.setValue(QStringLiteral("instantaneous_frame_rate"), m_instantaneousFrameRate);
    settings.endGroup();
}

void PlayerGeneralSettings::setVerboseLoggingEnabled(bool enabled)
{
    m_verboseLogging = enabled;
    // Set even when the flag is unchanged, so the first load gives the logger its level too.
    Logger::Instance().setLogLevel(enabled ? 11 : 8);
}

void PlayerGeneralSettings::setMasterVMKDirectory(QString const& folder)
{
    m_masterVMKDirectory = folder;
    TOVA::Clip::SetMasterVMKPath(folder);
}

void PlayerGeneralSettings::setInstantaneousFramerateEnabled(bool enabled)
{
    // The member starts as false, so loading a stored false emits nothing.
    if (enabled == m_instantaneousFrameRate)
        return;
    m_instantaneousFrameRate = enabled;
    emit setPlayerInstantaneousFrameRateEnabled(enabled);
}

void PlayerGeneralSettings::triggerSignals()
{
    // Sent without the setter's comparison, for receivers that connected after the settings were
    // loaded.
    emit setPlayerInstantaneousFrameRateEnabled(m_instantaneousFrameRate);
}
