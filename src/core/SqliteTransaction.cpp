/*
 * Runs one transaction through two prepared statements: the constructor steps the begin statement,
 * the destructor the commit statement, and commitAndContinue() the commit and then the begin. Each
 * use goes through runOnce(), which leaves the statement ready to be stepped again.
 */
#include "core/SqliteTransaction.h"

#include "core/Logger.h"
#include "core/SqliteStatement.h"

#include <sqlite3.h>

namespace {

// Steps a shared transaction statement and rewinds it for the next transaction.
int runOnce(SqliteStatement& statement)
{
    int const rc = statement.step();
    // The code of the step is already saved, so rewinding cannot replace it.
    statement.reset();
    return rc;
}

} // namespace

SqliteTransaction::SqliteTransaction(boost::shared_ptr<SqliteStatement> begin,
                                     boost::shared_ptr<SqliteStatement> commit)
    : m_begin(std::move(begin)), m_commit(std::move(commit))
{
    runOnce(*m_begin);
}

SqliteTransaction::~SqliteTransaction()
{
    int const rc = runOnce(*m_commit);
    if (rc != SQLITE_DONE) {
        sqlite3* db = sqlite3_db_handle(m_commit->handle());
        Logger::Instance().log(3, "SQLite COMMIT failed (%d): %s\n", rc, db ? sqlite3_errmsg(db) : "");
    }
}

int SqliteTransaction::commitAndContinue()
{
    int const rc = runOnce(*m_commit);
    if (rc != SQLITE_DONE)
        return rc;
    return runOnce(*m_begin);
}
