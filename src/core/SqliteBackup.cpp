/*
 * Owns the backup handle and finishes it on destruction, which must come before either connection
 * is closed. The two page counts are refreshed only by step().
 */
#include "core/SqliteBackup.h"

#include <sqlite3.h>

SqliteBackup::~SqliteBackup()
{
    if (m_handle)
        sqlite3_backup_finish(m_handle);
}

int SqliteBackup::step(int pages)
{
    return m_handle ? sqlite3_backup_step(m_handle, pages) : SQLITE_MISUSE;
}

int SqliteBackup::remaining() const
{
    return m_handle ? sqlite3_backup_remaining(m_handle) : 0;
}

int SqliteBackup::pageCount() const
{
    return m_handle ? sqlite3_backup_pagecount(m_handle) : 0;
}
