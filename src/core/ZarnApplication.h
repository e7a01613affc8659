#pragma once

#include <QString>

// The one place that knows where the application's files live. Nothing here creates a folder.
//
// Bundle folders are relative to the executable; per-user folders lie below Qt's application data
// location, which start-up derives from the organisation "zarn" and the application "Pellix"
// (~/.local/share/zarn/Pellix unless XDG_DATA_HOME says otherwise).
class ZarnApplication
{
public:
    static QString appDirPath();
    static QString appResourcesPath();
    static QString appPluginsPath();
    static QString appSettingsPath();
    static QString appPreferencesDir();
    static QString appPreferencesPath();
    static QString appCreativeLutsDir();
    static QString appScriptsDir();
    static QString appOpenCLSrcDir();
    static QString appOpenCLCacheDir();
    // The font folder that stands in for the system one: the data folder + "/Fonts".
    static QString appFontsDir();

    // Maps a folder named in macOS terms to its place here; other paths come back unchanged:
    //   "~/Library/Application Support/…", "/Library/Application Support/…" -> the generic data location
    //   "~/Library/Caches/…", "/Library/Caches/…"                           -> the generic cache location
    //   "~/Library/Preferences/…"                                           -> the generic config location
    //   "~/Library/Logs/…", "/Library/Logs/…"                               -> the generic data location +
    //   "/Logs"
    //   "/Library/Fonts/…", "~/Library/Fonts/…"                             -> appFontsDir()
    //   "~" and "~/…"                                                       -> the home folder
    static QString platformPath(QString const& macPath);
};
