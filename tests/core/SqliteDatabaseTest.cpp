/*
 * Checks the SQLite wrappers against real databases, in memory or in a temporary folder. Most of
 * the fixture's tests use two connections to one file: what the writer has not committed stays
 * unseen by the reader, and a lock held by one makes the other busy. Transactions commit when
 * their object is destroyed, so many blocks here exist only to set that moment. Results are
 * compared with SQLite's own codes and, in places, with the state of the raw handle.
 */
#include "core/SqliteDatabase.h"
#include "core/Sqlite.h"
#include "core/SqliteBackup.h"
#include "core/SqliteStatement.h"
#include "core/SqliteTransaction.h"

#include "core/CapturedLog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

int countRows(SqliteDatabase& db, QString const& table = QStringLiteral("t"))
{
    // Local, so the read ends on return. Left unfinished, it would keep its lock and make a later
    // commit on another connection busy.
    SqliteStatement count;
    if (db.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table, count) != SQLITE_OK ||
        count.step() != SQLITE_ROW)
        return -1;
    return count.columnInt(0);
}

void insertRows(SqliteDatabase& db, int first, int count)
{
    SqliteStatement insert;
    // A failed assertion leaves only this helper; the calling test runs on.
    ASSERT_EQ(db.prepare(QStringLiteral("INSERT INTO t (v) VALUES (?)"), insert), SQLITE_OK);
    for (int i = first; i < first + count; ++i) {
        ASSERT_EQ(insert.bindString(1, QString::number(i)), SQLITE_OK);
        ASSERT_EQ(insert.step(), SQLITE_DONE);
        // SQLite refuses to bind to a statement that has been stepped and not reset, so the next
        // round depends on this.
        insert.reset();
    }
}

class SqliteDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("test.db"));
        ASSERT_EQ(writer.open(path), SQLITE_OK);
        ASSERT_EQ(writer.exec(QStringLiteral("CREATE TABLE t (v TEXT)")), SQLITE_OK);
        ASSERT_EQ(reader.open(path), SQLITE_OK);
    }

    // Declared first and so destroyed last: both connections are gone before the folder is
    // removed.
    QTemporaryDir dir;
    QString path;
    SqliteDatabase writer;
    SqliteDatabase reader;
};

TEST(SqliteVersionTest, ReportsTheLinkedLibrary)
{
    int const number = Sqlite::libversionNumber();
    // The number packs three digits to each lower part: 1002003 gives 1, then 1002 % 1000 = 2,
    // then 3.
    QString const fromNumber =
        QStringLiteral("%1.%2.%3").arg(number / 1000000).arg(number / 1000 % 1000).arg(number % 1000);
    EXPECT_EQ(QString::fromLatin1(Sqlite::version()), fromNumber);
    EXPECT_STREQ(Sqlite::version(), Sqlite::libversion());

    SqliteDatabase db;
    ASSERT_EQ(db.open(QStringLiteral(":memory:")), SQLITE_OK);
    SqliteStatement query;
    ASSERT_EQ(db.prepare(QStringLiteral("SELECT sqlite_version(), sqlite_source_id()"), query), SQLITE_OK);
    ASSERT_EQ(query.step(), SQLITE_ROW);
    EXPECT_EQ(query.columnString(0), QString::fromLatin1(Sqlite::version()));
    EXPECT_EQ(query.columnString(1), QString::fromLatin1(Sqlite::sourceid()));
    EXPECT_GE(Sqlite::threadsafe(), 0);
}

TEST(SqliteCloseTest, ResultCountsEachMissingPiece)
{
    SqliteDatabase never;
    EXPECT_EQ(never.close(), 1);

    SqliteDatabase opened;
    ASSERT_EQ(opened.open(QStringLiteral(":memory:")), SQLITE_OK);
    EXPECT_EQ(opened.close(), 1);
    EXPECT_EQ(opened.handle(), nullptr);

    SqliteDatabase withTransaction;
    ASSERT_EQ(withTransaction.open(QStringLiteral(":memory:")), SQLITE_OK);
    // The transaction is gone at once, yet having made one still counts at close, which now gives
    // 0. A database that was opened but never made one gives 1, as does one never opened.
    withTransaction.createTransaction().reset();
    EXPECT_EQ(withTransaction.close(), 0);
}

TEST(SqliteCloseTest, TransactionBeforeOpenIsRefusedAndLaterWorks)
{
    SqliteDatabase db;
    EXPECT_EQ(db.createTransaction(), nullptr);
    EXPECT_EQ(db.exec(QStringLiteral("SELECT 1")), SQLITE_MISUSE);
    ASSERT_EQ(db.open(QStringLiteral(":memory:")), SQLITE_OK);
    ASSERT_EQ(db.exec(QStringLiteral("CREATE TABLE t (v TEXT)")), SQLITE_OK);
    {
        auto transaction = db.createTransaction();
        ASSERT_NE(transaction, nullptr);
        insertRows(db, 0, 3);
    }
    EXPECT_EQ(countRows(db), 3);
    // Autocommit is on again, which means that the end of the block left no transaction open.
    EXPECT_NE(sqlite3_get_autocommit(db.handle()), 0);
}

TEST_F(SqliteDatabaseTest, CommitAndContinueShowsRowsToOtherConnections)
{
    {
        auto transaction = writer.createTransaction();
        ASSERT_NE(transaction, nullptr);
        insertRows(writer, 0, 3);
        EXPECT_EQ(countRows(reader), 0);
        // Success is SQLITE_DONE here, not SQLITE_OK. A new transaction is open straight
        // afterwards, which is why the next two rows stay hidden from the reader until the block
        // ends.
        EXPECT_EQ(transaction->commitAndContinue(), SQLITE_DONE);
        EXPECT_EQ(countRows(reader), 3);
        insertRows(writer, 3, 2);
        EXPECT_EQ(countRows(reader), 3);
    }
    EXPECT_EQ(countRows(reader), 5);

    // A second transaction reuses the shared statements.
    {
        auto transaction = writer.createTransaction();
        ASSERT_NE(transaction, nullptr);
        insertRows(writer, 5, 1);
    }
    EXPECT_EQ(countRows(reader), 6);
}

TEST_F(SqliteDatabaseTest, FailedCommitIsReported)
{
    CapturedLog log;
    auto transaction = writer.createTransaction();
    ASSERT_NE(transaction, nullptr);
    insertRows(writer, 0, 2);

    // An unfinished read on the other connection keeps the writer from committing.
    SqliteStatement pending;
    // The reader sees no rows in t, so the added 'x' supplies the one row that the step returns.
    // The statement is then not yet finished and keeps its read lock; over the empty table alone
    // it would be done at once and block nothing.
    ASSERT_EQ(reader.prepare(QStringLiteral("SELECT v FROM t UNION ALL SELECT 'x'"), pending), SQLITE_OK);
    ASSERT_EQ(pending.step(), SQLITE_ROW);

    EXPECT_EQ(transaction->commitAndContinue(), SQLITE_BUSY);
    transaction.reset();
    EXPECT_TRUE(log.contains("SQLite COMMIT failed"));
    // Nothing was committed behind the caller's back; the work is still open on the writer.
    EXPECT_EQ(sqlite3_get_autocommit(writer.handle()), 0);

    // Ends the read and frees its lock, so the same work can now be committed by hand.
    pending.finalize();
    EXPECT_EQ(writer.exec(QStringLiteral("COMMIT")), SQLITE_OK);
    EXPECT_EQ(countRows(reader), 2);
}

TEST_F(SqliteDatabaseTest, DestroyingTheDatabaseClosesItDespiteItsStatements)
{
    {
        SqliteDatabase exclusive;
        ASSERT_EQ(exclusive.open(path), SQLITE_OK);
        ASSERT_EQ(exclusive.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")), SQLITE_OK);
        auto transaction = exclusive.createTransaction();
        ASSERT_NE(transaction, nullptr);
        insertRows(exclusive, 0, 1);
        // Ends the transaction but not the connection, so the lock seen next belongs to the
        // locking mode and not to unfinished work.
        transaction.reset();
        // The exclusive lock stays with the connection until it closes.
        EXPECT_EQ(reader.exec(QStringLiteral("INSERT INTO t (v) VALUES ('blocked')")), SQLITE_BUSY);
    }
    EXPECT_EQ(reader.exec(QStringLiteral("INSERT INTO t (v) VALUES ('free')")), SQLITE_OK);
    // The row from the exclusive connection and 'free'; the blocked insert left nothing.
    EXPECT_EQ(countRows(reader), 2);
}

TEST_F(SqliteDatabaseTest, BackupCopiesAndARefusedBackupIsHarmless)
{
    insertRows(writer, 0, 20);
    SqliteDatabase copy;
    ASSERT_EQ(copy.open(dir.filePath(QStringLiteral("copy.db"))), SQLITE_OK);
    {
        auto backup = writer.createBackup(copy.handle(), "main", "main");
        ASSERT_NE(backup->handle(), nullptr);
        // A negative count copies all remaining pages in one step. The block then ends the backup
        // before the copy is queried, as SQLite wants the destination left alone while a backup
        // runs.
        EXPECT_EQ(backup->step(-1), SQLITE_DONE);
        EXPECT_EQ(backup->remaining(), 0);
        EXPECT_GT(backup->pageCount(), 0);
    }
    EXPECT_EQ(countRows(copy), 20);

    // Source and destination must differ: SQLite refuses, and the object must not reach it.
    auto refused = writer.createBackup(writer.handle(), "main", "main");
    // A refusal still gives an object, so callers must look at its handle and not at the pointer.
    // Without a handle its calls answer with fixed values: misuse for a step, zero for the page
    // counts.
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->handle(), nullptr);
    EXPECT_EQ(refused->step(-1), SQLITE_MISUSE);
    EXPECT_EQ(refused->remaining(), 0);
    EXPECT_EQ(refused->pageCount(), 0);
}

} // namespace
