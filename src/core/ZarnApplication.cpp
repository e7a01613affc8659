/*
 * Builds the application's own paths by appending fixed names to two roots, the executable's
 * folder and Qt's per-user data folder, so moving a root moves what is derived from it. Paths in
 * macOS terms go through a prefix table instead, where the first matching row wins and its
 * function supplies the new base. No state is kept between calls, and no path is checked for
 * existence.
 */
#include "core/ZarnApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <initializer_list>

namespace {

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

// The rest of path after prefix when path is prefix itself or prefix followed by "/".
bool stripPrefix(QString const& path, QString const& prefix, QString& rest)
{
    if (path == prefix) {
        rest.clear();
        return true;
    }
    // The added slash ties the match to a whole component: "~/Library/Logs" accepts
    // "~/Library/Logs/a.txt" but not "~/Library/Logs2". The rest keeps its slash ("/a.txt")
    // because platformPath appends it directly to the base.
    if (path.startsWith(prefix + QLatin1Char('/'))) {
        rest = path.mid(prefix.size());
        return true;
    }
    return false;
}

struct PathMapping
{
    char const* macPrefix;
    // A function, not a string, so the location is worked out at each lookup and not when the
    // table is initialised.
    QString (*base)();
};

QString genericData()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString genericCache()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

QString genericConfig()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString genericLogs()
{
    return genericData() + QStringLiteral("/Logs");
}

QString home()
{
    return QDir::homePath();
}

// Longer prefixes first, so that "~" only catches what nothing else does.
PathMapping const Mappings[] = {
    {"~/Library/Application Support", genericData},
    {"/Library/Application Support", genericData},
    {"~/Library/Caches", genericCache},
    {"/Library/Caches", genericCache},
    {"~/Library/Preferences", genericConfig},
    {"~/Library/Logs", genericLogs},
    {"/Library/Logs", genericLogs},
    {"~/Library/Fonts", ZarnApplication::appFontsDir},
    {"/Library/Fonts", ZarnApplication::appFontsDir},
    {"~", home},
};

} // namespace

QString ZarnApplication::appDirPath()
{
    // Qt needs an application object for this; without one the result is empty.
    return QCoreApplication::applicationDirPath();
}

QString ZarnApplication::appResourcesPath()
{
    return appDirPath() + QStringLiteral("/../Resources");
}

QString ZarnApplication::appPluginsPath()
{
    return appDirPath() + QStringLiteral("/../plugins");
}

QString ZarnApplication::appSettingsPath()
{
    return dataFolder();
}

QString ZarnApplication::appPreferencesDir()
{
    return dataFolder() + QStringLiteral("/Preferences");
}

QString ZarnApplication::appPreferencesPath()
{
    return appPreferencesDir() + QStringLiteral("/Preferences.ini");
}

QString ZarnApplication::appCreativeLutsDir()
{
    return dataFolder() + QStringLiteral("/Luts");
}

QString ZarnApplication::appScriptsDir()
{
    return dataFolder() + QStringLiteral("/Scripts");
}

QString ZarnApplication::appOpenCLSrcDir()
{
    return appScriptsDir() + QStringLiteral("/CL");
}

QString ZarnApplication::appOpenCLCacheDir()
{
    return dataFolder() + QStringLiteral("/Cache/Bin");
}

QString ZarnApplication::appFontsDir()
{
    return dataFolder() + QStringLiteral("/Fonts");
}

QString ZarnApplication::platformPath(QString const& macPath)
{
    for (PathMapping const& mapping : Mappings) {
        QString rest;
        if (stripPrefix(macPath, QString::fromLatin1(mapping.macPrefix), rest)) {
            return mapping.base() + rest;
        }
    }
    // Also reached by "~name/x", since "~" matches only alone or before a slash.
    return macPath;
}
