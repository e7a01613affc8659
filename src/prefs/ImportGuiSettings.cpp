#include "prefs/ImportGuiSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"

#include <QSettings>

namespace {

int inRangeOrZero(QSettings& settings, QString const& key, int largest)
{
    int const value = settings.value(key, 0).toInt();
    return value >= 0 && value <= largest ? value : 0;
}

} // namespace

ImportGuiSettings::ImportGuiSettings() = default;

void ImportGuiSettings::loadSettings(QSettings& settings)
{
    using namespace ZarnPreferences;
    settings.beginGroup(importGroup);
    destination = inRangeOrZero(settings, importDestination, 2);
    fps = inRangeOrZero(settings, importFPS, 8);
    timecode = inRangeOrZero(settings, importTimecode, 1);
    tcSourceOut = inRangeOrZero(settings, importTimecodeInt, 1);
    if (settings.contains(importSources)) {
        sources = settings.value(importSources).toStringList();
    } else {
        QString const single = settings.value(importSource).toString();
        if (!single.isEmpty())
            sources = QStringList{single};
    }
    relink = settings.value(importRelink, true).toBool();
    prompt = settings.value(importPrompt, true).toBool();
    check3d = settings.value(importCheck3d, false).toBool();
    settings.endGroup();
}

void ImportGuiSettings::saveSettings(QSettings& settings)
{
    using namespace ZarnPreferences;
    settings.beginGroup(importGroup);
    settings.setValue(importDestination, destination);
    settings.setValue(importFPS, fps);
    settings.setValue(importTimecode, timecode);
    settings.setValue(importTimecodeInt, tcSourceOut);
    settings.setValue(importSources, sources);
    settings.setValue(importRelink, relink);
    settings.setValue(importPrompt, prompt);
    settings.setValue(importCheck3d, check3d);
    settings.endGroup();
}
