/*
 * Checks a most-recent-first list of paths that is read from the preferences file and written back
 * when the list is destroyed. The fixture points the process-wide preferences path at a file in a
 * temporary folder and puts the old path back afterwards. Its two helpers open that file on their
 * own, to plant a list before a test or to see what was saved.
 */
#include "core/RecentPaths.h"

#include "core/TovaSettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList numbered(int first, int count)
{
    QStringList paths;
    for (int i = first; i < first + count; ++i)
        paths << QStringLiteral("/media/card%1").arg(i);
    return paths;
}

class RecentPathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = TovaSettings::App_Preferences_Path;
        TovaSettings::App_Preferences_Path = dir.filePath(QStringLiteral("Preferences.ini"));
    }
    // Runs after the test body, whose RecentPaths objects are locals and so have already written
    // themselves to the temporary file.
    void TearDown() override { TovaSettings::App_Preferences_Path = saved; }

    QStringList stored(QString const& key) const
    {
        QSettings file(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
        return file.value(key).toStringList();
    }

    void store(QString const& key, QStringList const& paths) const
    {
        // The local QSettings writes its change out as it is destroyed, so the list is in the file
        // before a test makes its RecentPaths.
        QSettings file(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
        file.setValue(key, paths);
    }

    QTemporaryDir dir;
    QString saved;
};

TEST_F(RecentPathsTest, EmptyListHasNoActivePath)
{
    RecentPaths recent(QStringLiteral("metadata"), QString());
    EXPECT_TRUE(recent.getActivePath().isEmpty());
    EXPECT_TRUE(recent.paths().isEmpty());
}

TEST_F(RecentPathsTest, NewestFirstWithoutDuplicatesAndAtMostTen)
{
    RecentPaths recent(QStringLiteral("metadata"), QString());
    for (QString const& path : numbered(0, 10))
        recent.setActivePath(path);
    // The list runs from card9 down to card0 here. Giving card3 again moves it to the front and
    // leaves ten entries, with card0 still last and so the next to go.
    recent.setActivePath(QStringLiteral("/media/card3"));
    EXPECT_EQ(recent.getActivePath(), QStringLiteral("/media/card3"));
    EXPECT_EQ(recent.paths().size(), 10);
    EXPECT_EQ(recent.paths().count(QStringLiteral("/media/card3")), 1);

    // An eleventh distinct path pushes out the oldest one.
    recent.setActivePath(QStringLiteral("/media/new"));
    EXPECT_EQ(recent.paths().size(), 10);
    EXPECT_EQ(recent.paths().first(), QStringLiteral("/media/new"));
    EXPECT_FALSE(recent.paths().contains(QStringLiteral("/media/card0")));
    // Comparison is case-sensitive.
    recent.setActivePath(QStringLiteral("/MEDIA/NEW"));
    EXPECT_EQ(recent.paths().mid(0, 2),
              (QStringList{QStringLiteral("/MEDIA/NEW"), QStringLiteral("/media/new")}));
}

TEST_F(RecentPathsTest, LongStoredListShrinksByOnePerCall)
{
    // The second constructor argument goes before the key's name: "browser" and "last_" lead to
    // browser/last_recent_paths.
    store(QStringLiteral("browser/last_recent_paths"), numbered(0, 13));
    RecentPaths recent(QStringLiteral("browser"), QStringLiteral("last_"));
    // Loading does not cut a list that is over the limit.
    EXPECT_EQ(recent.paths().size(), 13);
    EXPECT_EQ(recent.getActivePath(), QStringLiteral("/media/card0"));
    recent.setActivePath(QStringLiteral("/a"));
    EXPECT_EQ(recent.paths().size(), 13);
    recent.setActivePath(QStringLiteral("/b"));
    EXPECT_EQ(recent.paths().size(), 13);
    // Each call puts one path in front and drops one from the end, so the length stays 13: "/a"
    // pushes out card12 and "/b" pushes out card11. The list is not cut to ten in one go.
    EXPECT_EQ(recent.paths().last(), QStringLiteral("/media/card10"));
}

TEST_F(RecentPathsTest, WrittenBackUnderGroupAndKeyWhenDestroyed)
{
    {
        RecentPaths recent(QStringLiteral("metadata"), QString());
        recent.setActivePath(QStringLiteral("/exports/one"));
        recent.setActivePath(QStringLiteral("/exports/two"));
        // Nothing is written before the list goes.
        EXPECT_TRUE(stored(QStringLiteral("metadata/recent_paths")).isEmpty());
    }
    EXPECT_EQ(stored(QStringLiteral("metadata/recent_paths")),
              (QStringList{QStringLiteral("/exports/two"), QStringLiteral("/exports/one")}));
    RecentPaths again(QStringLiteral("metadata"), QString());
    EXPECT_EQ(again.getActivePath(), QStringLiteral("/exports/two"));
}

} // namespace
