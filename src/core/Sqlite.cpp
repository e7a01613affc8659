/*
 * Forwards to SQLite calls that need no open connection; the texts returned belong to the library
 * and must not be freed.
 */
#include "core/Sqlite.h"

#include <sqlite3.h>

char const* Sqlite::version()
{
    return sqlite3_libversion();
}

char const* Sqlite::libversion()
{
    return sqlite3_libversion();
}

char const* Sqlite::sourceid()
{
    return sqlite3_sourceid();
}

int Sqlite::libversionNumber()
{
    return sqlite3_libversion_number();
}

int Sqlite::threadsafe()
{
    return sqlite3_threadsafe();
}
