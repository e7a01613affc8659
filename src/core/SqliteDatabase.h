#pragma once

#include <QString>
#include <boost/shared_ptr.hpp>
#include <cstdint>

struct sqlite3;
class SqliteBackup;
class SqliteStatement;
class SqliteTransaction;

// One SQLite connection. Every call answers the result code of the SQLite call it wraps.
class SqliteDatabase
{
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();

    SqliteDatabase(SqliteDatabase const&) = delete;
    SqliteDatabase& operator=(SqliteDatabase const&) = delete;

    int open(QString const& path);
    // The OR of the three result codes (begin and commit statements, connection); a missing one
    // counts as 1.
    int close();
    sqlite3* handle() const { return m_handle; }

    // Only the first statement of the text is prepared.
    int prepare(QString const& sql, SqliteStatement& statement);
    int exec(QString const& sql);
    int exec(QString const& sql, QString& errorMessage);

    int changes();
    int totalChanges();
    std::int64_t lastInsertRowId() const;
    void interrupt();

    // Null when the transaction statements cannot be prepared.
    boost::shared_ptr<SqliteTransaction> createTransaction();
    // Copies this connection's database `sourceName` into `destinationName` of the destination.
    boost::shared_ptr<SqliteBackup> createBackup(sqlite3* destination, char const* destinationName,
                                                 char const* sourceName);

private:
    sqlite3* m_handle = nullptr;
    boost::shared_ptr<SqliteStatement> m_beginStatement;
    boost::shared_ptr<SqliteStatement> m_commitStatement;
};
