#include "prefs/ServerAddress.h"

#include "core/TovaSettings.h"
#include "prefs/keys/ZarnPreferenceKeys.h"

QString configuredServerAddress(QString const& key)
{
    TovaSettings settings;
    settings.beginGroup(ZarnPreferences::updateGroup);
    QString host = settings.value(key).toString().trimmed();
    settings.endGroup();
    if (host.isEmpty())
        return {};
    if (!host.contains(QLatin1String("://")))
        host.prepend(QLatin1String("https://"));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}
