/*
 * Copies the import preferences between a QSettings store and plain fields, and reads the keys of
 * older stores too. An older store has a single source folder and no record of whether the
 * source-out rule was chosen; loading derives both current fields from what it finds. Saving
 * writes the current keys.
 */
#include "prefs/ImportGuiSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"
#include "prefs/reader/PreferenceReader.h"

#include <QSettings>

ImportGuiSettings::ImportGuiSettings() = default;

void ImportGuiSettings::loadSettings(QSettings& settings)
{
    using namespace ZarnPreferences;
    settings.beginGroup(importGroup);
    PreferenceReader const reader(settings);
    destination = reader.readInt(importDestination, 0);
    fps = reader.readInt(importFPS, 0);
    timecode = reader.readInt(importTimecode, 0);
    tcSourceOut = reader.readInt(importTimecodeInt, 0);
    // An older store holds the value whether or not it was chosen; only its default, 0, is in doubt.
    tcSourceOutChosen = reader.readBool(importTimecodeIntChosen, false) || tcSourceOut != 0;
    // The list wins whenever its key exists, even when empty, so a list the user cleared does not
    // bring the old single folder back.
    if (settings.contains(importSources)) {
        sources = settings.value(importSources).toStringList();
    } else {
        QString const single = settings.value(importSource).toString();
        if (!single.isEmpty())
            sources = QStringList{single};
    }
    relink = reader.readBool(importRelink, true);
    prompt = reader.readBool(importPrompt, true);
    check3d = reader.readBool(importCheck3d, false);
    settings.endGroup();
}

void ImportGuiSettings::saveSettings(QSettings& settings)
{
    using namespace ZarnPreferences;
    settings.beginGroup(importGroup);
    settings.setValue(importDestination, destination);
    settings.setValue(importFPS, fps);
    settings.setValue(importTimecode, timecode);
    if (tcSourceOutChosen) {
        settings.setValue(importTimecodeInt, tcSourceOut);
        settings.setValue(importTimecodeIntChosen, true);
    } else {
        // Both keys must go: a leftover value of 1 would count as chosen at the next load.
        settings.remove(importTimecodeInt);
        settings.remove(importTimecodeIntChosen);
    }
    settings.setValue(importSources, sources);
    settings.setValue(importRelink, relink);
    settings.setValue(importPrompt, prompt);
    settings.setValue(importCheck3d, check3d);
    settings.endGroup();
}
