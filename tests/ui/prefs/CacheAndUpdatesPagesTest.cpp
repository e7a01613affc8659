/*
 * Clicks through the cache page and the updates page as a user would, then checks the result
 * outside the page: on the disk, in the metadata database, or in preferences read anew. The
 * updates page needs its calls in order: createWidgets(), setupWidgets() to load the settings,
 * apply() to write them back, and saveSettings() on the preferences to make them last. Message
 * boxes are answered by a script prepared before the click that opens them.
 */
#include "prefs/PreferencesTestSupport.h"

#include "core/ZarnApplication.h"
#include "prefs/ZarnTovaPreferences.h"
#include "prefs/ZarnUpdaterSettings.h"
#include "ui/prefs/ZarnTovaPreferencesAutoUpdatesPage.h"
#include "ui/prefs/ZarnTovaPreferencesCachePage.h"
#include "support/ModalScript.h"
#include "ui/browser/model/BrowserMetadataCache.h"
#include "ui/widgets/TovaDropDown.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>

namespace {

class CacheAndUpdatesPagesTest : public PreferencesTest
{
protected:
    static QString cacheFolder() { return ZarnApplication::appSettingsPath() + QStringLiteral("/Cache"); }

    // Puts one file two folders deep, so clearing has to remove whole trees. The file is closed on
    // return, before the page looks at the folder.
    static void fillCache()
    {
        QDir().mkpath(cacheFolder() + QStringLiteral("/Thumbs/a"));
        QFile thumb(cacheFolder() + QStringLiteral("/Thumbs/a/clip.jpg"));
        ASSERT_TRUE(thumb.open(QIODevice::WriteOnly));
        thumb.write("jpeg");
    }

    // Paths are relative to the cache folder and sorted, because QDirIterator promises no order. A
    // missing folder gives an empty list.
    static QStringList cacheFiles()
    {
        QStringList files;
        QDirIterator it(cacheFolder(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(cacheFolder()).relativeFilePath(it.next());
        files.sort();
        return files;
    }
};

TEST_F(CacheAndUpdatesPagesTest, ClearingAsksThenLeavesAnEmptyProgramCacheAndAFreshDatabase)
{
    fillCache();
    ASSERT_TRUE(BrowserMetadataCache::Instance().open());
    ASSERT_TRUE(BrowserMetadataCache::Instance().setMetadata("/clips/A.k7q", "iso", 800, 1));

    ZarnTovaPreferencesCachePage page;
    EXPECT_EQ(page.getName(), QStringLiteral("Cache"));
    page.createWidgets();
    pellix::test::ModalScript script;
    // The answers are used in order: No for the first click, Yes for the second, then OK for the
    // closing message, which is therefore entry 2 of those seen.
    script.answer("Clear PELLIX Cache", "No").answer("Clear PELLIX Cache", "Yes").answer("Cache Cleared", "OK");

    page.clearButton()->click();
    EXPECT_TRUE(cacheFiles().contains(QStringLiteral("Thumbs/a/clip.jpg")));

    page.clearButton()->click();
    ASSERT_TRUE(script.done());
    EXPECT_EQ(script.seen().at(2).text, QStringLiteral("The PELLIX cache was cleared successfully."));
    EXPECT_FALSE(cacheFiles().contains(QStringLiteral("Thumbs/a/clip.jpg")));
    // The folder for compiled programs has to exist after the clearing and be empty, so it is made
    // again and not just deleted.
    QDir const programs(ZarnApplication::appOpenCLCacheDir());
    EXPECT_EQ(programs.absolutePath(), cacheFolder() + QStringLiteral("/Bin"));
    EXPECT_TRUE(programs.exists());
    EXPECT_TRUE(programs.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // The metadata database was reopened empty and takes writes again.
    EXPECT_FALSE(BrowserMetadataCache::Instance().getMetadata("/clips/A.k7q", "iso", 0).isValid());
    EXPECT_TRUE(BrowserMetadataCache::Instance().setMetadata("/clips/B.k7q", "iso", 1600, 1));
    // The cache is a single object shared by the whole program, so it is closed here and not left
    // open for the next test.
    BrowserMetadataCache::Instance().close();
}

// Guards a recursive delete. An empty or relative path would depend on the working directory, and
// "/Cache", also when written with two slashes, has the root as its parent; all of these are
// refused.
TEST_F(CacheAndUpdatesPagesTest, OnlyAnAbsoluteFolderBelowARealParentIsDeleted)
{
    struct Case
    {
        char const* folder;
        bool deletable;
    };
    for (Case const c : {Case{"", false}, Case{"Cache", false}, Case{"relative/Cache", false}, Case{"/Cache", false},
                         Case{"//Cache", false}, Case{"/home/u/.local/share/Pellix/Cache", true}})
        EXPECT_EQ(ZarnTovaPreferencesCachePage::isDeletableCacheFolder(QString::fromLatin1(c.folder)), c.deletable)
            << c.folder;
}

TEST_F(CacheAndUpdatesPagesTest, UpdateIntervalsAndTheAutomaticSwitch)
{
    {
        ZarnTovaPreferences preferences;
        auto settings = preferences.getUpdaterSettings();
        // 120000 is none of the intervals the page offers. The page falls back to Daily, and
        // apply() stores 24 * 60 * 60 * 1000 = 86400000 in its place.
        settings->setUpdateInterval(static_cast<ZarnUpdaterSettings::UpdateInterval>(120000));
        settings->setUpdatesEnabled(true);
        ZarnTovaPreferencesAutoUpdatesPage page;
        EXPECT_EQ(page.getName(), QStringLiteral("Updates"));
        page.createWidgets();
        page.setupWidgets(preferences);
        EXPECT_EQ(page.intervalBox()->currentText(), QStringLiteral("Daily"));
        EXPECT_TRUE(page.intervalBox()->isEnabled());
        // The click turns the automatic updates off and greys out the interval, but the interval
        // is still written on apply(), as the reread values show.
        page.automaticCheckBox()->click();
        EXPECT_FALSE(page.intervalBox()->isEnabled());
        page.apply(preferences);
        preferences.saveSettings();
    }
    ZarnTovaPreferences reread;
    EXPECT_EQ(reread.getUpdaterSettings()->updateInterval(), 86400000);
    EXPECT_FALSE(reread.getUpdaterSettings()->updatesEnabled());

    ZarnTovaPreferencesAutoUpdatesPage page;
    page.createWidgets();
    // An hour is 3600000 ms and a week 7 * 86400000 = 604800000 ms. Both must come back unchanged
    // through the page, although updates are switched off in these preferences.
    for (int interval : {3600000, 604800000}) {
        reread.getUpdaterSettings()->setUpdateInterval(static_cast<ZarnUpdaterSettings::UpdateInterval>(interval));
        page.setupWidgets(reread);
        page.apply(reread);
        EXPECT_EQ(reread.getUpdaterSettings()->updateInterval(), interval);
    }
    EXPECT_EQ(page.intervalBox()->currentText(), QStringLiteral("Weekly"));
}

} // namespace
