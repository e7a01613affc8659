#pragma once

#include <QStringList>

class QSettings;

// The import preferences: where an imported edit list goes, the time-code rules, the raw-clip search
// folders and the prompts.
class ImportGuiSettings
{
public:
    ImportGuiSettings();

    // Out-of-range integers read as 0; an older store's single "import_source" becomes a one-folder list.
    void loadSettings(QSettings& settings);
    void saveSettings(QSettings& settings);

    int destination = 1; // 0 active bin, 1 timeline, 2 export queue
    int fps = 0;         // 0 the clip's own, then 23.98, 24, 25, 29.97, 30, 50, 59.94, 60
    int timecode = 0;    // 0 absolute, 1 edge
    int tcSourceOut = 0; // 0 inclusive, 1 exclusive
    // The user chose `tcSourceOut`; until then an edit list's own record says how its source outs count.
    bool tcSourceOutChosen = false;
    QStringList sources;
    bool relink = true;
    bool prompt = true;
    bool check3d = false;
};
