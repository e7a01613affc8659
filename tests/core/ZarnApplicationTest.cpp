/*
 * Checks where the program finds its folders: the per-user ones, those beside the executable, and
 * the counterparts of Mac paths. The per-user tests point the XDG variables at a temporary folder
 * and fix the application's identity, so the expected paths can be written out and do not depend
 * on the user's own setup. That setup has to exist before a table of cases is built, because the
 * tables call the path functions as they are filled.
 */
#include "core/ZarnApplication.h"

#include "core/ScopedApplicationIdentity.h"
#include "core/ScopedEnvironment.h"
#include "core/WidgetApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

// Points the data and home locations at a temporary folder for the test's life.
class ScopedUserFolders
{
public:
    ScopedUserFolders() : m_identity("zarn", "Pellix")
    {
        m_environment.set("XDG_DATA_HOME", (m_dir.path() + "/data").toUtf8());
        m_environment.set("XDG_CACHE_HOME", (m_dir.path() + "/cache").toUtf8());
        m_environment.set("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
    }
    QString path() const { return m_dir.path(); }

private:
    // Declared first because the constructor builds the variables' values from its path. Members
    // are destroyed in reverse order, so the identity and environment objects go before the folder
    // is deleted.
    QTemporaryDir m_dir;
    ScopedEnvironment m_environment;
    ScopedApplicationIdentity m_identity;
};

TEST(ZarnApplication, PerUserPathsFollowTheDataLocation)
{
    ScopedUserFolders folders;
    // The two names given to the identity become two folder levels below the data location, and
    // the per-user paths below all hang from there.
    QString const data = folders.path() + "/data/zarn/Pellix";

    struct Case
    {
        QString actual;
        QString expected;
    };
    Case const cases[] = {
        {ZarnApplication::appSettingsPath(), data},
        {ZarnApplication::appPreferencesDir(), data + "/Preferences"},
        {ZarnApplication::appPreferencesPath(), data + "/Preferences/Preferences.ini"},
        {ZarnApplication::appCreativeLutsDir(), data + "/Luts"},
        {ZarnApplication::appScriptsDir(), data + "/Scripts"},
        {ZarnApplication::appOpenCLSrcDir(), data + "/Scripts/CL"},
        {ZarnApplication::appOpenCLCacheDir(), data + "/Cache/Bin"},
        {ZarnApplication::appFontsDir(), data + "/Fonts"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
    // Asking for a path creates nothing.
    EXPECT_FALSE(QDir(data).exists());
}

TEST(ZarnApplication, BundlePathsAreBesideTheExecutable)
{
    // Qt knows the executable's folder only once an application object exists, so this has to come
    // first.
    ASSERT_NE(widgetApplication(), nullptr);
    QString const exeDir = QCoreApplication::applicationDirPath();
    EXPECT_FALSE(exeDir.isEmpty());
    EXPECT_EQ(ZarnApplication::appDirPath(), exeDir);
    // The paths are compared as plain strings: the ".." stays in them and is not resolved.
    EXPECT_EQ(ZarnApplication::appResourcesPath(), exeDir + "/../Resources");
    EXPECT_EQ(ZarnApplication::appPluginsPath(), exeDir + "/../plugins");
}

TEST(ZarnApplication, MacFoldersMapToTheirPlacesHere)
{
    ScopedUserFolders folders;
    QString const root = folders.path();
    struct Case
    {
        char const* mac;
        QString expected;
    };
    // The longest part that names a known Mac folder is replaced and the rest is kept, so
    // "~/Library/Caches/zarn" becomes the cache folder plus "/zarn". "/Library/Application
    // Support" leads to the per-user data folder even without the tilde. A "~" stands for the home
    // folder only when alone or followed by a slash, which leaves "~user/file" as it is.
    Case const cases[] = {
        {"/Library/Application Support/zarn/plugins", root + "/data/zarn/plugins"},
        {"/Library/Application Support/zarn/Frameworks", root + "/data/zarn/Frameworks"},
        {"~/Library/Application Support/zarn/Pellix", ZarnApplication::appSettingsPath()},
        {"~/Library/Caches/zarn", root + "/cache/zarn"},
        {"~/Library/Preferences/zarn.ini", root + "/config/zarn.ini"},
        {"~/Library/Logs/CrashReporter", root + "/data/Logs/CrashReporter"},
        {"/Library/Fonts/Arial Narrow.ttf", ZarnApplication::appFontsDir() + "/Arial Narrow.ttf"},
        {"/Library/Fonts", ZarnApplication::appFontsDir()},
        {"~/Desktop", QDir::homePath() + "/Desktop"},
        {"~", QDir::homePath()},
        // Only whole folder names match; anything else is left alone.
        {"/Library/FontsExtra/a.ttf", "/Library/FontsExtra/a.ttf"},
        {"~user/file", "~user/file"},
        {"/tmp/clip.k7q", "/tmp/clip.k7q"},
        {"", ""},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(ZarnApplication::platformPath(QString::fromUtf8(c.mac)), c.expected) << c.mac;
    }
}

} // namespace
