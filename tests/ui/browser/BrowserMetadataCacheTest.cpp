/*
 * Exercises the browser's SQLite-backed metadata cache from two sides: through its own singleton,
 * which sees its writes at once, and through a separate sqlite3 process, which sees only what has
 * been committed. A write therefore goes in, the event loop turns once, and the shell then reads
 * the row back as text. The cache is shared by the tests of one process, so they keep to different
 * clip paths, and the tests that close it open it again themselves. The last two tests leave the
 * table alone and check how a duration is worded and which facts a generated clip yields.
 */
#include "BrowserTestSupport.h"

#include "support/K7QFixture.h"

#include "clip/kinds/LazyClip.h"
#include "ui/browser/model/BrowserIconMetadata.h"
#include "ui/browser/model/BrowserMetadataCache.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace {

// What the sqlite3 shell finds in the cache file.
QString shell(QString const& sql)
{
    // Needs the sqlite3 program on PATH. It prints columns joined by "|" and one row per line,
    // which is the form the expected strings take. Waiting here does not run the application's
    // event loop, so a pending commit stays pending during the query.
    QProcess process;
    process.start("sqlite3", {BrowserMetadataCache::databasePath(), sql});
    EXPECT_TRUE(process.waitForFinished(600000));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The cache commits on the loop's next turn.
void nextTurn()
{
    QCoreApplication::processEvents();
}

// SetUp() opens the cache without a matching close, so open() also has to succeed on a cache that
// an earlier test left open.
class MetadataCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsertest::app();
        ASSERT_TRUE(cache().open());
    }
    static BrowserMetadataCache& cache() { return BrowserMetadataCache::Instance(); }
};

TEST_F(MetadataCache, VersionsGateReadsAndWritesReplaceTheRow)
{
    // Same path, key and version twice within one turn: the later value must replace the earlier
    // one and not add a second row.
    ASSERT_TRUE(cache().setMetadata("/clips/a.K7Q", "icon_metadata", "first", 1));
    ASSERT_TRUE(cache().setMetadata("/clips/a.K7Q", "icon_metadata", "second", 1));
    EXPECT_EQ(cache().getMetadata("/clips/a.K7Q", "icon_metadata", 1), QVariant(QString("second")));
    EXPECT_FALSE(cache().getMetadata("/clips/a.K7Q", "icon_metadata", 2).isValid()) << "row too old";
    EXPECT_FALSE(cache().getMetadata("/clips/none.K7Q", "icon_metadata", 1).isValid());

    // Once committed, another reader sees one row with the second value.
    nextTurn();
    // With count(*) beside plain columns SQLite gives a single line, and its value and version are
    // well defined here because just one row matches.
    EXPECT_EQ(shell("SELECT count(*), value, version FROM Metadata WHERE path='/clips/a.K7Q'"), "1|second|1");
}

TEST_F(MetadataCache, ACommitEmptiesItsJournalInsteadOfMakingAndDeletingAFile)
{
    // SQLite names the rollback journal after the database file with "-journal" added.
    QString const journal = BrowserMetadataCache::databasePath() + QStringLiteral("-journal");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(cache().setMetadata(QStringLiteral("/clips/j%1.K7Q").arg(i), "icon_metadata", "facts", 1));
        // Turning the loop inside the for loop gives each write a commit of its own, so the
        // journal is checked after three separate commits.
        nextTurn();
        // Kept, empty, between commits: nothing is left to roll back.
        EXPECT_TRUE(QFileInfo::exists(journal)) << i;
        EXPECT_EQ(QFileInfo(journal).size(), 0) << i;
    }
    EXPECT_EQ(shell("SELECT count(*) FROM Metadata WHERE path LIKE '/clips/j%'"), "3");
}

TEST_F(MetadataCache, TheFactsOfOneTurnCommitTogetherOnTheNextAndAtQuit)
{
    // 15 paths with two facts each make 30 rows, the count expected after the commit.
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(cache().setMetadata(QStringLiteral("/clips/t%1.K7Q").arg(i),
                                        {{"icon_metadata", "facts"}, {"duration", "1s"}}, 1));
    // This process reads what it stored at once; another sees the turn's writes only after its commit.
    EXPECT_EQ(cache().getMetadata("/clips/t14.K7Q", "duration", 1), QVariant(QString("1s")));
    // No turn of the loop may come between the writes and this query, or the count would no longer
    // be 0.
    EXPECT_EQ(shell("SELECT count(*) FROM Metadata WHERE path LIKE '/clips/t%'"), "0");
    nextTurn();
    EXPECT_EQ(shell("SELECT count(*) FROM Metadata WHERE path LIKE '/clips/t%'"), "30");

    // A write just before the loop ends is on disk once the application has quit.
    QTimer::singleShot(0, [] {
        // The write and quit() share one callback, so the commit cannot count on an ordinary next
        // turn; the query after exec() returns shows that it happened all the same.
        cache().setMetadata("/clips/last.K7Q", "icon_metadata", "facts", 1);
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    EXPECT_EQ(shell("SELECT value FROM Metadata WHERE path='/clips/last.K7Q'"), "facts");
}

TEST_F(MetadataCache, IconFactsRoundTripAndDefault)
{
    QString const path = "/clips/b_001.K7Q";
    // A path with no rows reads as zero, false or empty text, so callers cannot tell "not cached"
    // from a cached default by these getters.
    EXPECT_EQ(BrowserIconMetadata::getFrameCount(path), 0u);
    EXPECT_FALSE(BrowserIconMetadata::getStillMetadata(path));
    EXPECT_TRUE(BrowserIconMetadata::getIconMetadata(path).isEmpty());
    EXPECT_TRUE(BrowserIconMetadata::getDuration(path).isEmpty());

    BrowserIconMetadata::cacheIconMetadata(path, "64x32 24 fps");
    BrowserIconMetadata::cacheStillMetadata(path, true);
    BrowserIconMetadata::cacheExpandedCameraStill(path, false);
    // 0x100000005 is 4294967296 + 5, so keeping the low 32 bits leaves 5. The shell's
    // frame_count=5 further down shows that the stored row already holds the narrowed number.
    BrowserIconMetadata::cacheFrameCount(path, 0x100000005ull);
    BrowserIconMetadata::cacheStillMarkersCount(path, 7);
    BrowserIconMetadata::cacheDuration(path, "1m 30s");
    EXPECT_EQ(BrowserIconMetadata::getIconMetadata(path), "64x32 24 fps");
    EXPECT_TRUE(BrowserIconMetadata::getStillMetadata(path));
    EXPECT_FALSE(BrowserIconMetadata::getExpandedCameraStill(path));
    EXPECT_EQ(BrowserIconMetadata::getFrameCount(path), 5u) << "narrowed to 32 bits";
    EXPECT_EQ(BrowserIconMetadata::getStillMarkersCount(path), 7);
    EXPECT_EQ(BrowserIconMetadata::getDuration(path), "1m 30s");

    nextTurn();
    // Each fact is a row of its own under the clip's path, with flags stored as the words true and
    // false. ORDER BY makes the joined text predictable.
    EXPECT_EQ(shell("SELECT key || '=' || value FROM Metadata WHERE path='/clips/b_001.K7Q' ORDER BY key"),
              "duration=1m 30s\nframe_count=5\nicon_metadata=64x32 24 fps\nis_expanded=false\n"
              "is_still=true\nstill_markers_count=7");
}

TEST_F(MetadataCache, AClosedCacheAnswersNothingAndReopensEmptyAfterItsFolderWent)
{
    ASSERT_TRUE(cache().setMetadata("/x", "k", "v", 1));
    ASSERT_TRUE(cache().close());
    EXPECT_FALSE(cache().getMetadata("/x", "k", 1).isValid());
    EXPECT_FALSE(cache().setMetadata("/x", "k", "w", 1));
    // The close above comes first so that no open database is left behind in the folder being
    // deleted. open() then has to create the folder as well as the file and the table.
    ASSERT_TRUE(QDir(QFileInfo(BrowserMetadataCache::databasePath()).absolutePath()).removeRecursively());
    ASSERT_TRUE(cache().open());
    EXPECT_FALSE(cache().getMetadata("/x", "k", 1).isValid());
    EXPECT_EQ(shell("SELECT count(*) FROM Metadata"), "0");
}

TEST_F(MetadataCache, AFileThatIsNoDatabaseIsMovedAsideOnce)
{
    ASSERT_TRUE(cache().close());
    QString const file = BrowserMetadataCache::databasePath();
    QDir folder = QFileInfo(file).absoluteDir();
    // Files set aside by earlier runs would spoil the count of exactly one below.
    for (QString const& old : folder.entryList({"MetadataCache.db.broken-*"}))
        folder.remove(old);
    {
        // The inner scope closes the file, so all 4096 bytes are written before the cache opens
        // it.
        QFile junk(file);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
        junk.write(QByteArray(4096, 'x'));
    }
    ASSERT_TRUE(cache().open());
    EXPECT_TRUE(cache().setMetadata("/y", "k", "v", 1));
    EXPECT_EQ(cache().getMetadata("/y", "k", 1), QVariant(QString("v")));
    QStringList const aside = folder.entryList({"MetadataCache.db.broken-*"});
    // Fatal on a mismatch, because front() below needs an entry.
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder.filePath(aside.front()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(4096, 'x')) << "the damaged file is kept as it was";
}

TEST(MetadataDuration, RoundsWholeSecondsBeforeSplitting)
{
    // Below a minute the text keeps a decimal: 594 frames at 10 are 59.4s. From there on whole
    // seconds are rounded first and split afterwards: 1196 at 10 is 119.6, rounded to 120, hence
    // "2m 0s" and not "1m 60s". The choice of form follows the rounded value too, as 59.6 becomes
    // "1m 0s".
    struct Case
    {
        std::uint64_t frames;
        double rate;
        char const* text;
    } const cases[] = {
        {0, 24, "0 frame"},
        {1, 24, "1 frame"},
        {2, 24, "2 frames"},
        {12, 24, "0.5s"},
        {300, 24, "12.5s"},
        {2160, 24, "1m 30s"},
        {3725, 1, "1h 2m 5s"},
        {1196, 10, "2m 0s"},
        {596, 10, "1m 0s"},
        {594, 10, "59.4s"},
        {86400 * 24 + 12, 24, "24h 0m 1s"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(BrowserIconMetadata::durationText(c.frames, c.rate), QString(c.text))
            << c.frames << "/" << c.rate;
}

TEST(MetadataCompute, AGeneratedClipGivesItsFacts)
{
    browsertest::app();
    pellix::test::TempDir dir;
    k7q::ClipSpec const format = pellix::test::tinySpec();
    pellix::test::K7QFixtureOptions options;
    options.frames = 36;
    options.markers = {3, 9};
    QString const path = QString::fromStdString(pellix::test::makeK7QClip(dir.path(), format, options));
    CacheMetadata const facts =
        BrowserIconMetadata::setMetadataSync(boost::make_shared<TOVA::LazyClip>(path, 0));
    // 36 frames lasting 1.5s means the generated clip runs at 24 frames per second.
    EXPECT_EQ(facts.frameCount, 36u);
    EXPECT_EQ(facts.stillMarkersCount, 2u);
    EXPECT_FALSE(facts.isStill);
    EXPECT_EQ(facts.duration, "1.5s");

    CacheMetadata const none = BrowserIconMetadata::setMetadataSync(
        boost::make_shared<TOVA::LazyClip>(dir.file("gone_001.K7Q").c_str(), 0));
    // A clip file that does not exist yields empty facts, not an exception.
    EXPECT_EQ(none.frameCount, 0u);
    EXPECT_TRUE(none.iconMetadata.isEmpty() && none.duration.isEmpty());
}

} // namespace
