/*
 * Checks the recent clips menu from three sides: the entries in a QMenu, the paths in the
 * preferences file, and what the window is asked to load. Each test starts from a removed
 * preferences file, then feeds paths through fileOpened() or triggers menu entries and compares
 * the menu with the stored list. Deferred deletions are flushed by hand, as no event loop runs
 * here.
 */
#include "apps/zarn-player/RecentFilesHandler.h"

#include "PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>

namespace {

// Stands for the window: records what it is asked to load.
class LoadingWindow : public QObject
{
    Q_OBJECT
public:
    QStringList loaded;
public slots:
    void loadFile(QString const& path) { loaded << path; }
};

QStringList entryTexts(QMenu const& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

QStringList storedPaths()
{
    QSettings stored(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
    stored.beginGroup("recent_files");
    // A missing file or array gives size 0 and so an empty list.
    int const size = stored.beginReadArray("files");
    QStringList paths;
    for (int i = 0; i < size; ++i) {
        stored.setArrayIndex(i);
        paths << stored.value("path").toString();
    }
    return paths;
}

class RecentFilesHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // app() must come first: it fills in the preferences path that the next line removes.
        playertest::app();
        QFile::remove(TovaSettings::App_Preferences_Path);
    }
};

TEST_F(RecentFilesHandlerTest, ListKeepsTenDistinctPathsNewestFirstAndIsStoredAtOnce)
{
    LoadingWindow window;
    QMenu menu;
    auto* recent = new RecentFilesHandler(&menu, &window);
    EXPECT_EQ(entryTexts(menu), QStringList{"No Recent Clips"});
    EXPECT_FALSE(menu.actions().front()->isEnabled());

    // Eleven paths, A001 to A011, are one more than the list holds, so A001 drops out. Opening
    // A005 again moves it to the front, a005 counts as a new path and pushes out A002, and the
    // empty path is ignored.
    for (int i = 1; i <= 11; ++i)
        recent->fileOpened(QStringLiteral("/media/Reel/A%1.k7q").arg(i, 3, 10, QChar('0')));
    recent->fileOpened(QStringLiteral("/media/Reel/A005.k7q"));
    recent->fileOpened(QStringLiteral("/media/Reel/a005.k7q"));
    recent->fileOpened(QString());

    QStringList const expected = {"/media/Reel/a005.k7q", "/media/Reel/A005.k7q", "/media/Reel/A011.k7q",
                                  "/media/Reel/A010.k7q", "/media/Reel/A009.k7q", "/media/Reel/A008.k7q",
                                  "/media/Reel/A007.k7q", "/media/Reel/A006.k7q", "/media/Reel/A004.k7q",
                                  "/media/Reel/A003.k7q"};
    EXPECT_EQ(storedPaths(), expected);
    QStringList texts = entryTexts(menu);
    // Ten entries, the separator and Clear List.
    ASSERT_EQ(texts.size(), 12);
    EXPECT_EQ(texts.front(), "a005.k7q");
    EXPECT_EQ(texts.mid(10), (QStringList{"|", "Clear List"}));
    EXPECT_EQ(menu.actions().front()->toolTip(), "/media/Reel/a005.k7q");

    // A second start reads the stored list back as it stands.
    delete recent;
    QMenu again;
    RecentFilesHandler reread(&again, &window);
    EXPECT_EQ(QStringList(reread.recentPaths().begin(), reread.recentPaths().end()), expected);
}

TEST_F(RecentFilesHandlerTest, ChoosingAnEntryOpensItAndClearLeavesNoRecentClips)
{
    LoadingWindow window;
    QMenu menu;
    RecentFilesHandler recent(&menu, &window);
    recent.fileOpened("/media/A001.k7q");
    recent.fileOpened("/media/B002.k7q");

    // The menu is rebuilt while the chosen entry is still delivering its signal.
    menu.actions().at(1)->trigger();
    // The list was B002, A001, so entry 1 is A001; choosing it also moves it to the front of the
    // stored list.
    EXPECT_EQ(window.loaded, QStringList{"/media/A001.k7q"});
    EXPECT_EQ(storedPaths(), (QStringList{"/media/A001.k7q", "/media/B002.k7q"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QAction* clear = menu.actions().back();
    ASSERT_EQ(clear->text(), "Clear List");
    clear->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(entryTexts(menu), QStringList{"No Recent Clips"});
    EXPECT_TRUE(storedPaths().isEmpty());
    // A cleared list leaves no trace of its paths in the file either.
    QFile file(TovaSettings::App_Preferences_Path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const text = file.readAll();
    // storedPaths() goes by the array size, so entries left behind a size of 0 would not show
    // there; the raw bytes do show them.
    EXPECT_FALSE(text.contains("/media/")) << text.toStdString();
}

} // namespace

#include "RecentFilesHandlerTest.moc"
