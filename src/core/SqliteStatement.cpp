/*
 * Wraps one prepared statement, whose handle is filled from outside through handle_ptr(). The
 * usual path is bind, step until no row is left, read columns between steps, then reset for
 * another run or finalize. Texts and blobs are bound as SQLITE_STATIC, so m_kept must hold their
 * bytes as long as SQLite points at them; bindKept, reset and finalize each let SQLite go of old
 * bytes before freeing them.
 */
#include "core/SqliteStatement.h"

#include <sqlite3.h>

SqliteStatement::~SqliteStatement()
{
    if (m_handle)
        finalize();
}

// Binds first and stores after. Moving the array hands over its buffer without copying, so the
// address SQLite was given stays valid inside the map. constData() is not null even for a null
// array, so a null text or blob is bound as an empty value, not as NULL.
template <class Bind> int SqliteStatement::bindKept(int index, QByteArray bytes, Bind bind)
{
    int const rc = bind(bytes.constData(), bytes.size());
    // A refused bind leaves SQLite on the previous bytes, which must then stay alive.
    if (rc == SQLITE_OK)
        m_kept[index] = std::move(bytes);
    return rc;
}

int SqliteStatement::bindBlob(int index, QByteArray const& value)
{
    // A deep copy: an array made with fromRawData does not own its bytes.
    QByteArray copy(value.constData(), value.size());
    return bindKept(index, std::move(copy), [&](char const* data, int size) {
        return sqlite3_bind_blob(m_handle, index, data, size, SQLITE_STATIC);
    });
}

int SqliteStatement::bindString(int index, QString const& value)
{
    return bindKept(index, value.toUtf8(), [&](char const* data, int size) {
        return sqlite3_bind_text(m_handle, index, data, size, SQLITE_STATIC);
    });
}

int SqliteStatement::bindDouble(int index, double value)
{
    return sqlite3_bind_double(m_handle, index, value);
}

int SqliteStatement::bindInt(int index, int value)
{
    return sqlite3_bind_int(m_handle, index, value);
}

int SqliteStatement::bindInt64(int index, std::int64_t value)
{
    return sqlite3_bind_int64(m_handle, index, value);
}

int SqliteStatement::bindNull(int index)
{
    return sqlite3_bind_null(m_handle, index);
}

int SqliteStatement::bindZeroBlob(int index, int size)
{
    return sqlite3_bind_zeroblob(m_handle, index, size);
}

int SqliteStatement::bindParameterIndex(char const* name)
{
    // Gives 0 when the statement has no parameter of that name; names include their prefix, as in
    // ":id".
    return sqlite3_bind_parameter_index(m_handle, name);
}

int SqliteStatement::clearBindings()
{
    return sqlite3_clear_bindings(m_handle);
}

int SqliteStatement::step()
{
    return sqlite3_step(m_handle);
}

int SqliteStatement::reset()
{
    // Has to come first: SQLite refuses to bind while a statement is in the middle of a run, and
    // the parameters would keep their old pointers. The code returned repeats the error of the
    // last step, if it failed, so it does not mean that the reset itself failed.
    int const rc = sqlite3_reset(m_handle);
    // SQLite would otherwise keep pointing at the bytes freed below.
    if (m_handle) {
        for (auto const& kept : m_kept)
            sqlite3_bind_null(m_handle, kept.first);
    }
    m_kept.clear();
    return rc;
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_handle);
}

char const* SqliteStatement::columnName(int column) const
{
    return sqlite3_column_name(m_handle, column);
}

char const* SqliteStatement::columnDecltype(int column)
{
    return sqlite3_column_decltype(m_handle, column);
}

int SqliteStatement::columnType(int column) const
{
    return sqlite3_column_type(m_handle, column);
}

int SqliteStatement::columnBytes(int column) const
{
    return sqlite3_column_bytes(m_handle, column);
}

void const* SqliteStatement::columnBlob(int column) const
{
    // The pointer belongs to SQLite and ends with the next step, reset or finalize, or when the
    // column is converted to another type; columnBlobByteArray gives a copy that lasts.
    return sqlite3_column_blob(m_handle, column);
}

QByteArray SqliteStatement::columnBlobByteArray(int column) const
{
    // The pointer first, then the size: asking for the size first may convert the value.
    auto const* data = static_cast<char const*>(sqlite3_column_blob(m_handle, column));
    int const size = sqlite3_column_bytes(m_handle, column);
    // SQLite answers null for a zero-length blob as well as for NULL, so both come back as a null
    // array; columnType tells them apart.
    return data ? QByteArray(data, size) : QByteArray();
}

double SqliteStatement::columnDouble(int column) const
{
    return sqlite3_column_double(m_handle, column);
}

int SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int(m_handle, column);
}

std::int64_t SqliteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_handle, column);
}

unsigned char const* SqliteStatement::columnText(int column) const
{
    return sqlite3_column_text(m_handle, column);
}

QString SqliteStatement::columnString(int column) const
{
    auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(m_handle, column));
    return text ? QString::fromUtf8(text) : QString();
}

int SqliteStatement::finalize()
{
    // Like reset, this returns the error of the last failed step. A null handle is a harmless
    // no-op, and clearing the handle lets the destructor run after an explicit finalize without
    // releasing it twice.
    int const rc = sqlite3_finalize(m_handle);
    m_handle = nullptr;
    m_kept.clear();
    return rc;
}
