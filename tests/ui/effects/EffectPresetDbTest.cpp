/*
 * Checks the SQLite store of effect presets, both through its own calls and by looking at the file
 * from outside. Each test works on a database in its own temporary folder and has to open the
 * store before using it. The row id that addPreset returns is the handle for reading, renaming and
 * removing, and the class id keeps the lists of different effects apart. Where a failure has to be
 * logged, the captured log is cleared just before the call under test.
 */
#include "ui/effects/EffectPresetDb.h"

#include "EffectsTestSupport.h"

#include "sidecar/PresetTestSupport.h"
#include "support/TempDir.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Listing = std::vector<std::pair<QString, int>>;

// Collects what the store reports, in the order it reports it, so comparing two listings also
// checks the order. A store that failed to open gives an empty listing.
Listing list(EffectPresetDb& store, QString const& classId)
{
    Listing out;
    store.iteratePresets(classId, [&](QString const& name, int rowId) { out.emplace_back(name, rowId); });
    return out;
}

class EffectPresetDbTest : public ::testing::Test
{
protected:
    EffectPresetDbTest() : m_path(QString::fromStdString(m_dir.file("EffectPresets.db"))) {}

    // Has to stay declared before the path, which is built from it: members are initialised in the
    // order of their declaration.
    pellix::test::TempDir m_dir;
    QString m_path;
};

QString const FilmLook = QStringLiteral("com.zarn.effect.filmlook.v1");
QString const Levels = QStringLiteral("com.zarn.effect.levels.v1");

TEST_F(EffectPresetDbTest, TheFileHoldsTheTableIndexAndRowsAsTheShellReadsThem)
{
    {
        // The inner block destroys the store before the file is read from outside.
        EffectPresetDb store;
        ASSERT_TRUE(store.open(m_path));
        EXPECT_EQ(store.addPreset(FilmLook, QStringLiteral("Fine Grain"), "<filmgrain strength=\"0.2\"/>"),
                  1);
        // Row ids count across the whole table, so the first Levels preset gets 2. The dash in the
        // name is not ASCII and shows that names keep their characters.
        EXPECT_EQ(store.addPreset(Levels, QStringLiteral("Crush – schwarz"), "<levels/>"), 2);
    }
    // Sorting by name puts the index before the table whichever was created first.
    EXPECT_EQ(sqliteShell(m_path, QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name")),
              QStringLiteral("CREATE INDEX ClassIdIndex ON Presets (class_id)\n"
                             "CREATE TABLE Presets (class_id TEXT, name TEXT NOT NULL, data TEXT NOT NULL)"));
    // The data is handed over as bytes, and typeof shows that it must be stored as text and not as
    // a blob.
    EXPECT_EQ(
        sqliteShell(m_path, QStringLiteral("SELECT rowid,class_id,name,data,typeof(data) FROM Presets")),
        QStringLiteral("1|com.zarn.effect.filmlook.v1|Fine Grain|<filmgrain strength=\"0.2\"/>|text\n"
                       "2|com.zarn.effect.levels.v1|Crush – schwarz|<levels/>|text"));
}

TEST_F(EffectPresetDbTest, ReopeningAStoreKeepsItsPresetsAndChangesNothing)
{
    {
        EffectPresetDb store;
        ASSERT_TRUE(store.open(m_path));
        store.addPreset(FilmLook, QStringLiteral("A"), "<a/>");
    }
    QByteArray const before = PresetTest::readAll(m_path);
    EffectPresetDb again;
    ASSERT_TRUE(again.open(m_path));
    EXPECT_EQ(list(again, FilmLook), (Listing{{"A", 1}}));
    // Compared byte for byte while the second store is open, so neither opening nor listing may
    // write to an existing file.
    EXPECT_EQ(PresetTest::readAll(m_path), before);
}

TEST_F(EffectPresetDbTest, ListingKeepsSavingOrderAndKeepsKindsApart)
{
    EffectPresetDb store;
    ASSERT_TRUE(store.open(m_path));
    int const first = store.addPreset(FilmLook, QStringLiteral("Same"), "<one/>");
    store.addPreset(Levels, QStringLiteral("Other kind"), "<levels/>");
    // The same name for the same kind is allowed and makes a second row; it does not replace the
    // first.
    int const second = store.addPreset(FilmLook, QStringLiteral("Same"), "<two/>");
    EXPECT_LT(first, second);
    EXPECT_EQ(list(store, FilmLook), (Listing{{"Same", first}, {"Same", second}}));
    EXPECT_EQ(list(store, Levels), (Listing{{"Other kind", 2}}));
    EXPECT_TRUE(list(store, QStringLiteral("com.zarn.effect.cdl")).empty());

    QString name;
    QByteArray data;
    // Only the row id can tell the two presets called Same apart.
    ASSERT_TRUE(store.getData(second, name, data));
    EXPECT_EQ(data, QByteArray("<two/>"));
}

TEST_F(EffectPresetDbTest, DataIsStoredUpToItsFirstZeroByte)
{
    EffectPresetDb store;
    ASSERT_TRUE(store.open(m_path));
    // The explicit length of 9 covers four characters, the zero byte and the four of the tail.
    // Without it the array itself would stop at the zero and the store would have nothing to cut.
    int const row = store.addPreset(FilmLook, QStringLiteral("Cut"), QByteArray("<a/>\0tail", 9));
    QString name;
    QByteArray data;
    ASSERT_TRUE(store.getData(row, name, data));
    EXPECT_EQ(data, QByteArray("<a/>"));
}

TEST_F(EffectPresetDbTest, RenameAndRemoveChangeTheRowAndAMissingRowIsNoFailure)
{
    EffectPresetDb store;
    ASSERT_TRUE(store.open(m_path));
    int const a = store.addPreset(FilmLook, QStringLiteral("A"), "<a/>");
    int const b = store.addPreset(FilmLook, QStringLiteral("B"), "<b/>");
    // A null string is passed on purpose. The column is NOT NULL, so the name has to arrive as an
    // empty text, which quote shows as '' further down.
    EXPECT_TRUE(store.renamePreset(a, QString()));
    // Row 99 does not exist. Changing no row still counts as success, for the rename as for the
    // remove.
    EXPECT_TRUE(store.renamePreset(99, QStringLiteral("nobody")));
    EXPECT_TRUE(store.removePreset(99));
    EXPECT_EQ(list(store, FilmLook), (Listing{{"", a}, {"B", b}}));
    EXPECT_EQ(sqliteShell(m_path, QStringLiteral("SELECT quote(name) FROM Presets WHERE rowid=%1").arg(a)),
              QStringLiteral("''"));

    ASSERT_TRUE(store.removePreset(b));
    PresetTest::LogCapture::instance().clear();
    QString name;
    QByteArray data;
    // Reading differs from renaming and removing here: a missing row is a failure and is logged.
    EXPECT_FALSE(store.getData(b, name, data));
    EXPECT_TRUE(
        PresetTest::LogCapture::instance().contains(QStringLiteral("Couldn't select from Presets table")));
    // Without AUTOINCREMENT the freed highest row id is handed out again.
    EXPECT_EQ(store.addPreset(FilmLook, QStringLiteral("C"), "<c/>"), b);
}

TEST_F(EffectPresetDbTest, AStoreThatCannotOpenSaysSoAndFailsEveryLaterCall)
{
    PresetTest::LogCapture::instance().clear();
    // SQLite creates a missing file but not missing folders, so opening this path fails.
    QString const path = QString::fromStdString(m_dir.file("missing/folder/EffectPresets.db"));
    EffectPresetDb store;
    EXPECT_FALSE(store.open(path));
    EXPECT_TRUE(PresetTest::LogCapture::instance().contains(
        QStringLiteral("Unable to open effect preset database %1").arg(path)));
    // The calls must fail quietly without a database: -1 for an add, no callbacks for a listing,
    // false for a remove.
    EXPECT_EQ(store.addPreset(FilmLook, QStringLiteral("A"), "<a/>"), -1);
    EXPECT_TRUE(list(store, FilmLook).empty());
    EXPECT_FALSE(store.removePreset(1));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(EffectPresetDbTest, AFileThatIsNoDatabaseIsRefusedAndKept)
{
    QByteArray const text("not a database, but somebody's notes\n");
    ASSERT_TRUE(PresetTest::writeAll(m_path, text));
    PresetTest::LogCapture::instance().clear();
    EffectPresetDb store;
    // SQLite reads the file only when the first statement runs, so the refusal shows up as a
    // failure to create the table and not as a failure to open.
    EXPECT_FALSE(store.open(m_path));
    EXPECT_TRUE(
        PresetTest::LogCapture::instance().contains(QStringLiteral("Couldn't create effect presets table")));
    EXPECT_EQ(PresetTest::readAll(m_path), text);
}

} // namespace
