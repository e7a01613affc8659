#pragma once

struct sqlite3_backup;

// An online backup from one connection's database into another's. When SQLite refused to start the
// backup the handle is null and every call answers without touching SQLite.
class SqliteBackup
{
public:
    explicit SqliteBackup(sqlite3_backup* handle) : m_handle(handle) {}
    ~SqliteBackup();

    SqliteBackup(SqliteBackup const&) = delete;
    SqliteBackup& operator=(SqliteBackup const&) = delete;

    sqlite3_backup* handle() const { return m_handle; }

    // SQLITE_MISUSE without a handle.
    int step(int pages);
    int remaining() const;
    int pageCount() const;

private:
    sqlite3_backup* m_handle = nullptr;
};
