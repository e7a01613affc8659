/*
 * Runs prepared statements against a fresh in-memory SQLite database and judges them by what comes
 * back out of it. The fixture opens the database and creates table t before each test; the insert
 * tests then bind, step and reset, and compare the table as rows() reads it. Parameters count from
 * one, result columns from zero. The statements of a test share one connection, so row ids and
 * change counts add up within a test and start over in the next.
 */
#include "core/SqliteStatement.h"
#include "core/SqliteDatabase.h"

#include <QList>
#include <QVariant>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class SqliteStatementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(db.open(QStringLiteral(":memory:")), SQLITE_OK);
        ASSERT_EQ(db.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, data BLOB)")),
                  SQLITE_OK);
    }

    // Reads the table back in id order, one {name, data} pair per row. A SQL NULL becomes an
    // invalid QVariant, since columnString() alone gives an empty string for it and the tests
    // could not tell the two apart.
    QList<QVariantList> rows()
    {
        SqliteStatement select;
        EXPECT_EQ(db.prepare(QStringLiteral("SELECT name, data FROM t ORDER BY id"), select), SQLITE_OK);
        QList<QVariantList> result;
        // Any result but SQLITE_ROW ends the loop, an error included, so callers that index into
        // the list assert its size first.
        while (select.step() == SQLITE_ROW) {
            QVariant name =
                select.columnType(0) == SQLITE_NULL ? QVariant() : QVariant(select.columnString(0));
            QVariant data =
                select.columnType(1) == SQLITE_NULL ? QVariant() : QVariant(select.columnBlobByteArray(1));
            result.append({name, data});
        }
        return result;
    }

    SqliteDatabase db;
};

TEST_F(SqliteStatementTest, RoundTripsTextBlobsAndNulls)
{
    QString const text = QString::fromUtf8("Grüße \xe2\x80\x94 ok");
    // The length is given because the data holds zero bytes: without the 5 the constructor would
    // stop at the first one and the blob would be empty.
    QByteArray const blob("\x00\x01\xff\x00z", 5);

    SqliteStatement insert;
    ASSERT_EQ(db.prepare(QStringLiteral("INSERT INTO t (name, data) VALUES (?, ?)"), insert), SQLITE_OK);
    ASSERT_EQ(insert.bindString(1, text), SQLITE_OK);
    ASSERT_EQ(insert.bindBlob(2, blob), SQLITE_OK);
    EXPECT_EQ(insert.step(), SQLITE_DONE);
    // SQLite refuses to bind to a statement that has been stepped and not reset, so this comes
    // before the next row's values.
    insert.reset();
    ASSERT_EQ(insert.bindNull(1), SQLITE_OK);
    ASSERT_EQ(insert.bindBlob(2, QByteArray()), SQLITE_OK);
    EXPECT_EQ(insert.step(), SQLITE_DONE);
    insert.reset();
    // A zero blob of a given size reads back as zero bytes.
    ASSERT_EQ(insert.bindString(1, QString()), SQLITE_OK);
    ASSERT_EQ(insert.bindZeroBlob(2, 3), SQLITE_OK);
    EXPECT_EQ(insert.step(), SQLITE_DONE);

    auto const got = rows();
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0][0].toString(), text);
    EXPECT_EQ(got[0][1].toByteArray(), blob);
    EXPECT_FALSE(got[1][0].isValid());
    // A null and an empty QByteArray compare equal, so this accepts a NULL as well as a blob of no
    // bytes. The same holds for the empty string of the third row.
    EXPECT_EQ(got[1][1].toByteArray(), QByteArray());
    EXPECT_EQ(got[2][0].toString(), QString());
    EXPECT_EQ(got[2][1].toByteArray(), QByteArray(3, '\0'));
}

TEST_F(SqliteStatementTest, RebindingAfterResetInsertsTheNewValues)
{
    SqliteStatement insert;
    ASSERT_EQ(db.prepare(QStringLiteral("INSERT INTO t (name, data) VALUES (?, ?)"), insert), SQLITE_OK);
    // Text and blob change in length and content from round to round. Round 8 binds "name-8" twice
    // over (8 % 7 + 1 = 2) and nine bytes of 'i'.
    for (int i = 0; i < 50; ++i) {
        // Fresh, differently sized temporaries each round, so a stale pointer would read freed bytes.
        ASSERT_EQ(insert.bindString(1, QStringLiteral("name-%1").arg(i).repeated(i % 7 + 1)), SQLITE_OK);
        ASSERT_EQ(insert.bindBlob(2, QByteArray(i + 1, char('a' + i % 26))), SQLITE_OK);
        ASSERT_EQ(insert.step(), SQLITE_DONE);
        insert.reset();
    }
    auto const got = rows();
    ASSERT_EQ(got.size(), 50);
    // SQLite hands out rising ids here and rows() sorts by them, so row i is the one written in
    // round i.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(got[i][0].toString(), QStringLiteral("name-%1").arg(i).repeated(i % 7 + 1));
        EXPECT_EQ(got[i][1].toByteArray(), QByteArray(i + 1, char('a' + i % 26)));
    }
}

// Plain sqlite3_reset keeps bindings. The wrapper's reset() has to turn text and blob parameters
// into NULL, or a second step could read bytes that the caller has since freed.
TEST_F(SqliteStatementTest, ResetLeavesNoTextBoundToFreedBytes)
{
    SqliteStatement insert;
    ASSERT_EQ(db.prepare(QStringLiteral("INSERT INTO t (id, name, data) VALUES (?, ?, ?)"), insert),
              SQLITE_OK);
    // The id is bound by hand so that the second row can take 8; stepping again with 7 would break
    // the primary key.
    ASSERT_EQ(insert.bindInt(1, 7), SQLITE_OK);
    ASSERT_EQ(insert.bindString(2, QStringLiteral("first")), SQLITE_OK);
    ASSERT_EQ(insert.bindBlob(3, QByteArray("blob")), SQLITE_OK);
    ASSERT_EQ(insert.step(), SQLITE_DONE);
    insert.reset();
    // Stepping without binding the texts again: they are NULL, the integer stays bound.
    ASSERT_EQ(insert.bindInt(1, 8), SQLITE_OK);
    ASSERT_EQ(insert.step(), SQLITE_DONE);

    auto const got = rows();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0][0].toString(), QStringLiteral("first"));
    EXPECT_FALSE(got[1][0].isValid());
    EXPECT_FALSE(got[1][1].isValid());
}

TEST_F(SqliteStatementTest, ColumnStringStopsAtZeroByteAndIsEmptyForNull)
{
    SqliteStatement select;
    // The cast makes a text of four bytes, 'a', 'b', zero, 'c'. columnBytes() counts all four,
    // while columnString() ends at the zero and gives "ab".
    ASSERT_EQ(db.prepare(QStringLiteral("SELECT CAST(x'61620063' AS TEXT), NULL, 42, 2.5"), select),
              SQLITE_OK);
    ASSERT_EQ(select.step(), SQLITE_ROW);
    EXPECT_EQ(select.columnCount(), 4);
    EXPECT_EQ(select.columnBytes(0), 4);
    EXPECT_EQ(select.columnString(0), QStringLiteral("ab"));
    EXPECT_EQ(select.columnType(1), SQLITE_NULL);
    // NULL and empty text look the same through columnString(); only columnType() separates them.
    EXPECT_TRUE(select.columnString(1).isEmpty());
    EXPECT_EQ(select.columnInt(2), 42);
    EXPECT_EQ(select.columnInt64(2), 42);
    EXPECT_DOUBLE_EQ(select.columnDouble(3), 2.5);
    EXPECT_EQ(select.step(), SQLITE_DONE);
}

TEST_F(SqliteStatementTest, NamedParametersAndClearBindings)
{
    SqliteStatement insert;
    ASSERT_EQ(db.prepare(QStringLiteral("INSERT INTO t (name) VALUES (:name)"), insert), SQLITE_OK);
    // The name is looked up with its colon. Since indexes start at one, 0 is free to mean that no
    // such parameter exists.
    int const index = insert.bindParameterIndex(":name");
    ASSERT_EQ(index, 1);
    EXPECT_EQ(insert.bindParameterIndex(":missing"), 0);
    // The statement has one parameter, so index 2 is refused. The bind that follows shows that the
    // statement stays usable.
    EXPECT_EQ(insert.bindString(2, QStringLiteral("out of range")), SQLITE_RANGE);
    ASSERT_EQ(insert.bindString(index, QStringLiteral("kept")), SQLITE_OK);
    ASSERT_EQ(insert.step(), SQLITE_DONE);
    insert.reset();
    ASSERT_EQ(insert.bindString(index, QStringLiteral("cleared")), SQLITE_OK);
    ASSERT_EQ(insert.clearBindings(), SQLITE_OK);
    ASSERT_EQ(insert.step(), SQLITE_DONE);
    // Both inserts ran on this connection: changes() counts the rows of the latest one,
    // totalChanges() those of both. CREATE TABLE in SetUp() adds nothing.
    EXPECT_EQ(db.lastInsertRowId(), 2);
    EXPECT_EQ(db.changes(), 1);
    EXPECT_EQ(db.totalChanges(), 2);

    auto const got = rows();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0][0].toString(), QStringLiteral("kept"));
    EXPECT_FALSE(got[1][0].isValid());
}

TEST_F(SqliteStatementTest, PreparesOnlyTheFirstStatementAndReportsErrors)
{
    SqliteStatement statement;
    // Only the text up to the first semicolon is compiled. Had the DROP run as well, rows() could
    // not prepare its SELECT and the count below would fail.
    ASSERT_EQ(db.prepare(QStringLiteral("INSERT INTO t (name) VALUES ('a'); DROP TABLE t"), statement),
              SQLITE_OK);
    EXPECT_EQ(statement.step(), SQLITE_DONE);
    EXPECT_EQ(statement.finalize(), SQLITE_OK);
    EXPECT_EQ(statement.handle(), nullptr);
    EXPECT_EQ(rows().size(), 1);

    SqliteStatement broken;
    EXPECT_EQ(db.prepare(QStringLiteral("SELEC nothing"), broken), SQLITE_ERROR);
    EXPECT_EQ(broken.handle(), nullptr);
    QString message;
    EXPECT_EQ(db.exec(QStringLiteral("SELECT * FROM missing"), message), SQLITE_ERROR);
    EXPECT_TRUE(message.contains(QStringLiteral("no such table")));
    // A call that succeeds must clear the message left by the failed one before it.
    EXPECT_EQ(db.exec(QStringLiteral("SELECT 1"), message), SQLITE_OK);
    EXPECT_TRUE(message.isEmpty());
}

} // namespace
