#pragma once

#include <boost/shared_ptr.hpp>

class SqliteStatement;

// Begins a transaction when made and commits it when destroyed. The two statements are shared by every
// transaction of a database, so at most one may be alive per database.
class SqliteTransaction
{
public:
    SqliteTransaction(boost::shared_ptr<SqliteStatement> begin, boost::shared_ptr<SqliteStatement> commit);
    // Commits what is still open; a failed commit is logged, since nobody is left to be told.
    ~SqliteTransaction();

    SqliteTransaction(SqliteTransaction const&) = delete;
    SqliteTransaction& operator=(SqliteTransaction const&) = delete;

    // Commits the rows so far and begins again. SQLITE_DONE on success, else the code of the step that
    // failed; after a failed commit the transaction stays open and nothing new is begun.
    int commitAndContinue();

private:
    boost::shared_ptr<SqliteStatement> m_begin;
    boost::shared_ptr<SqliteStatement> m_commit;
};
