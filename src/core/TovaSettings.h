#pragma once

#include "core/SettingsFile.h"

// The application settings store: the one INI preferences file. Settings classes open a short-lived
// one, enter their group, read or write, and let it go; the destructor writes pending changes. A file that
// is not a regular one is never opened (SettingsFile): the settings take their defaults and are not saved.
class TovaSettings : public SettingsFile
{
    Q_OBJECT
public:
    // Empty until start-up sets it to ZarnApplication::appPreferencesPath().
    static QString App_Preferences_Path;

    explicit TovaSettings(QObject* parent = nullptr);
    ~TovaSettings() override;
};
