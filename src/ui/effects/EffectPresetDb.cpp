/*
 * Keeps presets in one SQLite table through a single connection and five statements that open()
 * prepares once and later calls reuse. open() has to succeed before the other calls can work.
 * After that a call resets its statement, binds the parameters, steps it and reads the result. The
 * row ids given out by addPreset() and iteratePresets() are what getData(), removePreset() and
 * renamePreset() take.
 */
#include "ui/effects/EffectPresetDb.h"

#include "core/Logger.h"
#include "core/SqliteDatabase.h"
#include "core/SqliteStatement.h"

#include <boost/make_shared.hpp>

#include <sqlite3.h>

namespace {

constexpr int LogLevel = 4;

template <typename... Args> void logLine(char const* format, Args... args)
{
    Logger::Instance().log(LogLevel, format, args...);
}

// Overload resolution prefers this plain function to the template when there is only a text, so
// the text is passed through "%s" and a percent sign in it is not read as a conversion.
void logLine(char const* text)
{
    Logger::Instance().log(LogLevel, "%s", text);
}

// Logs the code and the message of a failed bind; true when it worked.
bool bound(int rc, char const* failure)
{
    if (rc == SQLITE_OK)
        return true;
    logLine("Error: %d", rc);
    logLine(failure);
    return false;
}

} // namespace

EffectPresetDb::EffectPresetDb()
    : m_db(boost::make_shared<SqliteDatabase>()), m_selectByClass(boost::make_shared<SqliteStatement>()),
      m_insert(boost::make_shared<SqliteStatement>()), m_selectByRow(boost::make_shared<SqliteStatement>()),
      m_delete(boost::make_shared<SqliteStatement>()), m_rename(boost::make_shared<SqliteStatement>())
{
}

EffectPresetDb::~EffectPresetDb()
{
    // The statements go before the connection they belong to.
    for (auto* statement : {&m_selectByClass, &m_insert, &m_selectByRow, &m_delete, &m_rename})
        statement->reset();
    m_db.reset();
}

bool EffectPresetDb::open(QString const& path)
{
    if (m_db->open(path) != SQLITE_OK) {
        logLine("Unable to open effect preset database %s", path.toUtf8().constData());
        return false;
    }
    // The table must exist before the index and the statements, since SQLite checks table and
    // column names when it prepares SQL. On a file that already has both, the two CREATE calls
    // change nothing.
    if (m_db->exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS Presets (class_id TEXT, name TEXT NOT NULL, data TEXT NOT NULL)"))
        != SQLITE_OK) {
        logLine("Couldn't create effect presets table");
        return false;
    }
    // Serves the WHERE class_id=? lookup; SQLite index entries end in the rowid, so rows of one
    // class also come out in rowid order without a sort.
    if (m_db->exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ClassIdIndex ON Presets (class_id)")) != SQLITE_OK) {
        logLine("Couldn't create effect presets class_id index");
        return false;
    }

    struct Statement
    {
        SqliteStatement* statement;
        char const* sql;
        bool logCode;
        char const* failure;
    };
    // A further statement needs a row here, a member, its creation in the constructor and a place
    // in the destructor's list. logCode decides whether the SQLite code is logged ahead of the
    // failure text.
    Statement const statements[] = {
        {m_selectByClass.get(), "SELECT name,rowid FROM Presets WHERE class_id=? ORDER BY rowid", false,
         "Couldn't prepare select from Presets table"},
        {m_insert.get(), "INSERT INTO Presets (class_id,name,data) VALUES(?,?,?)", false,
         "Couldn't prepare insert into Presets table"},
        {m_selectByRow.get(), "SELECT name,data FROM Presets WHERE rowid=? LIMIT 1", true,
         "Couldn't prepare select from Presets table"},
        {m_delete.get(), "DELETE FROM Presets WHERE rowid=?", true, "Couldn't prepare delete from Presets table"},
        {m_rename.get(), "UPDATE Presets SET name=? WHERE rowid=?", true,
         "Couldn't prepare rename in Presets table"},
    };
    for (Statement const& entry : statements) {
        int const rc = m_db->prepare(QString::fromLatin1(entry.sql), *entry.statement);
        if (rc != SQLITE_OK) {
            if (entry.logCode)
                logLine("Error: %d", rc);
            logLine(entry.failure);
            return false;
        }
    }
    return true;
}

void EffectPresetDb::iteratePresets(QString const& classId, PresetCallback const& callback)
{
    // The cursor lives in the shared statement, so a callback must not call iteratePresets() on
    // the same store: that would rewind the outer loop.
    m_selectByClass->reset();
    if (m_selectByClass->bindString(1, classId) != SQLITE_OK) {
        logLine("Couldn't bind class_id");
        return;
    }
    int rc = m_selectByClass->step();
    while (rc == SQLITE_ROW) {
        // Columns count from 0 while bound parameters count from 1, hence 0 for name and 1 for
        // rowid here but 1 for class_id above.
        QString const name = m_selectByClass->columnString(0);
        int const rowId = m_selectByClass->columnInt(1);
        if (callback)
            callback(name, rowId);
        rc = m_selectByClass->step();
    }
    // SQLITE_DONE is the normal end, reached on the first step when the class has no presets; then
    // the callback never runs.
    if (rc != SQLITE_DONE)
        logLine("Error selecting from Presets table");
}

int EffectPresetDb::addPreset(QString const& classId, QString const& name, QByteArray const& data)
{
    m_insert->reset();
    // The chain stops at the first failed bind, so one failure is logged and nothing is inserted.
    // The bytes are stored as text and must be UTF-8 to come back unchanged.
    if (!bound(m_insert->bindString(1, classId), "Couldn't bind class_id")
        || !bound(m_insert->bindString(2, name), "Couldn't bind name")
        || !bound(m_insert->bindString(3, QString::fromUtf8(data.constData())), "Couldn't bind data"))
        return -1;
    if (m_insert->step() != SQLITE_DONE) {
        logLine("Couldn't insert into Presets table");
        return -1;
    }
    return int(m_db->lastInsertRowId());
}

bool EffectPresetDb::getData(int rowId, QString& name, QByteArray& data)
{
    m_selectByRow->reset();
    if (!bound(m_selectByRow->bindInt(1, rowId), "Couldn't bind rowid"))
        return false;
    if (m_selectByRow->step() != SQLITE_ROW) {
        logLine("Couldn't select from Presets table");
        return false;
    }
    // The outputs are written only once a row was found; on failure the caller's values stay as
    // they were.
    name = m_selectByRow->columnString(0);
    data = m_selectByRow->columnString(1).toUtf8();
    return true;
}

bool EffectPresetDb::removePreset(int rowId)
{
    m_delete->reset();
    if (!bound(m_delete->bindInt(1, rowId), "Couldn't bind rowid"))
        return false;
    if (m_delete->step() != SQLITE_DONE) {
        logLine("Couldn't delete from Presets table");
        return false;
    }
    return true;
}

bool EffectPresetDb::renamePreset(int rowId, QString const& name)
{
    m_rename->reset();
    if (!bound(m_rename->bindString(1, name), "Couldn't bind name")
        || !bound(m_rename->bindInt(2, rowId), "Couldn't bind rowid"))
        return false;
    // An UPDATE that matches no row also ends in SQLITE_DONE, so an unknown row id still gives
    // true.
    if (m_rename->step() != SQLITE_DONE) {
        logLine("Couldn't rename in Presets table");
        return false;
    }
    return true;
}
