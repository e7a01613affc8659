#pragma once

#include <QSettings>

// The application settings store: the one INI preferences file. Settings classes open a short-lived
// one, enter their group, read or write, and let it go; the destructor writes pending changes.
class TovaSettings : public QSettings
{
    Q_OBJECT
public:
    // Empty until start-up sets it to ZarnApplication::appPreferencesPath().
    static QString App_Preferences_Path;

    explicit TovaSettings(QObject* parent = nullptr);
    ~TovaSettings() override;
};
