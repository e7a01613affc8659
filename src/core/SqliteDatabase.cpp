/*
 * Owns one connection and the pair of BEGIN and COMMIT statements that its transactions share. The
 * pair is prepared on the first createTransaction and reused until close(), so later transactions
 * cost no parsing. Statements have to be finalized before the connection they were prepared on is
 * closed, and both the destructor and close() follow that order.
 */
#include "core/SqliteDatabase.h"

#include "core/SqliteBackup.h"
#include "core/SqliteStatement.h"
#include "core/SqliteTransaction.h"

#include <boost/make_shared.hpp>
#include <sqlite3.h>

SqliteDatabase::~SqliteDatabase()
{
    // sqlite3_close refuses with SQLITE_BUSY while a statement is still open. Finalizing
    // explicitly, rather than dropping the pointer, works even when a transaction still shares the
    // statement.
    if (m_beginStatement)
        m_beginStatement->finalize();
    if (m_commitStatement)
        m_commitStatement->finalize();
    if (m_handle)
        sqlite3_close(m_handle);
}

int SqliteDatabase::open(QString const& path)
{
    // SQLite usually hands back a handle even when opening fails, so a failed open still leaves
    // one to be closed.
    return sqlite3_open(path.toUtf8().constData(), &m_handle);
}

int SqliteDatabase::close()
{
    int rc = 0;
    for (auto* statement : {&m_beginStatement, &m_commitStatement}) {
        // After a connection that made no transaction, both statements count as missing, so the
        // result is 1 | 1 | 0 = 1 although the connection closed well.
        rc |= *statement ? (*statement)->finalize() : 1;
        // Dropping the pointer makes the next createTransaction prepare a new pair for the
        // connection then open.
        statement->reset();
    }
    rc |= m_handle ? sqlite3_close(m_handle) : 1;
    m_handle = nullptr;
    return rc;
}

int SqliteDatabase::prepare(QString const& sql, SqliteStatement& statement)
{
    // This SQLite build does not check for a missing connection itself.
    if (!m_handle)
        return SQLITE_MISUSE;
    QByteArray const text = sql.toUtf8();
    return sqlite3_prepare_v2(m_handle, text.constData(), text.size(), statement.handle_ptr(), nullptr);
}

int SqliteDatabase::exec(QString const& sql)
{
    if (!m_handle)
        return SQLITE_MISUSE;
    return sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

int SqliteDatabase::exec(QString const& sql, QString& errorMessage)
{
    errorMessage.clear();
    if (!m_handle)
        return SQLITE_MISUSE;
    char* message = nullptr;
    int const rc = sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, &message);
    errorMessage = message ? QString::fromUtf8(message) : QString();
    // The message is allocated by SQLite and must go back through sqlite3_free, after the copy
    // above; null is accepted.
    sqlite3_free(message);
    return rc;
}

int SqliteDatabase::changes()
{
    return sqlite3_changes(m_handle);
}

int SqliteDatabase::totalChanges()
{
    return sqlite3_total_changes(m_handle);
}

std::int64_t SqliteDatabase::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_handle);
}

void SqliteDatabase::interrupt()
{
    sqlite3_interrupt(m_handle);
}

boost::shared_ptr<SqliteTransaction> SqliteDatabase::createTransaction()
{
    // Testing one pointer is enough, as the two are set and reset together.
    if (!m_beginStatement) {
        // Kept only when both prepare, so a later call never finds one of them missing.
        auto begin = boost::make_shared<SqliteStatement>();
        if (prepare(QStringLiteral("BEGIN TRANSACTION"), *begin) != SQLITE_OK)
            return {};
        auto commit = boost::make_shared<SqliteStatement>();
        if (prepare(QStringLiteral("COMMIT TRANSACTION"), *commit) != SQLITE_OK)
            return {};
        m_beginStatement = std::move(begin);
        m_commitStatement = std::move(commit);
    }
    return boost::make_shared<SqliteTransaction>(m_beginStatement, m_commitStatement);
}

boost::shared_ptr<SqliteBackup>
SqliteDatabase::createBackup(sqlite3* destination, char const* destinationName, char const* sourceName)
{
    // A refused start gives a null handle, which the wrapper accepts; SQLite leaves the error code
    // and message on the destination connection, not on this one.
    return boost::make_shared<SqliteBackup>(
        sqlite3_backup_init(destination, destinationName, m_handle, sourceName));
}
