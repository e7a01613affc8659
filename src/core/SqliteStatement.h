#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>

struct sqlite3_stmt;

// A prepared statement. Texts and blobs are bound without copying inside SQLite, so the statement keeps
// its own copy of each for as long as SQLite may read it.
class SqliteStatement
{
public:
    SqliteStatement() = default;
    ~SqliteStatement();

    SqliteStatement(SqliteStatement const&) = delete;
    SqliteStatement& operator=(SqliteStatement const&) = delete;

    sqlite3_stmt* handle() const { return m_handle; }
    sqlite3_stmt** handle_ptr() { return &m_handle; }

    // Indexes are SQLite's: the first parameter is 1. Each returns the SQLite result code.
    int bindBlob(int index, QByteArray const& value);
    int bindString(int index, QString const& value);
    int bindDouble(int index, double value);
    int bindInt(int index, int value);
    int bindInt64(int index, std::int64_t value);
    int bindNull(int index);
    int bindZeroBlob(int index, int size);
    int bindParameterIndex(char const* name);
    // Sets every parameter to NULL; the kept copies stay until reset().
    int clearBindings();

    int step();
    // Rewinds the statement and drops the kept texts and blobs; their parameters become NULL, so they
    // must be bound again before the next step. Other bindings stay.
    int reset();

    int columnCount() const;
    char const* columnName(int column) const;
    char const* columnDecltype(int column);
    int columnType(int column) const;
    int columnBytes(int column) const;
    void const* columnBlob(int column) const;
    QByteArray columnBlobByteArray(int column) const;
    double columnDouble(int column) const;
    int columnInt(int column) const;
    std::int64_t columnInt64(int column) const;
    unsigned char const* columnText(int column) const;
    // The text up to its first zero byte; empty for NULL.
    QString columnString(int column) const;

    int finalize();

private:
    // Replaces the copy kept for the parameter once SQLite points at the new bytes.
    template <class Bind> int bindKept(int index, QByteArray bytes, Bind bind);

    sqlite3_stmt* m_handle = nullptr;
    std::map<int, QByteArray> m_kept;
};
