#pragma once
// Points the preferences store at a file of the test's own and writes the update settings a test needs:
// the signing key above all. The previous store path comes back afterwards.
#include "core/TovaSettings.h"
#include "prefs/keys/ZarnPreferenceKeys.h"

#include <QString>
#include <QVariant>

#include <string>

class UpdateTestSettings
{
public:
    explicit UpdateTestSettings(std::string const& file) : m_previous(TovaSettings::App_Preferences_Path)
    {
        TovaSettings::App_Preferences_Path = QString::fromStdString(file);
    }
    ~UpdateTestSettings() { TovaSettings::App_Preferences_Path = m_previous; }
    UpdateTestSettings(UpdateTestSettings const&) = delete;
    UpdateTestSettings& operator=(UpdateTestSettings const&) = delete;

    static void set(QString const& key, QVariant const& value)
    {
        TovaSettings settings;
        settings.beginGroup(ZarnPreferences::updateGroup);
        settings.setValue(key, value);
        settings.endGroup();
    }
    static void setSigningKey(std::string const& base64)
    {
        set(ZarnPreferences::updateSigningKey_key, QString::fromStdString(base64));
    }

private:
    QString m_previous;
};
